// Where the keyboard goes: the focus across tabs and sections, the tab keys, the menus' letters
// and the accelerators. Keys are typed at the focused widget, as a user's keys arrive.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "platform/testing.hpp"
#include "ui/main_window_support.hpp"
#include "ui/send_server.hpp"

namespace larkspan::ui_test {
namespace {

// Drives the main window through real key presses and mouse clicks and checks which widget then
// holds the focus. The fixture first waits for the window to be active. After that its helpers
// look up the window's focused widget afresh for each key, so every press lands wherever the
// previous step left the focus. Tests then read the texts, the selected tab, the shown section or
// the open menu, and wait in a loop where the effect may come later, as with requests to the test
// server.
class KeyboardTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would run on a window that may not be ready.
        if (HasFatalFailure()) return;
        QWidget* window = main_window_widget();
        window->activateWindow();
        ASSERT_TRUE(wait_until([window] { return QApplication::activeWindow() == window; }));
    }
    // Qt keeps a window's focus widget even while the window is inactive, so this can be non-null
    // when shortcuts would not fire; SetUp waits for activation for that reason.
    static QWidget* focus() { return main_window_widget()->focusWidget(); }
    static void type(const char* text) {
        // A failed ASSERT here leaves only this helper: the test is marked failed but goes on with
        // its next line.
        ASSERT_NE(focus(), nullptr);
        QTest::keyClicks(focus(), text);
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), k, modifiers);
    }
    // Accepts a focused descendant too, because a compound control such as the method box holds
    // its editor as a child widget. Without a widget or any focus the answer is false.
    static bool focus_in(const platform::UIElement& element) {
        QWidget* w = widget_of(element);
        return w && focus() && (focus() == w || w->isAncestorOf(focus()));
    }
    static QMenuBar* menu_bar() { return main_window_widget()->findChild<QMenuBar*>(); }
    // Looks only at the menu bar's own menus, not at submenus, and returns null when none is
    // visible.
    static QMenu* open_menu() {
        for (QAction* action : menu_bar()->actions())
            if (action->menu() && action->menu()->isVisible()) return action->menu();
        return nullptr;
    }
    // The method box's editor, whose text a misplaced key would replace.
    static QLineEdit* method_editor(const ui::RequestTab& tab) {
        return widget_of(tab.MethodBox)->findChild<QLineEdit*>();
    }
};

TEST_F(KeyboardTest, AFreshWindowTypesIntoTheUrlBox) {
    auto tab = tab_at(0);
    type("example.com");
    EXPECT_EQ(tab->UrlBox.Text(), "example.com");
    EXPECT_EQ(tab->MethodBox.Text(), "GET");
}

TEST_F(KeyboardTest, EachShownTabTakesTheFocusItLastHadOrItsUrlBox) {
    auto first = tab_at(0);
    type("one");
    key(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(ui::ordered_tabs().size(), 2u);
    auto second = tab_at(1);
    type("two"); // a new tab starts at its URL, not in the hidden first page
    EXPECT_EQ(first->UrlBox.Text(), "one");
    EXPECT_EQ(second->UrlBox.Text(), "two");

    // The second page's method box had the focus last when the first tab is clicked and back.
    QTest::mouseClick(widget_of(second->MethodBox), Qt::LeftButton);
    QTest::mouseClick(static_cast<QWidget*>(platform::testing::tab_widget_of(first->tab_item)), Qt::LeftButton,
                      {}, QPoint(20, 10));
    EXPECT_TRUE(focus_in(first->UrlBox));
    type("!");
    // "one!" rather than "!" shows that the returning focus neither selected the old text nor
    // moved the cursor from its end.
    EXPECT_EQ(first->UrlBox.Text(), "one!");
    QTest::mouseClick(static_cast<QWidget*>(platform::testing::tab_widget_of(second->tab_item)), Qt::LeftButton,
                      {}, QPoint(20, 10));
    EXPECT_TRUE(focus_in(second->MethodBox));

    // Closing the shown tab hands the focus to the one shown next.
    key(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(ui::ordered_tabs().size(), 1u);
    EXPECT_TRUE(focus_in(first->UrlBox));
    type("?");
    EXPECT_EQ(first->UrlBox.Text(), "one!?");
}

TEST_F(KeyboardTest, TabKeysCycleThroughTheTabsFromAnywhereInThePage) {
    open_tabs_until(3);
    select(*tab_at(0));
    (void)tab_at(0)->BodyBox.Focus(platform::FocusState::Programmatic); // not shown: kept for later
    // The rows depend on their order, since each starts from the tab the previous one selected:
    // from 0 the selection goes 1, 2, 0, 2, 1, 2, 0.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::int32_t selected;
    } cases[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0}, // wraps
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        key(c.key, c.modifiers);
        EXPECT_EQ(state().tabs.SelectedIndex(), c.selected);
        EXPECT_TRUE(focus_in(tab_at(static_cast<std::size_t>(c.selected))->tab_item));
    }
    // The round ends on the first tab with its URL box focused, not the BodyBox that was asked to
    // take the focus before the loop.
    EXPECT_TRUE(focus_in(tab_at(0)->UrlBox));
}

