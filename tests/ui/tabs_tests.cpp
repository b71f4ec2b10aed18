// The request tabs: ids, headers, closing, duplicating and the context menu.
#include "platform/testing.hpp"
#include "ui/editor_io.hpp"
#include "ui/main_window_support.hpp"

#include <QApplication>
#include <QHelpEvent>
#include <QWheelEvent>

namespace larkspan::ui_test {
namespace {

// These tests drive the tabs both through Qt events on the real widgets and through direct calls
// to the ui functions, then read back the tab order, the selection and the header texts. A tab is
// addressed in two ways: tab_at takes a zero-based position, while find_tab, close_tab_by_id and
// close_relative take an id. The two drift apart as soon as a tab is closed or duplicated, so the
// expected values depend on the steps before them. Tests that need several tabs first call
// open_tabs_until with the total wanted, not the number to add.
class TabsTests : public MainWindowTest {};

TEST(TabHeaderTitle, DropsOnlyALowerCaseSchemeAndFallsBackToNewRequest) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://example.com/get?x=1", "example.com/get?x=1"},
        {"  http://example.com  ", "example.com"},
        {"HTTPS://example.com/a", "HTTPS://example.com/a"},
        {"ftp://example.com", "ftp://example.com"},
        {"https://", "New request"},
        {"http://", "New request"},
        {" \t\u00a0 ", "New request"},
        {"", "New request"},
    };
    for (const auto& [url, title] : cases)
        EXPECT_EQ(ui::header_title(url), title) << '"' << url << '"';
}

TEST_F(TabsTests, IdsCountFromOneAndAreNeverReused) {
    open_tabs_until(2);
    EXPECT_EQ(tab_ids(), (std::vector<std::uint64_t>{1, 2}));
    ui::close_tab_by_id(1);
    // Tab 2 is still open, so this adds just one tab, and it gets id 3 although id 1 is free
    // again.
    open_tabs_until(2);
    EXPECT_EQ(tab_ids(), (std::vector<std::uint64_t>{2, 3}));
}

TEST_F(TabsTests, HeaderFollowsTheUrlAndTheMethodAsTheyChange) {
    auto tab = tab_at(0);
    auto* url = widget_of(tab->UrlBox);
    ASSERT_NE(url, nullptr);
    url->setFocus();
    // Key events cover the path of a user's typing; SetText below covers a change made by code.
    // The header has to follow both.
    QTest::keyClicks(url, "https://example.com/items");
    EXPECT_EQ(tab->HeaderTitle.Text(), "example.com/items");
    tab->MethodBox.SetSelectedIndex(4);
    EXPECT_EQ(tab->HeaderMethod.Text(), "DELETE");
    tab->UrlBox.SetText("   ");
    EXPECT_EQ(tab->HeaderTitle.Text(), "New request");
}

TEST_F(TabsTests, TabViewButtonsAddAndCloseTabs) {
    auto* tab_view = widget_of(state().tabs);
    ASSERT_NE(tab_view, nullptr);
    auto* add = tab_view->findChild<QWidget*>("AddTabButton");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(wait_until([] { return ui::ordered_tabs().size() == 2; }));
    EXPECT_EQ(ui::selected_tab(), tab_at(1));

    // Going by id keeps the loop right while positions shift: once tab 1 is closed, tab 2 stands
    // at position 0.
    for (std::uint64_t id : {1u, 2u}) {
        auto tab = ui::find_tab(id);
        ASSERT_NE(tab, nullptr);
        auto* tab_button = static_cast<QWidget*>(platform::testing::tab_widget_of(tab->tab_item));
        ASSERT_NE(tab_button, nullptr);
        auto* close = tab_button->findChild<QWidget*>("CloseButton");
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        ASSERT_TRUE(wait_until([id] { return ui::find_tab(id) == nullptr; }));
    }
    // Closing the only tab left one new empty tab in its place.
    EXPECT_EQ(tab_ids(), (std::vector<std::uint64_t>{3}));
    EXPECT_EQ(ui::selected_tab(), tab_at(0));
    EXPECT_EQ(tab_at(0)->HeaderTitle.Text(), "New request");
}

