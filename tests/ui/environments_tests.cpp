// Environments in the real window: the selector, the editor dialog, and a send that takes the
// active environment's variables while the tab and the history keep what was typed.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>

#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "storage/cookie_files.hpp"
#include "storage/data_folder.hpp"
#include "storage/environments.hpp"
#include "storage/history.hpp"
#include "ui/cookie_view.hpp"
#include "ui/editor_io.hpp"
#include "ui/environments.hpp"
#include "ui/loopback_run.hpp"
#include "ui/send_support.hpp"

namespace larkspan::ui_test {
namespace {

// Answers every GET with 200 and keeps the target and headers of each request.
class RecordingServer {
  public:
    struct Seen {
        std::string target;
        std::string header;
    };
    // The handler runs on the server's own threads while the test reads from another, so both
    // sides take the mutex. The run starts only after the route is registered, so no request can
    // arrive before there is a handler.
    RecordingServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            std::string target = req.path;
            // The path is stored in its decoded form; once there is a query the raw target is
            // stored, so a test sees exactly what was sent, as in "?k=s3cret/+".
            if (!req.params.empty()) target = req.target;
            seen_.push_back({target, req.get_header_value("X-Token")});
            res.set_content("ok", "text/plain");
        });
        run_.emplace(server_);
    }
    // The handler keeps a pointer to this object, so it must stay where it was built.
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;
    std::string authority() const { return run_->authority(); }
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

// A file that cannot be opened gives an empty string, not a failure.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EnvironmentTest : public MainWindowTest {
  protected:
    std::shared_ptr<ui::RequestTab> tab() { return ui::selected_tab(); }

    // Stores the environments and starts the window again, so that it reads them at start.
    void restart_with(const Environments& environments) {
        // The file has to be written before the new window is created, since that is when it is
        // read. Pending events are processed in between, so the old window's leftovers are dealt
        // with first.
        ASSERT_TRUE(save_environments(environments));
        ui::discard_main_window();
        platform::testing::process_events();
        auto created = ui::create_main_window();
        ASSERT_TRUE(created.has_value()) << platform::to_text(created.error());
        ASSERT_TRUE(wait_until([] { return ui::main_window_state().window.IsVisible(); }));
    }

    QComboBox* selector() { return qobject_cast<QComboBox*>(visible_named("EnvironmentBox")); }

    // Chooses through the keyboard, as a user without a mouse would.
    static void choose_with_keys(QComboBox* box, int index) {
        // Home goes to the first entry whatever was selected, then each Down moves one further:
        // index 2 is Home, Down, Down. The function is static and takes the box, so it also serves
        // the chooser inside the editor.
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentIndex(), index);
    }
    void choose_with_keys(int index) { choose_with_keys(selector(), index); }

    // Each variable is a name, a value, whether it is enabled and whether it is secret. "Local"
    // has one of each sort: plain, secret and disabled. Nothing is active, so a test that needs an
    // environment chooses it first.
    Environments local() const {
        return Environments{{{"Local",
                              {{"host", server.authority(), true, false},
                               {"token", "s3cret/+", true, true},
                               {"off", "x", false, false}}},
                             {"Other", {{"host", "127.0.0.1:9", true, false}}}},
                            std::nullopt};
    }

    // A member, so it already listens when SetUp runs and its address can go into the environments
    // from local().
    RecordingServer server;
};

TEST_F(EnvironmentTest, TheSelectorListsNoneAndTheNamesAndStoresTheChoice) {
    restart_with(local());
    auto* box = selector();
    ASSERT_NE(box, nullptr);
    // The two environments come after "No environment", so the first environment has index 1 and
    // the second index 2.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0).toStdString(), "No environment");
    EXPECT_EQ(box->itemText(1).toStdString(), "Local");
    EXPECT_EQ(box->itemText(2).toStdString(), "Other");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->accessibleName().toStdString(), "Environment");
    EXPECT_EQ(box->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    choose_with_keys(2);
    // The choice is checked three times: in memory, in the stored file, and in the variables now
    // in force, of which "Other" has one.
    EXPECT_EQ(ui::known_environments().active, "Other");
    auto stored = load_environments();
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(stored->active, "Other");
    ASSERT_EQ(ui::active_variables().size(), 1u);

    // The choice is there at the next start.
    restart_with(*stored);
    ASSERT_NE(selector(), nullptr);
    EXPECT_EQ(selector()->currentIndex(), 2);
}

