// The Settings dialog on real widgets: it shows the settings in force, refuses each bad field
// with its message in the error line, and Save writes settings.json and puts them in force.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <fstream>
#include <set>

#include "storage/data_folder.hpp"
#include "ui/main_window.hpp"
#include "ui/request_settings.hpp"
#include "ui/send_support.hpp"
#include "ui/settings_dialog.hpp"

namespace larkspan::ui_test {
namespace {

// Opens the Settings dialog in the real main window, changes its fields by key presses and clicks
// or through the platform controls, and then checks the error line, what load_settings reads back
// and what ui::current_request_settings has in force. A test that needs stored values saves them
// before opening the dialog, while the refusal and Cancel tests count on no settings file being
// there. Since the dialog appears and closes over turns of the event loop, steps that depend on
// either wait for it. The names listed here drive the loops over all fields, so a field added to
// the dialog is covered by them only once its name is added.
constexpr const char* FIELDS[] = {
    "TimeoutBox", "FollowRedirectsBox", "MaxRedirectsBox",      "HttpVersionBox", "ProxyBox",
    "NoProxyBox", "CaFileBox",          "ClientCertificateBox", "ClientKeyBox",   "BodyLimitBox"};

// The reading helpers give a marker such as "<no box>" when a control is missing, so the failed
// comparison tells what was wrong. The acting ones assert, which leaves only the helper and not
// the test.
class SettingsDialogTest : public MainWindowTest {
  protected:
    platform::ContentDialog open() {
        auto dialog = ui::open_settings_dialog(state().tabs);
        EXPECT_TRUE(dialog) << (dialog ? "" : platform::to_text(dialog.error()));
        // The dialog is not ready for clicks as soon as the call returns, so this waits for both
        // the button and the first field.
        EXPECT_TRUE(wait_until([] { return visible_button("Save") != nullptr && visible_named("TimeoutBox"); }));
        // A failure gives an empty dialog, which a caller can catch with ASSERT_TRUE before using
        // it.
        return dialog ? *dialog : platform::ContentDialog{};
    }
    static void set_text(const platform::ContentDialog& dialog, const char* name, const std::string& text) {
        auto box = ui::find_named<platform::TextBox>(dialog, name);
        ASSERT_TRUE(box) << name;
        box->SetText(text);
    }
    static std::string text(const platform::ContentDialog& dialog, const char* name) {
        auto box = ui::find_named<platform::TextBox>(dialog, name);
        return box ? box->Text() : "<no box>";
    }
    // Shown means painted inside the dialog's card, not only marked visible.
    static std::string error_line(const platform::ContentDialog& dialog) {
        auto block = ui::find_named<platform::TextBlock>(dialog, "DialogError");
        // A block can be marked visible and still be clipped away or covered, so its painted
        // pixels are counted and 20 or fewer count as not shown. The test for a missing block must
        // stay first, as the others dereference it.
        if (!block || block->Visibility() != platform::Visibility::Visible ||
            platform::testing::painted_pixels_in_dialog(dialog, *block) <= 20)
            return "<not shown>";
        return block->Text();
    }
    static void press_save() {
        auto* save = visible_button("Save");
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
    }
    // A PEM file that exists (its content is the transport's business, at the send).
    std::string pem(const char* name) {
        const auto path = (data_dir().parent_path() / name).string();
        // A stream opened in a folder that does not exist writes nothing and raises no error, so
        // the folder is made first.
        std::filesystem::create_directories(data_dir().parent_path());
        // The stream is a temporary, so the file is closed and complete when this statement ends.
        std::ofstream(path) << "-----BEGIN CERTIFICATE-----\n";
        return path;
    }
};

TEST_F(SettingsDialogTest, FileMenuOpensItWithTheSettingsInForceAndEveryFieldNamedAndReachable) {
    RequestSettings saved;
    // 5 differs from the default of 60, so a dialog that ignored the stored settings would be
    // noticed. The body limit is left alone and must show its default.
    saved.timeout_seconds = 5;
    saved.follow_redirects = false;
    saved.max_redirects = 4;
    saved.http_version = HttpVersionSetting::Http2;
    saved.proxy_url = "http://127.0.0.1:3128";
    saved.no_proxy_hosts = {"localhost", ".internal.test"};
    ASSERT_TRUE(save_settings(saved).has_value());

    // Goes through the menu action and not open(), so the way from the menu to the dialog is
    // tested too.
    ASSERT_TRUE(ui::dispatch_menu_action(ui::MenuAction::Settings));
    ASSERT_TRUE(wait_until([] { return visible_named("TimeoutBox") != nullptr; }));
    for (const char* name : FIELDS) {
        SCOPED_TRACE(name);
        auto* widget = visible_named(name);
        ASSERT_NE(widget, nullptr);
        EXPECT_FALSE(widget->accessibleName().isEmpty());
        // The focus policy is a set of flags; this asks only for the Tab bit, so a field may take
        // focus by click as well.
        EXPECT_TRUE(widget->focusPolicy() & Qt::TabFocus);
        EXPECT_TRUE(widget->isEnabled());
    }
    EXPECT_EQ(qobject_cast<QLineEdit*>(visible_named("TimeoutBox"))->text(), "5");
    EXPECT_EQ(qobject_cast<QLineEdit*>(visible_named("MaxRedirectsBox"))->text(), "4");
    EXPECT_EQ(qobject_cast<QLineEdit*>(visible_named("ProxyBox"))->text(), "http://127.0.0.1:3128");
    EXPECT_EQ(qobject_cast<QLineEdit*>(visible_named("NoProxyBox"))->text(), "localhost, .internal.test");
    EXPECT_EQ(qobject_cast<QLineEdit*>(visible_named("BodyLimitBox"))->text(), "50"); // the default, in MiB
    // Focus arrives with the window's events, so it is waited for and not read at once.
    EXPECT_TRUE(wait_until([] { return visible_named("TimeoutBox")->hasFocus(); }));
    save_main_window_screenshot("settings_dialog.png");
}

// In a window lower than the form, the form scrolls between the title and the buttons, which stay
// in the window, and Tab brings each field whole into view, down to the trusted certificates.
TEST_F(SettingsDialogTest, InALowWindowTabBringsEveryFieldIntoView) {
    RequestSettings saved;
    // Two certificates make the form longer and add Tab stops that FIELDS does not name: one
    // Remove button for each.
    saved.trusted_certificates = {{"a.test", "AA:01", "sha256//a="}, {"b.test", "BB:02", "sha256//b="}};
    ASSERT_TRUE(save_settings(saved).has_value());
    QWidget* top = main_window_widget();
    ASSERT_NE(top, nullptr);
    // Maps every widget into the window's coordinates, so rectangles of widgets with different
    // parents can be compared.
    const auto in_window = [top](const QWidget* w) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); };
    for (const QSize size : {QSize(1280, 720), QSize(800, 600)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        top->resize(size);
        // A resize may take effect only after events have run, and the dialog should be laid out
        // for the new size.
        ASSERT_TRUE(wait_until([&] { return top->size() == size; }));
        auto dialog = open();
        auto* area = top->findChild<QScrollArea*>("DialogScroller");
        ASSERT_NE(area, nullptr);
        // The trusted rows come after the dialog shows; the form is laid out again with them.
        ASSERT_TRUE(wait_until([area] { return area->widget()->height() == area->widget()->sizeHint().height(); }));
        // A visible scroll bar shows that the form is taller than its view; without that, the Tab
        // checks below would pass with nothing to scroll.
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        // The viewport stays in place while the form moves beneath it, so this one rectangle
        // serves for every stop.
        const QRect view = in_window(area->viewport());
        QAbstractButton* save = visible_button("Save");
        QAbstractButton* cancel = visible_button("Cancel");
        ASSERT_TRUE(save && cancel);
        for (const QWidget* button : {static_cast<QWidget*>(save), static_cast<QWidget*>(cancel)}) {
            EXPECT_TRUE(top->rect().contains(in_window(button)));
            EXPECT_FALSE(view.intersects(in_window(button)));
        }
        // The round begins and ends at TimeoutBox, so the first Tab must not be sent before that
        // field has the focus.
        ASSERT_TRUE(wait_until([] { return visible_named("TimeoutBox")->hasFocus(); }));
        // Once round, back to the first field: every stop in the form whole in view, the dialog's
        // buttons in the window below it.
        std::set<QString> reached;
        // Forty is a ceiling for a focus order that never returns to the first field. In that case
        // the loop ends by itself and the focus check after it fails.
        for (int stop = 0; stop < 40; ++stop) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (focused == visible_named("TimeoutBox")) break;
            // The fields have object names and the Remove buttons only accessible ones, so
            // whichever exists goes into the one set.
            const QString name = focused->objectName().isEmpty() ? focused->accessibleName() : focused->objectName();
            if (focused != save && focused != cancel) {
                EXPECT_TRUE(view.contains(in_window(focused))) << name.toStdString();
            }
            reached.insert(name);
        }
        EXPECT_TRUE(visible_named("TimeoutBox")->hasFocus());
        EXPECT_TRUE(view.contains(in_window(visible_named("TimeoutBox"))));
        // The loop breaks on TimeoutBox before adding it to the set, so it is left out here and
        // has its own checks just above.
        for (const char* name : FIELDS)
            if (std::string_view(name) != "TimeoutBox") {
                EXPECT_TRUE(reached.count(name)) << name;
            }
        for (const char* host : {"a.test", "b.test"})
            EXPECT_TRUE(reached.count(QString("Remove the trusted certificate of ") + host)) << host;
        // In the set the dialog's buttons appear under their object names, not their captions Save
        // and Cancel.
        EXPECT_TRUE(reached.count("PrimaryButton") && reached.count("CloseButton"));
        if (size.height() == 600) {
            EXPECT_TRUE(save_main_window_screenshot("settings_dialog_scrolled.png"));
        }
        QTest::mouseClick(cancel, Qt::LeftButton);
        ASSERT_TRUE(wait_until([&] { return !dialog.IsOpen(); }));
    }
}

