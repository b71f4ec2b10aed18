#pragma once
// Key/value rows of the Params, Headers and Cookies pages.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"
#include "model/variables.hpp"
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

// The rows of an environment's variables: the same row with a Secret box before Remove. The row's
// owner handles Remove (remove_row_with_button), and its handler must not hold the list: the list
// holds the row, so that would keep both alive for ever.
[[nodiscard]] std::string variable_row_markup();
using RemoveRow = std::function<void(const platform::Object& remove_button)>;
// A secret's value sits in a password box unless `*reveal` (the editor's "Show secret values") is
// set; without `reveal`, never shown.
[[nodiscard]] platform::Result<void> add_variable_row(const platform::StackPanel& list, const Variable* variable,
                                                      RemoveRow on_remove,
                                                      std::shared_ptr<const bool> reveal = nullptr);
// Shows every row's value as `reveal` says, after the editor's choice changed.
[[nodiscard]] platform::Result<void> show_variable_values(const platform::StackPanel& list, bool reveal);
// Removes the row of `list` whose Remove button is `sender`.
void remove_row_with_button(const platform::StackPanel& list, const platform::Object& sender);
// The rows with a name or a value, names trimmed, in order.
[[nodiscard]] platform::Result<std::vector<Variable>> read_variable_rows(const platform::StackPanel& list);

} // namespace larkspan::ui
