#pragma once
// The main window's size, position and maximized state, kept in window.json across restarts:
// restored before the window is first shown, and written when they changed, at each look of the
// open tabs and at exit.
#include "platform/xaml.hpp"

namespace larkspan::ui {

// Sizes the window as it was last (clamped to the screens present), or as a first start has it.
void restore_window_place(const platform::Window& window);

// UI thread: writes the main window's place when it differs from the last one written or read.
void keep_window_place();

} // namespace larkspan::ui
