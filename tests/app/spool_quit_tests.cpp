// A body streamed to a file in the data folder is gone after a normal quit of the real program:
// File > Exit once the outcome shows (a text body, and a picture whose decode on a worker the
// exit cuts short), and the window closed the way a window manager asks, on an X server.
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

#include "app/program_run.hpp"

namespace larkspan::app_test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t BODY_SIZE = 9'500'000;  // past the 8 MiB that memory keeps
constexpr std::size_t HOLD_AFTER = 8'800'000; // streamed to the file by then

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return condition();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// An uncompressed PNG of noise, larger than `bytes`: its decode takes long enough for an exit
// right after the outcome to find it still running.
std::string noise_png(std::size_t bytes) {
    const auto side = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(bytes) / 3.0)) + 8;
    std::mt19937 random(7);
    std::string rows;
    for (std::uint32_t y = 0; y < side; ++y) {
        rows += '\0'; // no filter
        for (std::uint32_t x = 0; x < side * 3; ++x)
            rows += static_cast<char>(random() & 0xFF);
    }
    std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
    auto packed_size = static_cast<uLongf>(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(rows.data()),
              static_cast<uLong>(rows.size()), 0);
    packed.resize(packed_size);
    const auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const auto chunk = [&](const char* type, const std::string& data) {
        const std::string body = std::string(type, 4) + data;
        return be32(static_cast<std::uint32_t>(data.size())) + body +
               be32(static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    };
    const std::string header = be32(side) + be32(side) + std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", "");
}

// Serves a text body that stops after HOLD_AFTER bytes until the test has seen its file, and a
// large picture.
class SpoolServer {
  public:
    SpoolServer() : picture_(noise_png(BODY_SIZE)) {
        server_.Get("/text", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(BODY_SIZE, "text/plain",
                                     [this](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         if (offset >= HOLD_AFTER) {
                                             std::unique_lock lock(mutex_);
                                             released_.wait_for(lock, 20s, [&] { return release_; });
                                         }
                                         const std::size_t end = offset < HOLD_AFTER ? HOLD_AFTER : BODY_SIZE;
                                         const std::string piece(std::min(length, end - offset), 'x');
                                         return sink.write(piece.data(), piece.size());
                                     });
        });
        server_.Get("/picture", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(picture_, "image/png");
        });
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    SpoolServer(const SpoolServer&) = delete;
    SpoolServer& operator=(const SpoolServer&) = delete;
    ~SpoolServer() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    void release() {
        const std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }

  private:
    std::string picture_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

class SpoolQuitTest : public ::testing::Test {
  protected:
    fs::path data_folder() const { return scratch_.path() / "data" / "Larkspan"; }
    std::vector<std::string> spooled_files() const {
        std::vector<std::string> files;
        std::error_code error;
        for (fs::directory_iterator it(data_folder(), error), end; !error && it != end; it.increment(error))
            if (it->path().filename().string().starts_with("spooled-body-"))
                files.push_back(it->path().filename().string());
        return files;
    }
    int history_lines() const {
        const std::string text = read_text(data_folder() / "history.jsonl");
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    ScratchFolder scratch_;
    SpoolServer server_;
};

TEST_F(SpoolQuitTest, ExitFromTheMenuRemovesTheStreamedBody) {
    Environment environment = bare_console(scratch_.path());
    environment["QT_QPA_PLATFORM"] = "offscreen";
    environment["LARKSPAN_SEND_AFTER_START"] = "1"; // sends, then File > Exit once the outcome shows

    // A text body: the file is seen while the body streams in, then the outcome shows and the
    // program leaves.
    {
        SCOPED_TRACE("text");
        Program program(LARKSPAN_EXECUTABLE, {server_.url("/text")}, environment, scratch_.path());
        ASSERT_TRUE(program.running());
        EXPECT_TRUE(wait_for([&] { return spooled_files().size() == 1 || program.exited(); }, 30s))
            << read_text(program.err_path());
        server_.release();
        const ProgramRun run = program.wait(30s);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(history_lines(), 1);
        EXPECT_EQ(spooled_files(), std::vector<std::string>{});
    }
    // A picture still decoding on its worker from the file when Exit comes: the decode stops
    // (it ran on into the toolkit's teardown before, and crashed) and the file goes.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("picture, round " + std::to_string(round));
        const ProgramRun run =
            run_program_at(LARKSPAN_EXECUTABLE, {server_.url("/picture")}, environment, scratch_.path(), 30s);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(history_lines(), 2 + round);
        EXPECT_EQ(spooled_files(), std::vector<std::string>{});
    }
}