TEST_F(TabsTests, CloseOnTheLeftOfTheThirdClosesTheFirstTwo) {
    open_tabs_until(3);
    // The menu action takes no tab argument and works on the selected tab, so the third has to be
    // selected first.
    select(*tab_at(2));
    auto done = ui::dispatch_menu_action(ui::MenuAction::CloseLeft);
    ASSERT_TRUE(done.has_value()) << platform::to_text(done.error());
    EXPECT_EQ(tab_ids(), (std::vector<std::uint64_t>{3}));
    EXPECT_EQ(ui::selected_tab(), tab_at(0));
    // A single tab has no others and no neighbour on either side, so all three flags are false.
    EXPECT_EQ(position_items(), (PositionItems{false, false, false}));
}

TEST_F(TabsTests, CloseOthersFromTheContextMenuKeepsItsTabSelected) {
    open_tabs_until(3);
    select(*tab_at(0));
    // The call names tab 2 while tab 1 is selected. The selected tab is thus among those closed,
    // and the selection has to move to the one kept.
    auto done = ui::close_relative(2, ui::CloseKind::Others);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(tab_ids(), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(ui::selected_tab(), tab_at(0));
}

TEST_F(TabsTests, ContextMenuEnablesItemsByThePositionOfItsTab) {
    open_tabs_until(2);
    auto first = tab_at(0);
    auto menu = first->tab_item.ContextFlyout();
    ASSERT_TRUE(menu);
    // The fixed indexes below, up to 11, rely on this count. Adding or moving a menu entry means
    // updating them too.
    ASSERT_EQ(menu.Items().Size(), 12u);
    auto text_at = [&menu](std::uint32_t i) {
        auto item = menu.Items().GetAt(i).as<platform::MenuFlyoutItem>();
        return item ? item->Text() : std::string("<not an item>");
    };
    EXPECT_EQ(text_at(8), "Copy as curl");
    EXPECT_EQ(text_at(9), "Copy as curl with secrets...");
    EXPECT_EQ(text_at(11), "Rename...");
    menu.ShowAt(first->tab_item);
    ASSERT_TRUE(wait_until([&menu] { return menu.IsOpen(); }));
    // The states are copied while the menu is open and checked after it is hidden. The first of
    // two tabs has a neighbour on its right only, so just the item for the left is disabled.
    const bool enabled[] = {menu.Items().GetAt(4).IsEnabled(), menu.Items().GetAt(5).IsEnabled(),
                            menu.Items().GetAt(6).IsEnabled()};
    menu.Hide();
    EXPECT_TRUE(enabled[0]);  // Close others
    EXPECT_FALSE(enabled[1]); // Close on the left
    EXPECT_TRUE(enabled[2]);  // Close on the right
}

TEST_F(TabsTests, DuplicateOfTheSecondOfThreeLandsThirdWithTheRequestOnly) {
    open_tabs_until(3);
    auto second = tab_at(1);
    HistoryEntry entry;
    entry.method = "PUT";
    entry.url = "https://example.com/things/7";
    // The disabled header with an empty value and the bearer token are there so that the
    // comparison at the end also covers parts that are easy to lose in a copy.
    entry.headers = {{"X-Id", "7", true}, {"X-Off", "", false}};
    entry.auth = {AuthKind::Bearer, "", "", "secret-token", "", "", false};
    entry.body_type = "Text";
    entry.body = "hello";
    ASSERT_TRUE(ui::load_request(*second, entry).has_value());
    // Without an old response in the source tab, the empty response of the copy would prove
    // nothing.
    second->ResponseBody.SetText("left over from an earlier send");
    select(*second);

    press(main_window_widget(), Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(wait_until([] { return ui::ordered_tabs().size() == 4; }));
    auto copy = tab_at(2);
    // The copy takes the next unused id, 4, yet stands at position 2, directly after its source.
    EXPECT_EQ(copy->tab_id, 4u);
    EXPECT_EQ(ui::selected_tab(), copy);
    EXPECT_EQ(copy->HeaderMethod.Text(), "PUT");
    EXPECT_EQ(copy->HeaderTitle.Text(), "example.com/things/7");

    auto original = ui::capture_request(*second);
    auto copied = ui::capture_request(*copy);
    ASSERT_TRUE(original && copied);
    // The two captures are made separately and may carry different times, so the timestamp is
    // evened out before whole entries are compared.
    copied->timestamp = original->timestamp;
    EXPECT_EQ(*copied, *original);
    EXPECT_TRUE(shows(copy->ResponsePlaceholder));
    EXPECT_EQ(copy->ResponseBody.Text(), "");
    EXPECT_EQ(copy->StatusHost.Children().Size(), 0u);
}

} // namespace
} // namespace larkspan::ui_test