TEST_F(SettingsDialogTest, EachBadFieldIsRefusedWithItsMessageAndNothingIsSaved) {
    struct Case {
        const char* field;
        std::string text;
        std::string message;
    };
    // This is the folder pem() writes to, but no file of this name is made there.
    const std::string missing = (data_dir().parent_path() / "missing.pem").string();
    const std::string body_limit_message =
        "Body size limit: a whole number of MiB from 1 to 1048576 is needed, or nothing for no limit";
    // The limits are tried just outside: 0 and 86401 for the timeout, 101 for the redirects, 0 and
    // 1048577 for the body. The longest numbers test the parsing itself: 18446744073709551616 is 2
    // to the 64th, one more than a 64-bit unsigned integer holds, and unchecked arithmetic would
    // wrap it to 0. key.pem does exist, so the key is refused for its missing certificate and not
    // for a missing file.
    const Case cases[] = {
        {"TimeoutBox", "", "Timeout: a whole number from 1 to 86400 is needed"},
        {"TimeoutBox", "0", "Timeout: a whole number from 1 to 86400 is needed"},
        {"TimeoutBox", "86401", "Timeout: a whole number from 1 to 86400 is needed"},
        {"TimeoutBox", "1.5", "Timeout: a whole number from 1 to 86400 is needed"},
        {"TimeoutBox", "-3", "Timeout: a whole number from 1 to 86400 is needed"},
        {"TimeoutBox", "99999999999999999999999", "Timeout: a whole number from 1 to 86400 is needed"},
        {"MaxRedirectsBox", "101", "Maximum redirects: a whole number from 0 to 100 is needed"},
        {"MaxRedirectsBox", "ten", "Maximum redirects: a whole number from 0 to 100 is needed"},
        {"ProxyBox", "ftp://127.0.0.1:21",
         "Proxy: use http://, https://, socks4://, socks4a://, socks5:// or socks5h://"},
        {"CaFileBox", missing, "Extra CA file: no file " + missing},
        {"ClientCertificateBox", missing, "Client certificate: no file " + missing},
        {"ClientKeyBox", pem("key.pem"), "Client key: a key needs its certificate"},
        {"BodyLimitBox", "0", body_limit_message},
        {"BodyLimitBox", "1.5", body_limit_message},
        {"BodyLimitBox", "-1", body_limit_message},
        {"BodyLimitBox", "50 MiB", body_limit_message},
        {"BodyLimitBox", "1048577", body_limit_message},
        {"BodyLimitBox", "18446744073709551616", body_limit_message},
    };
    auto dialog = open();
    ASSERT_TRUE(dialog);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = '" + c.text + "'");
        // One dialog serves all cases, so the old text is kept and put back at the end of each.
        // Otherwise a field left bad could be refused in place of the next one under test.
        const std::string before = text(dialog, c.field);
        set_text(dialog, c.field, c.text);
        press_save();
        ASSERT_TRUE(wait_until([&] { return error_line(dialog) == c.message; })) << error_line(dialog);
        EXPECT_TRUE(dialog.IsOpen());
        set_text(dialog, c.field, before);
    }
    // No settings were saved in this test, so the file would exist only if one of the refused
    // saves had written it.
    EXPECT_FALSE(std::filesystem::exists(settings_path()));
    EXPECT_EQ(ui::current_request_settings(), RequestSettings{});
}

