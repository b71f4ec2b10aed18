#pragma once
// The history window's entry points that the main window and its tabs call. The history window
// sits above the ui, so the ui knows them only as hooks, set at start-up before any window opens.
#include <functional>

#include "platform/failure.hpp"

namespace larkspan::ui {

struct HistoryWindowHooks {
    std::function<platform::Result<void>()> open; // the History button
    std::function<void()> close;                  // the main window closed
    std::function<void()> favorites_changed;      // a tab saved a favorite
};

void set_history_window_hooks(HistoryWindowHooks hooks);

// Each calls its hook; while it is unset there is no history window to reach, and it does nothing.
[[nodiscard]] platform::Result<void> open_history();
void close_history();
void announce_favorites_changed();

} // namespace larkspan::ui
