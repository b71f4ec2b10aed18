// Capturing a page into a HistoryEntry and loading one back.
#include <functional>

#include "ui/editor_io.hpp"
#include "ui/main_window_support.hpp"
#include "ui/rows.hpp"

namespace larkspan::ui_test {
namespace {

using platform::CheckBox;
using platform::TextBox;

class EditorIoTests : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        tab = tab_at(0);
        ASSERT_NE(tab, nullptr);
    }
    std::shared_ptr<ui::RequestTab> tab;

    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    // After a failure the caller goes on with an empty entry; the error text is read only in that
    // case.
    HistoryEntry capture(const ui::RequestTab& from) {
        auto entry = ui::capture_request(from);
        EXPECT_TRUE(entry.has_value()) << platform::to_text(entry.error());
        return entry ? *entry : HistoryEntry{};
    }
};

// The key field of a row is either a plain TextBox or an AutoSuggestBox, so the type is tried at
// run time and callers need not know which list the row came from.
void set_key(const platform::UIElement& row, std::string_view key) {
    auto field = ui::find_named_object(row, "Key");
    ASSERT_TRUE(field.has_value());
    if (auto text = field->as<TextBox>()) {
        text->SetText(key);
    } else {
        field->as<platform::AutoSuggestBox>()->SetText(key);
    }
}

// The list must have at least one row. The cases below rely on a new page starting with one in
// each list.
platform::UIElement first_row(const platform::StackPanel& list) {
    return list.Children().GetAt(0);
}

