#pragma once
// Start and end of the user-interface platform, on the process's main thread.
#include <string_view>

#include "platform/failure.hpp"

namespace larkspan::platform {

// Starts the toolkit on the platform it chooses itself (a -platform argument, QT_QPA_PLATFORM with
// its fallback lists, or its default). Never aborts: when no platform starts, the failure says why
// (a display variable that is not set, or the toolkit's complaint). Calling it again after success
// does nothing.
[[nodiscard]] Result<void> initialize_platform(int& argc, char** argv);

// The reverse-DNS application id, the desktop file's name without ".desktop": it becomes the
// Wayland app id and the X11 window class, by which desktops find the launcher and the icon. Call
// before initialize_platform.
void set_application_id(std::string_view app_id);

// Runs the message loop; returns when the last window has closed. Afterwards the UI thread's
// dispatcher queue refuses new work.
int run_message_loop();

// True between a successful initialize_platform and shutdown_platform.
bool platform_running();

// Shuts the dispatcher queue down and releases the toolkit. Safe to call more than once.
void shutdown_platform();

} // namespace larkspan::platform
