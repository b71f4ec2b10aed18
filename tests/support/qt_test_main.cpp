// Starts the platform once, offscreen unless the environment chooses a platform, then runs the tests.
#include "platform/application.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The offscreen platform's own screen is 800 x 600; windows are clamped to their screen, so
    // the tests get a desktop-sized one unless they choose a screen themselves.
    if (std::string_view(std::getenv("QT_QPA_PLATFORM")) == "offscreen")
        ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" LARKSPAN_SUPPORT_DIR "/desktop_screen.json", 1);
    ::testing::InitGoogleTest(&argc, argv);
    auto started = larkspan::platform::initialize_platform(argc, argv);
    if (!started) {
        std::fprintf(stderr, "Error: %s\n", larkspan::platform::to_text(started.error()).c_str());
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    larkspan::platform::shutdown_platform();
    return result;
}
