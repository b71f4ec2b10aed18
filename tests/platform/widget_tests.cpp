// Every element of the layer, loaded, found by name and driven through real input.
#include "gallery.hpp"

#include "platform/clipboard.hpp"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolTip>

namespace larkspan::platform_test {
namespace {

// Drives the layer's elements with Qt input events and checks that element and widget agree both
// ways: input must reach the element's properties and events, and values set by code must reach
// the widget. Gallery tests look up an element and its widget by the same name; tests that need
// special markup build and close their own window. Popups, layout and row creation may finish
// later, so they are polled with wait_until before the test goes on.
TEST_F(GalleryTest, TypingFlowsIntoTextAndCodeFlowsIntoTheBox) {
    auto url = named<TextBox>("UrlBox");
    int changes = 0;
    url.TextChanged([&](const Object&, TextChangedEventArgs&) { ++changes; });
    auto* line = widget<QLineEdit>("UrlBox");
    QTest::keyClicks(line, "https://a.test");
    EXPECT_EQ(url.Text(), "https://a.test");
    EXPECT_EQ(changes, 14);
    url.SetText("http://b.test/\xC3\xA9");
    EXPECT_EQ(line->text(), QString::fromUtf8("http://b.test/\xC3\xA9"));
    EXPECT_EQ(changes, 15);
    EXPECT_EQ(line->font().family(),
              QString::fromStdString(testing::resolved_font_family(std::string(ui::CODE_FONT))));
    url.SelectAll();
    EXPECT_EQ(url.SelectedText(), "http://b.test/\xC3\xA9");
}

// The element's handler runs before the Qt control acts on the key. Marking a key as handled keeps
// it from the control, so Z is recorded in the list but never typed.
TEST_F(GalleryTest, HandledKeyStopsBeforeTheControl) {
    auto url = named<TextBox>("UrlBox");
    std::vector<VirtualKey> keys;
    url.KeyDown([&](const Object&, KeyRoutedEventArgs& args) {
        keys.push_back(args.Key());
        if (args.Key() == VirtualKey::Enter || args.Key() == VirtualKey::Z) args.SetHandled(true);
    });
    auto* line = widget<QLineEdit>("UrlBox");
    QTest::keyClicks(line, "aZb");
    QTest::keyClick(line, Qt::Key_Return);
    // The caret is at the end of "ab", so Delete removes nothing. It shows that an unhandled key
    // is reported even when it has no effect on the text.
    QTest::keyClick(line, Qt::Key_Delete);
    EXPECT_EQ(url.Text(), "ab");
    EXPECT_EQ(keys, (std::vector<VirtualKey>{VirtualKey::A, VirtualKey::Z, VirtualKey::B, VirtualKey::Enter,
                                             VirtualKey::Delete}));
}

TEST_F(GalleryTest, ButtonsTogglesAndRadioGroups) {
    int clicks = 0;
    named<Button>("SendButton").Click([&](const Object& sender, RoutedEventArgs&) {
        EXPECT_EQ(sender.as<FrameworkElement>()->Name(), "SendButton");
        ++clicks;
    });
    named<Button>("Copy").Click([&](const Object&, RoutedEventArgs&) { ++clicks; });
    QTest::mouseClick(widget("SendButton"), Qt::LeftButton);
    // A click on the content of a button is the button's click.
    auto* copy = widget("Copy");
    QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(10, copy->height() / 2));
    EXPECT_EQ(clicks, 2);

    auto check = named<CheckBox>("Enabled");
    // The box starts out checked, so one click clears it. The way back goes through the element,
    // to test the other direction.
    QTest::mouseClick(widget<QCheckBox>("Enabled"), Qt::LeftButton);
    EXPECT_FALSE(check.IsChecked());
    check.SetIsChecked(true);
    EXPECT_TRUE(widget<QCheckBox>("Enabled")->isChecked());

