// curl in and out of a tab in the real window: a pasted command fills the tab, the import
// dialog, and Copy as curl, whose command the real curl sends the way Larkspan sends the tab.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdio>
#include <mutex>
#include <sys/wait.h>
#include <thread>

#include "http/curl_export.hpp"
#include "model/variables.hpp"
#include "platform/clipboard.hpp"
#include "storage/environments.hpp"
#include "ui/curl_io.hpp"
#include "ui/editor_io.hpp"
#include "ui/loopback_run.hpp"
#include "ui/send_support.hpp"

namespace larkspan::ui_test {
namespace {

// Keeps what arrives: method, target, every header field and the body.
class RecordingServer {
  public:
    // The defaulted comparison covers all four fields. The multimap sorts the headers by name, so
    // two requests match even when their different fields arrive in another order, and repeated
    // fields are kept.
    struct Seen {
        std::string method;
        std::string target;
        std::multimap<std::string, std::string> headers;
        std::string body;
        bool operator==(const Seen&) const = default;
    };
    RecordingServer() {
        // One handler serves all three methods, so GET, POST and PUT are recorded alike.
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // target is the request line's path with its query, still encoded, so a difference in
            // escaping shows up in a comparison.
            Seen seen{req.method, req.target, {}, req.body};
            for (const auto& [name, value] : req.headers) {
                std::string lower = name;
                // Header names ignore case, so they are lowered to compare equal between clients.
                // The cast to unsigned char is needed because tolower is undefined for negative
                // values.
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // Facts of the connection rather than of the request.
                if (lower == "remote_addr" || lower == "remote_port" || lower == "local_addr" ||
                    lower == "local_port")
                    continue;
                seen.headers.emplace(lower, value);
            }
            seen_.push_back(std::move(seen));
            res.set_content("ok", "text/plain");
        };
        server_.Get(".*", record);
        server_.Post(".*", record);
        server_.Put(".*", record);
        run_.emplace(server_);
    }
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;
    std::string authority() const { return run_->authority(); }
    // A copy under the lock, so a test can compare entries while the server thread may still add
    // one.
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    httplib::Server server_;
    std::mutex mutex_;
    std::vector<Seen> seen_;
    std::optional<LoopbackRun> run_; // last: stops the server before the members above go
};

// The text of the note that an import with ignored parts shows; empty while none is open.
std::string note_text() {
    // A visible OK button is taken as the sign that a note is open; the message is then looked up
    // by its object name.
    auto* window = main_window_widget();
    if (!window || !visible_button("OK")) return {};
    for (auto* widget : window->findChildren<QWidget*>(QStringLiteral("Message")))
        if (widget->isVisible()) return widget->property("text").toString().toStdString();
    // Not empty, so a wait for the note ends and the checks on its text then fail with this in
    // their output.
    return "<note without a message>";
}

// Runs the command with bash, as a user pasting it into a terminal would; the exit status.
int run_in_bash(const std::string& command) {
    // The command and the added options become one quoted argument, because std::system hands the
    // line to sh first and only bash should interpret the command. The output is thrown away, and
    // the empty input keeps the command from waiting on the terminal.
    const std::string line = "bash -c " + shell_quote(command + " -s -o /dev/null") + " </dev/null";
    const int status = std::system(line.c_str());
    // The exit status is only defined after a normal exit; an end by a signal gives -1, which no
    // exit status can be.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CurlTest : public MainWindowTest {
  protected:
    std::shared_ptr<ui::RequestTab> tab() { return ui::selected_tab(); }
    QLineEdit* url_line(const ui::RequestTab& t) { return widget_of<QLineEdit>(t.UrlBox); }

    // Goes through the clipboard and the line's own paste, since a paste is what sets off the
    // import; typed text does not.
    void paste_into_url(const ui::RequestTab& t, const std::string& text) {
        auto* line = url_line(t);
        ASSERT_NE(line, nullptr);
        line->setFocus();
        QApplication::clipboard()->setText(QString::fromStdString(text));
        line->paste();
    }
    // Waits until the button is gone, so that the note no longer covers the window for the next
    // step.
    void close_note() {
        auto* ok = visible_button("OK");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_TRUE(wait_until([] { return visible_button("OK") == nullptr; }));
    }

    // GoogleTest builds a fixture for each test, so each one starts with a server that has seen
    // nothing.
    RecordingServer server;
};

TEST_F(CurlTest, APastedCommandFillsTheTabAndNamesWhatItIgnored) {
    auto t = tab();
    // The backslash before each line end is the shell's line continuation, so the seven lines are
    // one command.
    const std::string command = "curl 'https://api.example.com/v1/items?limit=5' \\\n"
                                "  -X PUT \\\n"
                                "  -H 'Content-Type: application/json' \\\n"
                                "  -H 'Authorization: Bearer abc.def' \\\n"
                                "  -b 'session=42' \\\n"
                                "  --data-raw '{\"name\":\"x\"}' \\\n"
                                "  --compressed -k";
    paste_into_url(*t, command);
    // The note comes up because of --compressed and -k, which the import does not take over.
    ASSERT_TRUE(wait_until([] { return !note_text().empty(); }));
    EXPECT_EQ(t->MethodBox.Text(), "PUT");
    EXPECT_EQ(t->UrlBox.Text(), "https://api.example.com/v1/items");
    auto entry = ui::capture_request(*t);
    ASSERT_TRUE(entry);
    // The query has moved from the URL into the parameters, so the URL checked above ends at
    // /items.
    EXPECT_EQ(entry->params, (std::vector<KeyValue>{{"limit", "5", true}}));
    EXPECT_EQ(entry->cookies, (std::vector<KeyValue>{{"session", "42", true}}));
    // The Authorization header became the tab's Bearer setting, and the token is kept without the
    // word "Bearer".
    EXPECT_EQ(entry->auth.kind, AuthKind::Bearer);
    EXPECT_EQ(entry->auth.token, "abc.def");
    // The JSON type follows from the Content-Type header of the command.
    EXPECT_EQ(entry->body_type, "JSON");
    EXPECT_EQ(entry->body, "{\"name\":\"x\"}");
    const std::string note = note_text();
    EXPECT_NE(note.find("--compressed"), std::string::npos) << note;
    EXPECT_NE(note.find("-k"), std::string::npos) << note;
    save_main_window_screenshot("curl_pasted_note.png");
    close_note();
    // The title shows host and path, without the scheme.
    EXPECT_EQ(t->HeaderTitle.Text(), "api.example.com/v1/items");
}

TEST_F(CurlTest, TypingACommandOrPastingPlainTextLeavesTheBoxAsTyped) {
    auto t = tab();
    auto* line = url_line(*t);
    ASSERT_NE(line, nullptr);
    // Typed key by key, so no paste takes place: the text stays as it is and -X POST does not
    // change the method.
    QTest::keyClicks(line, "curl https://a.test/x -X POST");
    EXPECT_EQ(t->UrlBox.Text(), "curl https://a.test/x -X POST");
    EXPECT_EQ(t->MethodBox.Text(), "GET");
    auto other = ui::selected_tab();
    auto url = other->UrlBox;
    // Emptied first, because a paste inserts at the caret and would otherwise add to the text left
    // from before.
    url.SetText("");
    // Holds both "curl" and -X POST but does not start with the command, so it counts as plain
    // text.
    paste_into_url(*other, "https://b.test/curl -X POST");
    EXPECT_EQ(other->UrlBox.Text(), "https://b.test/curl -X POST");
    EXPECT_EQ(other->MethodBox.Text(), "GET");
    // A command that does not read is left as pasted, for the user to fix.
    url.SetText("");
    // The quote is never closed, so the command cannot be split into its arguments.
    paste_into_url(*other, "curl 'https://c.test");
    EXPECT_EQ(other->UrlBox.Text(), "curl 'https://c.test");
}

TEST_F(CurlTest, TheImportDialogFillsTheTabOrShowsWhyNot) {
    ASSERT_TRUE(ui::dispatch_menu_action(ui::MenuAction::ImportCurl));
    QPlainTextEdit* box = nullptr;
    ASSERT_TRUE(wait_until([&] {
        auto* widget = visible_named("CurlText");
        box = widget ? qobject_cast<QPlainTextEdit*>(widget) : nullptr;
        // The name may be on the text box itself or on a widget around it, so the box is looked
        // for in both places.
        if (!box && widget) box = widget->findChild<QPlainTextEdit*>();
        return box != nullptr;
    }));
    // The unclosed quote makes the import fail, and the error names the line where that happened.
    QTest::keyClicks(box, "curl 'http://a.test/");
    auto* import = visible_button("Import");
    ASSERT_NE(import, nullptr);
    QTest::mouseClick(import, Qt::LeftButton);
    QWidget* error = nullptr;
    // Assigns and tests in one step, so the widget that ended the wait is the one read below.
    ASSERT_TRUE(wait_until([&] { return (error = visible_named("DialogError")) != nullptr; }));
    EXPECT_NE(error->property("text").toString().toStdString().find("line 1"), std::string::npos);
    // Replaces the failed text with the Windows command prompt's form, where a caret escapes each
    // quote and continues the line.
    box->setPlainText(QStringLiteral("curl ^\"http://a.test/w^\" ^\n  -H ^\"X-A: 1^\" ^\n  -d ^\"k=v^\""));
    save_main_window_screenshot("curl_import_dialog.png");
    QTest::mouseClick(import, Qt::LeftButton);
    // The dialog closes on success only; after the failed import above it stayed open with its
    // text.
    ASSERT_TRUE(wait_until([] { return visible_named("CurlText") == nullptr; }));
    auto entry = ui::capture_request(*tab());
    ASSERT_TRUE(entry);
    // The command has no -X; as in curl, -d alone makes it a POST.
    EXPECT_EQ(entry->method, "POST");
    EXPECT_EQ(entry->url, "http://a.test/w");
    EXPECT_EQ(entry->headers, (std::vector<KeyValue>{{"X-A", "1", true}}));
    EXPECT_EQ(entry->body, "k=v");
}

class CopyTest : public CurlTest {
  protected:
    // A tab that uses the environment, a Bearer token and a secret variable in a header.
    void fill_tab() {
        // The last flag marks a variable as secret: key has it and host does not. The tests below
        // rely on that, as host is written out in the copied command while key stays a
        // placeholder.
        Environments environments{{{"Dev",
                                    {{"host", server.authority(), true, false},
                                     {"key", "k-secret", true, true}}}},
                                  "Dev"};
        ASSERT_TRUE(save_environments(environments));
        ui::discard_main_window();
        platform::testing::process_events();
        ASSERT_TRUE(ui::create_main_window());
        ASSERT_TRUE(wait_until([] { return ui::main_window_state().window.IsVisible(); }));
        HistoryEntry entry;
        entry.method = "POST";
        // The variable stands in the host part and in the path, so both places must be resolved
        // alike by Larkspan and in the copied command.
        entry.url = "http://{{host}}/orders/{{host}}";
        // The space and the ampersand must be encoded, or the server would see the value cut off
        // at the ampersand.
        entry.params = {{"q", "a b&c", true}, {"off", "1", false}};
        entry.headers = {{"X-Key", "{{key}}", true}, {"Accept", "application/json", true}};
        entry.cookies = {{"s", "1", true}};
        entry.auth.kind = AuthKind::Bearer;
        entry.auth.token = "t0ken";
        entry.body_type = "JSON";
        // The two escaped bytes are one accented letter in UTF-8, and the apostrophe would end a
        // single-quoted shell string, so both test the quoting of the body.
        entry.body = "{\"n\": \"\xC3\xA9\", \"q\": \"it's\"}";
        ASSERT_TRUE(ui::load_request(*tab(), entry));
    }
};

TEST_F(CopyTest, CtrlShiftCCopiesACommandWithPlaceholdersForEverySecret) {
    fill_tab();
    // Cleared first, so that the wait below can only end with text from this copy.
    platform::set_clipboard_text("");
    auto* line = url_line(*tab());
    ASSERT_NE(line, nullptr);
    line->setFocus();
    QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(wait_until([] { return !platform::clipboard_text().empty(); }));
    const std::string command = platform::clipboard_text();
    EXPECT_TRUE(command.starts_with("curl ")) << command;
    EXPECT_NE(command.find(server.authority()), std::string::npos) << command;
    // The token gives way to a fixed placeholder, while the header keeps the name of its variable.
    EXPECT_NE(command.find(std::string(TOKEN_PLACEHOLDER)), std::string::npos) << command;
    EXPECT_NE(command.find("{{key}}"), std::string::npos) << command;
    EXPECT_EQ(command.find("t0ken"), std::string::npos) << command;
    EXPECT_EQ(command.find("k-secret"), std::string::npos) << command;
}

TEST_F(CopyTest, WithSecretsAfterConfirmationCurlSendsWhatLarkspanSends) {
    fill_tab();
    // A known text, so that a cancelled copy shows as no change and a confirmed one as a change.
    platform::set_clipboard_text("untouched");
    // Cancel copies nothing.
    ASSERT_TRUE(ui::dispatch_menu_action(ui::MenuAction::CopyAsCurlWithSecrets));
    ASSERT_TRUE(wait_until([] { return visible_button("Copy with secrets") != nullptr; }));
    save_main_window_screenshot("curl_copy_with_secrets_confirmation.png");
    QTest::mouseClick(visible_button("Cancel"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([] { return visible_button("Copy with secrets") == nullptr; }));
    EXPECT_EQ(platform::clipboard_text(), "untouched");

    ASSERT_TRUE(ui::dispatch_menu_action(ui::MenuAction::CopyAsCurlWithSecrets));
    ASSERT_TRUE(wait_until([] { return visible_button("Copy with secrets") != nullptr; }));
    QTest::mouseClick(visible_button("Copy with secrets"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([] { return platform::clipboard_text() != "untouched"; }));
    const std::string command = platform::clipboard_text();
    EXPECT_NE(command.find("t0ken"), std::string::npos) << command;

    // Larkspan sends first and the wait sees it arrive before curl starts, so seen[0] is the tab's
    // request and seen[1] is curl's.
    click(tab()->SendButton);
    ASSERT_TRUE(wait_until([&] { return server.seen().size() == 1; }));
    ASSERT_EQ(run_in_bash(command), 0) << command;
    ASSERT_TRUE(wait_until([&] { return server.seen().size() == 2; }));
    const auto seen = server.seen();
    EXPECT_EQ(seen[1].method, seen[0].method);
    EXPECT_EQ(seen[1].target, seen[0].target);
    // Only the four connection facts were left out, so fields that a client adds by itself, such
    // as Host and User-Agent, must match too.
    EXPECT_EQ(seen[1].headers, seen[0].headers);
    EXPECT_EQ(seen[1].body, seen[0].body);
    // Looked up in lower case, as the recorder stored it. The value shows that {{key}} was
    // resolved before sending, so the comparison above was not between two placeholders.
    EXPECT_EQ(seen[0].headers.find("x-key")->second, "k-secret");
}

} // namespace
} // namespace larkspan::ui_test
