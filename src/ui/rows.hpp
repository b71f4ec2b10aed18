#pragma once
// Key/value rows of the Params, Headers and Cookies pages.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/records.hpp"
#include "platform/failure.hpp"
#include "platform/xaml.hpp"

namespace larkspan::ui {

enum class ListKind : std::uint8_t { Params, Headers, Cookies };

struct ListDescriptor {
    std::string_view key_placeholder;
    std::string_view value_placeholder;
    bool suggests_headers; // the key field is an AutoSuggestBox
};

[[nodiscard]] const ListDescriptor& list_descriptor(ListKind kind);

// The row fragment for a descriptor; its placeholders are escaped before they are spliced.
[[nodiscard]] std::string row_markup(const ListDescriptor& descriptor);

// Appends one row (empty and checked, or filled from `row`) to a list panel of the tab.
[[nodiscard]] platform::Result<void> add_row(std::uint64_t tab_id, const platform::StackPanel& list,
                                             ListKind kind, const KeyValue* row = nullptr);

} // namespace larkspan::ui
