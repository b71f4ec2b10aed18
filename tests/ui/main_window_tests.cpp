// Start-up of the main window, its menus and their keyboard accelerators.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdlib>
#include <filesystem>

#include "platform/testing.hpp"
#include "ui/main_window_support.hpp"

namespace larkspan::ui_test {
namespace {

using ui::MenuAction;

// Adds nothing to the fixture; the subclass gives these tests a suite name of their own.
class MainWindowTests : public MainWindowTest {};

TEST_F(MainWindowTests, StartsWithOneSelectedNewTabInA1200By900Window) {
    auto& window = state().window;
    EXPECT_EQ(window.Title(), "Larkspan");
    EXPECT_EQ(window.Size(), (platform::SizeInt32{1200, 900}));
    QWidget* top = main_window_widget();
    ASSERT_NE(top, nullptr);
    // The size is checked on the Qt widget too, so a size the window object only stores without
    // applying it would fail here.
    EXPECT_EQ(top->size(), QSize(1200, 900));

    auto tabs = ui::ordered_tabs();
    // An ASSERT, because the lines below index tabs[0].
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0]->tab_id, 1u);
    EXPECT_EQ(ui::selected_tab(), tabs[0]);
    EXPECT_EQ(tabs[0]->HeaderMethod.Text(), "GET");
    EXPECT_EQ(tabs[0]->HeaderTitle.Text(), "New request");
}

// A process may end while the main window is open and the platform runs (a benchmark's did):
// leaving must not drop the window's widgets after the toolkit's own statics are gone.
TEST_F(MainWindowTests, AProcessMayEndWithTheWindowOpen) {
    // The threadsafe style starts the test binary again for the child, which runs this test from
    // its beginning and so builds its own window, rather than forking a process whose other
    // threads would be lost.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the static destructors while the window is still open; a crash there ends the
    // child by a signal or another code, not with 0.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 5; ++i)
                platform::testing::process_events();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MainWindowTests, MenuBarHoldsTenWiredItemsInTableOrder) {
    const std::vector<std::pair<MenuAction, std::string>> expected = {
        {MenuAction::NewTab, "New request"},
        {MenuAction::DuplicateTab, "Duplicate request"},
        {MenuAction::CloseTab, "Close request"},
        {MenuAction::CloseOthers, "Close other requests"},
        {MenuAction::CloseLeft, "Close requests on the left"},
        {MenuAction::CloseRight, "Close requests on the right"},
        {MenuAction::ReopenTab, "Reopen closed request"},
        {MenuAction::ImportCurl, "Import curl command..."},
        {MenuAction::CopyAsCurl, "Copy as curl"},
        {MenuAction::CopyAsCurlWithSecrets, "Copy as curl with secrets..."},
        {MenuAction::Cookies, "Cookies..."},
        {MenuAction::Settings, "Settings..."},
        {MenuAction::Exit, "Exit"},
        {MenuAction::Help, "Help"},
        {MenuAction::About, "About"},
    };
    std::vector<std::pair<MenuAction, std::string>> wired;
    for (const auto& [action, item] : state().menu_items)
        wired.emplace_back(action, item.Text());
    // Comparing whole vectors checks the order as well as the texts, so menu_items has to iterate
    // in the order listed above. Separators have no entry in it, whereas the flyout's size below
    // counts them.
    EXPECT_EQ(wired, expected);

    auto menu = named<platform::MenuBar>(state().window.Content(), "MainMenu");
    ASSERT_EQ(menu.Items().Size(), 2u);
    EXPECT_EQ(menu.Items().GetAt(0).Title(), "File");
    EXPECT_EQ(menu.Items().GetAt(1).Title(), "Help");
    EXPECT_EQ(menu.Items().GetAt(0).Items().Size(), ui::FILE_MENU.size());
    EXPECT_TRUE(menu.Items().GetAt(0).Items().GetAt(2).is<platform::MenuFlyoutSeparator>());
}