    // The two buttons exclude each other. The choice is made once by a click and once by code, and
    // each time the loser must be cleared in the element and in its Qt widget alike.
    auto header = named<RadioButton>("InHeader");
    auto query = named<RadioButton>("InQuery");
    QTest::mouseClick(widget<QRadioButton>("InQuery"), Qt::LeftButton);
    EXPECT_TRUE(query.IsChecked());
    EXPECT_FALSE(header.IsChecked());
    EXPECT_FALSE(widget<QRadioButton>("InHeader")->isChecked());
    header.SetIsChecked(true);
    EXPECT_FALSE(query.IsChecked());
    EXPECT_FALSE(widget<QRadioButton>("InQuery")->isChecked());
}

// Content and text given by code show at once, and the element takes the room of its new text.
TEST_F(GalleryTest, NewContentAndTextShowAtOnce) {
    auto* link = widget<QAbstractButton>("Website");
    // Width is compared with its earlier value, not with a number, so the check does not depend on
    // the font. The text must be there at once, while the width may need a layout pass and is
    // waited for.
    const int before = link->width();
    named<HyperlinkButton>("Website").SetContent(PropertyValue::create("a much longer address than before"));
    EXPECT_EQ(link->text(), QStringLiteral("a much longer address than before"));
    EXPECT_TRUE(testing::wait_until([&] { return link->width() > before; }, 2000));
    named<CheckBox>("Enabled").SetContent(PropertyValue::create("Send it"));
    EXPECT_EQ(widget<QCheckBox>("Enabled")->text(), QStringLiteral("Send it"));
    // QComboBox keeps the texts of its entries in its own model, so new content in an item must
    // also be carried over to the entry at the same index.
    auto basic = must(named<ComboBox>("AuthTypeBox").Items().GetAt(1).as<ComboBoxItem>());
    basic.SetContent(PropertyValue::create("Basic auth"));
    EXPECT_EQ(widget<QComboBox>("AuthTypeBox")->itemText(1), QStringLiteral("Basic auth"));
    auto* page = widget("SecondPage");
    const int page_width = page->width();
    named<SelectorBarItem>("SecondPage").SetText("Headers and more");
    EXPECT_TRUE(testing::wait_until([&] { return page->width() > page_width; }, 2000));
}

TEST_F(GalleryTest, ComboBoxChoiceAndTypedText) {
    auto methods = named<ComboBox>("MethodBox");
    int changes = 0;
    methods.SelectionChanged([&](const Object&, SelectionChangedEventArgs&) { ++changes; });
    auto* combo = widget<QComboBox>("MethodBox");
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The list opens in a window of its own. Its row rectangles are only worth clicking once it is
    // visible, so the test waits before it asks for the second row.
    ASSERT_TRUE(testing::wait_until([&] { return view->isVisible(); }, 5000));
    const QRect item = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    ASSERT_TRUE(testing::wait_until([&] { return methods.SelectedIndex() == 1; }, 5000));
    EXPECT_EQ(methods.Text(), "POST");
    EXPECT_EQ(changes, 1);

    QLineEdit* line = combo->lineEdit();
    // Selecting everything first makes the typed word replace "POST" instead of being added to it.
    line->selectAll();
    QTest::keyClicks(line, "PURGE");
    QTest::keyClick(line, Qt::Key_Return);
    // "PURGE" is not in the list, so Return leaves the text in place with no index. The move from
    // index 1 to -1 counts as one change, however many letters were typed.
    EXPECT_EQ(methods.SelectedIndex(), -1);
    EXPECT_EQ(methods.Text(), "PURGE");
    EXPECT_EQ(changes, 2);

    // Choosing by code takes the index from -1 to 2, replaces the typed word with the item's text
    // and raises the third change.
    methods.SetSelectedIndex(2);
    EXPECT_EQ(line->text(), "PUT");
    EXPECT_EQ(changes, 3);
    auto kinds = named<ComboBox>("AuthTypeBox");
    // Index -1 stands for no choice and must reach the Qt box as well.
    kinds.SetSelectedIndex(-1);
    EXPECT_EQ(widget<QComboBox>("AuthTypeBox")->currentIndex(), -1);
}

TEST_F(GalleryTest, SelectorBarFollowsClicksAndCode) {
    auto bar = named<SelectorBar>("Pages");
    int changes = 0;
    bar.SelectionChanged([&](const SelectorBar& sender, SelectorBarSelectionChangedEventArgs&) {
        // Checks identity: the handler must get the very element it was attached to, not merely
        // one with equal properties.
        EXPECT_TRUE(same_object(sender, bar));
        ++changes;
    });
    EXPECT_EQ(bar.SelectedItem().Text(), "Params");
    QTest::mouseClick(widget("SecondPage"), Qt::LeftButton);
    EXPECT_EQ(bar.SelectedItem().Text(), "Headers");
    EXPECT_FALSE(named<SelectorBarItem>("FirstPage").IsSelected());
    named<SelectorBarItem>("FirstPage").SetIsSelected(true);
    EXPECT_EQ(bar.SelectedItem().Text(), "Params");
    // One change for the click and one for the selection by code. The item that loses its
    // selection each time adds no event of its own.
    EXPECT_EQ(changes, 2);
}

TEST_F(GalleryTest, SuggestionsTellUserInputFromCodeAndChoice) {
    auto key = named<AutoSuggestBox>("Key");
    std::vector<AutoSuggestionBoxTextChangeReason> reasons;
    key.TextChanged([&](const AutoSuggestBox& box, AutoSuggestBoxTextChangedEventArgs& args) {
        reasons.push_back(args.Reason());
        // Suggestions are offered only for typed text. The reason tells the handler to leave the
        // list alone when the text came from a chosen suggestion or from SetText, as happens
        // further down.
        if (args.Reason() == AutoSuggestionBoxTextChangeReason::UserInput)
            box.SetItemsSource({"Accept", "Accept-Encoding"});
    });
    auto* line = widget<QLineEdit>("Key");
    line->setFocus();
    QTest::keyClicks(line, "acc");
    EXPECT_EQ(key.Text(), "acc");
    ASSERT_TRUE(testing::wait_until([&] { return key.IsSuggestionListOpen(); }, 5000));
    // The suggestions are shown by the line edit's QCompleter, whose popup is a separate view, so
    // clicks go to that view's viewport.
    QAbstractItemView* popup = line->completer()->popup();
    ASSERT_TRUE(testing::wait_until([&] { return popup->isVisible(); }, 5000));
    const QRect second = popup->visualRect(popup->model()->index(1, 0));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_TRUE(testing::wait_until([&] { return key.Text() == "Accept-Encoding"; }, 5000));
    key.SetText("Host");
    using R = AutoSuggestionBoxTextChangeReason;
    // Three letters give three UserInput entries, the click on the second suggestion gives
    // SuggestionChosen, and SetText gives ProgrammaticChange. The order is part of the check.
    EXPECT_EQ(reasons, (std::vector<R>{R::UserInput, R::UserInput, R::UserInput, R::SuggestionChosen,
                                       R::ProgrammaticChange}));
    // An empty source closes the list, so no stale suggestions stay open.
    key.SetItemsSource({});
    EXPECT_FALSE(key.IsSuggestionListOpen());
}

TEST_F(GalleryTest, PasswordRingVisibilityAndEnabledBothWays) {
    auto secret = named<PasswordBox>("Secret");
    QTest::keyClicks(widget<QLineEdit>("Secret"), "s3cr3t");
    EXPECT_EQ(secret.Password(), "s3cr3t");
    secret.SetPassword("other");
    EXPECT_EQ(widget<QLineEdit>("Secret")->text(), "other");

    auto busy = named<ProgressRing>("Busy");
    EXPECT_TRUE(busy.IsActive());
    busy.SetVisibility(Visibility::Collapsed);
    // isHidden() tells whether this widget itself was hidden, whatever the state of its parents,
    // which makes it the match for the element's own Visibility.
    EXPECT_TRUE(widget("Busy")->isHidden());
    busy.SetVisibility(Visibility::Visible);
    EXPECT_FALSE(widget("Busy")->isHidden());

    auto send = named<Button>("SendButton");
    send.SetIsEnabled(false);
    EXPECT_FALSE(widget("SendButton")->isEnabled());
    EXPECT_FALSE(send.IsEnabled());
    send.SetIsEnabled(true);
    EXPECT_TRUE(widget("SendButton")->isEnabled());
    EXPECT_EQ(widget("SendButton")->accessibleName(), "Send");
    EXPECT_EQ(widget("MethodBox")->toolTip(), "HTTP method");
    EXPECT_TRUE(named<UIElement>("UrlBox").XamlRoot());
}

TEST_F(GalleryTest, AcceleratorsWorkWithFocusAnywhere) {
    int created = 0, help = 0;
    named<MenuFlyoutItem>("NewItem").Click([&](const Object&, RoutedEventArgs&) { ++created; });
    named<MenuFlyoutItem>("HelpItem").Click([&](const Object&, RoutedEventArgs&) { ++help; });
    auto* line = widget<QLineEdit>("UrlBox");
    line->setFocus();
    // Shortcuts depend on which window and widget are active, so the focus has to have arrived
    // before the keys are sent.
    ASSERT_TRUE(testing::wait_until([&] { return line->hasFocus(); }, 5000));
    QTest::keyClick(line, Qt::Key_T, Qt::ControlModifier);
    // The second accelerator goes to another widget than the first, which shows that neither
    // depends on the text box.
    QTest::keyClick(widget<QComboBox>("MethodBox"), Qt::Key_F1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(help, 1);
    // The key press was used up by the menu item and left no character in the box.
    EXPECT_EQ(named<TextBox>("UrlBox").Text(), "");
    // A disabled item must not answer its accelerator either, so the count stays at 1 after the
    // second Ctrl+T.
    named<MenuFlyoutItem>("NewItem").SetIsEnabled(false);
    QTest::keyClick(line, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(created, 1);
}

TEST_F(GalleryTest, TabsSelectCloseAddAndOpenTheirMenu) {
    auto tabs = named<TabView>("Tabs");
    // Records the selected index as seen from inside each event, so the list also shows that
    // SelectedIndex is already up to date when the handler runs.
    std::vector<int> selections;
    tabs.SelectionChanged(
        [&](const Object&, SelectionChangedEventArgs&) { selections.push_back(tabs.SelectedIndex()); });
    int adds = 0;
    tabs.AddTabButtonClick([&](const TabView&, const Object&) { ++adds; });
    // Starts out empty and is filled by the close handler, which only takes note of the tab and
    // removes nothing.
    TabViewItem closed_tab;
    tabs.TabCloseRequested(
        [&](const TabView&, TabViewTabCloseRequestedEventArgs& args) { closed_tab = args.Tab(); });
    std::vector<TabViewItem> items;
    for (const char* title : {"first", "second", "third with a long title that does not fit"}) {
        auto item = TabViewItem::create();
        item.SetHeader(must(ui::load_xaml<Panel>(tab_header(title))));
        item.SetContent(must(
            ui::load_xaml<Grid>("<Grid " + std::string(ui::XMLNS) + "><TextBlock Text=\"page\"/></Grid>")));
        item.SetHorizontalContentAlignment(HorizontalAlignment::Stretch);
        item.SetVerticalContentAlignment(VerticalAlignment::Stretch);
        item.SetContextFlyout(must(ui::load_xaml<MenuFlyout>(tab_menu())));
        tabs.TabItems().Append(item);
        items.push_back(item);
    }
    // The first item selects itself, synchronously.
    EXPECT_EQ(selections, std::vector<int>{0});
    tabs.SetSelectedItem(items[2]);
    EXPECT_EQ(selections.back(), 2);
    testing::process_events();
    auto* third = static_cast<QWidget*>(testing::tab_widget_of(items[2]));
    ASSERT_NE(third, nullptr);
    // The close button merely asks. The item stays in TabItems until code removes it, which is why
    // it can still be found by IndexOf further down.
    QTest::mouseClick(third->findChild<QWidget*>("CloseButton"), Qt::LeftButton);
    EXPECT_TRUE(same_object(closed_tab, items[2]));
    QTest::mouseClick(top()->findChild<QWidget*>("AddTabButton"), Qt::LeftButton);
    EXPECT_EQ(adds, 1);

    auto menu = items[1].ContextFlyout();
    int openings = 0;
    menu.Opening([&](const Object&, const Object&) { ++openings; });
    auto* second = static_cast<QWidget*>(testing::tab_widget_of(items[1]));
    QTest::mouseClick(second, Qt::RightButton, {}, QPoint(20, second->height() / 2));
    ASSERT_TRUE(testing::wait_until([&] { return menu.IsOpen(); }, 5000));
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(static_cast<QMenu*>(testing::flyout_widget(menu))->actions().size(), 3);
    // The open menu is a popup and would take the next mouse clicks, so it is closed before the
    // tabs are clicked again.
    menu.Hide();

    std::uint32_t index = 0;
    ASSERT_TRUE(tabs.TabItems().IndexOf(items[2], index));
    tabs.TabItems().RemoveAt(index);
    // The removed tab was selected and last, at index 2. The selection falls back to index 1, and
    // the change is reported.
    EXPECT_EQ(tabs.SelectedIndex(), 1);
    EXPECT_EQ(selections.back(), 1);
    QTest::mouseClick(static_cast<QWidget*>(testing::tab_widget_of(items[0])), Qt::LeftButton);
    EXPECT_EQ(tabs.SelectedIndex(), 0);
    // The header text is trimmed, not shortened.
    auto title = must(ui::find_named<TextBlock>(items[0].Header(), "HeaderTitle"));
    EXPECT_EQ(title.Text(), "first");
}

// Whenever the selected tab is another one, SelectionChanged says so: also when the selected tab
// goes and its neighbour moves into its place.
TEST_F(GalleryTest, RemovingTheSelectedTabSelectsItsNeighbourAndSaysSo) {
    auto tabs = named<TabView>("Tabs");
    std::vector<TabViewItem> items;
    for (const char* title : {"a", "b", "c", "d"}) {
        auto item = TabViewItem::create();
        item.SetHeader(must(ui::load_xaml<Panel>(tab_header(title))));
        tabs.TabItems().Append(item);
        items.push_back(item);
    }
    std::vector<std::string> said; // the selected tab's title at each SelectionChanged
    // An empty Object means that no tab is selected and gives "none". For any other item the title
    // is read from the text block in its header.
    auto title_of = [](const Object& item) {
        if (!item) return std::string("none");
        return must(ui::find_named<TextBlock>(must(item.as<TabViewItem>()).Header(), "HeaderTitle")).Text();
    };
    // Attached after the tabs were added, so the selection that the first tab makes by itself is
    // not recorded.
    tabs.SelectionChanged(
        [&](const Object&, SelectionChangedEventArgs&) { said.push_back(title_of(tabs.SelectedItem())); });
    // The cases build on each other and must stay in this order. The tabs go from a b c d to b c
    // d, then b d, then b, then none, and each case relies on the selection left by the one before
    // it.
    const struct {
        const char* remove;
        const char* select_first; // or null
        std::vector<std::string> said;
    } cases[] = {
        {"a", nullptr, {"b"}},    // the first and selected: the next moves into its index
        {"c", "c", {"c", "d"}},   // selected in the middle: the next
        {"d", nullptr, {"b"}},    // selected and last: the one before
        {"b", nullptr, {"none"}}, // the only one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remove);
        // Cleared before the tab is selected, so the second case records both events: "c" when it
        // is chosen and "d" when c is removed.
        said.clear();
        if (c.select_first)
            for (auto& item : items)
                if (title_of(item) == c.select_first) tabs.SetSelectedItem(item);
        // Indexes shift after a removal, so the position is looked up by title in each case and
        // the loop ends as soon as one tab is gone.
        for (std::uint32_t i = 0; i < tabs.TabItems().Size(); ++i)
            if (title_of(tabs.TabItems().GetAt(i)) == c.remove) {
                tabs.TabItems().RemoveAt(i);
                break;
            }
        EXPECT_EQ(said, c.said);
    }
}

// A double click on a tab is its item's double tap, one on the strip beside the tabs is the tab
// view's; the close and add buttons, the page and other buttons keep what they do.
TEST_F(GalleryTest, ADoubleClickOnATabOrBesideTheTabsRaisesItsDoubleTap) {
    auto tabs = named<TabView>("Tabs");
    std::vector<std::string> taps;
    tabs.DoubleTapped([&](const Object&, DoubleTappedRoutedEventArgs&) { taps.push_back("strip"); });
    int closes = 0, adds = 0;
    tabs.TabCloseRequested([&](const TabView&, TabViewTabCloseRequestedEventArgs&) { ++closes; });
    tabs.AddTabButtonClick([&](const TabView&, const Object&) { ++adds; });
    std::vector<TabViewItem> items;
    for (const char* title : {"first", "second"}) {
        auto item = TabViewItem::create();
        item.SetHeader(must(ui::load_xaml<Panel>(tab_header(title))));
        item.SetContent(must(
            ui::load_xaml<Grid>("<Grid " + std::string(ui::XMLNS) + "><TextBlock Text=\"page\"/></Grid>")));
        item.SetContextFlyout(must(ui::load_xaml<MenuFlyout>(tab_menu())));
        item.DoubleTapped(
            [&taps, title](const Object&, DoubleTappedRoutedEventArgs&) { taps.push_back(title); });
        tabs.TabItems().Append(item);
        items.push_back(item);
    }
    testing::process_events();
    auto tab = [&](std::size_t i) { return static_cast<QWidget*>(testing::tab_widget_of(items[i])); };
    QWidget* add = top()->findChild<QWidget*>("AddTabButton");
    ASSERT_NE(add, nullptr);
    QWidget* strip = add->parentWidget();
    // The middle of the free space to the right of the add button. With its right edge at 299 and
    // a strip 599 wide, that is 449.
    const int beside = (add->geometry().right() + strip->width()) / 2;
    ASSERT_GT(beside, add->geometry().right() + 2) << "no room beside the tabs";
    QWidget* close = tab(0)->findChild<QWidget*>("CloseButton");
    ASSERT_NE(close, nullptr);
    // Content() gives a general object, and value() throws if it is not a UIElement, so a wrong
    // type ends the test here instead of yielding a bad pointer.
    auto* page = static_cast<QWidget*>(testing::widget_of(items[0].Content().as<UIElement>().value()));
    ASSERT_NE(page, nullptr);

    struct Case {
        const char* where;
        QWidget* target;
        QPoint at;
        Qt::MouseButton button;
        std::vector<std::string> taps;
        int closes, adds;
    };
    const int middle = tab(0)->height() / 2;
    // A double click is two full clicks, so each of the two buttons acts twice and no double tap
    // is raised there. The point on the second tab reuses the x of the first tab's close button
    // and lies 4 pixels to its left, still on the title's side.
    const Case cases[] = {
        // clang-format off
        {"first tab's title",            tab(0), QPoint(20, middle),                  Qt::LeftButton, {"first"},  0, 0},
        {"second tab, before its close", tab(1), QPoint(close->x() - 4, middle),      Qt::LeftButton, {"second"}, 0, 0},
        {"beside the add button",        strip,  QPoint(beside, strip->height() / 2), Qt::LeftButton, {"strip"},  0, 0},
        {"the close button",             close,  close->rect().center(),              Qt::LeftButton, {},         2, 0},
        {"the add button",               add,    add->rect().center(),                Qt::LeftButton, {},         0, 2},
        {"the page",                     page,   QPoint(5, 5),                        Qt::LeftButton, {},         0, 0},
        {"the first tab, right button",  tab(0), QPoint(20, middle),                  Qt::RightButton, {},        0, 0},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        taps.clear();
        // Each case states its own totals, so the counters start again from zero.
        closes = adds = 0;
        // Through the window, as the display server gives it: two presses and releases at one place.
        QWidget* window = c.target->window();
        QTest::mouseDClick(window->windowHandle(), c.button, {}, c.target->mapTo(window, c.at));
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(adds, c.adds);
        // The right click may open a tab's menu, and an open menu would catch the clicks of a
        // following case.
        for (auto& item : items)
            item.ContextFlyout().Hide();
    }
}

TEST_F(GalleryTest, ListViewRealizesOnlyTheRowsInView) {
    auto list = named<ListView>("HistoryList");
    for (int i = 0; i < 500; ++i)
        list.Items().Append(must(ui::load_xaml<UIElement>(history_row(i))));
    ASSERT_TRUE(testing::wait_until([&] { return testing::realized_row_count(list) > 0; }, 5000));
    const int realized = testing::realized_row_count(list);
    // The bound is far below 500 but leaves room for different row heights, so it proves that
    // widgets are made for the visible part only.
    EXPECT_LT(realized, 30);
    EXPECT_EQ(list.Items().Size(), 500u);

    int selections = 0, opened = 0;
    std::vector<VirtualKey> keys;
    list.SelectionChanged([&](const Object&, SelectionChangedEventArgs&) { ++selections; });
    list.DoubleTapped([&](const Object&, DoubleTappedRoutedEventArgs&) { ++opened; });
    list.KeyDown([&](const Object&, KeyRoutedEventArgs& args) {
        keys.push_back(args.Key());
        // Delete is stopped here while Down is let through, so the test sees both that keys reach
        // the handler and that an unhandled one still moves the selection.
        if (args.Key() == VirtualKey::Delete) args.SetHandled(true);
    });
    // widget_of gives null for a row without a widget. Row 1 is near the top and therefore
    // realized at this point.
    auto* row1 = static_cast<QWidget*>(testing::widget_of(list.Items().GetAt(1)));
    ASSERT_NE(row1, nullptr);
    QTest::mouseClick(row1, Qt::LeftButton, {}, QPoint(40, row1->height() / 2));
    EXPECT_EQ(list.SelectedIndex(), 1);
    QTest::mouseDClick(row1, Qt::LeftButton, {}, QPoint(40, row1->height() / 2));
    EXPECT_EQ(opened, 1);
    // On the row's content, and on the viewport, it is the same double click.
    auto* content = row1->findChild<QWidget*>();
    ASSERT_NE(content, nullptr);
    QTest::mouseDClick(content, Qt::LeftButton, {}, QPoint(2, content->height() / 2));
    auto* area = qobject_cast<QAbstractScrollArea*>(widget("HistoryList"));
    ASSERT_NE(area, nullptr);
    QTest::mouseDClick(area->viewport(), Qt::LeftButton, {},
                       row1->mapTo(area->viewport(), row1->rect().center()));
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(list.SelectedIndex(), 1);
    auto* view = widget("HistoryList");
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(keys, (std::vector<VirtualKey>{VirtualKey::Delete, VirtualKey::Down}));
    EXPECT_EQ(list.SelectedIndex(), 2);
    // Only a lower bound: the click on row 1 and the Down key must each report a change, and
    // further events are not ruled out.
    EXPECT_GE(selections, 2);

    // Jumping to the end realizes the last rows and lets the first ones go.
    QTest::keyClick(view, Qt::Key_End);
    ASSERT_TRUE(
        testing::wait_until([&] { return testing::widget_of(list.Items().GetAt(499)) != nullptr; }, 5000));
    // The first rows have lost their widgets, so row1 and content must not be used from here on.
    EXPECT_EQ(testing::widget_of(list.Items().GetAt(1)), nullptr);
    EXPECT_LT(testing::realized_row_count(list), 30);
    list.Items().Clear();
    // With no items left there is nothing to select, so the index has to return to -1.
    EXPECT_EQ(list.SelectedIndex(), -1);
}

// MaxLength stops typing and pasting at the limit, on one line and on many; a longer text from code
// stays whole, and typing into it adds nothing.
TEST(TextBoxMaxLength, TypingStopsAtTheLimitAndCodeIsKeptWhole) {
    // The markup holds three boxes: one line with a limit of 5, many lines with a limit of 4, and
    // one with MaxLength 0, which means no limit.
    Window window = Window::create();
    auto root = must(ui::load_xaml<StackPanel>(
        "<StackPanel " + std::string(ui::XMLNS) +
        R"(><TextBox x:Name="Line" MaxLength="5"/><TextBox x:Name="Lines" AcceptsReturn="True" MaxLength="4" Height="80"/><TextBox x:Name="Free" MaxLength="0"/></StackPanel>)"));
    window.SetContent(root);
    window.Activate();
    ASSERT_TRUE(testing::wait_until(
        [&] { return static_cast<QWidget*>(testing::window_widget(window))->isVisible(); }, 5000));
    auto box = [&](const char* name) { return must(ui::find_named<TextBox>(root, name)); };

    auto line = box("Line");
    auto* edit = static_cast<QLineEdit*>(testing::widget_of(line));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "abcdefgh");
    EXPECT_EQ(line.Text(), "abcde");
    // Emptied so that the paste has the full five characters of room; only the first five of the
    // ten digits fit.
    line.SetText("");
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    edit->paste();
    EXPECT_EQ(line.Text(), "01234");
    // QLineEdit's own maximum length would cut this text to five characters. The element must keep
    // it whole and still refuse typing, because the text is already past the limit.
    line.SetText("from code, longer");
    EXPECT_EQ(edit->text(), QStringLiteral("from code, longer"));
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(line.Text(), "from code, longer");

    auto lines = box("Lines");
    auto* plain = static_cast<QPlainTextEdit*>(testing::widget_of(lines));
    ASSERT_NE(plain, nullptr);
    QTest::keyClicks(plain, "ab");
    QTest::keyClick(plain, Qt::Key_Return);
    QTest::keyClicks(plain, "cdef");
    // The line break counts towards the limit: "a", "b", the break and "c" make four, so "def" is
    // refused.
    EXPECT_EQ(lines.Text(), "ab\nc");
    EXPECT_EQ(plain->toPlainText(), QStringLiteral("ab\nc"));

    auto free = box("Free");
    // Long enough to show that a limit of 0 is not taken as room for nothing or as some small
    // default.
    const std::string long_text(300, 'z');
    QTest::keyClicks(static_cast<QLineEdit*>(testing::widget_of(free)), QString::fromStdString(long_text));
    EXPECT_EQ(free.Text(), long_text);
    window.Close();
    testing::process_events();
}

// A tooltip set from code shows on the widget, before and after realization, and clearing it takes
// the markup's tooltip off as well.
TEST(ToolTipFromCode, SetBeforeAndAfterRealizationAndCleared) {
    Window window = Window::create();
    auto root = must(ui::load_xaml<StackPanel>(
        "<StackPanel " + std::string(ui::XMLNS) +
        R"(><TextBox x:Name="Early"/><TextBox x:Name="Late" ToolTipService.ToolTip="from markup"/></StackPanel>)"));
    auto early = must(ui::find_named<TextBox>(root, "Early"));
    auto late = must(ui::find_named<TextBox>(root, "Late"));
    // There is no widget yet, since the root is not in a window. The element has to hold on to the
    // text and hand it over when the widget is made.
    early.SetToolTip("before the widget");
    window.SetContent(root);
    window.Activate();
    ASSERT_TRUE(testing::wait_until(
        [&] { return static_cast<QWidget*>(testing::window_widget(window))->isVisible(); }, 5000));
    auto* early_widget = static_cast<QWidget*>(testing::widget_of(early));
    auto* late_widget = static_cast<QWidget*>(testing::widget_of(late));
    ASSERT_NE(early_widget, nullptr);
    ASSERT_NE(late_widget, nullptr);
    EXPECT_EQ(early_widget->toolTip(), QStringLiteral("before the widget"));
    EXPECT_EQ(late.ToolTip(), "from markup");
    EXPECT_EQ(late_widget->toolTip(), QStringLiteral("from markup"));
    // Replaces the tooltip from the markup. The double braces are plain text here and must arrive
    // unchanged.
    late.SetToolTip("{{host}} = a.test");
    EXPECT_EQ(late_widget->toolTip(), QStringLiteral("{{host}} = a.test"));
    late.SetToolTip("");
    EXPECT_EQ(late.ToolTip(), "");
    EXPECT_TRUE(late_widget->toolTip().isEmpty());
    window.Close();
    testing::process_events();
}

// When a tooltip is due over a one-line box, the hover tip gets the position under the mouse, and
// its answer shows; an empty answer leaves the element's own tooltip.
TEST(HoverToolTip, AsksForThePositionUnderTheMouse) {
    Window window = Window::create();
    auto root = must(ui::load_xaml<StackPanel>(
        "<StackPanel " + std::string(ui::XMLNS) +
        R"(><TextBox x:Name="Line" Text="ab{{host}}cd" FontFamily="DejaVu Sans Mono" ToolTipService.ToolTip="own"/></StackPanel>)"));
    window.SetContent(root);
    window.Activate();
    ASSERT_TRUE(testing::wait_until(
        [&] { return static_cast<QWidget*>(testing::window_widget(window))->isVisible(); }, 5000));
    auto line = must(ui::find_named<TextBox>(root, "Line"));
    auto* edit = static_cast<QLineEdit*>(testing::widget_of(line));
    ASSERT_NE(edit, nullptr);
    std::vector<std::size_t> asked;
    // Positions count the gaps between characters. In "ab{{host}}cd" the reference runs from 2,
    // before the first brace, to 10, after the last one; elsewhere the answer is empty.
    line.SetHoverToolTip([&](std::size_t position) {
        asked.push_back(position);
        return position >= 2 && position <= 10 ? std::string("at ") + std::to_string(position) : std::string();
    });
    // Searches from the left for the first pixel that Qt maps to the wanted position, so the test
    // needs no character widths. It then sends the event Qt would send when a tooltip is due at
    // that point.
    auto hover = [&](int position) {
        QPoint at(-1, edit->height() / 2);
        for (int x = 0; x < edit->width() && at.x() < 0; ++x)
            if (edit->cursorPositionAt(QPoint(x, at.y())) == position) at.setX(x);
        QHelpEvent event(QEvent::ToolTip, at, edit->mapToGlobal(at));
        return QApplication::sendEvent(edit, &event);
    };
    EXPECT_TRUE(hover(5));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.back(), 5u);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("at 5"));
    // Takes the first tip down, so that its text is not mistaken for the answer to the next hover.
    QToolTip::hideText();
    hover(12); // past the reference: the element's own tooltip
    EXPECT_EQ(asked.back(), 12u);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("own"));
    QToolTip::hideText();
    window.Close();
    testing::process_events();
}

