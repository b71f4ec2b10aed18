#pragma once
// The rows of the history and favorites window: one loaded fragment per history entry or favorite.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/records.hpp"
#include "platform/failure.hpp"
#include "platform/xaml.hpp"
#include "ui/response_view.hpp"

namespace larkspan::ui {

// The status badge of a history row: the status by its class, else "Error" or "—" on the
// Critical brushes.
struct HistoryBadge {
    std::string text;
    StatusBrushes brushes;
    bool operator==(const HistoryBadge&) const = default;
};
[[nodiscard]] HistoryBadge history_badge(const HistoryEntry& entry);

// "2 params · 1 header · JSON body · 87 ms", or "No params, headers or body".
[[nodiscard]] std::string detail_line(const HistoryEntry& entry);

// The moment in the machine's local time zone as "2024-06-10 14:03:20"; empty when the date
// cannot be written so. The zone is the one of the last tzset (the list refresh calls it).
[[nodiscard]] std::string format_local_time(std::int64_t timestamp);

// The text with every character that markup cannot hold, not even as a reference (control
// characters other than tab and line ends, U+FFFE, U+FFFF, broken UTF-8), replaced by U+FFFD.
[[nodiscard]] std::string markup_safe(std::string_view value);

// A value ready to be spliced into a double-quoted attribute: escaped, and kept from being read
// as a markup extension when it begins with a brace.
[[nodiscard]] std::string attribute_text(std::string_view value);

[[nodiscard]] std::string history_row_markup(const HistoryEntry& entry);
[[nodiscard]] std::string favorite_row_markup(const Favorite& favorite);

[[nodiscard]] platform::Result<platform::UIElement> history_row(const HistoryEntry& entry);
[[nodiscard]] platform::Result<platform::UIElement> favorite_row(const Favorite& favorite);

} // namespace larkspan::ui
