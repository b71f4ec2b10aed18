// Reopening closed tabs: newest first, the editor as it was at the close, at most twenty kept.
#include "platform/testing.hpp"
#include "ui/closed_tabs.hpp"
#include "ui/editor_io.hpp"
#include "ui/main_window_support.hpp"

namespace larkspan::ui_test {
namespace {

class ClosedTabsTests : public MainWindowTest {
  protected:
    // The tab is const, so its box is copied first; the copy still stands for the same control,
    // and the text lands in the tab.
    static void set_url(const ui::RequestTab& tab, const std::string& url) {
        auto box = tab.UrlBox;
        box.SetText(url);
    }
    // Without a selected tab the placeholder text makes the comparison fail readably instead of
    // dereferencing null.
    static std::string selected_url() {
        auto tab = ui::selected_tab();
        return tab ? tab->UrlBox.Text() : "<no tab>";
    }
    // Goes through the window's key handling, so the shortcut itself is tested and not just the
    // reopening behind it.
    static void reopen_by_keyboard() { press(main_window_widget(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier); }
};

TEST_F(ClosedTabsTests, CtrlShiftTReopensNewestFirstWithUnsentEdits) {
    open_tabs_until(4);
    const std::string urls[] = {"https://a.example/1", "https://b.example/2", "https://c.example/3",
                                "https://d.example/4"};
    for (std::size_t i = 0; i < 4; ++i)
        set_url(*tab_at(i), urls[i]);
    auto second = tab_at(1);
    second->MethodBox.SetSelectedIndex(1); // POST, never sent
    auto body = second->BodyBox;
    body.SetText("{\"draft\":true}");
    second->BodyTypeBox.SetSelectedIndex(1);

    // The order of these two closes decides the rest: b goes first and d last, so d must come back
    // first and b second.
    ui::close_tab_by_id(tab_at(1)->tab_id);
    ui::close_tab_by_id(tab_at(2)->tab_id); // the fourth, now third
    ASSERT_EQ(tab_ids().size(), 2u);

    reopen_by_keyboard();
    ASSERT_EQ(tab_ids().size(), 3u);
    EXPECT_EQ(selected_url(), urls[3]);

    reopen_by_keyboard();
    ASSERT_EQ(tab_ids().size(), 4u);
    auto reopened = ui::selected_tab();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->UrlBox.Text(), urls[1]);
    EXPECT_EQ(reopened->MethodBox.SelectedIndex(), 1);
    EXPECT_EQ(reopened->BodyBox.Text(), "{\"draft\":true}");
    // The header title is rebuilt from the restored URL, without its scheme.
    EXPECT_EQ(reopened->HeaderTitle.Text(), "b.example/2");

    // Nothing left: the key does nothing.
    reopen_by_keyboard();
    EXPECT_EQ(tab_ids().size(), 4u);
}

TEST_F(ClosedTabsTests, TheMenuItemReopensAndOnlyTheLastTwentyAreKept) {
    // Each round relies on the new tab being selected, and closes it again, so only the list of
    // closed tabs grows.
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(ui::open_new_tab());
        set_url(*ui::selected_tab(), "https://host.example/" + std::to_string(i));
        ui::close_tab_by_id(ui::selected_tab()->tab_id);
    }
    EXPECT_EQ(state().closed_tabs.size(), ui::CLOSED_TABS_KEPT);
    // Of closes 0 to 24 the oldest five have been dropped, leaving 24 down to 5, which is twenty
    // reopenings.
    for (int i = 24; i >= 5; --i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(ui::dispatch_menu_action(ui::MenuAction::ReopenTab));
        EXPECT_EQ(selected_url(), "https://host.example/" + std::to_string(i));
    }
    const auto count = tab_ids().size();
    // With the list empty the action still reports itself handled, but adds no tab.
    ASSERT_TRUE(ui::dispatch_menu_action(ui::MenuAction::ReopenTab));
    EXPECT_EQ(tab_ids().size(), count);
}

// Closing the last tab refills the strip with an empty one; the closed one still comes back.
TEST_F(ClosedTabsTests, TheLastTabClosedComesBackBesideTheRefill) {
    set_url(*tab_at(0), "https://only.example/");
    ui::close_tab_by_id(tab_at(0)->tab_id);
    ASSERT_EQ(tab_ids().size(), 1u);
    EXPECT_EQ(tab_at(0)->UrlBox.Text(), "");
    ASSERT_TRUE(ui::reopen_closed_tab());
    ASSERT_EQ(tab_ids().size(), 2u);
    // The refill keeps index 0; the reopened tab lands after it and takes the selection.
    EXPECT_EQ(tab_at(1)->UrlBox.Text(), "https://only.example/");
    EXPECT_EQ(selected_url(), "https://only.example/");
}

} // namespace
} // namespace larkspan::ui_test
