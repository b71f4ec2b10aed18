// The open tabs kept across windows: what is captured, what a new window restores, and a
// damaged file set aside with its message shown once.
#include <fstream>
#include <functional>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>

#include "platform/clipboard.hpp"
#include "platform/testing.hpp"
#include "storage/data_folder.hpp"
#include "storage/open_tabs.hpp"
#include "ui/curl_io.hpp"
#include "ui/editor_io.hpp"
#include "ui/main_window_support.hpp"
#include "ui/session.hpp"
#include "ui/tab_rename.hpp"

namespace larkspan::ui_test {
namespace {

// Drives the real main window through closing and reopening over one data folder and compares what
// ui::capture_session gives before and after. A restored tab starts as a header with its saved
// request; its page, with UrlBox and the other boxes, is built when the tab is shown or when idle
// time comes, so checks on boxes need that step first. A window writes its tabs as it closes, so a
// test that wants its own file must discard the window, run events, put the file in place and only
// then create the next window. The free helpers find menus, the rename box and click points among
// the widgets Qt really shows.
class SessionTests : public MainWindowTest {
  protected:
    // Another window over the same data folder, as the next start of the program would build it.
    static void restart() {
        // The old window goes first because its close writes the tabs that the new one reads.
        // Events run in between so that work it queued is done before the next window exists.
        ui::discard_main_window();
        platform::testing::process_events();
        auto created = ui::create_main_window();
        // A failed ASSERT leaves only restart(), not the test that called it, so the test goes on
        // with the failure recorded.
        ASSERT_TRUE(created.has_value()) << platform::to_text(created.error());
    }
    static platform::SelectorBar sections(const ui::RequestTab& tab) {
        return named<platform::SelectorBar>(tab.tab_item.Content(), "RequestTabs");
    }
    static std::uint32_t section_of(const ui::RequestTab& tab) {
        auto items = sections(tab).Items();
        // Nothing selected gives 99, which matches no section the tests expect, so it cannot pass
        // for section 0.
        for (std::uint32_t i = 0; i < items.Size(); ++i)
            if (items.GetAt(i).IsSelected()) return i;
        return 99;
    }
};

// Three captures are compared: before the restart, just after it with two pages unbuilt, and once
// all three pages are built. The last shows that building a page from saved values changes none of
// them.
TEST_F(SessionTests, EveryFieldTheSelectedTabAndEachSectionComeBack) {
    open_tabs_until(3);
    auto first = tab_at(0);
    auto url = first->UrlBox;
    url.SetText("https://api.example/items?page=2");
    first->MethodBox.SetSelectedIndex(2); // PUT
    first->BodyTypeBox.SetSelectedIndex(1);
    auto body = first->BodyBox;
    body.SetText("{\"name\":\"draft\"}");
    first->AuthTypeBox.SetSelectedIndex(2);
    auto token = first->BearerTokenBox;
    token.SetText("secret-token-value");
    // The two edited tabs get different sections, 2 and 4, so a restore that mixed them up or fell
    // back to the first section would show.
    sections(*first).Items().GetAt(2).SetIsSelected(true); // Body

    auto third = tab_at(2);
    auto third_url = third->UrlBox;
    third_url.SetText("http://127.0.0.1:9/third");
    sections(*third).Items().GetAt(4).SetIsSelected(true); // Auth
    // The middle tab is selected so that a restore which simply picks the first or the last tab
    // fails.
    select(*tab_at(1));

    auto before = ui::capture_session();
    ASSERT_TRUE(before.has_value());
    ASSERT_EQ(before->tabs.size(), 3u);
    EXPECT_EQ(before->selected, 1u);

    // Written by the looks on their own, within a deadline; the secret is not in the clear.
    ASSERT_TRUE(wait_until([&] {
        // The tabs member of the loaded result is the whole saved set, selection included, so it
        // compares directly with a capture. The same nesting explains written->tabs.tabs further
        // down.
        auto loaded = load_open_tabs();
        return loaded && loaded->tabs == *before;
    }));
    // Read as raw text, since load_open_tabs gives the token back in plain form. A file that
    // failed to open would give an empty text in which nothing is found, so the wait above has to
    // come first.
    std::ifstream raw(open_tabs_path());
    const std::string text{std::istreambuf_iterator<char>(raw), {}};
    EXPECT_EQ(text.find("secret-token-value"), std::string::npos);

    restart();
    // The checks from here to the unbuilt flags must run before any wait, because a turn of the
    // event loop could build the pages expected to be missing.
    ASSERT_EQ(tab_ids().size(), 3u);
    auto after = ui::capture_session();
    ASSERT_TRUE(after.has_value());
    // Two pages have no boxes yet, so for those tabs the capture has to come from the saved
    // request.
    EXPECT_EQ(*after, *before);
    EXPECT_EQ(ui::selected_tab(), tab_at(1));
    // Only the shown tab has its page before the first paint; the others show their headers.
    EXPECT_FALSE(tab_at(1)->unbuilt);
    EXPECT_TRUE(tab_at(0)->unbuilt);
    EXPECT_TRUE(tab_at(2)->unbuilt);
    EXPECT_EQ(tab_at(0)->HeaderTitle.Text(), "api.example/items?page=2");
    EXPECT_EQ(tab_at(0)->HeaderMethod.Text(), "PUT");
    EXPECT_TRUE(ui::tabs_were_restored());

    // Shown, a tab gets its page at once; the last one is built by the idle time after the looks begin.
    select(*tab_at(0));
    ASSERT_FALSE(tab_at(0)->unbuilt);
    EXPECT_EQ(tab_at(0)->BearerTokenBox.Text(), "secret-token-value");
    EXPECT_EQ(section_of(*tab_at(0)), 2u);
    // The section bar and the page below it are separate controls, so the page is checked as well
    // as the selected item.
    EXPECT_TRUE(tab_at(0)->BodyPage.Visibility() == platform::Visibility::Visible);
    ASSERT_TRUE(wait_until([] { return !tab_at(2)->unbuilt; }));
    EXPECT_EQ(section_of(*tab_at(2)), 4u);
    EXPECT_EQ(tab_at(2)->UrlBox.Text(), "http://127.0.0.1:9/third");
    // The selection is part of the capture, so the middle tab must be selected again before
    // comparing with the first one.
    select(*tab_at(1));
    auto built = ui::capture_session();
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(*built, *before);
}

TEST_F(SessionTests, TheLastEditBeforeTheWindowClosesIsKept) {
    auto url = tab_at(0)->UrlBox;
    url.SetText("https://late.example/");
    restart(); // no look has run yet: the close writes
    // The box is read with no wait after the restart, which works only because tab 0 is the shown
    // tab and has its page already.
    EXPECT_EQ(tab_at(0)->UrlBox.Text(), "https://late.example/");
}

// The first reopening is spelled out instead of using restart(), because the damaged file must be
// written after the old window's own write and before the new window reads.
TEST_F(SessionTests, ADamagedFileIsSetAsideAndSaidOnceWithOneEmptyTab) {
    ui::discard_main_window();
    platform::testing::process_events();
    {
        // Truncating replaces what the close wrote, and the end of the block closes the stream, so
        // the whole text is on disk before the next window opens.
        std::ofstream out(open_tabs_path(), std::ios::trunc);
        // The text stops inside the tabs array, so it begins like a good file but cannot be parsed
        // as JSON.
        out << "{\"selected\": 0, \"tabs\": [";
    }
    auto created = ui::create_main_window();
    ASSERT_TRUE(created.has_value()) << platform::to_text(created.error());
    ASSERT_EQ(tab_ids().size(), 1u);
    EXPECT_EQ(tab_at(0)->UrlBox.Text(), "");
    EXPECT_FALSE(ui::tabs_were_restored());
    EXPECT_TRUE(std::filesystem::exists(open_tabs_path().string() + ".bad"));
    auto dialog = ui::set_aside_dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.Title(), "Open tabs not restored");