TEST_F(SettingsDialogTest, SaveWritesTheFileAndTheNextSendGoesByIt) {
    RequestSettings saved;
    saved.trusted_certificates = {{"self-signed.test", "AB:CD", "sha256//key="}};
    // 1024 bytes is less than one MiB, so it cannot be typed as a whole number. It must come
    // through the save unchanged because the field is not touched.
    saved.body_size_limit = 1024;
    ASSERT_TRUE(save_settings(saved).has_value());
    auto dialog = open();
    ASSERT_TRUE(dialog);

    // Typed as a user would, into the widgets.
    auto* timeout = qobject_cast<QLineEdit*>(visible_named("TimeoutBox"));
    ASSERT_NE(timeout, nullptr);
    // Selecting everything makes the typed text replace the old value. The blanks around 12 must
    // be ignored by the save.
    timeout->selectAll();
    QTest::keyClicks(timeout, " 12 ");
    auto* follow = qobject_cast<QAbstractButton*>(visible_named("FollowRedirectsBox"));
    ASSERT_NE(follow, nullptr);
    // The click below only flips the box, so it has to start checked for the result to be off.
    ASSERT_TRUE(follow->isChecked());
    QTest::mouseClick(follow, Qt::LeftButton);
    auto version = ui::find_named<platform::ComboBox>(dialog, "HttpVersionBox");
    ASSERT_TRUE(version);
    version->SetSelectedIndex(1);
    set_text(dialog, "ProxyBox", " socks5h://127.0.0.1:1080 ");
    // Split at the commas this gives four pieces, two of them blank; the blank ones are dropped,
    // which leaves the two hosts expected below.
    set_text(dialog, "NoProxyBox", "localhost, , .internal.test,");
    // All three files must exist or the save is refused, and the key is accepted only because a
    // certificate is given with it.
    const std::string ca = pem("ca.pem"), certificate = pem("cert.pem"), key = pem("key.pem");
    set_text(dialog, "CaFileBox", ca);
    set_text(dialog, "ClientCertificateBox", certificate);
    set_text(dialog, "ClientKeyBox", key);
    press_save();
    // Closing is the sign that the save was accepted; if the dialog stays open, the failure prints
    // its error line.
    ASSERT_TRUE(wait_until([&] { return !dialog.IsOpen(); })) << error_line(dialog);

    RequestSettings expected = saved; // what the dialog does not show stays
    expected.timeout_seconds = 12;
    expected.follow_redirects = false;
    expected.http_version = HttpVersionSetting::Http2;
    expected.proxy_url = "socks5h://127.0.0.1:1080";
    expected.no_proxy_hosts = {"localhost", ".internal.test"};
    expected.ca_file = ca;
    expected.client_certificate_file = certificate;
    expected.client_key_file = key;
    // The file and the settings in force are compared separately, since a save has to change both.
    EXPECT_EQ(load_settings(), expected);
    EXPECT_EQ(ui::current_request_settings(), expected);
}

