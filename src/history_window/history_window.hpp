#pragma once
// The history and favorites window: one per UI thread at most, working on its own copies of the
// history log and the favorites file.
#include <cstddef>
#include <string>
#include <string_view>

#include "model/records.hpp"
#include "platform/failure.hpp"
#include "platform/xaml.hpp"

namespace larkspan::ui {

// The most rows shown at once.
inline constexpr std::size_t ROW_LIMIT = 500;

// Hands the ui the entry points it calls (open, close, favorites changed); start-up does this
// before the main window opens.
void install_history_window_hooks();

// Opens the window, or brings the open one to the front.
[[nodiscard]] platform::Result<void> open_history_window();
// Closes the window if one is open.
void close_history_window();
[[nodiscard]] bool history_window_open();
// The open window; null when none is open.
[[nodiscard]] platform::Window history_window();
// Whether the open window knows its whole history (a large log is indexed on a worker after
// the window shows its newest entries); false when none is open.
[[nodiscard]] bool history_indexed();
// After a favorite was saved elsewhere: reloads the favorites and refreshes an open window.
void favorites_changed();
// Rebuilds the list, the summary, the placeholder and the action button; nothing when closed.
[[nodiscard]] platform::Result<void> refresh_view();

// The search rule: the trimmed query, lower-cased by the full Unicode mapping, is a substring of
// one of the lower-cased fields. An empty query matches everything.
[[nodiscard]] bool entry_matches(const HistoryEntry& entry, std::string_view query);
// The favorite's name, or else its entry.
[[nodiscard]] bool favorite_matches(const Favorite& favorite, std::string_view query);

// The questions of the two confirmation dialogs.
[[nodiscard]] std::string clear_history_message(std::size_t count);
[[nodiscard]] std::string delete_favorite_message(std::string_view name);

[[nodiscard]] std::string summary_text(std::size_t total, std::size_t matches, std::string_view query,
                                       std::string_view empty_text, std::string_view noun);

} // namespace larkspan::ui
