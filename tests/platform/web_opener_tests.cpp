// The opener runs xdg-open without a shell; a stand-in program on PATH records what it was given.
#include "platform/web_opener.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using larkspan::platform::open_web_address;

// Tests open_web_address with PATH pointing at a fresh temporary folder and nothing else. A test
// may install a shell script named xdg-open there, which appends its arguments to a file that
// recorded() reads back. A test that installs none gets the case of a missing program.
class WebOpenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "larkspan-opener-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so the folder name is taken from it
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        const char* path = std::getenv("PATH");
        saved_path = path ? path : "";
        ::setenv("PATH", folder.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", saved_path.c_str(), 1);
        fs::remove_all(folder);
    }
    // A stand-in opener that writes its arguments one per line, chatters on its standard output
    // and error as the real one does, and exits with `status`.
    void install_opener(int status) {
        const fs::path script = fs::path(folder) / "xdg-open";
        std::ofstream out(script);
        // The interpreter has an absolute path and the script relies on shell built-ins, because
        // PATH leads to no other programs.
        out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << folder << "/args'; done\n"
            << "echo opener-out; echo opener-err >&2\nexit " << status << "\n";
        // Closed before use: this flushes the text, and Linux refuses to execute a file still open
        // for writing.
        out.close();
        fs::permissions(script, fs::perms::owner_all);
    }
    std::string recorded() {
        // If the opener never ran there is no file, and the result is an empty string.
        std::ifstream in(fs::path(folder) / "args");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder, saved_path;
};

TEST_F(WebOpenerTest, PassesTheAddressAsOneArgumentWithoutAShell) {
    install_opener(0);
    // A shell would split this at the space, end commands at & and ;, and run the $(...) part,
    // creating the file checked below.
    const std::string address = "https://larkspan.example/a b?x=1&y=$(touch pwned);z";
    EXPECT_TRUE(open_web_address(address).has_value());
    EXPECT_EQ(recorded(), address + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(WebOpenerTest, TheOpenersOwnOutputGoesNowhere) {
    for (const int status : {0, 3}) {
        SCOPED_TRACE(status);
        install_opener(status);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const auto opened = open_web_address("https://larkspan.example");
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
        EXPECT_EQ(opened.has_value(), status == 0);
        if (!opened) {
            EXPECT_EQ(opened.error().code, status);
        }
    }
}

TEST_F(WebOpenerTest, FailureCarriesTheExitStatus) {
    install_opener(4);
    auto opened = open_web_address("https://larkspan.example");
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().code, 4);
    EXPECT_TRUE(opened.error().message.empty());
}

TEST_F(WebOpenerTest, MissingOpenerAndOptionLikeAddressesFail) {
    auto missing = open_web_address("https://larkspan.example");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, 127);
    // The opener is present now, so a failure can no longer mean a missing program; the empty
    // record shows it was not run.
    install_opener(0);
    EXPECT_FALSE(open_web_address("--help").has_value());
    EXPECT_EQ(recorded(), "");
}

} // namespace
