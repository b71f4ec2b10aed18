// Cookies in the real window: a send keeps what the server set in the active environment's jar,
// sends it back on the next send, and writes the jar's file owner-only; another jar sees none.
#include <gtest/gtest.h>

#include <httplib.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "storage/cookie_files.hpp"
#include "storage/environments.hpp"
#include "storage/history.hpp"
#include "ui/cookie_view.hpp"
#include "ui/editor_io.hpp"
#include "ui/environments.hpp"
#include "ui/loopback_run.hpp"
#include "ui/send_support.hpp"

namespace larkspan::ui_test {
namespace {

// /login sets a cookie; every request's Cookie header is kept.
class CookieServer {
  public:
    // The handler runs on the server's thread while a test reads from its own, so mutex_ guards
    // cookies_ on both sides. A request without a Cookie header adds an empty string, so the
    // position in cookies_ is also the position of the request.
    CookieServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            cookies_.push_back(req.get_header_value("Cookie"));
            if (req.path == "/login") res.set_header("Set-Cookie", "session=abc; Path=/");
            res.set_content("ok", "text/plain");
        });
        // The route is in place before the server runs, so no request meets a server without a
        // handler.
        run_.emplace(server_);
    }
    CookieServer(const CookieServer&) = delete;
    CookieServer& operator=(const CookieServer&) = delete;
    std::string url(std::string_view path) const {
        return run_->url(path);
    }
    // Returns a copy made under the lock, so the caller can index it while the handler may still
    // append.
    std::vector<std::string> cookies() {
        std::lock_guard lock(mutex_);
        return cookies_;
    }

  private:
    httplib::Server server_;
    std::mutex mutex_;
    std::vector<std::string> cookies_;
    std::optional<LoopbackRun> run_; // last: stops the server before the members above go
};

class CookieJarTest : public MainWindowTest {
  protected:
    // sent_before is the history count the caller expects before this send. The wait needs exactly
    // one more, so the calls in a test pass 0, 1, 2 in turn.
    void send(const std::string& path, std::size_t sent_before) {
        auto t = ui::selected_tab();
        HistoryEntry entry;
        entry.method = "GET";
        entry.url = server.url(path);
        entry.body_type = "None";
        ASSERT_TRUE(ui::load_request(*t, entry));
        click(t->SendButton);
        ASSERT_TRUE(
            wait_until([&] { return history_count() == sent_before + 1 && !badge_texts(*t).empty(); }));
    }
    CookieServer server;
};

TEST_F(CookieJarTest, ASendKeepsTheCookieInTheActiveJarAndItsFile) {
    // Saved before the window is made anew, so the new window finds Local when it is selected by
    // name.
    ASSERT_TRUE(save_environments(Environments{{{"Local", {}}}, std::nullopt}));
    ui::discard_main_window();
    platform::testing::process_events();
    ASSERT_TRUE(ui::create_main_window().has_value());
    ASSERT_TRUE(wait_until([] { return ui::main_window_state().window.IsVisible(); }));
    ASSERT_TRUE(ui::select_environment("Local"));

    send("/login", 0);
    send("/echo", 1);
    ASSERT_EQ(server.cookies().size(), 2u);
    EXPECT_EQ(server.cookies()[0], "");
    // The first request went out with an empty jar; Path=/ covers /echo, so the second carries the
    // cookie.
    EXPECT_EQ(server.cookies()[1], "session=abc");

    const auto path = cookie_file_path(std::string("Local"));
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(path); }));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask 0777 drops the file type bits of st_mode; 0600 is read and write for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto text = read_cookie_file(std::string("Local"));
    ASSERT_TRUE(text && *text);
    EXPECT_NE((*text)->find("\tsession\tabc"), std::string::npos);
    std::ifstream raw(path);
    // Reads the bytes past read_cookie_file, to compare with its readable text. The extra
    // parentheses keep this line from being parsed as a function declaration.
    const std::string on_disk((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    EXPECT_EQ(on_disk.find("abc"), std::string::npos) << "the value is protected";

    // No environment has a jar of its own.
    ASSERT_TRUE(ui::select_environment(""));
    // /echo sets no cookie, so this jar stays as it was and has nothing to write.
    send("/echo", 2);
    EXPECT_EQ(server.cookies().back(), "");
    EXPECT_FALSE(std::filesystem::exists(cookie_file_path(std::nullopt))) << "written only when changed";
}

} // namespace
} // namespace larkspan::ui_test