TEST_F(EnvironmentTest, ASendTakesTheVariablesWhileTabAndHistoryKeepTheTypedForm) {
    restart_with(local());
    choose_with_keys(1);
    auto t = tab();
    // The host appears twice, once with blanks inside the braces, which must not matter. The token
    // stands in the query and in a header, so both places are covered.
    const std::string typed = "http://{{host}}/a/{{ host }}?k={{token}}";
    HistoryEntry entry;
    entry.method = "GET";
    entry.url = typed;
    entry.headers = {{"X-Token", "Bearer {{token}}", true}};
    entry.body_type = "None";
    ASSERT_TRUE(ui::load_request(*t, entry));
    // The URL box's tooltip names each variable once, the secret masked.
    EXPECT_EQ(t->UrlBox.ToolTip(), "{{host}} = " + server.authority() + "\n{{token}} = " + std::string(SECRET_MASK));

    click(t->SendButton);
    // The history entry and the badges are separate effects of one send, so both are waited for
    // before either is read.
    ASSERT_TRUE(wait_until([&] { return history_count() == 1 && !badge_texts(*t).empty(); }));
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    // Both references became the server's address, and the slash and plus of the secret arrive
    // unescaped: values are put in as they are.
    EXPECT_EQ(seen[0].target, "/a/" + server.authority() + "?k=s3cret/+");
    EXPECT_EQ(seen[0].header, "Bearer s3cret/+");

    EXPECT_EQ(t->UrlBox.Text(), typed);
    const auto kept = load_history().front();
    EXPECT_EQ(kept.url, typed);
    ASSERT_EQ(kept.headers.size(), 1u);
    EXPECT_EQ(kept.headers[0].value, "Bearer {{token}}");
    // The secret was sent, yet neither the history nor the environments file may hold it in clear.
    EXPECT_EQ(file_text(data_dir() / "history.jsonl").find("s3cret"), std::string::npos);
    EXPECT_EQ(file_text(data_dir() / "environments.json").find("s3cret"), std::string::npos);

    const auto badges = badge_texts(*t);
    ASSERT_EQ(badges.size(), 4u);
    EXPECT_EQ(badges[0], "200 OK");
    // The last badge shows the URL as it was sent, with the host filled in and the secret replaced
    // by the mask.
    EXPECT_EQ(badges[3], "Sent to http://" + server.authority() + "/a/" + server.authority() +
                             "?k=" + std::string(SECRET_MASK));
    save_main_window_screenshot("environments_sent_url.png");
}

// Hovering one reference of the URL box names that variable alone; elsewhere the box's tooltip
// lists them all.
TEST_F(EnvironmentTest, HoveringAReferenceShowsItsValue) {
    restart_with(local());
    choose_with_keys(1);
    auto t = tab();
    auto url = t->UrlBox;
    url.SetText("http://{{host}}/{{token}}/{{nope}}/x");
    auto* line = widget_of<QLineEdit>(t->UrlBox);
    ASSERT_NE(line, nullptr);
    // Scans from the left for the first pixel that Qt maps to the wanted text position; x stays at
    // -1 when there is none. The help event is sent directly, so no hover delay is involved, and
    // the tooltip is hidden so that the next case cannot read it.
    auto tip_at = [&](int position) {
        QPoint at(-1, line->height() / 2);
        for (int x = 0; x < line->width() && at.x() < 0; ++x)
            if (line->cursorPositionAt(QPoint(x, at.y())) == position) at.setX(x);
        EXPECT_GE(at.x(), 0) << position;
        QHelpEvent event(QEvent::ToolTip, at, line->mapToGlobal(at));
        QApplication::sendEvent(line, &event);
        std::string text = QToolTip::text().toStdString();
        QToolTip::hideText();
        return text;
    };
    const std::string mask(SECRET_MASK);
    // The positions index the URL set above: {{host}} fills 7 to 14, {{token}} 16 to 24 and
    // {{nope}} 26 to 33. So 9 and 29 lie inside a reference, 16 on the first brace of one, and 35
    // on the final "x", outside them all.
    const std::pair<int, std::string> cases[] = {
        {9, "{{host}} = " + server.authority()},
        {16, "{{token}} = " + mask},
        {25, "{{token}} = " + mask}, // just past its last brace
        {29, "unknown variable {{nope}}"},
        {35, "{{host}} = " + server.authority() + "\n{{token}} = " + mask + "\nunknown variable {{nope}}"},
    };
    for (const auto& [position, expected] : cases) {
        SCOPED_TRACE(position);
        EXPECT_EQ(tip_at(position), expected);
    }
}

