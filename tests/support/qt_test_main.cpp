// Starts the platform once, offscreen unless the environment chooses a platform, then runs the tests.
#include "platform/application.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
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
