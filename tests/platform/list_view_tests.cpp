// A ListView given a row source: rows are made only as they come into view, while the count, the
// scroll bar, the keyboard, the selection and what a screen reader is told cover every row.
#include "gallery.hpp"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QScrollBar>

#include <algorithm>
#include <memory>
#include <set>

namespace larkspan::platform_test {
namespace {

// The address text of a gallery row.
std::string url_of(const UIElement& row) {
    auto texts = must(must(row.as<Panel>()).Children().GetAt(1).as<Panel>());
    return must(texts.Children().GetAt(0).as<TextBlock>()).Text();
}

class RowSourceTest : public GalleryTest {
  protected:
    void SetUp() override {
        GalleryTest::SetUp();
        list = named<ListView>("HistoryList");
        area = qobject_cast<QAbstractScrollArea*>(widget("HistoryList"));
        ASSERT_NE(area, nullptr);
    }

    // `count` rows; the indices asked for are kept in `asked`, the rows made in `made`.
    void give_rows(std::uint32_t count) {
        auto asked_rows = asked;
        auto made_rows = made;
        list.SetRowSource(count, [asked_rows, made_rows](std::uint32_t index) -> UIElement {
            asked_rows->insert(index);
            auto row = must(ui::load_xaml<UIElement>(history_row(static_cast<int>(index))));
            made_rows->push_back(row.node());
            return row;
        });
    }

    QWidget* row_widget(std::uint32_t index) const {
        return static_cast<QWidget*>(testing::widget_of(list.Items().GetAt(index)));
    }
    // Shown, and inside the list's viewport.
    bool row_in_view(std::uint32_t index) const {
        auto* w = row_widget(index);
        return w && w->isVisibleTo(area->viewport()) && area->viewport()->rect().intersects(w->geometry());
    }
    bool wait_in_view(std::uint32_t index) const {
        return testing::wait_until([&] { return row_in_view(index); }, 5000);
    }
    // The distance from one row to the next.
    int row_pitch() const { return row_widget(1)->y() - row_widget(0)->y(); }
    int alive_rows() const {
        return static_cast<int>(
            std::count_if(made->begin(), made->end(), [](auto& row) { return !row.expired(); }));
    }
    void key(Qt::Key k) { QTest::keyClick(area, k); }