TEST_F(EnvironmentTest, AnUnknownOrDisabledVariableStopsTheSendAndNamesIt) {
    restart_with(local());
    struct Case {
        int choose;
        std::string url;
        std::string message;
    };
    // The three ways to be unknown: no environment is chosen, the chosen one lacks the name, or
    // the URL has a real address and only its path has an unknown reference.
    const Case cases[] = {
        {0, "http://{{host}}/", "unknown variable {{host}}"},
        {1, "http://{{host}}/{{nope}}", "unknown variable {{nope}}"},
        {0, "http://127.0.0.1:9/{{off}}", "unknown variable {{off}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        choose_with_keys(c.choose);
        auto t = tab();
        auto url = t->UrlBox;
        url.SetText(c.url);
        click(t->SendButton);
        ASSERT_TRUE(wait_until([&] { return !badge_texts(*t).empty(); }));
        EXPECT_EQ(badge_texts(*t)[0], "Error");
        EXPECT_EQ(t->ResponseBody.Text(), "Could not send request:\n\n" + c.message);
        // A send that stops this early must still give the button back.
        EXPECT_TRUE(t->SendButton.IsEnabled());
        // Nothing went out, and a send that did not happen is no history.
        EXPECT_TRUE(server.seen().empty());
        EXPECT_EQ(history_count(), 0u);
    }
    // Disabled in the active environment counts as not there.
    choose_with_keys(1);
    auto t = tab();
    auto url = t->UrlBox;
    url.SetText("http://{{host}}/{{off}}");
    // The tooltip tells a disabled variable from an unknown one, while the send below reports both
    // as unknown. The host resolves here, so only {{off}} can stop it.
    EXPECT_EQ(t->UrlBox.ToolTip(), "{{host}} = " + server.authority() + "\n{{off}} is disabled");
    click(t->SendButton);
    ASSERT_TRUE(wait_until([&] { return !badge_texts(*t).empty(); }));
    EXPECT_NE(t->ResponseBody.Text().find("unknown variable {{off}}"), std::string::npos);
}

class EditorTest : public EnvironmentTest {
  protected:
    // The named widget may be the edit or may contain it. Null means it is not visible, which
    // editor_open uses to tell whether the dialog is there.
    QLineEdit* line(const char* name) {
        auto* widget = visible_named(name);
        if (!widget) return nullptr;
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit;
        return widget->findChild<QLineEdit*>();
    }
    void press(const char* text) {
        auto* button = visible_button(QString::fromUtf8(text));
        ASSERT_NE(button, nullptr) << text;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void open_editor() {
        auto* edit = visible_named("EditEnvironments");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->accessibleName().toStdString(), "Edit environments");
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(wait_until([&] { return line("EnvironmentName") != nullptr; }));
    }
    // The variable rows' line edits of the open editor, in order: name, value, name, value...
    std::vector<QLineEdit*> row_edits() {
        std::vector<QLineEdit*> edits;
        auto* list = visible_named("VariableList");
        if (!list) return edits;
        for (auto* edit : list->findChildren<QLineEdit*>())
            if (edit->isVisible()) edits.push_back(edit);
        // findChildren follows the object tree and not the layout, so the edits are sorted top to
        // bottom, then left to right. Row n then has its name at 2n and its value at 2n + 1.
        std::sort(edits.begin(), edits.end(), [](QLineEdit* a, QLineEdit* b) {
            const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return edits;
    }
    bool editor_open() { return line("EnvironmentName") != nullptr; }
};

TEST_F(EditorTest, AddNameVariablesSecretAndSave) {
    open_editor();
    save_main_window_screenshot("environments_editor_empty.png");
    press("Add");
    auto* name = line("EnvironmentName");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(wait_until([&] { return name->hasFocus(); }));
    QTest::keyClicks(name, "Staging");
    auto edits = row_edits();
    // A new environment starts with one empty row, which is two edits; adding a variable makes it
    // four.
    ASSERT_EQ(edits.size(), 2u);
    QTest::keyClicks(edits[0], "host");
    QTest::keyClicks(edits[1], "127.0.0.1:8080");
    auto* add_variable = visible_named("AddVariable");
    ASSERT_NE(add_variable, nullptr);
    QTest::mouseClick(add_variable, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return row_edits().size() == 4; }));
    // Read again after the row was added, so that indexes 2 and 3 are the new row's name and
    // value.
    edits = row_edits();
    QTest::keyClicks(edits[2], "key");
    QTest::keyClicks(edits[3], "hidden");
    auto* list = visible_named("VariableList");
    std::vector<QAbstractButton*> secrets;
    for (auto* box : list->findChildren<QAbstractButton*>())
        if (box->isVisible() && box->text() == "Secret") secrets.push_back(box);
    ASSERT_EQ(secrets.size(), 2u);
    // Sorted by height, so the index of a Secret button equals the index of its row, and the click
    // below marks "key" and not "host".
    std::sort(secrets.begin(), secrets.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    QTest::mouseClick(secrets[1], Qt::LeftButton);
    save_main_window_screenshot("environments_editor.png");
    press("Save");
    ASSERT_TRUE(wait_until([&] { return !editor_open(); }));

    auto stored = load_environments();
    ASSERT_TRUE(stored) << stored.error();
    ASSERT_EQ(stored->list.size(), 1u);
    EXPECT_EQ(stored->list[0], (Environment{"Staging", {{"host", "127.0.0.1:8080", true, false},
                                                        {"key", "hidden", true, true}}}));
    // The stored environment loads with the value "hidden", although the file itself must not
    // contain that text.
    EXPECT_EQ(file_text(environments_path()).find("hidden"), std::string::npos);
    ASSERT_NE(selector(), nullptr);
    ASSERT_EQ(selector()->count(), 2);
    EXPECT_EQ(selector()->itemText(1).toStdString(), "Staging");
}

TEST_F(EditorTest, RenameDuplicateDeleteAndCancel) {
    restart_with(local());
    choose_with_keys(1); // Local is active
    open_editor();
    auto* name = line("EnvironmentName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "Local");
    name->selectAll();
    QTest::keyClicks(name, "Home");
    auto* chooser = qobject_cast<QComboBox*>(visible_named("EnvironmentChooser"));
    ASSERT_NE(chooser, nullptr);
    // The chooser follows the name while it is typed, before anything is saved.
    EXPECT_EQ(chooser->currentText().toStdString(), "Home");
    press("Duplicate");
    ASSERT_TRUE(wait_until([&] { return line("EnvironmentName")->text() == "Home copy"; }));
    EXPECT_EQ(row_edits().size(), 8u); // three variables and the empty row
    // The copy was placed right after its source, so the order is Home, Home copy, Other, and
    // "Other" moved from index 1 to index 2.
    choose_with_keys(chooser, 2); // Other
    ASSERT_TRUE(wait_until([&] { return line("EnvironmentName")->text() == "Other"; }));
    press("Delete");
    press("Save");
    ASSERT_TRUE(wait_until([&] { return !editor_open(); }));

    auto stored = load_environments();
    ASSERT_TRUE(stored) << stored.error();
    ASSERT_EQ(stored->list.size(), 2u);
    EXPECT_EQ(stored->list[0].name, "Home");
    EXPECT_EQ(stored->list[1].name, "Home copy");
    // The duplicate must take over the values and the flags of each variable, not only the names.
    EXPECT_EQ(stored->list[1].variables, stored->list[0].variables);
    EXPECT_EQ(stored->active, "Home"); // the active one follows its rename
    EXPECT_EQ(selector()->currentText().toStdString(), "Home");

    // Cancel drops every change.
    open_editor();
    // Two deletes leave the editor with none of the two stored environments, the largest change
    // Cancel has to drop.
    press("Delete");
    press("Delete");
    press("Cancel");
    ASSERT_TRUE(wait_until([&] { return !editor_open(); }));
    auto again = load_environments();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *stored);
}

// The editor starts from the file as it is now, with another instance's change in it.
TEST_F(EditorTest, OpensWithWhatAnotherInstanceStored) {
    restart_with(local());
    Environments changed = local();
    changed.list.push_back({"Added elsewhere", {}});
    // Written behind the window's back: the running window read the file before the third
    // environment was added.
    ASSERT_TRUE(save_environments(changed));
    open_editor();
    auto* chooser = qobject_cast<QComboBox*>(visible_named("EnvironmentChooser"));
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->count(), 3);
    EXPECT_EQ(chooser->itemText(2).toStdString(), "Added elsewhere");
    // Opening the editor refreshes the selector as well: "No environment" and three names.
    EXPECT_EQ(selector()->count(), 4);
    press("Cancel");
}

TEST_F(EditorTest, BadNamesKeepTheEditorOpenWithTheReason) {
    restart_with(local());
    struct Case {
        std::string environment;
        std::string variable;
        std::string message;
    };
    // The environment name replaces "Local", the one shown first, and the variable name goes into
    // its empty row. The second case therefore collides with the existing "Other", while the last
    // two keep the name and fail on the variable.
    const Case cases[] = {
        {"", "ok", "Every environment needs a name."},
        {"Other", "ok", "Two environments are named \"Other\"."},
        {"Local", "a b", "\"a b\" in \"Local\" is not a variable name: use letters, digits, _ . and -."},
        {"Local", "$uuid", "\"$uuid\" in \"Local\" is not a variable name: use letters, digits, _ . and -."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto dialog = ui::open_environment_editor(state().tabs);
        ASSERT_TRUE(dialog) << platform::to_text(dialog.error());
        ASSERT_TRUE(wait_until([&] { return editor_open(); }));
        auto* name = line("EnvironmentName");
        name->selectAll();
        // Typing nothing would leave the selected name in place, so the empty case needs the
        // Delete key.
        if (c.environment.empty())
            QTest::keyClick(name, Qt::Key_Delete);
        else
            QTest::keyClicks(name, QString::fromStdString(c.environment));
        auto edits = row_edits();
        // Three variables and the empty row make eight edits, so index 6 is the name in the empty
        // row.
        ASSERT_EQ(edits.size(), 8u);
        QTest::keyClicks(edits[6], QString::fromStdString(c.variable));
        press("Save");
        auto error = ui::find_named<platform::TextBlock>(*dialog, "DialogError");
        ASSERT_TRUE(error);
        ASSERT_TRUE(wait_until([&] { return error->Visibility() == platform::Visibility::Visible; }));
        EXPECT_EQ(error->Text(), c.message);
        EXPECT_TRUE(dialog->IsOpen());
        // Cancelling each time makes the next case start from the stored environments again.
        press("Cancel");
        ASSERT_TRUE(wait_until([&] { return !editor_open(); }));
    }
    auto stored = load_environments();
    ASSERT_TRUE(stored);
    // None of the refused saves may have reached the file.
    EXPECT_EQ(*stored, local());
}

// A secret's value is never shown in clear by default: it sits in a password box, and the editor's
// "Show secret values" (off at every opening) shows it; switching keeps what was typed.
TEST_F(EditorTest, SecretValuesAreMaskedUntilShown) {
    restart_with(local());
    open_editor();
    // Searches the whole window and not just the rows, so a secret shown in clear anywhere in a
    // line edit is found. Its counterpart below accepts only a row's edit in password mode.
    auto shown_in_clear = [](const std::string& text) {
        for (auto* edit : main_window_widget()->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->echoMode() == QLineEdit::Normal && edit->text().toStdString() == text)
                return true;
        return false;
    };
    auto masked_box = [&](const std::string& text) -> QLineEdit* {
        for (auto* edit : row_edits())
            if (edit->echoMode() == QLineEdit::Password && edit->text().toStdString() == text) return edit;
        return nullptr;
    };
    EXPECT_FALSE(shown_in_clear("s3cret/+"));
    QLineEdit* token = masked_box("s3cret/+");
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->accessibleName().toStdString(), "Secret variable value");
    EXPECT_TRUE(token->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(shown_in_clear(server.authority())) << "a plain value stays plain";
    save_main_window_screenshot("environments_editor_masked.png");

    // By keyboard: Show secret values, then off again.
    auto* show = qobject_cast<QAbstractButton*>(visible_named("ShowSecretValues"));
    ASSERT_NE(show, nullptr);
    EXPECT_FALSE(show->accessibleName().isEmpty());
    EXPECT_FALSE(show->isChecked());
    show->setFocus();
    QTest::keyClick(show, Qt::Key_Space);
    ASSERT_TRUE(wait_until([&] { return shown_in_clear("s3cret/+"); }));
    QTest::keyClick(show, Qt::Key_Space);
    // Both are needed: the clear text must be gone and the masked box must be back with the same
    // value, since a box that was merely emptied would satisfy the first alone.
    ASSERT_TRUE(wait_until([&] { return !shown_in_clear("s3cret/+") && masked_box("s3cret/+"); }));

    // Typed while masked, then marked plain and secret again: the text goes along each time.
    token = masked_box("s3cret/+");
    token->selectAll();
    QTest::keyClicks(token, "typed-secret");
    auto* list = visible_named("VariableList");
    std::vector<QAbstractButton*> secrets;
    for (auto* box : list->findChildren<QAbstractButton*>())
        if (box->isVisible() && box->text() == "Secret") secrets.push_back(box);
    std::sort(secrets.begin(), secrets.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
    });
    // One for each of the three variables and one for the empty row; index 0 is the host and index
    // 1 the token.
    ASSERT_EQ(secrets.size(), 4u);
    QTest::mouseClick(secrets[1], Qt::LeftButton); // token: no longer secret
    ASSERT_TRUE(wait_until([&] { return shown_in_clear("typed-secret"); }));
    QTest::mouseClick(secrets[0], Qt::LeftButton); // host: secret now
    ASSERT_TRUE(wait_until([&] { return masked_box(server.authority()) != nullptr; }));
    press("Save");
    ASSERT_TRUE(wait_until([&] { return !editor_open(); }));
    auto stored = load_environments();
    ASSERT_TRUE(stored);
    // The two flags have changed places and each value survived its change of box, with the token
    // holding the text typed while it was masked.
    EXPECT_EQ(stored->list[0].variables[0], (Variable{"host", server.authority(), true, true}));
    EXPECT_EQ(stored->list[0].variables[1], (Variable{"token", "typed-secret", true, false}));

    // Opened again: masked again, whatever was chosen before.
    open_editor();
    EXPECT_FALSE(shown_in_clear(server.authority()));
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(visible_named("ShowSecretValues"))->isChecked());
    press("Cancel");
}

