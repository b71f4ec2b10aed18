#pragma once
// Filling a markup template: each "@@" is replaced by the next value, in order; nothing else in
// the template changes (so braces of markup extensions stay as written).
#include <initializer_list>
#include <string>
#include <string_view>

namespace larkspan::ui {

[[nodiscard]] inline std::string splice(std::string_view text,
                                        std::initializer_list<std::string_view> values) {
    std::size_t size = text.size();
    for (auto value : values)
        size += value.size();
    std::string result;
    result.reserve(size);
    auto value = values.begin();
    for (std::size_t at = 0;;) {
        std::size_t mark = text.find("@@", at);
        if (mark == std::string_view::npos || value == values.end()) {
            result.append(text.substr(at));
            return result;
        }
        result.append(text.substr(at, mark - at));
        result.append(*value++);
        at = mark + 2;
    }
}

} // namespace larkspan::ui