TEST_F(KeyboardTest, AClickedSectionTakesTheFocusWithoutSelectingTheMethod) {
    auto tab = tab_at(0);
    auto bar = named<platform::SelectorBar>(tab->tab_item.Content(), "RequestTabs");
    auto* bar_widget = widget_of(bar);
    ASSERT_NE(bar_widget, nullptr);
    auto items = bar_widget->findChildren<QAbstractButton*>();
    // Guards the fixed indexes below, which reach up to 4.
    ASSERT_EQ(items.size(), 5);
    const struct {
        int item;
        platform::UIElement page;
    } cases[] = {{1, tab->HeadersPage}, {4, tab->AuthPage}, {2, tab->BodyPage}, {0, tab->ParamsPage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QTest::mouseClick(items[c.item], Qt::LeftButton);
        EXPECT_TRUE(shows(c.page));
        EXPECT_TRUE(focus_in(c.page));
        // Qt's line edits select all their text when the focus arrives by tabbing, so a selection
        // here would mean the focus passed through the method box.
        EXPECT_FALSE(method_editor(*tab)->hasSelectedText());
    }
    // A section chosen from the keyboard keeps the focus on the bar, for the next one.
    items[1]->setFocus(Qt::TabFocusReason);
    // Space clicks the focused button, so the section changes without the mouse.
    key(Qt::Key_Space);
    EXPECT_TRUE(shows(tab->HeadersPage));
    EXPECT_TRUE(focus_in(bar));
}

TEST_F(KeyboardTest, SendKeepsTheFocusInTheTabAndCtrlEnterSendsFromTheBody) {
    SendServer server;
    auto tab = tab_at(0);
    tab->UrlBox.SetText(server.url("/held"));
    QTest::mouseClick(widget_of(tab->SendButton), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return server.arrived() == 1; }));
    EXPECT_TRUE(focus_in(tab->UrlBox)); // not the Favorite button beside the disabled Send
    server.release(1);
    // Send is disabled while its request is held, so the second send must wait until it is enabled
    // again.
    ASSERT_TRUE(wait_until([&] { return tab->SendButton.IsEnabled(); }));

    // The body box is disabled at type 0, and a disabled widget can't take the focus; its section,
    // item 2, has to be shown as well before Focus can succeed.
    tab->BodyTypeBox.SetSelectedIndex(1);
    auto bar = named<platform::SelectorBar>(tab->tab_item.Content(), "RequestTabs");
    bar.SetSelectedItem(bar.Items().GetAt(2));
    ASSERT_TRUE(tab->BodyBox.Focus(platform::FocusState::Programmatic));
    key(Qt::Key_Return, Qt::ControlModifier);
    // The count covers the whole test, so 2 means one new request from Ctrl+Enter.
    ASSERT_TRUE(wait_until([&] { return server.arrived() == 2; }));
    EXPECT_TRUE(tab->BodyBox.Text().empty()); // the key did not reach the box
    server.release(2);
    ASSERT_TRUE(wait_until([&] { return tab->SendButton.IsEnabled(); }));
}

TEST_F(KeyboardTest, CtrlLSelectsTheUrlFromAnywhere) {
    auto tab = tab_at(0);
    tab->UrlBox.SetText("http://127.0.0.1/a");
    // Moves the focus away from the URL box first, so that the shortcut has something to do.
    QTest::mouseClick(widget_of(tab->MethodBox), Qt::LeftButton);
    key(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(focus_in(tab->UrlBox));
    type("b");
    // A single "b" proves that the whole URL was selected; focus alone would have left the old
    // text in place around it.
    EXPECT_EQ(tab->UrlBox.Text(), "b");
}

TEST_F(KeyboardTest, AltAndALetterOpenTheMenusAndTheirLettersWorkThem) {
    auto tab = tab_at(0);
    key(Qt::Key_F, Qt::AltModifier);
    QMenu* file = open_menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), "&File");
    // The letter of Alt+F must open the menu without also being typed into the focused box.
    EXPECT_EQ(tab->UrlBox.Text(), "");
    EXPECT_EQ(tab->MethodBox.Text(), "GET");
    // N is New request's letter.
    QTest::keyClick(file, Qt::Key_N);
    EXPECT_TRUE(wait_until([] { return ui::ordered_tabs().size() == 2 && open_menu() == nullptr; })) << ui::ordered_tabs().size() << " " << (open_menu() != nullptr);
    EXPECT_TRUE(focus_in(tab_at(1)->UrlBox));

    // The offscreen platform leaves the closed menu active, where a window manager would not.
    main_window_widget()->activateWindow();
    // Window shortcuts fire only in the active window, so Alt+H has to wait for this.
    ASSERT_TRUE(wait_until([] { return QApplication::activeWindow() == main_window_widget(); }));
    key(Qt::Key_H, Qt::AltModifier);
    QMenu* help = open_menu();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title(), "&Help");
    QTest::keyClick(help, Qt::Key_Escape);
}

TEST_F(KeyboardTest, F10OpensTheFirstMenuAndEscapeClosesIt) {
    key(Qt::Key_F10);
    ASSERT_TRUE(wait_until([] { return open_menu() != nullptr; }));
    QMenu* first = open_menu();
    EXPECT_EQ(first->title(), "&File");
    // Sent to the menu itself, because key() would deliver it to the main window's focus widget
    // instead of the popup.
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_TRUE(wait_until([] { return open_menu() == nullptr; }));
}

TEST_F(KeyboardTest, CtrlQClosesTheWindow) {
    key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(wait_until([] { return !state().window.IsVisible(); }));
}

} // namespace
} // namespace larkspan::ui_test