// Each environment's cookie jar goes with it: renamed, its file and its jar in memory take the new
// name; deleted, the file goes and a later environment of that name starts with none.
class EditorJarTest : public EditorTest {
  protected:
    // One line of the Netscape cookie format, seven fields parted by tabs: domain, whether
    // subdomains match, path, secure only, expiry, name and value. An expiry of 0 marks a session
    // cookie.
    static std::string jar_line(const std::string& value) {
        return "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\t" + value;
    }
    static void give_jar(const std::string& environment, const std::string& value) {
        ASSERT_TRUE(write_cookie_file(environment, "# Netscape HTTP Cookie File\n" + jar_line(value) + "\n"));
    }
    // The value of the jar's one cookie in memory, or "" for none.
    static std::string in_memory(const std::string& environment) {
        // More than one cookie gives "<several>", so a jar that was merged with another cannot
        // pass for the expected value.
        const auto cookies = ui::cookie_jar_for(environment)->cookies();
        return cookies.size() == 1 ? cookies[0].value : cookies.empty() ? "" : "<several>";
    }
    static std::string on_disk(const std::string& environment) {
        // Three outcomes are told apart: a read that failed, no file, and a text. Each gives its
        // own marker in angle brackets, so a failed comparison says which it was.
        const auto text = read_cookie_file(environment);
        if (!text) return "<" + text.error() + ">";
        if (!*text) return "<no file>";
        const auto at = (*text)->find("\tsession\t");
        // "\tsession\t" has 9 characters, so the value starts at + 9 and ends before the next line
        // break. With at = 40 and the break at 52, the length is 52 - 40 - 9 = 3.
        return at == std::string::npos ? "<no cookie>" : (*text)->substr(at + 9, (*text)->find('\n', at) - at - 9);
    }
    // Acts on whichever environment the editor shows, so another one has to be chosen first to
    // rename it.
    void rename_shown(const char* to) {
        auto* name = line("EnvironmentName");
        ASSERT_NE(name, nullptr);
        name->selectAll();
        QTest::keyClicks(name, to);
    }
};