    // The message belongs to the start that found the damage; the next start must have no dialog
    // at all.
    restart();
    EXPECT_FALSE(ui::set_aside_dialog());
    EXPECT_EQ(tab_ids().size(), 1u);
}

// Three saved tabs, the first selected: the last one is the tab under test, whose page is not
// built before the first paint.
OpenTabs three_saved_tabs() {
    OpenTabs saved;
    OpenTab first, second, third;
    first.entry.method = "GET";
    first.entry.url = "https://api.example/first";
    second.entry.method = "PUT";
    second.entry.url = "https://api.example/second";
    // Only this tab has its own title, so the header checks cover both a given title and one made
    // from the URL.
    second.title = "Second";
    third.entry.method = "POST";
    third.entry.url = "http://127.0.0.1:9/items?x=1";
    third.entry.params = {{"x", "1", true}};
    // X-Off carries false where the other rows carry true, so a restore that drops such a row or
    // turns it on fails the comparison.
    third.entry.headers = {{"Accept", "application/json", true}, {"X-Off", "no", false}};
    third.entry.cookies = {{"session", "abc", true}};
    third.entry.auth.kind = AuthKind::Bearer;
    third.entry.auth.token = "secret-token-value";
    third.entry.body_type = "JSON";
    third.entry.body = "{\"name\": \"draft\"}";
    third.section = 2; // Body
    saved.tabs = {first, second, third};
    saved.selected = 0;
    return saved;
}

// Captured requests may carry a time while the saved ones here do not, so the time is cleared
// before comparing. The entry is taken by value, which leaves the caller's own, such as the one in
// closed_tabs, unchanged.
HistoryEntry without_time(HistoryEntry entry) {
    entry.timestamp = 0;
    return entry;
}

// A click as the display server gives it, at a point of a widget.
void window_click(QWidget* target, QPoint at, Qt::MouseButton button) {
    QWidget* window = target->window();
    // The click goes to the native window at the mapped point, so Qt picks the widget lying there.
    // A click sent straight to the widget would arrive even if something covered it.
    QTest::mouseClick(window->windowHandle(), button, {}, target->mapTo(window, at));
}

QAction* shown_menu_action(const QString& text) {
    // An open Qt popup menu is a top-level widget, so the search goes over those and not the main
    // window's children. The & marking a shortcut letter is stripped before comparing, so "Close
    // &others" would match "Close others". Null means not shown yet, which callers wait on.
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            for (auto* action : menu->actions())
                if (action->text().remove('&') == text) return action;
    return nullptr;
}

// Gives null when no such box is visible; the rename case also uses that to see that the box has
// gone after Return.
QLineEdit* shown_name_box() {
    for (auto* box : main_window_widget()->findChildren<QLineEdit*>("Input"))
        if (box->isVisible()) return box;
    return nullptr;
}

// Every action a user can take on a tab whose page is not built yet acts on its saved request,
// exactly as on the built page.
TEST_F(SessionTests, EveryActionOnATabWhosePageIsNotBuiltYetActsOnItsSavedRequest) {
    const OpenTabs saved = three_saved_tabs();
    const OpenTab& target_saved = saved.tabs[2];
    using Check = std::function<void(std::shared_ptr<ui::RequestTab> target)>;
    // The loop at the end gives each case a fresh window over the same saved tabs, so a case may
    // close tabs, rename them or discard the window without upsetting the next. An ASSERT inside a
    // case leaves only its lambda, and the later cases still run.
    const std::pair<const char*, Check> cases[] = {
        {"its header and tooltip",
         [&](auto target) {
             EXPECT_EQ(target->HeaderMethod.Text(), "POST");
             EXPECT_EQ(target->HeaderTitle.Text(), "127.0.0.1:9/items?x=1");
             EXPECT_EQ(tab_at(1)->HeaderTitle.Text(), "Second");
             auto* strip_tab = static_cast<QWidget*>(platform::testing::tab_widget_of(target->tab_item));
             // This is the event Qt sends when the mouse rests on a widget. The tooltip is read
             // only afterwards, so a text filled in on demand is seen too.
             QHelpEvent tip(QEvent::ToolTip, QPoint(20, 10), strip_tab->mapToGlobal(QPoint(20, 10)));
             QApplication::sendEvent(strip_tab, &tip);
             EXPECT_EQ(strip_tab->toolTip().toStdString(), "POST 127.0.0.1:9/items?x=1");
         }},
        {"the session's capture and the last write at close",
         [&](auto) {
             auto captured = ui::capture_session();
             ASSERT_TRUE(captured);
             ASSERT_EQ(captured->tabs.size(), 3u);
             EXPECT_EQ(captured->tabs[2], target_saved);
             EXPECT_EQ(captured->tabs[1].title, "Second");
             EXPECT_EQ(captured->selected, 0u);
             // The edit gives the close something new to write while the third tab still has no
             // page; the file must then hold the edit and the untouched third request together.
             tab_at(0)->UrlBox.SetText("https://api.example/first-edited");
             ui::discard_main_window();
             auto written = load_open_tabs();
             ASSERT_TRUE(written);
             ASSERT_EQ(written->tabs.tabs.size(), 3u);
             EXPECT_EQ(written->tabs.tabs[0].entry.url, "https://api.example/first-edited");
             EXPECT_EQ(written->tabs.tabs[2], target_saved);
         }},
        {"closing it, then reopening it",
         [&](auto target) {
             ui::close_tab_by_id(target->tab_id);
             // The shared pointer keeps the tab object alive after the close, so its id can still
             // be read.
             EXPECT_FALSE(ui::find_tab(target->tab_id));
             ASSERT_EQ(state().closed_tabs.size(), 1u);
             EXPECT_EQ(without_time(state().closed_tabs.back()), target_saved.entry);
             ASSERT_TRUE(ui::dispatch_menu_action(ui::MenuAction::ReopenTab));
             auto reopened = ui::selected_tab();
             ASSERT_TRUE(reopened);
             EXPECT_FALSE(reopened->unbuilt);
             EXPECT_EQ(reopened->BearerTokenBox.Text(), "secret-token-value");
             EXPECT_EQ(without_time(ui::capture_request(*reopened).value()), target_saved.entry);
         }},
        {"duplicating it",
         [&](auto target) {
             ASSERT_TRUE(ui::duplicate_tab(target->tab_id));
             ASSERT_EQ(tab_ids().size(), 4u);
             // The source is the last of three tabs, so the copy is at index 3 whether it goes
             // after its source or at the end.
             auto copy = tab_at(3);
             EXPECT_EQ(ui::selected_tab(), copy);
             EXPECT_FALSE(copy->unbuilt);
             EXPECT_EQ(copy->BodyBox.Text(), target_saved.entry.body);
             EXPECT_EQ(without_time(ui::capture_request(*copy).value()), target_saved.entry);
             EXPECT_TRUE(target->unbuilt); // the source is read, not built
         }},
        {"Copy as curl, before and after its page is built",
         [&](auto target) {
             // The clipboard is emptied before each copy, so a copy that does nothing cannot pass
             // on text left from earlier.
             platform::set_clipboard_text("");
             ASSERT_TRUE(ui::copy_as_curl(target->tab_id));
             const std::string unbuilt = platform::clipboard_text();
             EXPECT_NE(unbuilt.find("http://127.0.0.1:9/items?x=1"), std::string::npos) << unbuilt;
             EXPECT_NE(unbuilt.find("draft"), std::string::npos) << unbuilt;
             ASSERT_TRUE(ui::build_tab_page(*target));
             platform::set_clipboard_text("");
             ASSERT_TRUE(ui::copy_as_curl(target->tab_id));
             EXPECT_EQ(platform::clipboard_text(), unbuilt);
         }},
        {"Ctrl+Tab onto it",
         [&](auto target) {
             // The third tab follows this one, so a single Ctrl+Tab lands on it.
             select(*tab_at(1));
             // Active at once, without a turn of the event loop that could build the page first.
             QWidget* window = main_window_widget();
             QApplication::setActiveWindow(window);
             ASSERT_TRUE(target->unbuilt);
             ASSERT_NE(window->focusWidget(), nullptr);
             QTest::keyClick(window->focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
             EXPECT_EQ(ui::selected_tab(), target);
             ASSERT_FALSE(target->unbuilt);
             EXPECT_EQ(target->UrlBox.Text(), target_saved.entry.url);
             EXPECT_TRUE(shows(target->BodyPage));
             EXPECT_EQ(window->focusWidget(), widget_of(target->UrlBox)); // its typing goes there
             // The box must have its cursor at the end and nothing selected, so that typing turns
             // ?x=1 into ?x=1&y=2 and does not replace the URL.
             QTest::keyClicks(window->focusWidget(), "&y=2");
             EXPECT_EQ(target->UrlBox.Text(), "http://127.0.0.1:9/items?x=1&y=2");
         }},
        {"the shown tab before it closing",
         [&](auto target) {
             select(*tab_at(1));
             auto* strip_tab = static_cast<QWidget*>(platform::testing::tab_widget_of(tab_at(1)->tab_item));
             auto* close = strip_tab->findChild<QWidget*>("CloseButton");
             ASSERT_NE(close, nullptr);
             window_click(close, QPoint(close->width() / 2, close->height() / 2), Qt::LeftButton);
             // The target moves from index 2 to 1 here, which is why it is held by pointer and not
             // looked up again by index.
             ASSERT_EQ(tab_ids().size(), 2u);
             EXPECT_EQ(ui::selected_tab(), target);
             ASSERT_FALSE(target->unbuilt);
             EXPECT_TRUE(shows(target->BodyPage));
             EXPECT_EQ(target->BodyBox.Text(), target_saved.entry.body);
         }},
        {"its context menu",
         [&](auto target) {
             auto* strip_tab = static_cast<QWidget*>(platform::testing::tab_widget_of(target->tab_item));
             window_click(strip_tab, QPoint(30, strip_tab->height() / 2), Qt::RightButton);
             ASSERT_TRUE(wait_until([] { return shown_menu_action("Close on the right") != nullptr; }));
             EXPECT_FALSE(shown_menu_action("Close on the right")->isEnabled()); // it is the last tab
             EXPECT_TRUE(shown_menu_action("Close on the left")->isEnabled());
             EXPECT_EQ(ui::selected_tab(), tab_at(0)); // a right click does not select
             shown_menu_action("Close others")->trigger();
             // trigger() runs the action without a click on the menu, so the menu does not close
             // by itself.
             target->tab_item.ContextFlyout().Hide();
             EXPECT_EQ(tab_ids(), std::vector<std::uint64_t>{target->tab_id});
             EXPECT_EQ(ui::selected_tab(), target);
             EXPECT_FALSE(target->unbuilt); // shown, so built
             EXPECT_EQ(without_time(ui::capture_request(*target).value()), target_saved.entry);
         }},
        {"a double click on its title: shown, built and renamed",
         [&](auto target) {
             auto* strip_tab = static_cast<QWidget*>(platform::testing::tab_widget_of(target->tab_item));
             QWidget* window = strip_tab->window();
             QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                                strip_tab->mapTo(window, QPoint(30, strip_tab->height() / 2)));
             EXPECT_EQ(ui::selected_tab(), target);
             EXPECT_FALSE(target->unbuilt);
             ASSERT_TRUE(wait_until([] { return shown_name_box() != nullptr; }));
             EXPECT_EQ(shown_name_box()->text(), "127.0.0.1:9/items?x=1");
         }},
        {"renaming it from its context menu",
         [&](auto target) {
             ASSERT_TRUE(ui::open_rename_dialog(target->tab_id));
             ASSERT_TRUE(
                 wait_until([] { return shown_name_box() != nullptr && shown_name_box()->hasFocus(); }));
             EXPECT_EQ(shown_name_box()->text(), "127.0.0.1:9/items?x=1");
             // The old title is replaced, not added to, only if the box opens with its text
             // selected: the result must be exactly "Items".
             QTest::keyClicks(shown_name_box(), "Items");
             QTest::keyClick(shown_name_box(), Qt::Key_Return);
             ASSERT_TRUE(wait_until([] { return shown_name_box() == nullptr; }));
             EXPECT_EQ(target->HeaderTitle.Text(), "Items");
             auto captured = ui::capture_session();
             ASSERT_TRUE(captured);
             EXPECT_EQ(captured->tabs[2].title, "Items");
             EXPECT_EQ(captured->tabs[2].entry, target_saved.entry);
         }},
    };
    for (const auto& [name, check] : cases) {
        SCOPED_TRACE(name);
        // The close writes the tabs of the last case, so the saved set is put in place only after
        // the window has gone.
        ui::discard_main_window();
        platform::testing::process_events();
        ASSERT_TRUE(save_open_tabs(saved));
        auto created = ui::create_main_window();
        ASSERT_TRUE(created.has_value()) << platform::to_text(created.error());
        ASSERT_EQ(tab_ids().size(), 3u);
        auto target = tab_at(2);
        // Had idle time already built the page, the case would prove nothing about unbuilt tabs,
        // so this is checked before each one.
        ASSERT_TRUE(target->unbuilt);
        EXPECT_FALSE(target->UrlBox); // no page yet
        check(target);
        if (!ui::main_window_exists()) { // for the next case and TearDown
            ASSERT_TRUE(ui::create_main_window());
        }
    }
}

} // namespace
} // namespace larkspan::ui_test