// Each item shows the key that does the same: its own accelerator, or for Exit the window's Ctrl+Q.
TEST_F(MainWindowTests, EveryItemWithAKeyShowsIt) {
    auto* bar = main_window_widget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    std::vector<std::pair<std::string, std::string>> shown;
    for (QAction* title : bar->actions())
        for (QAction* item : title->menu()->actions()) {
            // Separators carry no label or key and would put extra pairs in the list.
            if (item->isSeparator()) continue;
            const QString label = item->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
            QString keys = item->text().section(QLatin1Char('\t'), 1);
            // The key may stand in either of two places: after a tab in the item's text, or as the
            // action's own shortcut. The text wins, so "E&xit\tCtrl+Q" would give "Exit" and
            // "Ctrl+Q" without the shortcut being looked at.
            if (keys.isEmpty()) keys = item->shortcut().toString(QKeySequence::NativeText);
            shown.emplace_back(label.toStdString(), keys.toStdString());
        }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"New request", "Ctrl+T"},
        {"Duplicate request", "Ctrl+D"},
        {"Close request", "Ctrl+W"},
        {"Close other requests", ""},
        {"Close requests on the left", ""},
        {"Close requests on the right", ""},
        {"Reopen closed request", "Ctrl+Shift+T"},
        {"Import curl command...", ""},
        {"Copy as curl", "Ctrl+Shift+C"},
        {"Copy as curl with secrets...", ""},
        {"Cookies...", ""},
        {"Settings...", ""},
        {"Exit", "Ctrl+Q"},
        {"Help", "F1"},
        {"About", ""},
    };
    EXPECT_EQ(shown, expected);
    // Shown only: the window's key stays the one that acts, so Ctrl+Q is not claimed twice.
    for (QAction* item : bar->actions().front()->menu()->actions())
        EXPECT_NE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST_F(MainWindowTests, MenuEntriesBecomeItemsWithIconAndAccelerator) {
    EXPECT_EQ(ui::menu_entry_markup(ui::FILE_MENU[0]),
              "<MenuFlyoutItem Text=\"New request\"><MenuFlyoutItem.Icon><FontIcon Glyph=\"&#xE710;\"/>"
              "</MenuFlyoutItem.Icon><MenuFlyoutItem.KeyboardAccelerators><KeyboardAccelerator "
              "Modifiers=\"Control\" Key=\"T\"/></MenuFlyoutItem.KeyboardAccelerators></MenuFlyoutItem>");
    EXPECT_EQ(ui::menu_entry_markup(ui::FILE_MENU[2]), "<MenuFlyoutSeparator/>");
    // Exit is the thirteenth item in the wired list but index 16 here, since this table has
    // entries such as the separator at index 2 among its items. It has no accelerator element
    // because Ctrl+Q belongs to the window.
    EXPECT_EQ(ui::menu_entry_markup(ui::FILE_MENU[16]), "<MenuFlyoutItem Text=\"Exit\"></MenuFlyoutItem>");
    // Two modifiers are joined by a comma without a space, and an entry with no icon leaves the
    // whole Icon element out.
    EXPECT_EQ(ui::menu_entry_markup(ui::FILE_MENU[10]),
              "<MenuFlyoutItem Text=\"Copy as curl\"><MenuFlyoutItem.KeyboardAccelerators><KeyboardAccelerator "
              "Modifiers=\"Control,Shift\" Key=\"C\"/></MenuFlyoutItem.KeyboardAccelerators></MenuFlyoutItem>");
    EXPECT_EQ(ui::menu_entry_markup(ui::HELP_MENU[2]),
              "<MenuFlyoutItem Text=\"About\"><MenuFlyoutItem.Icon><FontIcon Glyph=\"&#xE946;\"/>"
              "</MenuFlyoutItem.Icon></MenuFlyoutItem>");
}

