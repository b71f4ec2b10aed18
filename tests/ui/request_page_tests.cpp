// The request page: its defaults, the page and panel switches, the body box and the rows.
#include "ui/main_window_support.hpp"
#include "ui/rows.hpp"

namespace larkspan::ui_test {
namespace {

using platform::AutoSuggestBox;
using platform::CheckBox;
using platform::TextBox;

// Drives the widgets of the window's first tab directly and checks what the page then shows. Each
// fixture test starts from the tab that SetUp fetches after the base class has set up, changes a
// selector, box or row, and reads the result back from the same tab object. The markup test at the
// end needs no window: it only inspects the string built for a row.
class RequestPageTests : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        tab = tab_at(0);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use the
        // pointer without checking it again.
        ASSERT_NE(tab, nullptr);
    }
    // Shared ownership keeps the tab object alive after its tab is closed, which the closed-tab
    // test relies on.
    std::shared_ptr<ui::RequestTab> tab;
};

TEST_F(RequestPageTests, NewPageShowsItsDefaults) {
    EXPECT_EQ(tab->MethodBox.SelectedIndex(), 0);
    EXPECT_EQ(tab->MethodBox.Text(), "GET");
    EXPECT_EQ(tab->MethodBox.Items().Size(), 7u);
    EXPECT_EQ(tab->UrlBox.Text(), "");
    EXPECT_TRUE(shows(tab->ParamsPage));
    for (const auto& page : {tab->HeadersPage, tab->BodyPage, tab->CookiesPage, tab->AuthPage})
        EXPECT_FALSE(shows(page));

    // Each entry gives a list, the placeholder of its key box, and whether that box offers
    // suggestions; only the headers list does.
    const std::tuple<platform::StackPanel, std::string_view, bool> lists[] = {
        {tab->ParamsList, "Key", false},
        {tab->HeadersList, "Header", true},
        {tab->CookiesList, "Name", false}};
    for (const auto& [list, key_placeholder, suggests] : lists) {
        // Fatal, because the next line takes row 0; the placeholder in the message tells which
        // list failed.
        ASSERT_EQ(list.Children().Size(), 1u) << key_placeholder;
        auto row = list.Children().GetAt(0);
        EXPECT_TRUE(named<CheckBox>(row, "Enabled").IsChecked());
        auto key = ui::find_named_object(row, "Key");
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->is<AutoSuggestBox>(), suggests);
        // The two box types share no common type here, so the flag picks the cast through which
        // the placeholder is read.
        const std::string placeholder =
            suggests ? key->as<AutoSuggestBox>()->PlaceholderText() : key->as<TextBox>()->PlaceholderText();
        EXPECT_EQ(placeholder, key_placeholder);
        auto value = named<TextBox>(row, "Value");
        EXPECT_EQ(value.Text(), "");
        EXPECT_EQ(value.PlaceholderText(), "Value");
    }

    EXPECT_EQ(tab->AuthTypeBox.SelectedIndex(), 0);
    EXPECT_TRUE(shows(tab->AuthNone));
    EXPECT_EQ(tab->AuthNone.as<platform::TextBlock>()->Text(),
              "This request does not use any authorization.");
    for (const auto& panel : {tab->BasicPanel, tab->BearerPanel, tab->ApiKeyPanel})
        EXPECT_FALSE(shows(panel));
    // Index 1 leaves the body box enabled; index 0 is the choice that disables it.
    EXPECT_EQ(tab->BodyTypeBox.SelectedIndex(), 1);
    EXPECT_TRUE(tab->BodyBox.IsEnabled());
    EXPECT_EQ(tab->BodyBox.Text(), "");
    EXPECT_TRUE(tab->ApiKeyInHeader.IsChecked());
    EXPECT_FALSE(tab->ApiKeyInQuery.IsChecked());
    EXPECT_TRUE(shows(tab->ResponsePlaceholder));
    EXPECT_FALSE(shows(tab->ResponseBody));
    EXPECT_FALSE(shows(tab->ResponseHeaders));
    EXPECT_TRUE(tab->response_shows_body);
}

