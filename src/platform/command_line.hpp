#pragma once
// The program's command line, read before the toolkit starts: --help, --version and a mistyped
// option are answered without a display.
#include <optional>
#include <string>

namespace larkspan::platform {

// What the program says about itself in its help and version texts.
struct CommandLineSyntax {
    std::string command;       // the name the usage line shows, e.g. "larkspan"
    std::string version;
    std::string description;   // the line under the usage line
    std::string argument;      // the one optional positional argument's name
    std::string argument_help;
};

struct CommandLine {
    // Set when the program ends here: 0 after the help or the version text went to standard
    // output, 2 after a usage mistake and the help text went to standard error.
    std::optional<int> exit_status;
    std::optional<std::string> argument;
};

// Reads argv as the toolkit will: its own options (-platform, -style, -reverse, ...) are known and
// left for it to act on.
[[nodiscard]] CommandLine read_command_line(int argc, const char* const* argv, const CommandLineSyntax& syntax);

} // namespace larkspan::platform