// Xvfb on the first free display; empty (with `why`) when it does not come up.
std::optional<std::string> start_xvfb(std::optional<Program>& server, const fs::path& folder, std::string& why) {
    fs::create_directories(folder);
    server.emplace("Xvfb",
                   std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                                            "-noreset"},
                   Environment{}, folder);
    if (!server->running()) {
        why = "Xvfb could not be run (is the xvfb package installed?)";
        return std::nullopt;
    }
    std::string number;
    wait_for(
        [&] {
            const std::string out = read_text(server->out_path());
            if (out.find('\n') != std::string::npos) number = out.substr(0, out.find('\n'));
            return !number.empty() || server->exited();
        },
        15s);
    if (number.empty() || !server->running()) {
        why = "Xvfb did not report its display";
        return std::nullopt;
    }
    return ":" + number;
}

// xdotool with the display; its output, empty when it failed.
std::string xdotool(const std::string& display, const std::vector<std::string>& arguments) {
    ScratchFolder out;
    const ProgramRun run = run_program_at("xdotool", arguments, {{"DISPLAY", display}}, out.path(), 20s);
    return run.status == 0 ? run.out : std::string();
}

// What a window manager sends when the user closes a window: WM_DELETE_WINDOW.
bool ask_window_to_close(const std::string& display, unsigned long window) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(connection, window, False, NoEventMask, &event) != 0;
    XCloseDisplay(connection);
    return sent;
}

TEST_F(SpoolQuitTest, ClosingTheWindowRemovesTheStreamedBody) {
    std::optional<Program> xvfb;
    std::string why;
    const auto display = start_xvfb(xvfb, scratch_.path() / "xvfb", why);
    if (!display) GTEST_SKIP() << why;
    Environment environment = bare_console(scratch_.path());
    environment["DISPLAY"] = *display;
    environment["QT_QPA_PLATFORM"] = "xcb";
    server_.release(); // the text body arrives whole

    Program program(LARKSPAN_EXECUTABLE, {server_.url("/text")}, environment, scratch_.path());
    ASSERT_TRUE(program.running());
    const std::string found = xdotool(*display, {"search", "--sync", "--onlyvisible", "--class", "larkspan"});
    ASSERT_FALSE(found.empty()) << read_text(program.err_path());
    const unsigned long window = std::stoul(found);
    // Sent from the keyboard (Ctrl+Enter), then the window is closed once the body is on disk,
    // the outcome is in the history and the send's worker has ended (it writes the history,
    // then prepares the card's texts): the close comes after the outcome, as a user's would.
    const auto threads = [&] {
        std::error_code error;
        const fs::path tasks = fs::path("/proc") / std::to_string(program.pid()) / "task";
        return std::distance(fs::directory_iterator(tasks, error), fs::directory_iterator());
    };
    const auto before = threads();
    xdotool(*display, {"windowfocus", "--sync", std::to_string(window)});
    xdotool(*display, {"key", "ctrl+Return"});
    EXPECT_TRUE(wait_for([&] { return history_lines() == 1 && spooled_files().size() == 1; }, 30s))
        << read_text(program.err_path());
    EXPECT_TRUE(wait_for([&] { return threads() <= before; }, 30s))
        << threads() << " threads, " << before << " before the send";
    ASSERT_TRUE(ask_window_to_close(*display, window));
    const ProgramRun run = program.wait(30s);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(spooled_files(), std::vector<std::string>{});
}

} // namespace
} // namespace larkspan::app_test