TEST_F(SettingsDialogTest, TheBodyLimitIsTypedInMiBAndEmptyMeansNone) {
    struct Case {
        std::optional<std::uint64_t> stored;
        const char* shown;
        const char* typed; // nullptr: left as shown
        std::optional<std::uint64_t> saved;
    };
    constexpr std::uint64_t MiB = 1024 * 1024;
    // 1048576 is the largest number accepted and comes to 2 to the 40th bytes. One and a half MiB,
    // 1572864 bytes, is shown as 1.5, and a single byte as 1/1048576, which is exactly
    // 0.00000095367431640625. Typing 1.5 is refused, as the test above shows, so the save must
    // tell an untouched field from a typed one.
    const Case cases[] = {
        {50 * MiB, "50", "200", 200 * MiB},
        {50 * MiB, "50", " 1 ", 1 * MiB},
        {50 * MiB, "50", "1048576", 1024 * 1024 * MiB},
        {50 * MiB, "50", "", std::nullopt},
        {50 * MiB, "50", "   ", std::nullopt},
        {std::nullopt, "", "8", 8 * MiB},
        {std::nullopt, "", nullptr, std::nullopt},
        // A byte count written into the file by hand is shown exactly and kept while untouched.
        {MiB + MiB / 2, "1.5", nullptr, MiB + MiB / 2},
        {1, "0.00000095367431640625", nullptr, 1},
        {MiB + MiB / 2, "1.5", "2", 2 * MiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " -> " + (c.typed ? c.typed : "<untouched>"));
        RequestSettings stored;
        stored.body_size_limit = c.stored;
        ASSERT_TRUE(save_settings(stored).has_value());
        // The file and the settings in force are both set, so neither carries a value over from
        // the case before.
        ui::use_request_settings(stored);
        auto dialog = open();
        ASSERT_TRUE(dialog);
        auto* box = qobject_cast<QLineEdit*>(visible_named("BodyLimitBox"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), c.shown);
        if (c.typed) {
            box->selectAll();
            // Sending an empty text presses no key, so in the cases typed as "" the old value
            // would stay. Backspace removes the selected text first.
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, c.typed);
        }
        press_save();
        ASSERT_TRUE(wait_until([&] { return !dialog.IsOpen(); })) << error_line(dialog);
        auto loaded = load_settings();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->body_size_limit, c.saved);
        EXPECT_EQ(ui::current_request_settings().body_size_limit, c.saved);
        // Follows the value one step further, into the options the transport is given, where no
        // limit must still be an empty optional.
        EXPECT_EQ(ui::transport_options_for(ui::current_request_settings()).body_limit, c.saved);
    }
}

