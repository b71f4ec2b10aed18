#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/application.hpp"

namespace larkspan::fuzz {

void start_offscreen_platform(int* argc, char*** argv) {
    use_private_folders();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The toolkit gets its own argument list: it may take out arguments it knows, and libFuzzer
    // reads its flags from the real list after this.
    static char* toolkit_argv[] = {*argc > 0 ? (*argv)[0] : nullptr, nullptr};
    static int toolkit_argc = *argc > 0 ? 1 : 0;
    if (auto started = platform::initialize_platform(toolkit_argc, toolkit_argv); !started) {
        std::fprintf(stderr, "larkspan fuzz: the platform did not start: %s\n",
                     platform::to_text(started.error()).c_str());
        std::abort();
    }
}

} // namespace larkspan::fuzz