// Text goes onto the clipboard whole (line breaks, non-ASCII, quotes) and reads back the same.
TEST(Clipboard, TextRoundTripsThroughTheDesktopClipboard) {
    const std::string texts[] = {"curl 'https://a.test/?q=\xC3\xA9' \\\n  -H 'X: \"y\"'", "", "plain"};
    // The texts go through the same clipboard in turn, so the empty one must replace the text
    // before it and not leave it there.
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        set_clipboard_text(text);
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(text));
        EXPECT_EQ(clipboard_text(), text);
    }
}

TEST(Fonts, ACodeFontAndTheDefaultFontResolve) {
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    const std::string code = testing::resolved_font_family(std::string(ui::CODE_FONT));
    EXPECT_FALSE(code.empty());
    // The resolved name must be an installed family. Case is ignored because font names may be
    // spelled with different capitals.
    EXPECT_TRUE(QFontDatabase::families().contains(QString::fromStdString(code), Qt::CaseInsensitive))
        << code;
    // When none of the named families exists, the result is the system's fixed-width font rather
    // than an empty name.
    EXPECT_EQ(testing::resolved_font_family("No Such Family, Neither This"),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString());
}

TEST_F(GalleryTest, ScreenshotsInLightAndDark) {
    auto list = named<ListView>("HistoryList");
    for (int i = 0; i < 30; ++i)
        list.Items().Append(must(ui::load_xaml<UIElement>(history_row(i))));
    auto tabs = named<TabView>("Tabs");
    for (const char* title : {"httpbin.example/get", "a request with a very long title indeed"}) {
        auto item = TabViewItem::create();
        item.SetHeader(must(ui::load_xaml<Panel>(tab_header(title))));
        item.SetContent(
            must(ui::load_xaml<Grid>("<Grid " + std::string(ui::XMLNS) +
                                     " Padding=\"12\"><TextBlock TextWrapping=\"Wrap\" Text=\"Enter a URL "
                                     "and click Send to see the response here.\"/></Grid>")));
        tabs.TabItems().Append(item);
    }
    named<TextBox>("UrlBox").SetText("https://httpbin.example/get?q=larkspan");
    // Rows get their widgets after they are added, so the pictures wait until the list has some to
    // show.
    ASSERT_TRUE(testing::wait_until([&] { return testing::realized_row_count(list) > 5; }, 5000));
    const std::string folder = LARKSPAN_BINARY_DIR;
    EXPECT_TRUE(testing::save_screenshot(window, folder + "/platform-gallery-light.png"));
    testing::set_dark_theme(true);
    EXPECT_TRUE(testing::save_screenshot(window, folder + "/platform-gallery-dark.png"));
    // Puts the light theme back, so that later tests in the same process do not start in the dark
    // one.
    testing::set_dark_theme(false);
}

} // namespace
} // namespace larkspan::platform_test
