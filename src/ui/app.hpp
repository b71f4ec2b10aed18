#pragma once
// Start-up and shutdown of the program.
#include <string_view>

namespace larkspan::ui {

// The whole start sequence; returns the exit status: 0, 1 after an "Error: " line, or what the
// command line asked for (0 after --help or --version, 2 after a usage mistake).
[[nodiscard]] int run_application(int argc, char** argv);

// Puts an address given on the command line into the first tab's URL box. Nothing is sent: an
// address handed over by a browser or a shell waits for the user.
void open_start_address(std::string_view address);

} // namespace larkspan::ui
