#pragma once
// Start-up and shutdown of the program.

namespace larkspan::ui {

// The whole start sequence; returns the exit status (0, or 1 after an "Error: " line).
[[nodiscard]] int run_application(int argc, char** argv);

} // namespace larkspan::ui
