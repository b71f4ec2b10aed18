#pragma once
// Find in the response card: the bar over the body and headers, its count and marks.
#include <cstdint>
#include <string>

#include "platform/failure.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

// The bar's markup, one fragment; its elements are named Find*.
[[nodiscard]] std::string find_bar_markup();

// Ctrl+F: shows the bar and puts the caret in it with its text selected.
void open_find(std::uint64_t tab_id);
// Escape: hides the bar, drops the marks and gives the focus back to the viewer.
void close_find(std::uint64_t tab_id);
// Enter / F3 and Shift+Enter / Shift+F3.
void find_step(std::uint64_t tab_id, bool forward);
// Searches again from the query, the case setting and the shown text: after typing (which refines
// the last result), or with `text_changed` after a new response, Pretty / Raw or another pane.
void refresh_find(RequestTab& tab, bool text_changed = false);

// The count text: "3 of 41", "No results", or empty for an empty query.
[[nodiscard]] std::string find_count_text(std::size_t current, std::size_t total, bool has_query);

// The bar's buttons and keys; F3 and Shift+F3 act anywhere on `page`.
[[nodiscard]] platform::Result<void> wire_find_bar(RequestTab& tab, const platform::UIElement& page);

} // namespace larkspan::ui
