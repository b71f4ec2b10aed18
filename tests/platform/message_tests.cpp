// Standard error belongs to the program: the toolkit's notes are dropped unless asked for, and a
// display that cannot be opened is one "Error: " line. Each case runs in a child process of its own,
// since the toolkit starts once per process.
#include "platform/application.hpp"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace larkspan::platform;

struct ChildRun {
    int status = -1; // exit status, or 128 + signal
    std::string err;
};

// Runs `body` in a child whose standard error goes to a file.
ChildRun in_child(const std::function<int()>& body) {
    const fs::path file =
        fs::temp_directory_path() / ("larkspan-stderr-" + std::to_string(::getpid()) + ".txt");
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* out = std::fopen(file.c_str(), "w");
        if (!out) ::_exit(100);
        ::dup2(::fileno(out), 2);
        const int code = body();
        std::fflush(stderr);
        ::_exit(code);
    }
    ChildRun run;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    std::error_code ignored;
    fs::remove(file, ignored);
    return run;
}

int start(const char* platform, const char* display) {
    ::setenv("QT_QPA_PLATFORM", platform, 1);
    if (display) ::setenv("DISPLAY", display, 1);
    ::unsetenv("LARKSPAN_QT_MESSAGES");
    ::unsetenv("XDG_RUNTIME_DIR"); // the toolkit would note its absence
    int argc = 1;
    static char name[] = "message_tests";
    static char* argv[] = {name, nullptr};
    auto started = initialize_platform(argc, argv);
    if (!started) {
        std::fprintf(stderr, "Error: %s\n", to_text(started.error()).c_str());
        return 1;
    }
    return 0;
}

TEST(ToolkitMessages, AnUnreachableDisplayIsOneErrorLine) {
    const ChildRun run = in_child([] { return start("xcb", ":987"); });
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(run.err.starts_with("Error: The display could not be opened: ")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(ToolkitMessages, NotesAreDroppedUnlessAskedFor) {
    const ChildRun quiet = in_child([] {
        if (start("offscreen", nullptr) != 0) return 1;
        qDebug("a debug note");
        qInfo("an info note");
        qWarning("a warning");
        qCritical("a critical note");
        ::setenv("LARKSPAN_QT_MESSAGES", "1", 1);
        qWarning("asked for");
        return 0;
    });
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "asked for\n");
}

TEST(ToolkitMessages, AFatalMessageAfterStartUpIsTheLastLine) {
    const ChildRun run = in_child([] {
        if (start("offscreen", nullptr) != 0) return 1;
        qFatal("the toolkit cannot go on");
        return 0;
    });
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, "Error: the toolkit cannot go on (0x80004005)\n");
}

} // namespace
