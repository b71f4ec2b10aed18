// The command line of the built program, run as a process with no display at all: help and
// version need none, a usage mistake ends with status 2 and the usage on stderr, and the
// toolkit's own options still reach the toolkit.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/program_run.hpp"

namespace larkspan::app_test {
namespace {

const std::string USAGE = "Usage: larkspan [options] [url]\n";

class CommandLineTest : public ::testing::Test {
  protected:
    ProgramRun run(const std::vector<std::string>& arguments, Environment extra = {}) {
        Environment environment = bare_console(scratch_.path());
        for (auto& [name, value] : extra)
            environment[name] = value;
        return run_program(arguments, environment, scratch_.path());
    }
    bool data_folder_touched() const { return fs::exists(scratch_.path() / "data" / "Larkspan"); }

    ScratchFolder scratch_;
};

TEST_F(CommandLineTest, HelpAndVersionPrintWithoutADisplayAndTouchNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected_start;
    };
    const std::string version_line = "larkspan " LARKSPAN_PROJECT_VERSION "\n";
    const Case cases[] = {
        {{"--help"}, USAGE},
        {{"-h"}, USAGE},
        {{"-help"}, USAGE},
        {{"--version"}, version_line},
        {{"-v"}, version_line},
        // The toolkit's options beside them change nothing.
        {{"-platform", "xcb", "--help"}, USAGE},
        {{"--version", "-reverse"}, version_line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.out.starts_with(c.expected_start)) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_FALSE(data_folder_touched());
    }
}

// What the dynamic loader maps at exec, listed without running the program: the HTTP client and the
// secret store's client are opened on their first use, so a start pays for neither chain.
TEST_F(CommandLineTest, TheStartMapsNeitherTheHttpClientNorTheSecretStoresClient) {
    const ProgramRun result = run({}, {{"LD_TRACE_LOADED_OBJECTS", "1"}});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_NE(result.out.find("libQt6Core.so.6"), std::string::npos) << result.out;
    for (const char* library : {"libcurl.so", "libssl.so", "libcrypto.so", "libgnutls.so", "libkrb5.so",
                                "libsecret-1.so", "libgio-2.0.so"}) {
        SCOPED_TRACE(library);
        EXPECT_EQ(result.out.find(library), std::string::npos) << result.out;
    }
}

// An address given is an address to send: the HTTP client loads a moment after the window is up,
// with no send, and the process's map of its own memory shows it.
TEST_F(CommandLineTest, AnAddressGivenLoadsTheHttpClientAheadOfTheSend) {
    Environment environment = bare_console(scratch_.path());
    environment["QT_QPA_PLATFORM"] = "offscreen";
    Program program(LARKSPAN_EXECUTABLE, {"http://127.0.0.1:9/items"}, environment, scratch_.path());
    ASSERT_TRUE(program.running());
    const fs::path maps = "/proc/" + std::to_string(program.pid()) + "/maps";
    bool loaded = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!loaded && !program.exited() && std::chrono::steady_clock::now() < deadline) {
        loaded = read_text(maps).find("/libcurl.so.4") != std::string::npos;
        if (!loaded) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(loaded);
    program.stop();
}

TEST_F(CommandLineTest, HelpNamesTheOptionsAndTheArgument) {
    const ProgramRun result = run({"--help"});
    ASSERT_EQ(result.status, 0);
    for (const char* expected : {"-h, --help", "-v, --version", "url ", "-platform"}) {
        SCOPED_TRACE(expected);
        EXPECT_NE(result.out.find(expected), std::string::npos) << result.out;
    }
    // The toolkit's options are accepted, not documented one by one.
    EXPECT_EQ(result.out.find("--platform <value>"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("--help-all"), std::string::npos) << result.out;
}

TEST_F(CommandLineTest, UsageMistakesEndWithTwoAndTheUsageOnStderr) {
    struct Case {
        std::vector<std::string> arguments;
        std::string first_line;
    };
    const Case cases[] = {
        {{"--bogus"}, "larkspan: Unknown option 'bogus'."},
        {{"-x"}, "larkspan: Unknown option 'x'."},
        {{"--version=1"}, "larkspan: Unexpected value after '--version'."},
        {{"--help", "--bogus"}, "larkspan: Unknown option 'bogus'."},
        {{"http://127.0.0.1/a", "http://127.0.0.1/b"}, "larkspan: Too many arguments: at most one url can be given."},
        {{"-platform"}, "larkspan: Missing value after '-platform'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(result.err.starts_with(c.first_line + "\n\n" + USAGE)) << result.err;
        EXPECT_FALSE(data_folder_touched());
    }
}

TEST_F(CommandLineTest, TheToolkitsOwnOptionsStillWork) {
    // No display in the environment: only the option chooses the offscreen platform, so a start
    // that ends with 0 proves the option reached the toolkit.
    const std::vector<std::string> cases[] = {
        {"-platform", "offscreen"},
        {"--platform", "offscreen"},
        {"-platform", "offscreen", "-reverse", "-style", "Fusion"},
        {"-platform", "offscreen", "http://127.0.0.1:9/start"},
        {"http://127.0.0.1:9/start", "-platform", "offscreen"},
        {"-platform", "offscreen", "--", "-not-an-option"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProgramRun result = run(arguments, {{"LARKSPAN_CLOSE_AFTER_START", "1"}});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, "");
    }
}

} // namespace
} // namespace larkspan::app_test