// The trusted certificates are listed with their fingerprints; Remove takes one out of the list,
// and out of the file when the dialog saves (Cancel keeps it).
TEST_F(SettingsDialogTest, TrustedCertificatesAreListedAndRemovedWhenSaved) {
    RequestSettings saved;
    saved.trusted_certificates = {{"a.test", "AA:01", "sha256//a="}, {"[::1]", "BB:02", "sha256//b="}};
    ASSERT_TRUE(save_settings(saved).has_value());
    // A certificate is a Grid whose first two children are the host and the fingerprint, while a
    // lone TextBlock is a plain line, such as the one for an empty list. A missing list gives no
    // rows, which matches none of the expectations below.
    const auto listed = [](const platform::ContentDialog& dialog) {
        std::vector<std::string> rows;
        auto list = ui::find_named<platform::StackPanel>(dialog, "TrustedList");
        if (!list) return rows;
        for (std::uint32_t i = 0; i < list->Children().Size(); ++i) {
            const auto child = list->Children().GetAt(i);
            if (auto row = child.as<platform::Grid>())
                rows.push_back(row->Children().GetAt(0).as<platform::TextBlock>()->Text() + " " +
                               row->Children().GetAt(1).as<platform::TextBlock>()->Text());
            else if (auto line = child.as<platform::TextBlock>())
                rows.push_back(line->Text());
        }
        return rows;
    };
    // Each row's button has the same caption, Remove, so it is told apart by its accessible name,
    // which ends with the host.
    const auto remove_button = [](const char* host) -> QAbstractButton* {
        for (auto* button : main_window_widget()->findChildren<QAbstractButton*>())
            if (button->isVisible() &&
                button->accessibleName() == QString("Remove the trusted certificate of ") + host)
                return button;
        return nullptr;
    };
    // Cancel comes first: it leaves both certificates in the file, so the round that saves starts
    // from the same two rows.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        auto dialog = open();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(listed(dialog), (std::vector<std::string>{"a.test AA:01", "[::1] BB:02"}));
        auto* remove = remove_button("a.test");
        ASSERT_NE(remove, nullptr);
        EXPECT_EQ(remove->text(), "Remove");
        EXPECT_TRUE(remove->focusPolicy() & Qt::TabFocus);
        QTest::mouseClick(remove, Qt::LeftButton);
        // The row leaves the list at once, before anything is saved; the file is compared only
        // after the dialog has closed.
        EXPECT_EQ(listed(dialog), (std::vector<std::string>{"[::1] BB:02"}));
        if (!save) {
            auto* cancel = visible_button("Cancel");
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
            ASSERT_TRUE(wait_until([&] { return !dialog.IsOpen(); }));
            EXPECT_EQ(load_settings(), saved);
            continue;
        }
        if (!save_main_window_screenshot("settings_dialog_trusted.png")) ADD_FAILURE() << "no screenshot";
        press_save();
        ASSERT_TRUE(wait_until([&] { return !dialog.IsOpen(); })) << error_line(dialog);
        RequestSettings expected = saved;
        // a.test was stored first, so erasing the first element gives what the save should leave.
        expected.trusted_certificates.erase(expected.trusted_certificates.begin());
        EXPECT_EQ(load_settings(), expected);
        EXPECT_EQ(ui::current_request_settings(), expected);
    }

    // Only [::1] is left in the file after the saved round, so removing it empties the list and
    // brings up the line shown in place of rows.
    auto emptied = open();
    ASSERT_TRUE(emptied);
    auto* last = remove_button("[::1]");
    ASSERT_NE(last, nullptr);
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(listed(emptied), std::vector<std::string>{"No certificate is trusted."});
}

TEST_F(SettingsDialogTest, CancelLeavesEverythingAsItWas) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    set_text(dialog, "TimeoutBox", "9");
    auto* cancel = visible_button("Cancel");
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return !dialog.IsOpen(); }));
    // Nothing was saved before the dialog opened, so a file here could come only from the
    // cancelled dialog.
    EXPECT_FALSE(std::filesystem::exists(settings_path()));
    // 60 is the default; the 9 typed above must not have reached the settings in force.
    EXPECT_EQ(ui::current_request_settings().timeout_seconds, 60u);
}

} // namespace
} // namespace larkspan::ui_test
