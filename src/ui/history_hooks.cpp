#include "ui/history_hooks.hpp"

#include <utility>

namespace larkspan::ui {
namespace {

// Set once on the UI thread before the first window opens, then only read there.
HistoryWindowHooks& hooks() {
    static HistoryWindowHooks installed;
    return installed;
}

} // namespace

void set_history_window_hooks(HistoryWindowHooks hooks_to_set) {
    hooks() = std::move(hooks_to_set);
}

platform::Result<void> open_history() {
    if (!hooks().open) return {};
    return hooks().open();
}

void close_history() {
    if (hooks().close) hooks().close();
}

void announce_favorites_changed() {
    if (hooks().favorites_changed) hooks().favorites_changed();
}

} // namespace larkspan::ui
