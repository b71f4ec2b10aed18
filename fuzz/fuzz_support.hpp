#pragma once
// Shared pieces of the fuzz targets: throwaway user folders, and a property check that stops the
// run with a report (libFuzzer keeps the input that broke it).
#include <string_view>

namespace larkspan::fuzz {

// Points LOCALAPPDATA, XDG_CONFIG_HOME and HOME at a fresh temporary folder (removed at exit) and
// hides the session bus, so protecting secret fields uses a throwaway key file, never the user's key.
void use_private_folders();

// Starts the toolkit on the offscreen platform (after use_private_folders); aborts when it cannot
// start. Takes the arguments of LLVMFuzzerInitialize and leaves them as they are.
void start_offscreen_platform(int* argc, char*** argv);

[[noreturn]] void fail(std::string_view file, int line, std::string_view check, std::string_view detail);

// True when the text ends in " at line L column C" with L and C positive decimal numbers.
[[nodiscard]] bool ends_with_position(std::string_view message);

} // namespace larkspan::fuzz

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition)) ::larkspan::fuzz::fail(__FILE__, __LINE__, #condition, (detail));                  \
    } while (false)