TEST_F(EditorJarTest, RenamedJarsFollowAndDeletedOnesGo) {
    // The jars are on disk before the window starts again, so the new window finds them as files
    // from an earlier run.
    give_jar("Local", "local-cookie");
    give_jar("Other", "other-cookie");
    restart_with(local());
    EXPECT_EQ(in_memory("Local"), "local-cookie"); // loaded before the rename, as a send would
    open_editor();
    rename_shown("Home");
    auto* chooser = qobject_cast<QComboBox*>(visible_named("EnvironmentChooser"));
    ASSERT_NE(chooser, nullptr);
    choose_with_keys(chooser, 1);
    ASSERT_TRUE(wait_until([&] { return line("EnvironmentName")->text() == "Other"; }));
    press("Delete");
    press("Save");
    ASSERT_TRUE(wait_until([&] { return !editor_open(); }));

    EXPECT_EQ(on_disk("Home"), "local-cookie");
    // The file and the loaded jar are checked separately, since each has to move to the new name.
    EXPECT_EQ(in_memory("Home"), "local-cookie");
    EXPECT_FALSE(std::filesystem::exists(cookie_file_path(std::string("Local"))));
    EXPECT_FALSE(std::filesystem::exists(cookie_file_path(std::string("Other"))));
    // Asking for a jar under the old name must give an empty one, not the cookies that moved to
    // "Home".
    EXPECT_EQ(in_memory("Local"), "");
    EXPECT_EQ(in_memory("Other"), "") << "a new Other starts with no cookies";
    EXPECT_EQ(visible_named("DialogError"), nullptr) << "no failure shown";
}

