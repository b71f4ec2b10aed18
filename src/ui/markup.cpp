#include "ui/markup.hpp"

namespace larkspan::ui {

std::string escape_attr(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Only ASCII bytes are replaced, so every other scalar value's UTF-8 bytes pass unchanged.
    for (const char c : text) {
        switch (c) {
        case '"':
            escaped += "&quot;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

Result<platform::Object> load_xaml_object(std::string_view xaml) {
    return platform::XamlReader::Load(xaml);
}

Result<platform::Object> find_named_object(const platform::Object& root, std::string_view name) {
    platform::Object found = TRY(root.as<platform::FrameworkElement>()).FindName(name);
    if (!found) return std::unexpected(Failure{}); // the empty failure: nothing carries that name
    return found;
}

} // namespace larkspan::ui