    ListView list;
    QAbstractScrollArea* area = nullptr;
    std::shared_ptr<std::set<std::uint32_t>> asked = std::make_shared<std::set<std::uint32_t>>();
    std::shared_ptr<std::vector<std::weak_ptr<detail::Node>>> made =
        std::make_shared<std::vector<std::weak_ptr<detail::Node>>>();
};

TEST_F(RowSourceTest, MakesOnlyTheRowsInViewWhileTheScrollBarCoversThemAll) {
    constexpr std::uint32_t COUNT = 100'000;
    give_rows(COUNT);
    EXPECT_EQ(list.Items().Size(), COUNT);
    ASSERT_TRUE(wait_in_view(0));
    const auto first_screen = asked->size();
    EXPECT_LT(first_screen, 40U);
    EXPECT_LT(testing::realized_row_count(list), 40);

    // The bar spans every row (and the list's padding), as if all were there.
    const int pitch = row_pitch();
    ASSERT_GE(pitch, 40);
    auto* bar = area->verticalScrollBar();
    EXPECT_EQ(bar->maximum() + area->viewport()->height(), static_cast<int>(COUNT) * pitch + 8);

    // Scrolled to the middle: the rows there are made, none of those passed over.
    bar->setValue(50'000 * pitch + 4);
    ASSERT_TRUE(wait_in_view(50'000));
    for (auto index : *asked)
        EXPECT_TRUE(index < first_screen || (index >= 50'000 && index < 50'040)) << index;
    EXPECT_FALSE(row_in_view(0));
    EXPECT_LT(testing::realized_row_count(list), 40);

    // A click on a made row selects it; its row element is the list's item at that index.
    auto* row = row_widget(50'002);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
    EXPECT_EQ(list.SelectedIndex(), 50'002);
    std::uint32_t index = 0;
    ASSERT_TRUE(list.Items().IndexOf(list.SelectedItem(), index));
    EXPECT_EQ(index, 50'002U);
    EXPECT_TRUE(same_object(list.SelectedItem(), list.Items().GetAt(50'002)));
}

// Paging through a long list keeps a bounded number of rows made: those far out of view go.
TEST_F(RowSourceTest, RowsFarOutOfViewAreLetGo) {
    give_rows(5'000);
    ASSERT_TRUE(wait_in_view(0));
    list.SetSelectedIndex(0);
    area->setFocus();
    for (int i = 0; i < 100; ++i) {
        key(Qt::Key_PageDown);
        testing::process_events();
    }
    EXPECT_GT(list.SelectedIndex(), 700);
    EXPECT_LT(alive_rows(), 400);
    EXPECT_GT(asked->size(), 700U);
    // Row 0 went and is made again when asked for, with the same texts.
    auto again = list.Items().GetAt(0);
    ASSERT_TRUE(again);
    EXPECT_EQ(url_of(again), "https://example.test/items/0");
}

TEST_F(RowSourceTest, KeyboardReachesTheRightRows) {
    constexpr std::uint32_t COUNT = 1'000;
    give_rows(COUNT);
    ASSERT_TRUE(wait_in_view(0));
    area->setFocus();
    const int pitch = row_pitch();
    // A page is the rows wholly in view, less one.
    const int page = area->viewport()->height() / pitch - 1;
    ASSERT_GT(page, 2);
    struct Step {
        Qt::Key key;
        std::int32_t selected;
    };
    const Step steps[] = {
        {Qt::Key_Down, 0},
        {Qt::Key_PageDown, page},
        {Qt::Key_PageDown, 2 * page},
        {Qt::Key_Up, 2 * page - 1},
        {Qt::Key_PageUp, page - 1},
        {Qt::Key_End, COUNT - 1},
        {Qt::Key_PageDown, COUNT - 1},
        {Qt::Key_PageUp, COUNT - 1 - page},
        {Qt::Key_Home, 0},
        {Qt::Key_PageUp, 0},
        {Qt::Key_End, COUNT - 1},
        {Qt::Key_Down, COUNT - 1},
    };
    for (const auto& step : steps) {
        const std::unique_ptr<char[]> name(QTest::toString(step.key)); // the caller owns its text
        SCOPED_TRACE(name.get());
        key(step.key);
        EXPECT_EQ(list.SelectedIndex(), step.selected);
        ASSERT_TRUE(wait_in_view(static_cast<std::uint32_t>(step.selected)));
        EXPECT_EQ(url_of(list.SelectedItem()), "https://example.test/items/" + std::to_string(step.selected));
    }
    // Nothing between the two ends was made on the way.
    for (auto index : *asked)
        EXPECT_TRUE(index < 100 || index > COUNT - 100) << index;
}

// A new source replaces the rows and clears the selection; changing the items directly returns
// the list to plain items. A row the maker cannot give is an empty place.
TEST_F(RowSourceTest, NewRowsPlainItemsAndMissingRows) {
    int selections = 0;
    list.SelectionChanged([&](const Object&, SelectionChangedEventArgs&) { ++selections; });
    give_rows(30);
    ASSERT_TRUE(wait_in_view(0));
    list.SetSelectedIndex(4);
    EXPECT_EQ(selections, 1);
    auto fourth = list.SelectedItem();
    EXPECT_TRUE(same_object(fourth, list.Items().GetAt(4)));

    list.SetRowSource(3, [](std::uint32_t index) -> UIElement {
        if (index == 1) return {};
        return must(ui::load_xaml<UIElement>(history_row(100 + static_cast<int>(index))));
    });
    EXPECT_EQ(list.SelectedIndex(), -1);
    EXPECT_EQ(selections, 2);
    EXPECT_EQ(list.Items().Size(), 3U);
    ASSERT_TRUE(wait_in_view(2));
    EXPECT_FALSE(list.Items().GetAt(1));
    EXPECT_FALSE(list.Items().GetAt(3));
    list.SetSelectedIndex(1);
    EXPECT_EQ(list.SelectedIndex(), 1);
    EXPECT_FALSE(list.SelectedItem());
    list.SetSelectedIndex(3);
    EXPECT_EQ(list.SelectedIndex(), -1);

    list.SetSelectedIndex(2);
    list.Items().Clear();
    EXPECT_EQ(list.Items().Size(), 0U);
    EXPECT_EQ(list.SelectedIndex(), -1);
    list.Items().Append(fourth);
    EXPECT_EQ(list.Items().Size(), 1U);
    ASSERT_TRUE(wait_in_view(0));
    EXPECT_TRUE(same_object(list.Items().GetAt(0), fourth));
}

TEST_F(RowSourceTest, AScreenReaderIsToldEveryRow) {
    constexpr std::uint32_t COUNT = 500;
    give_rows(COUNT);
    ASSERT_TRUE(wait_in_view(0));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(area);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::List);
    EXPECT_EQ(iface->childCount(), static_cast<int>(COUNT));
    QAccessibleInterface* last = iface->child(COUNT - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->role(), QAccessible::ListItem);
    EXPECT_EQ(last->text(QAccessible::Name).toStdString(),
              "GET https://example.test/items/499 2 headers \u00B7 200 OK 200 12:04");
    EXPECT_EQ(last->text(QAccessible::Description), QStringLiteral("row"));
    EXPECT_TRUE(last->state().offscreen);
    EXPECT_EQ(last->parent(), iface);
    EXPECT_EQ(iface->indexOfChild(last), static_cast<int>(COUNT - 1));
    EXPECT_EQ(iface->child(COUNT), nullptr);

    QAccessibleInterface* first = iface->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->state().offscreen);
    const QRect shown = first->rect();
    EXPECT_EQ(iface->childAt(shown.center().x(), shown.center().y()), first);

    // The focus follows the keyboard onto the selected row.
    area->setFocus();
    ASSERT_TRUE(testing::wait_until([&] { return area->hasFocus(); }, 5000));
    list.SetSelectedIndex(7);
    QAccessibleInterface* focused = iface->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, iface->child(7));
    EXPECT_TRUE(focused->state().selected);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_FALSE(first->state().selected);
    key(Qt::Key_End);
    EXPECT_EQ(iface->focusChild(), last);
    ASSERT_TRUE(wait_in_view(COUNT - 1));
    EXPECT_FALSE(last->state().offscreen);

    // Fewer rows: those beyond the new count are no longer valid.
    give_rows(2);
    EXPECT_EQ(iface->childCount(), 2);
    EXPECT_FALSE(last->isValid());
    EXPECT_EQ(iface->focusChild(), nullptr);
}

} // namespace
} // namespace larkspan::platform_test