// Moving one jar straight onto the other's name would overwrite it, so the swap succeeds only if
// both contents are kept until both have moved.
TEST_F(EditorJarTest, TwoNamesSwappedSwapTheirJars) {
    give_jar("Local", "local-cookie");
    give_jar("Other", "other-cookie");
    restart_with(local());
    open_editor();
    rename_shown("Other");
    auto* chooser = qobject_cast<QComboBox*>(visible_named("EnvironmentChooser"));
    choose_with_keys(chooser, 1);
    ASSERT_TRUE(wait_until([&] { return line("EnvironmentName")->text() == "Other"; }));
    // Until this rename both environments are called "Other". The editor allows that while typing,
    // since names are checked on Save, and by then they differ again.
    rename_shown("Local");
    press("Save");
    ASSERT_TRUE(wait_until([&] { return !editor_open(); }));
    auto stored = load_environments();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->list.size(), 2u);
    // The first entry is the former "Local", so its cookie is now expected under "Other", and the
    // other way round for the second.
    EXPECT_EQ(stored->list[0].name, "Other");
    EXPECT_EQ(on_disk("Other"), "local-cookie");
    EXPECT_EQ(on_disk("Local"), "other-cookie");
    EXPECT_EQ(in_memory("Other"), "local-cookie");
    EXPECT_EQ(in_memory("Local"), "other-cookie");
}