TEST_F(MainWindowTests, PositionItemsFollowTheSelectedTab) {
    // A single tab has no others and no neighbours, so all three start disabled.
    EXPECT_EQ(position_items(), (PositionItems{false, false, false}));
    for (const auto& [action, item] : state().menu_items) {
        const bool positional = action == MenuAction::CloseOthers || action == MenuAction::CloseLeft ||
                                action == MenuAction::CloseRight;
        // The remaining items do not depend on the tabs: even "Reopen closed request" is enabled
        // before this test has closed anything.
        if (!positional) {
            EXPECT_TRUE(item.IsEnabled()) << item.Text();
        }
    }

    open_tabs_until(3);
    // Indexed by the selected tab's position, not by the order of the visits: the first of three
    // has nothing on its left, the middle one has both sides, the last has nothing on its right.
    const PositionItems expected[] = {{true, false, true}, {true, true, true}, {true, true, false}};
    // Tab 2 is selected after opening, so going 1, 0, 2 makes each step a real change of
    // selection.
    for (std::size_t index : {1u, 0u, 2u}) {
        select(*tab_at(index));
        EXPECT_EQ(position_items(), expected[index]) << "selected tab " << index;
    }
}

TEST_F(MainWindowTests, ControlTOpensASelectedTabAtTheEnd) {
    open_tabs_until(2);
    // With the first tab selected, a tab opened beside it would give 1, 3, 2; only adding at the
    // end gives 1, 2, 3.
    select(*tab_at(0));
    press(main_window_widget(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(wait_until([] { return ui::ordered_tabs().size() == 3; }));
    EXPECT_EQ(tab_ids(), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(ui::selected_tab(), tab_at(2));
}

TEST_F(MainWindowTests, ControlWOnTheOnlyTabLeavesOneNewTab) {
    press(main_window_widget(), Qt::Key_W, Qt::ControlModifier);
    // Waits for the id, not the count, which is one both before and after. The replacement gets id
    // 2, as the closed tab's id 1 is not used again.
    ASSERT_TRUE(wait_until([] { return tab_ids() == std::vector<std::uint64_t>{2}; }));
    EXPECT_EQ(ui::selected_tab(), tab_at(0));
    EXPECT_EQ(tab_at(0)->HeaderTitle.Text(), "New request");
    EXPECT_EQ(position_items(), (PositionItems{false, false, false}));
}

TEST_F(MainWindowTests, FailingHelpWritesOneMenuActionLine) {
    // Without any opener on the search path the web site cannot be opened.
    TempFolder empty_path;
    // Copied into a string because setenv may invalidate the pointer getenv returned; the null
    // check is needed as a string cannot be built from null.
    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", empty_path.path().c_str(), 1);
    std::vector<std::string> lines;
    {
        // The inner scope ends the capture before PATH is restored and the checks run, so the
        // lines are copied out of it first.
        StderrCapture capture;
        press(main_window_widget(), Qt::Key_F1);
        // The result is ignored on purpose of order: an ASSERT here would return with PATH still
        // changed. After a timeout the list is empty and the size check below fails instead.
        wait_until([&capture] { return !capture.lines().empty(); });
        lines = capture.lines();
    }
    ::setenv("PATH", saved_path.c_str(), 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("menu action failed: ")) << lines[0];
    // The failed action leaves the tabs as they were.
    EXPECT_EQ(ui::ordered_tabs().size(), 1u);
}

TEST_F(MainWindowTests, SavesLightAndDarkScreenshots) {
    // Either sign is enough, since a window can be visible without ever becoming the active one.
    ASSERT_TRUE(wait_until(
        [] { return QApplication::activeWindow() != nullptr || main_window_widget()->isVisible(); }));
    for (bool dark : {false, true}) {
        platform::testing::set_dark_theme(dark);
        // Lets events queued by the theme change run before the picture is taken.
        platform::testing::process_events();
        const std::string name = dark ? "main_window_dark.png" : "main_window_light.png";
        EXPECT_TRUE(save_main_window_screenshot(name));
        EXPECT_TRUE(std::filesystem::exists(std::string(LARKSPAN_BINARY_DIR) + "/" + name));
    }
    // The loop ends on dark, so light is put back for whatever runs next in this process.
    platform::testing::set_dark_theme(false);
}

} // namespace
} // namespace larkspan::ui_test
