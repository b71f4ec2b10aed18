// The built program on real display servers: a headless Wayland compositor (weston) and an X
// server (Xvfb), with the platform chosen the ways Qt accepts (QT_QPA_PLATFORM, fallback lists, the
// session type). Each run shows the window, sends the first tab to a loopback server and leaves
// with status 0. A server that cannot start at all skips its cases with the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/program_run.hpp"
#include "ui/send_server.hpp"

namespace larkspan::app_test {
namespace {

using namespace std::chrono_literals;

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::string tail(const std::string& text, std::size_t count = 2000) {
    return text.size() <= count ? text : text.substr(text.size() - count);
}

// A folder of the test's own for each display server and for the program, 0700 as the
// runtime-folder rules ask.
class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(scratch_.path().empty());
        for (const char* name : {"runtime", "server", "program"}) {
            fs::create_directories(scratch_.path() / name);
            ::chmod((scratch_.path() / name).c_str(), 0700);
        }
    }

    fs::path runtime() const { return scratch_.path() / "runtime"; }

    // weston on its headless back end; empty (with `why` set) when it does not come up.
    std::optional<std::string> start_weston(std::string& why) {
        const std::string socket = "larkspan-test-wayland";
        server_.emplace("weston",
                        std::vector<std::string>{"--backend=headless-backend.so", "--socket=" + socket,
                                                 "--no-config", "--idle-time=0", "--width=1600",
                                                 "--height=1200"},
                        Environment{{"XDG_RUNTIME_DIR", runtime().string()}, {"WAYLAND_DISPLAY", ""},
                                    {"DISPLAY", ""}},
                        scratch_.path() / "server");
        if (!server_->running()) {
            why = "weston could not be run (is Debian's weston package installed?)";
            return std::nullopt;
        }
        if (!wait_for([&] { return fs::exists(runtime() / socket) || server_->exited(); }, 15s) ||
            !server_->running()) {
            why = "weston did not open its socket:\n" + tail(read_text(server_->err_path()));
            return std::nullopt;
        }
        return socket;
    }

    // Xvfb, on the first free display it finds; empty (with `why` set) when it does not come up.
    std::optional<std::string> start_xvfb(std::string& why) {
        server_.emplace("Xvfb",
                        std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten",
                                                 "tcp", "-noreset"},
                        Environment{}, scratch_.path() / "server");
        if (!server_->running()) {
            why = "Xvfb could not be run (is the xvfb package installed?)";
            return std::nullopt;
        }
        std::string number;
        const bool up = wait_for(
            [&] {
                const std::string out = read_text(server_->out_path());
                if (out.find('\n') != std::string::npos) number = out.substr(0, out.find('\n'));
                return !number.empty() || server_->exited();
            },
            15s);
        if (!up || number.empty() || !server_->running()) {
            why = "Xvfb did not report its display:\n" + tail(read_text(server_->err_path()));
            return std::nullopt;
        }
        return ":" + number;
    }

    // The program's environment: its own data folder and runtime folder, and no display unless
    // the case gives one.
    Environment program_environment(const Environment& display) const {
        Environment environment = bare_console(scratch_.path() / "program");
        environment["XDG_RUNTIME_DIR"] = runtime().string();
        environment["LARKSPAN_SEND_AFTER_START"] = "1";
        for (const auto& [name, value] : display)
            environment[name] = value;
        return environment;
    }

    int history_lines() const {
        const std::string text = read_text(scratch_.path() / "program" / "data" / "Larkspan" / "history.jsonl");
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    ScratchFolder scratch_;
    std::optional<Program> server_;
};

struct PlatformCase {
    const char* label;
    Environment display; // beside WAYLAND_DISPLAY or DISPLAY, which the test sets
};

TEST_F(DisplayTest, OnAHeadlessWaylandCompositorTheWindowShowsAndASendWorks) {
    std::string why;
    const auto socket = start_weston(why);
    if (!socket) GTEST_SKIP() << why;

    const PlatformCase cases[] = {
        {"QT_QPA_PLATFORM=wayland", {{"QT_QPA_PLATFORM", "wayland"}}},
        {"a fallback list", {{"QT_QPA_PLATFORM", "wayland;xcb"}}},
        {"the session type alone", {{"XDG_SESSION_TYPE", "wayland"}}},
    };
    for (const PlatformCase& c : cases) {
        SCOPED_TRACE(c.label);
        const int history_before = history_lines();
        ui_test::SendServer server;
        Environment display = c.display;
        display["WAYLAND_DISPLAY"] = *socket;
        // The client's protocol log proves what the compositor was told: a toplevel with our
        // application id, configured, whose surface got a buffer. The response is held until the
        // log shows that, so the program cannot leave before its window is up.
        display["WAYLAND_DEBUG"] = "client";
        Program program(LARKSPAN_EXECUTABLE, {server.url("/held")}, program_environment(display),
                        scratch_.path() / "program");
        ASSERT_TRUE(program.running());
        const auto shown = [&] {
            const std::string log = read_text(program.err_path());
            return log.find(".ack_configure(") != std::string::npos &&
                   log.find(".attach(wl_buffer@") != std::string::npos;
        };
        EXPECT_TRUE(wait_for([&] { return shown() || program.exited(); }, 30s));
        EXPECT_TRUE(wait_for([&] { return server.arrived() == 1 || program.exited(); }, 30s));
        server.release(1);
        const ProgramRun run = program.wait(30s);
        EXPECT_EQ(run.status, 0) << tail(run.err);
        EXPECT_EQ(run.err.find("Error: "), std::string::npos) << tail(run.err);
        EXPECT_NE(run.err.find("xdg_toplevel@"), std::string::npos) << tail(run.err);
        EXPECT_NE(run.err.find(".set_app_id(\"" LARKSPAN_APP_ID "\")"), std::string::npos) << tail(run.err);
        EXPECT_NE(run.err.find(".ack_configure("), std::string::npos) << tail(run.err);
        EXPECT_NE(run.err.find(".attach(wl_buffer@"), std::string::npos) << tail(run.err);
        EXPECT_EQ(history_lines(), history_before + 1);
    }
}

