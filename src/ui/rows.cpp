#include "ui/rows.hpp"

namespace larkspan::ui {

const ListDescriptor& list_descriptor(ListKind kind) {
    static constexpr ListDescriptor params{"Key", "Value", false};
    static constexpr ListDescriptor headers{"Header", "Value", true};
    static constexpr ListDescriptor cookies{"Name", "Value", false};
    switch (kind) {
    case ListKind::Headers: return headers;
    case ListKind::Cookies: return cookies;
    case ListKind::Params: break;
    }
    return params;
}

std::string row_markup(const ListDescriptor&) { return {}; }

platform::Result<void> add_row(std::uint64_t, const platform::StackPanel&, ListKind, const KeyValue*) {
    return std::unexpected(platform::Failure{platform::E_FAIL_CODE, "not built yet"});
}

} // namespace larkspan::ui
