// The Cookies dialog in the real window: it lists the active jar's cookies from a loopback server's
// Set-Cookie lines, says which jar it is, masks values until asked, and deletes one or all after
// a confirmation, by keyboard alone; the next send goes by what is left, and so does the file.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QAbstractButton>
#include <QApplication>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include "model/variables.hpp"
#include "storage/cookie_files.hpp"
#include "storage/environments.hpp"
#include "ui/cookie_view.hpp"
#include "ui/cookies_dialog.hpp"
#include "ui/editor_io.hpp"
#include "ui/environments.hpp"
#include "ui/loopback_run.hpp"
#include "ui/send_support.hpp"

namespace larkspan::ui_test {
namespace {

// /login sets three cookies; every request's Cookie header is kept.
class CookieServer {
  public:
    // Each of the three cookies has one trait the dialog must show: session is HttpOnly, theme has
    // an expiry, and scoped has a narrower path.
    CookieServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            cookies_.push_back(req.get_header_value("Cookie"));
            if (req.path == "/login") {
                res.set_header("Set-Cookie", "session=abc123; Path=/; HttpOnly");
                // headers is a multimap, so emplace adds another Set-Cookie field beside the first
                // one.
                res.headers.emplace("Set-Cookie", "theme=dark; Path=/; Max-Age=3600");
                // Path=/api matches neither /login nor /echo, so this cookie is listed and counted
                // in the jar but is not sent by these tests.
                res.headers.emplace("Set-Cookie", "scoped=1; Path=/api");
            }
            res.set_content("ok", "text/plain");
        });
        run_.emplace(server_);
    }
    CookieServer(const CookieServer&) = delete;
    CookieServer& operator=(const CookieServer&) = delete;
    std::string url(std::string_view path) const {
        return run_->url(path);
    }
    std::string last_cookie() {
        std::lock_guard lock(mutex_);
        return cookies_.empty() ? "<none>" : cookies_.back();
    }

  private:
    httplib::Server server_;
    std::mutex mutex_;
    std::vector<std::string> cookies_;
    std::optional<LoopbackRun> run_; // last: stops the server before the members above go
};

class CookiesDialogTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Local is saved as the active environment too, so the window made below starts with its
        // jar and the tests need not select it.
        ASSERT_TRUE(save_environments(Environments{{{"Local", {}}}, std::string("Local")}));
        ui::discard_main_window();
        platform::testing::process_events();
        ASSERT_TRUE(ui::create_main_window().has_value());
        ASSERT_TRUE(wait_until([] { return ui::main_window_state().window.IsVisible(); }));
    }
    void send(const std::string& path) {
        auto t = ui::selected_tab();
        HistoryEntry entry;
        entry.method = "GET";
        entry.url = server.url(path);
        entry.body_type = "None";
        ASSERT_TRUE(ui::load_request(*t, entry));
        // Counted just before the click, so the wait looks for this send's own entry, whatever was
        // sent earlier in the test. The badge check adds that the tab shows a result too.
        const std::size_t before = history_count();
        click(t->SendButton);
        ASSERT_TRUE(wait_until([&] { return history_count() == before + 1 && !badge_texts(*t).empty(); }));
    }
    // The menu action only starts the opening; the wait makes sure that the list can be used when
    // this returns.
    static void open_dialog() {
        ASSERT_TRUE(ui::dispatch_menu_action(ui::MenuAction::Cookies));
        ASSERT_TRUE(wait_until([] { return visible_named("CookieList") != nullptr; }));
    }
    // The shown texts of one column's cells ("CookieValue"), or of the named text block.
    static std::vector<std::string> shown_values() {
        // The height on the screen comes first in the pair, so sorting puts the cells in row
        // order, top to bottom. The order of findChildren need not be that of the rows.
        std::vector<std::pair<int, std::string>> cells;
        auto* list = visible_named("CookieList");
        // No list gives an empty result rather than a failure, so a wait can poll this while a
        // question is shown.
        if (!list) return {};
        for (auto* cell : list->findChildren<QWidget*>("CookieValue"))
            if (cell->isVisible())
                cells.emplace_back(cell->mapToGlobal(QPoint()).y(), cell->property("text").toString().toStdString());
        std::sort(cells.begin(), cells.end());
        std::vector<std::string> values;
        for (auto& [y, text] : cells)
            values.push_back(text);
        return values;
    }
    static std::string text_of(const char* name) {
        auto* block = visible_named(name);
        return block ? block->property("text").toString().toStdString() : "<not shown>";
    }
    // Sends the key to whatever has the focus, not to a named widget, so a wrong Tab order or a
    // lost focus makes the test fail.
    static void key(Qt::Key k) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, k);
    }
    static bool focused_is(const char* name) {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused->objectName() == name;
    }
    CookieServer server;
};