TEST_F(DisplayTest, OnAnXServerTheWindowShowsAndASendWorks) {
    std::string why;
    const auto display_name = start_xvfb(why);
    if (!display_name) GTEST_SKIP() << why;

    const PlatformCase cases[] = {
        {"the default platform", {}},
        {"QT_QPA_PLATFORM=xcb", {{"QT_QPA_PLATFORM", "xcb"}}},
        // No Wayland socket in the runtime folder: Qt falls back to the next entry.
        {"a fallback list whose first entry cannot start", {{"QT_QPA_PLATFORM", "wayland;xcb"}}},
    };
    for (const PlatformCase& c : cases) {
        SCOPED_TRACE(c.label);
        const int history_before = history_lines();
        ui_test::SendServer server;
        Environment display = c.display;
        display["DISPLAY"] = *display_name;
        // The response is held until the test has seen the window mapped, with the application
        // id as its class, so the program cannot leave before it is looked for.
        Program program(LARKSPAN_EXECUTABLE, {server.url("/held")}, program_environment(display),
                        scratch_.path() / "program");
        ASSERT_TRUE(program.running());
        EXPECT_TRUE(wait_for([&] { return server.arrived() == 1 || program.exited(); }, 30s));
        bool seen = false;
        wait_for(
            [&] {
                ScratchFolder out;
                const ProgramRun search =
                    run_program_at("xdotool", {"search", "--onlyvisible", "--class", "^" LARKSPAN_APP_ID "$"},
                                   {{"DISPLAY", *display_name}}, out.path());
                seen = search.status == 0 && !search.out.empty();
                return seen || program.exited();
            },
            20s);
        EXPECT_TRUE(seen);
        server.release(1);
        const ProgramRun run = program.wait(30s);
        EXPECT_EQ(run.status, 0) << tail(run.err);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(history_lines(), history_before + 1);
    }
}

// At a scale factor of 2 the 1600 x 1200 screen has 800 x 600 logical pixels: the window's first
// size is clamped to it, so no part of the window (Send, at its right edge) lies off the screen.
TEST_F(DisplayTest, AtScaleFactorTwoTheWindowFitsTheScreen) {
    std::string why;
    const auto display_name = start_xvfb(why);
    if (!display_name) GTEST_SKIP() << why;
    ui_test::SendServer server;
    Program program(LARKSPAN_EXECUTABLE, {server.url("/held")},
                    program_environment({{"DISPLAY", *display_name}, {"QT_SCALE_FACTOR", "2"}}),
                    scratch_.path() / "program");
    ASSERT_TRUE(program.running());
    EXPECT_TRUE(wait_for([&] { return server.arrived() == 1 || program.exited(); }, 30s));
    std::string geometry;
    wait_for(
        [&] {
            ScratchFolder out;
            const ProgramRun found = run_program_at(
                "xdotool",
                {"search", "--onlyvisible", "--class", "^" LARKSPAN_APP_ID "$", "getwindowgeometry"},
                {{"DISPLAY", *display_name}}, out.path());
            if (found.status == 0 && found.out.find("Geometry: ") != std::string::npos) geometry = found.out;
            return !geometry.empty() || program.exited();
        },
        20s);
    int width = 0, height = 0;
    const auto at = geometry.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height), 2) << geometry;
    EXPECT_GT(width, 0);
    EXPECT_LE(width, 1600) << geometry;
    EXPECT_LE(height, 1200) << geometry;
    server.release(1);
    const ProgramRun run = program.wait(30s);
    EXPECT_EQ(run.status, 0) << tail(run.err);
}

TEST_F(DisplayTest, WithNoDisplayAtAllTheReasonIsOneErrorLine) {
    struct Case {
        const char* platforms;
        const char* line;
    };
    // No runtime folder either: libwayland's own complaint about it must not reach stderr.
    const Case cases[] = {
        {"", "Error: No display is available: neither WAYLAND_DISPLAY nor DISPLAY is set. (0x80004005)\n"},
        {"xcb", "Error: No X display: DISPLAY is not set. (0x80004005)\n"},
        {"wayland", "Error: No Wayland display: WAYLAND_DISPLAY is not set. (0x80004005)\n"},
        {"wayland;xcb",
         "Error: No Wayland display: WAYLAND_DISPLAY is not set. No X display: DISPLAY is not set. (0x80004005)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platforms);
        Environment environment = bare_console(scratch_.path() / "program");
        environment["QT_QPA_PLATFORM"] = c.platforms;
        const ProgramRun run = run_program({}, environment, scratch_.path() / "program");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.line);
    }
}

} // namespace
} // namespace larkspan::app_test