namespace larkspan::ui_test {
namespace {

QWidget* strip_tab(const ui::RequestTab& tab) {
    return static_cast<QWidget*>(platform::testing::tab_widget_of(tab.tab_item));
}

// The tab's rectangle in the window's coordinates, cut to what its strip shows.
QRect shown_rect(QWidget* tab) {
    // Both rectangles are in the parent's coordinates. A tab 140 wide at x = -50 is cut to x = 0
    // and width 90, so a size smaller than the tab's own means it is partly hidden.
    const QRect in_view = tab->geometry().intersected(tab->parentWidget()->rect());
    return QRect(tab->parentWidget()->mapTo(main_window_widget(), in_view.topLeft()), in_view.size());
}

TEST_F(TabsTests, ThirtyTabsKeepReadableTitlesAndScrollTheSelectedOneIntoView) {
    open_tabs_until(30);
    const QRect window = main_window_widget()->rect();
    auto* add = main_window_widget()->findChild<QWidget*>(QStringLiteral("AddTabButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(window.contains(QRect(add->mapTo(main_window_widget(), QPoint()), add->size())));
    auto* left = main_window_widget()->findChild<QWidget*>(QStringLiteral("ScrollTabsLeft"));
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->isVisible());
    // The last tab and then the first force scrolling to both ends. Ending on the middle one
    // leaves room for the wheel step below.
    for (std::size_t i : {std::size_t{29}, std::size_t{0}, std::size_t{15}}) {
        SCOPED_TRACE(i);
        select(*tab_at(i));
        QWidget* tab = strip_tab(*tab_at(i));
        EXPECT_GE(tab->width(), 140);
        EXPECT_EQ(shown_rect(tab).size(), tab->size()); // wholly in view
    }
    // The wheel scrolls the strip; the tooltip reads the full header.
    QWidget* tab = strip_tab(*tab_at(15));
    const int before = tab->x();
    // Sent to the tab view itself: the toolkit passes only a user's wheel on to the parents.
    auto* view = widget_of(state().tabs);
    const QPointF at = tab->mapTo(view, QPointF(20, 10));
    // An angle delta of -120 is one notch down, which moves the tabs to the left.
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_LT(tab->x(), before);
    tab_at(15)->UrlBox.SetText("https://example.com/a/rather/long/path/that/cannot/fit");
    QHelpEvent tip(QEvent::ToolTip, QPoint(20, 10), tab->mapToGlobal(QPoint(20, 10)));
    // The event goes out before the tooltip is read, so a text that is set only on request is
    // there as well.
    QApplication::sendEvent(tab, &tip);
    EXPECT_EQ(tab->toolTip().toStdString(), "GET example.com/a/rather/long/path/that/cannot/fit");
}

TEST_F(TabsTests, OnlyTheDrawnCloseButtonAndAMiddleClickCloseATab) {
    open_tabs_until(30);
    auto target = tab_at(10);
    // Selecting the tab brings it into view before it is clicked.
    select(*target);
    QWidget* tab = strip_tab(*target);
    auto* close = tab->findChild<QWidget*>(QStringLiteral("CloseButton"));
    ASSERT_NE(close, nullptr);
    // These two clicks land 13 pixels and 1 pixel left of the button, where a hit area larger than
    // the drawn button would close the tab. The click at (1, 1) then tests the button's own
    // corner.
    QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(close->x() - 13, tab->height() / 2));
    QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(close->x() - 1, tab->height() / 2));
    EXPECT_EQ(ui::ordered_tabs().size(), 30u);
    QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(ui::ordered_tabs().size(), 29u);
    EXPECT_FALSE(ui::find_tab(target->tab_id));
    auto next = tab_at(3);
    // The point is near the tab's left end, away from the close button, so the middle button alone
    // causes the closing.
    QTest::mouseClick(strip_tab(*next), Qt::MiddleButton, {}, QPoint(20, 10));
    EXPECT_EQ(ui::ordered_tabs().size(), 28u);
    EXPECT_FALSE(ui::find_tab(next->tab_id));
}

} // namespace
} // namespace larkspan::ui_test