TEST(CookieExpiry, SessionOrTheLocalMinute) {
    const char* saved = std::getenv("TZ");
    // Copied, because the setenv calls below may invalidate the pointer from getenv. After this,
    // saved only tells whether TZ was set at all.
    const std::string kept = saved ? saved : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // Zero stands for a cookie without an expiry date.
    EXPECT_EQ(ui::cookie_expiry_text(0), "Session");
    // 1798761600 is the start of 2027 in UTC; the remaining 198900 seconds are 2 days, 7 hours and
    // 15 minutes.
    EXPECT_EQ(ui::cookie_expiry_text(1798960500), "2027-01-03 07:15");
    // The smallest value after zero is already a date, and its one second is dropped, not rounded
    // up.
    EXPECT_EQ(ui::cookie_expiry_text(1), "1970-01-01 00:00");
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // The same moment one hour later on the clock, as Berlin is at UTC+1 in January. The tzset
    // above makes the C library take up the new zone.
    EXPECT_EQ(ui::cookie_expiry_text(1798960500), "2027-01-03 08:15");
    // An unset TZ is not the same as an empty one, so it is removed again rather than set to "".
    // Later tests in this process then see the zone they started with.
    if (saved)
        ::setenv("TZ", kept.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(CookiesDialogTest, ListsTheActiveJarWithValuesMaskedUntilAsked) {
    send("/login");
    open_dialog();
    EXPECT_EQ(text_of("JarName"), "Jar of the environment \"Local\"");
    // One mask for each of the three cookies, the same whatever the length of the value.
    EXPECT_EQ(shown_values(), (std::vector<std::string>{std::string(SECRET_MASK), std::string(SECRET_MASK),
                                                        std::string(SECRET_MASK)}));
    EXPECT_EQ(text_of("NoCookies"), "<not shown>");
    // Every control is named and in the Tab order; the list has the focus, its first row selected.
    for (const char* name : {"CookieList", "DeleteCookie", "DeleteAllCookies", "ShowCookieValues"}) {
        SCOPED_TRACE(name);
        auto* widget = visible_named(name);
        ASSERT_NE(widget, nullptr);
        EXPECT_FALSE(widget->accessibleName().isEmpty());
        // Tests the one bit, since policies such as StrongFocus contain TabFocus along with
        // others.
        EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus);
    }
    ASSERT_NE(visible_button("Close"), nullptr);
    // The keys below go to the focused widget, so the focus must have reached the list first.
    ASSERT_TRUE(wait_until([] { return focused_is("CookieList"); }));
    save_main_window_screenshot("cookies_dialog.png");

    // Tab, Tab, Tab reaches Show values; Space shows them.
    key(Qt::Key_Tab);
    // From the list, the first Tab goes to DeleteCookie, the second to DeleteAllCookies and the
    // third to ShowCookieValues.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_TRUE(focused_is("ShowCookieValues"));
    key(Qt::Key_Space);
    ASSERT_TRUE(wait_until([] { return shown_values() == std::vector<std::string>{"abc123", "dark", "1"}; }))
        << ::testing::PrintToString(shown_values());
    // The other columns: domain, path, expiry, Secure and HttpOnly, in the row's cells.
    auto* list = visible_named("CookieList");
    // Keyed by height and then by left edge, so sorting gives the cells row by row, left to right.
    // The value column is left out, as it was checked above.
    std::vector<std::pair<std::pair<int, int>, std::string>> cells;
    for (auto* cell : list->findChildren<QWidget*>())
        if (cell->isVisible() && cell->property("text").isValid() && cell->objectName() != "CookieValue")
            cells.push_back({{cell->mapToGlobal(QPoint()).y(), cell->mapToGlobal(QPoint()).x()},
                             cell->property("text").toString().toStdString()});
    std::sort(cells.begin(), cells.end());
    std::vector<std::string> texts;
    for (auto& [at, text] : cells)
        texts.push_back(text);
    // Three rows of six cells: domain, path, name, expiry, Secure, HttpOnly. Row r therefore
    // starts at index 6 * r, and the checks below count on that.
    ASSERT_EQ(texts.size(), 18u) << ::testing::PrintToString(texts);
    EXPECT_EQ((std::vector<std::string>(texts.begin(), texts.begin() + 6)),
              (std::vector<std::string>{"127.0.0.1", "/", "session", "Session", "No", "Yes"}));
    // Index 8 is the name in the second row and index 9 its expiry. That date depends on when the
    // response came, so the test only rules out "Session".
    EXPECT_EQ(texts[6 + 2], "theme");
    EXPECT_NE(texts[6 + 3], "Session") << "Max-Age gives a date";
    // The third row runs from index 12 to the end and shows the narrower path and no HttpOnly.
    EXPECT_EQ((std::vector<std::string>(texts.begin() + 12, texts.end())),
              (std::vector<std::string>{"127.0.0.1", "/api", "scoped", "Session", "No", "No"}));
    auto* close = visible_button("Close");
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(wait_until([] { return visible_named("CookieList") == nullptr; }));

    // Opened again: masked again.
    open_dialog();
    EXPECT_EQ(shown_values().front(), std::string(SECRET_MASK));
    QTest::mouseClick(visible_button("Close"), Qt::LeftButton);
}

TEST_F(CookiesDialogTest, DeleteOneThenAllByKeyboardReachesTheNextSendAndTheFile) {
    send("/login");
    send("/echo");
    // scoped is in the jar but missing here, since its path /api does not match /echo.
    EXPECT_EQ(server.last_cookie(), "session=abc123; theme=dark");
    open_dialog();
    ASSERT_TRUE(wait_until([] { return focused_is("CookieList"); }));
    // The list opens with its first row, session, selected, so one step down lands on theme.
    key(Qt::Key_Down); // theme
    key(Qt::Key_Delete);
    ASSERT_TRUE(wait_until([] { return visible_named("Message") != nullptr; }));
    EXPECT_EQ(text_of("Message"), "Delete the cookie \"theme\" (127.0.0.1/)?");
    // Escape keeps it.
    key(Qt::Key_Escape);
    // Waits for the focus as well as the list, because the next Delete key goes to whatever is
    // focused.
    ASSERT_TRUE(wait_until([] { return visible_named("CookieList") != nullptr && focused_is("CookieList"); }));
    EXPECT_EQ(shown_values().size(), 3u);
    key(Qt::Key_Delete); // the selection came back with the list
    ASSERT_TRUE(wait_until([] { return visible_named("Message") != nullptr; }));
    EXPECT_EQ(text_of("Message"), "Delete the cookie \"theme\" (127.0.0.1/)?");
    key(Qt::Key_Return); // the default button: Delete
    // A hidden list gives no values, so a count of 2 can only come from the list shown again after
    // the delete.
    ASSERT_TRUE(wait_until([] { return visible_named("CookieList") != nullptr && shown_values().size() == 2; }));
    ASSERT_TRUE(wait_until([] { return focused_is("CookieList"); }));
    QTest::mouseClick(visible_button("Close"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([] { return visible_named("CookieList") == nullptr; }));
    send("/echo");
    // Shows that the delete reached the jar that sends use, not just the list on the screen.
    EXPECT_EQ(server.last_cookie(), "session=abc123");
    auto stored = read_cookie_file(std::string("Local"));
    ASSERT_TRUE(stored && *stored);
    // The tabs on both sides make this match a whole field, so "theme" inside some other text
    // would not count.
    EXPECT_EQ((*stored)->find("\ttheme\t"), std::string::npos);
    EXPECT_NE((*stored)->find("\tsession\tabc123"), std::string::npos);

    // Delete all: Tab to it, Space, then Enter on the question.
    open_dialog();
    ASSERT_TRUE(wait_until([] { return focused_is("CookieList"); }));
    // The first Tab lands on DeleteCookie, the second on DeleteAllCookies.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_TRUE(focused_is("DeleteAllCookies"));
    key(Qt::Key_Space);
    ASSERT_TRUE(wait_until([] { return visible_named("Message") != nullptr; }));
    // The two are session and scoped. The count is of the whole jar, not of the cookies that /echo
    // would get.
    EXPECT_EQ(text_of("Message"), "Delete every cookie of this jar? (2)");
    key(Qt::Key_Return);
    ASSERT_TRUE(wait_until([] { return text_of("NoCookies") == "No cookies in this jar."; }));
    // With an empty jar there is nothing to delete, so both buttons stay visible but disabled.
    EXPECT_FALSE(visible_named("DeleteCookie")->isEnabled());
    EXPECT_FALSE(visible_named("DeleteAllCookies")->isEnabled());
    key(Qt::Key_Escape);
    ASSERT_TRUE(wait_until([] { return visible_named("CookieList") == nullptr; }));
    send("/echo");
    EXPECT_EQ(server.last_cookie(), "");
    stored = read_cookie_file(std::string("Local"));
    ASSERT_TRUE(stored && *stored);
    // Emptying the jar leaves a file with just its header line; the file is not removed.
    EXPECT_EQ(**stored, "# Netscape HTTP Cookie File\n");
}

TEST_F(CookiesDialogTest, TheDefaultJarIsNamedAndAFileThatCannotBeWrittenKeepsTheCookie) {
    // The empty name selects no environment. The storage and jar calls below name the same jar
    // with std::nullopt.
    ASSERT_TRUE(ui::select_environment(""));
    send("/login");
    open_dialog();
    EXPECT_EQ(text_of("JarName"), "Default jar, used when no environment is active");
    EXPECT_EQ(shown_values().size(), 3u);
    // Something that is no file where the jar's file goes: the delete is refused and said.
    const auto path = cookie_file_path(std::nullopt);
    std::filesystem::remove(path);
    // A directory now stands at the path of the file, so it cannot be opened for writing or
    // replaced by a renamed file. The entry inside keeps it from being removed as an empty
    // directory.
    std::filesystem::create_directories(path / "inside");
    ASSERT_TRUE(wait_until([] { return focused_is("CookieList"); }));
    key(Qt::Key_Delete);
    ASSERT_TRUE(wait_until([] { return visible_named("Message") != nullptr; }));
    key(Qt::Key_Return);
    // Only the start is compared, which leaves the reason after it open.
    ASSERT_TRUE(wait_until([] { return text_of("DialogError").starts_with("Cookies not deleted: "); }))
        << text_of("DialogError");
    // Looks at the jar in memory: a delete that cannot be written must not take effect there
    // either, or jar and file would differ.
    EXPECT_EQ(ui::cookie_jar_for(std::nullopt)->cookies().size(), 3u) << "kept, as the file still has it";
    key(Qt::Key_Escape);
    ASSERT_TRUE(wait_until([] { return visible_named("CookieList") != nullptr && shown_values().size() == 3; }));
    QTest::mouseClick(visible_button("Close"), Qt::LeftButton);
}

// Closing the window while the question is open leaves nothing behind (under the sanitizers, no
// dialog kept alive by its own handlers) and opens no list over the closed window.
TEST_F(CookiesDialogTest, ClosingTheWindowDuringTheQuestionOpensNothingAgain) {
    send("/login");
    open_dialog();
    ASSERT_TRUE(wait_until([] { return focused_is("CookieList"); }));
    key(Qt::Key_Delete);
    ASSERT_TRUE(wait_until([] { return visible_named("Message") != nullptr; }));
    // Set up before the close, so that it catches what the closing itself prints.
    StderrCapture errors;
    state().window.Close();
    // Lets handlers queued by the close run now, so that anything they would print or delete shows
    // in the checks below.
    platform::testing::process_events();
    EXPECT_TRUE(errors.lines().empty()) << ::testing::PrintToString(errors.lines());
    // Closing the window counts as not confirming, so all three cookies from /login remain.
    EXPECT_EQ(ui::cookie_jar_for(std::string("Local"))->cookies().size(), 3u) << "nothing deleted";
}

} // namespace
} // namespace larkspan::ui_test