TEST_F(EditorIoTests, CapturesWhatThePageShows) {
    // The edit runs on a new page and the check gets the entry captured from that page; the name
    // goes into the trace of a failure.
    struct Case {
        const char* name;
        std::function<void(ui::RequestTab&)> edit;
        std::function<void(const HistoryEntry&)> check;
    };
    const Case cases[] = {
        {"untouched page", [](ui::RequestTab&) {},
         [](const HistoryEntry& e) {
             EXPECT_EQ(e.method, "GET");
             EXPECT_EQ(e.url, "");
             EXPECT_TRUE(e.params.empty() && e.headers.empty() && e.cookies.empty());
             EXPECT_EQ(e.body_type, "JSON");
             EXPECT_EQ(e.auth, Auth{});
             // Nothing was sent, so the fields that describe a result must be unset, while the
             // timestamp is already filled in by the capture.
             EXPECT_FALSE(e.status || e.error || e.elapsed_ms);
             EXPECT_GT(e.timestamp, 0);
         }},
        {"typed method is trimmed, case kept",
         [](ui::RequestTab& t) {
             // An index of -1 leaves none of the listed methods selected, so the typed text
             // counts. It is trimmed but not upper-cased: "  post " is captured as "post".
             t.MethodBox.SetSelectedIndex(-1);
             t.MethodBox.SetText("  post ");
             t.UrlBox.SetText("  https://example.com/a \t");
         },
         [](const HistoryEntry& e) {
             EXPECT_EQ(e.method, "post");
             EXPECT_EQ(e.url, "https://example.com/a");
         }},
        {"key trimmed, value kept",
         [](ui::RequestTab& t) {
             set_key(first_row(t.HeadersList), "  X-Id  ");
             named<TextBox>(first_row(t.HeadersList), "Value").SetText(" 1 ");
         },
         [](const HistoryEntry& e) {
             EXPECT_EQ(e.headers, (std::vector<KeyValue>{{"X-Id", " 1 ", true}}));
         }},
        {"unchecked row is taken disabled",
         [](ui::RequestTab& t) {
             set_key(first_row(t.CookiesList), "session");
             named<CheckBox>(first_row(t.CookiesList), "Enabled").SetIsChecked(false);
         },
         [](const HistoryEntry& e) {
             EXPECT_EQ(e.cookies, (std::vector<KeyValue>{{"session", "", false}}));
         }},
        {"blank key without value is dropped, a space value is kept",
         [](ui::RequestTab& t) {
             set_key(first_row(t.ParamsList), "   ");
             // The added row has index 1, after the one a new page starts with. The first row has
             // a blank key and no value and is dropped; the second has only the value " " and is
             // kept as an empty key with that value.
             ASSERT_TRUE(ui::add_row(t.tab_id, t.ParamsList, ui::ListKind::Params).has_value());
             named<TextBox>(t.ParamsList.Children().GetAt(1), "Value").SetText(" ");
         },
         [](const HistoryEntry& e) {
             EXPECT_EQ(e.params, (std::vector<KeyValue>{{"", " ", true}}));
         }},
        {"body kept when the type is None",
         [](ui::RequestTab& t) {
             // Index 0 is "None". The body text is captured all the same, so switching the type
             // back does not lose it.
             t.BodyTypeBox.SetSelectedIndex(0);
             t.BodyBox.SetText("abc");
         },
         [](const HistoryEntry& e) {
             EXPECT_EQ(e.body_type, "None");
             EXPECT_EQ(e.body, "abc");
         }},
        {"every auth text is read whatever the kind",
         [](ui::RequestTab& t) {
             // The username is typed while the first kind is chosen, then the kind changes to
             // Bearer. The entry must hold both texts and the query choice, although only the
             // token belongs to the kind in use.
             t.AuthTypeBox.SetSelectedIndex(1);
             t.BasicUsernameBox.SetText("ada");
             t.AuthTypeBox.SetSelectedIndex(2);
             t.BearerTokenBox.SetText("tok");
             t.ApiKeyInQuery.SetIsChecked(true);
         },
         [](const HistoryEntry& e) {
             EXPECT_EQ(e.auth.kind, AuthKind::Bearer);
             EXPECT_EQ(e.auth.token, "tok");
             EXPECT_EQ(e.auth.username, "ada");
             EXPECT_TRUE(e.auth.in_query);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tab for each case keeps the edits of one from showing up in the capture of the
        // next.
        auto opened = ui::open_new_tab();
        ASSERT_TRUE(opened.has_value());
        auto fresh = ui::selected_tab();
        c.edit(*fresh);
        c.check(capture(*fresh));
    }
}

TEST_F(EditorIoTests, LoadsACustomMethodAsTypedText) {
    HistoryEntry entry;
    entry.method = "PURGE";
    entry.body_type = "JSON";
    ASSERT_TRUE(ui::load_request(*tab, entry).has_value());
    // "PURGE" is not among the listed methods, so nothing is selected and the text carries the
    // method; the tab's header and the next capture must agree with it.
    EXPECT_EQ(tab->MethodBox.SelectedIndex(), -1);
    EXPECT_EQ(tab->MethodBox.Text(), "PURGE");
    EXPECT_EQ(tab->HeaderMethod.Text(), "PURGE");
    EXPECT_EQ(capture(*tab).method, "PURGE");
}

TEST_F(EditorIoTests, LoadsAnUnknownBodyTypeAsNoneAndEmptyListsAsOneRow) {
    HistoryEntry entry;
    entry.method = "POST";
    // Labels match by exact case, so "json" is unknown and loads as "None". That disables the body
    // box, but its text must still be filled in.
    entry.body_type = "json";
    entry.body = "{}";
    entry.params = {{"a", "1", true}, {"b", "2", false}};
    ASSERT_TRUE(ui::load_request(*tab, entry).has_value());
    EXPECT_EQ(tab->MethodBox.SelectedIndex(), 1);
    EXPECT_EQ(tab->BodyTypeBox.SelectedIndex(), 0);
    EXPECT_FALSE(tab->BodyBox.IsEnabled());
    EXPECT_EQ(tab->BodyBox.Text(), "{}");
    // Two stored params give two rows with no blank one added, whereas the empty header list below
    // still gets one blank row to type into.
    EXPECT_EQ(tab->ParamsList.Children().Size(), 2u);
    ASSERT_EQ(tab->HeadersList.Children().Size(), 1u);
    EXPECT_EQ(named<TextBox>(first_row(tab->HeadersList), "Value").Text(), "");
}

TEST_F(EditorIoTests, CaptureLoadCaptureGivesTheSameEntry) {
    HistoryEntry entry;
    entry.method = "PATCH";
    entry.url = "https://example.com/v1/items?x=1";
    entry.params = {{"page", "2", true}};
    entry.headers = {{"Accept", "application/json", true}, {"X-Off", "1", false}};
    entry.cookies = {{"session", "abc", true}};
    // Every auth field is filled, including those an API key does not use, so a field lost on the
    // way through the page makes the comparison fail. The final true places the key in the query,
    // which is why the header choice is expected unchecked.
    entry.auth = {AuthKind::ApiKey, "u", "p", "t", "X-API-Key", "k", true};
    entry.body_type = "Form URL-encoded";
    entry.body = "a=1&b=2\n";
    ASSERT_TRUE(ui::load_request(*tab, entry).has_value());
    EXPECT_TRUE(shows(tab->ApiKeyPanel));
    EXPECT_FALSE(tab->ApiKeyInHeader.IsChecked());
    const HistoryEntry first = capture(*tab);
    // The capture sets a timestamp of its own, so it is copied over before the entries are
    // compared as a whole.
    entry.timestamp = first.timestamp;
    EXPECT_EQ(first, entry);

    // The second round goes through a new tab, so a value that was never loaded cannot pass by
    // being left over from the first one.
    ASSERT_TRUE(ui::open_new_tab().has_value());
    auto other = ui::selected_tab();
    ASSERT_NE(other, tab);
    ASSERT_TRUE(ui::load_request(*other, first).has_value());
    HistoryEntry second = capture(*other);
    second.timestamp = first.timestamp;
    EXPECT_EQ(second, first);
}

TEST_F(EditorIoTests, OpenInEditorReplacesTheSelectedRequestAndKeepsItsResponse) {
    ASSERT_TRUE(ui::open_new_tab().has_value());
    auto target = ui::selected_tab();
    // Set by hand, so the test needs no request to see whether the response outlives the loading
    // of another entry.
    target->ResponseBody.SetText("earlier response");
    HistoryEntry entry;
    entry.method = "DELETE";
    entry.url = "http://example.com/x";
    entry.body_type = "None";
    ASSERT_TRUE(ui::open_in_editor(entry).has_value());
    // The tab from the start and the one opened here: the entry went into the selected tab and
    // opened no third. The first tab's URL, checked at the end, must still be empty.
    EXPECT_EQ(ui::ordered_tabs().size(), 2u);
    EXPECT_EQ(target->MethodBox.Text(), "DELETE");
    EXPECT_EQ(target->HeaderTitle.Text(), "example.com/x");
    EXPECT_EQ(target->ResponseBody.Text(), "earlier response");
    EXPECT_EQ(tab->UrlBox.Text(), "");
}

// The send builds its request from the captured entry: the label the entry keeps names the kind.
TEST(BodyKindOf, EachListedLabelAndNoneForAnyOther) {
    // The match is exact: another case ("json"), a trailing blank ("JSON ") and the empty label
    // all count as None.
    const std::pair<std::string_view, BodyKind> cases[] = {
        {"None", BodyKind::None},          {"JSON", BodyKind::Json},
        {"Text", BodyKind::Text},          {"XML", BodyKind::Xml},
        {"Form URL-encoded", BodyKind::FormUrlEncoded}, {"json", BodyKind::None},
        {"", BodyKind::None},              {"JSON ", BodyKind::None},
    };
    for (const auto& [label, kind] : cases) {
        SCOPED_TRACE(label);
        HistoryEntry entry;
        entry.body_type = std::string(label);
        EXPECT_EQ(ui::body_kind_of(entry), kind);
    }
}

} // namespace
} // namespace larkspan::ui_test