TEST_F(RequestPageTests, SelectorShowsExactlyTheChosenPage) {
    auto bar = named<platform::SelectorBar>(tab->tab_item.Content(), "RequestTabs");
    // The order must match the selector's items, since one index is used for both.
    const std::vector<platform::UIElement> pages = {tab->ParamsPage, tab->HeadersPage, tab->BodyPage,
                                                    tab->CookiesPage, tab->AuthPage};
    // Params (0) shows at the start, so beginning with 4 makes the first selection a real change,
    // and ending with 0 covers the way back. With 2 chosen, only BodyPage may show and the other
    // four must be hidden.
    for (std::uint32_t chosen : {4u, 2u, 0u}) {
        bar.Items().GetAt(chosen).SetIsSelected(true);
        for (std::uint32_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(shows(pages[i]), i == chosen) << "chosen " << chosen << ", page " << i;
    }
}

TEST_F(RequestPageTests, BodyTypeNoneDisablesTheBodyAndKeepsItsText) {
    tab->BodyBox.SetText("{\"a\": 1}");
    tab->BodyTypeBox.SetSelectedIndex(0);
    EXPECT_FALSE(tab->BodyBox.IsEnabled());
    EXPECT_EQ(tab->BodyBox.Text(), "{\"a\": 1}");
    // Goes to 3 rather than back to the default 1, so enabling is seen to work for another type
    // too.
    tab->BodyTypeBox.SetSelectedIndex(3);
    EXPECT_TRUE(tab->BodyBox.IsEnabled());
    EXPECT_EQ(tab->BodyBox.Text(), "{\"a\": 1}");
}

TEST_F(RequestPageTests, AuthPanelsSwitchAndKeepWhatWasTyped) {
    tab->AuthTypeBox.SetSelectedIndex(1);
    EXPECT_TRUE(shows(tab->BasicPanel));
    tab->BasicUsernameBox.SetText("ada");
    tab->BasicPasswordBox.SetPassword("p@ss");
    tab->AuthTypeBox.SetSelectedIndex(2);
    // Lists all four panels, so a panel left visible from the earlier choice fails as surely as a
    // missing one.
    const std::pair<platform::UIElement, bool> bearer_only[] = {{tab->AuthNone, false},
                                                                {tab->BasicPanel, false},
                                                                {tab->BearerPanel, true},
                                                                {tab->ApiKeyPanel, false}};
    for (const auto& [panel, visible] : bearer_only)
        EXPECT_EQ(shows(panel), visible);
    tab->AuthTypeBox.SetSelectedIndex(1);
    EXPECT_TRUE(shows(tab->BasicPanel));
    EXPECT_FALSE(shows(tab->BearerPanel));
    EXPECT_EQ(tab->BasicUsernameBox.Text(), "ada");
    EXPECT_EQ(tab->BasicPasswordBox.Password(), "p@ss");
}

TEST_F(RequestPageTests, RemovingTheOnlyRowLeavesTheListEmptyAndAddBringsAFreshOne) {
    auto first_row = tab->ParamsList.Children().GetAt(0);
    // Marks the old row, so that an empty value in the new row proves nothing was carried over.
    named<TextBox>(first_row, "Value").SetText("typed");
    click(named<platform::Button>(first_row, "Remove"));
    ASSERT_TRUE(wait_until([this] { return tab->ParamsList.Children().Size() == 0; }));
    // Removing a parameter must leave the other lists alone.
    EXPECT_EQ(tab->HeadersList.Children().Size(), 1u);

    click(named<platform::Button>(tab->tab_item.Content(), "AddParam"));
    ASSERT_TRUE(wait_until([this] { return tab->ParamsList.Children().Size() == 1; }));
    auto fresh = tab->ParamsList.Children().GetAt(0);
    // Compares identity, not content: the added row must be a new object, not the removed one put
    // back.
    EXPECT_FALSE(same_object(fresh, first_row));
    EXPECT_TRUE(named<CheckBox>(fresh, "Enabled").IsChecked());
    EXPECT_EQ(named<TextBox>(fresh, "Value").Text(), "");
}

TEST_F(RequestPageTests, HandlersOfAClosedTabDoNothing) {
    ui::close_tab_by_id(tab->tab_id);
    // Capturing starts after the close, so only output caused by the late selection counts.
    StderrCapture capture;
    // In an open tab, index 0 disables the body box, so a box that stays enabled shows that the
    // handler did not act.
    tab->BodyTypeBox.SetSelectedIndex(0);
    EXPECT_TRUE(tab->BodyBox.IsEnabled());
    EXPECT_EQ(tab->ParamsList.Children().Size(), 1u);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(RowMarkup, EscapesPlaceholdersBeforeSplicing) {
    const ui::ListDescriptor quoted{"a \"key\" & more", "<value>", false};
    const std::string markup = ui::row_markup(quoted);
    // A raw quote would end the attribute early. The ampersand has to be escaped before the
    // quotes, or &quot; would itself turn into &amp;quot; and this search would fail.
    EXPECT_NE(markup.find("PlaceholderText=\"a &quot;key&quot; &amp; more\""), std::string::npos);
    EXPECT_NE(markup.find("PlaceholderText=\"&lt;value&gt;\""), std::string::npos);
}

} // namespace
} // namespace larkspan::ui_test