TEST_F(EditorJarTest, AJarThatCannotMoveIsSaidOnceTheEditorCloses) {
    give_jar("Local", "local-cookie");
    restart_with(local());
    // A folder with something in it sits where the renamed jar's file belongs, so the file cannot
    // take its place; on Linux that is error 21, "Is a directory".
    std::filesystem::create_directories(cookie_file_path(std::string("Blocked")) / "inside");
    StderrCapture errors;
    open_editor();
    rename_shown("Blocked");
    press("Save");
    ASSERT_TRUE(wait_until([&] { return !editor_open(); }));
    auto stored = load_environments();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->list[0].name, "Blocked") << "the environments are saved all the same";
    const std::string message = "The environments were saved, but the cookies of \"Local\" could not follow "
                                "its new name \"Blocked\": Is a directory (os error 21).";
    // The message appears in a dialog of its own after the editor has gone, so the test waits for
    // a visible block with exactly this text.
    ASSERT_TRUE(wait_until([&] {
        auto* shown = visible_named("Message");
        return shown && shown->property("text").toString().toStdString() == message;
    }));
    EXPECT_EQ(on_disk("Local"), "local-cookie") << "the jar stays where it was";
    const auto lines = errors.lines();
    // The reason must also reach the error output. Any line may hold it, so the test does not
    // depend on what else is written there.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("Is a directory (os error 21)") != l.npos; }),
              lines.end());
    press("OK");
}

} // namespace
} // namespace larkspan::ui_test
