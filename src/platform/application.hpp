#pragma once
// Start and end of the user-interface platform, on the process's main thread.
#include "platform/failure.hpp"

namespace larkspan::platform {

// Checks that a display (or the offscreen platform) is available and starts the toolkit. Never
// aborts: a missing display or a toolkit that cannot start is a returned failure. Calling it again
// after success does nothing.
[[nodiscard]] Result<void> initialize_platform(int& argc, char** argv);

// Runs the message loop; returns when the last window has closed. Afterwards the UI thread's
// dispatcher queue refuses new work.
int run_message_loop();

// True between a successful initialize_platform and shutdown_platform.
bool platform_running();

// Shuts the dispatcher queue down and releases the toolkit. Safe to call more than once.
void shutdown_platform();

} // namespace larkspan::platform
