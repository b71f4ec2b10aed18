// Renaming a tab from its context menu: the name in the header, kept with the open tabs across a
// restart, offered by Save to favorites; an empty name gives the URL back.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "platform/testing.hpp"
#include "ui/dialogs.hpp"
#include "ui/main_window_support.hpp"
#include "ui/session.hpp"
#include "ui/tab_rename.hpp"

namespace larkspan::ui_test {
namespace {

QLineEdit* name_box() {
    auto* window = main_window_widget();
    if (!window) return nullptr;
    for (auto* box : window->findChildren<QLineEdit*>("Input"))
        if (box->isVisible()) return box;
    return nullptr;
}

class TabRenameTests : public MainWindowTest {};

TEST_F(TabRenameTests, TheContextMenuRenamesAndTheNameOutlivesARestart) {
    auto tab = tab_at(0);
    ASSERT_TRUE(tab);
    auto url = tab->UrlBox;
    url.SetText("https://api.example/items");
    ASSERT_EQ(tab->HeaderTitle.Text(), "api.example/items");

    auto menu = tab->tab_item.ContextFlyout();
    menu.ShowAt(tab->tab_item);
    ASSERT_TRUE(wait_until([&menu] { return menu.IsOpen(); }));
    QAction* rename = nullptr;
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QMenu*>(widget); shown && shown->isVisible())
            for (auto* action : shown->actions())
                if (action->text().remove('&') == "Rename...") rename = action;
    ASSERT_NE(rename, nullptr);
    rename->trigger();
    menu.Hide();
    ASSERT_TRUE(wait_until([] { return name_box() != nullptr && name_box()->hasFocus(); }));
    EXPECT_EQ(name_box()->text(), "api.example/items"); // selected: typing replaces it
    EXPECT_EQ(name_box()->accessibleName(), "Tab name");
    QTest::keyClicks(name_box(), "  Items list  ");
    QTest::keyClick(name_box(), Qt::Key_Return);
    ASSERT_TRUE(wait_until([] { return visible_button("Rename") == nullptr; }));
    EXPECT_EQ(tab->HeaderTitle.Text(), "Items list");
    url.SetText("https://api.example/other"); // the name stays while the URL changes
    EXPECT_EQ(tab->HeaderTitle.Text(), "Items list");

    auto captured = ui::capture_session();
    ASSERT_TRUE(captured);
    ASSERT_EQ(captured->tabs.size(), 1u);
    EXPECT_EQ(captured->tabs[0].title, "Items list");

    ui::discard_main_window();
    platform::testing::process_events();
    ASSERT_TRUE(ui::create_main_window());
    auto restored = tab_at(0);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->title, "Items list");
    EXPECT_EQ(restored->HeaderTitle.Text(), "Items list");

    // Save to favorites offers the name.
    ASSERT_TRUE(ui::open_save_prompt(restored->tab_id));
    ASSERT_TRUE(wait_until([] { return name_box() != nullptr; }));
    EXPECT_EQ(name_box()->text(), "Items list");
}

// A double click as the display server gives it: two presses and releases at one place.
void double_click(QWidget* target, QPoint at) {
    QWidget* window = target->window();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, at));
}

TEST_F(TabRenameTests, ADoubleClickOnTheTitleRenamesAndOneBesideTheTabsOpensATab) {
    open_tabs_until(2);
    auto first = tab_at(0);
    first->UrlBox.SetText("https://api.example/first");
    auto* strip_tab = static_cast<QWidget*>(platform::testing::tab_widget_of(first->tab_item));
    ASSERT_NE(strip_tab, nullptr);
    double_click(strip_tab, QPoint(30, strip_tab->height() / 2));
    ASSERT_TRUE(wait_until([] { return name_box() != nullptr && name_box()->hasFocus(); }));
    EXPECT_EQ(ui::selected_tab(), first);
    EXPECT_EQ(name_box()->text(), "api.example/first");
    QTest::keyClicks(name_box(), "First");
    QTest::keyClick(name_box(), Qt::Key_Return);
    ASSERT_TRUE(wait_until([] { return visible_button("Rename") == nullptr; }));
    EXPECT_EQ(first->HeaderTitle.Text(), "First");
    EXPECT_EQ(tab_ids().size(), 2u);

    // Beside the tabs and the add button: a new tab, selected, and no name box.
    auto* add = widget_of(state().tabs)->findChild<QWidget*>("AddTabButton");
    ASSERT_NE(add, nullptr);
    QWidget* strip = add->parentWidget();
    double_click(strip, QPoint(add->geometry().right() + 40, strip->height() / 2));
    ASSERT_EQ(tab_ids().size(), 3u);
    EXPECT_EQ(ui::selected_tab(), tab_at(2));
    EXPECT_EQ(tab_at(2)->HeaderTitle.Text(), "New request");

    // On the close button both clicks close (the second one the tab that moved in under it), and
    // nothing asks for a name.
    auto* close = strip_tab->findChild<QWidget*>("CloseButton");
    ASSERT_NE(close, nullptr);
    double_click(close, QPoint(close->width() / 2, close->height() / 2));
    platform::testing::process_events();
    EXPECT_FALSE(ui::find_tab(first->tab_id));
    EXPECT_EQ(tab_ids().size(), 1u);
    EXPECT_EQ(name_box(), nullptr);
    EXPECT_EQ(visible_button("Rename"), nullptr);
}

// The first click of these moves the tabs, so that the second falls on something else: the new
// tab under the add button's old place, the empty strip where the closed last tab was. Neither
// is a double click there.
TEST_F(TabRenameTests, TwoClicksBetweenWhichTheTabsMovedAreNoDoubleClick) {
    open_tabs_until(2);
    auto* add = widget_of(state().tabs)->findChild<QWidget*>("AddTabButton");
    ASSERT_NE(add, nullptr);
    double_click(add, add->rect().center());
    platform::testing::process_events();
    EXPECT_EQ(tab_ids().size(), 3u);
    EXPECT_EQ(name_box(), nullptr);

    auto last = tab_at(2);
    auto* strip_tab = static_cast<QWidget*>(platform::testing::tab_widget_of(last->tab_item));
    auto* close = strip_tab->findChild<QWidget*>("CloseButton");
    ASSERT_NE(close, nullptr);
    double_click(close, close->rect().center());
    platform::testing::process_events();
    EXPECT_FALSE(ui::find_tab(last->tab_id));
    EXPECT_EQ(tab_ids().size(), 2u); // no new tab from the empty strip
    EXPECT_EQ(name_box(), nullptr);
}

TEST_F(TabRenameTests, AnEmptyNameGivesTheUrlBackAndNoTitleIsKept) {
    auto tab = tab_at(0);
    ASSERT_TRUE(tab);
    auto url = tab->UrlBox;
    url.SetText("http://127.0.0.1:9/x");
    for (const char* blank : {"", "   ", "\t"}) {
        SCOPED_TRACE(std::string("'") + blank + "'");
        ASSERT_TRUE(ui::rename_tab(tab->tab_id, "Named"));
        EXPECT_EQ(tab->HeaderTitle.Text(), "Named");
        ASSERT_TRUE(ui::rename_tab(tab->tab_id, blank));
        EXPECT_EQ(tab->HeaderTitle.Text(), "127.0.0.1:9/x");
        auto captured = ui::capture_session();
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->tabs[0].title, std::nullopt);
    }
    EXPECT_TRUE(ui::rename_tab(987654, "gone")); // a closed tab: nothing to do
}

} // namespace
} // namespace larkspan::ui_test
