// Sending from a tab end to end: real widgets, a loopback server, the real history log.
#include <gtest/gtest.h>

#include "http/transport.hpp"
#include "storage/history.hpp"
#include "ui/editor_io.hpp"
#include "ui/response_view.hpp"
#include "ui/send_flow.hpp"
#include "ui/send_server.hpp"
#include "ui/send_support.hpp"

namespace larkspan::ui_test {
namespace {

// Joins the main window fixture with a loopback server. GoogleTest builds a new fixture for each
// test, so the server's arrival tickets start again at 1. Outcomes arrive asynchronously, which is
// why the tests poll with wait_until before they check the card.
class SendTest : public MainWindowTest {
  protected:
    std::shared_ptr<ui::RequestTab> tab() { return ui::selected_tab(); }

    // Types nothing: the URL is set as the box's text; sending goes through real input.
    void send_to(const ui::RequestTab& target, std::string_view path) {
        // The target is const, so its handle is copied to get one that SetText can be called on.
        // The copy still refers to the same box.
        auto url = target.UrlBox;
        url.SetText(server.url(path));
        click(target.SendButton);
    }
    // This cannot tell one outcome from the next. Tests that send more than once therefore also
    // wait for a certain text or history count.
    bool has_outcome(const ui::RequestTab& target) { return target.StatusHost.Children().Size() > 0; }

    SendServer server;
};

TEST_F(SendTest, EnterInTheUrlBoxSendsAndTheCardShowsTheResponse) {
    auto t = tab();
    ASSERT_TRUE(t);
    auto url = t->UrlBox;
    url.SetText(server.url("/json"));
    press_enter(t->UrlBox);
    EXPECT_EQ(t->UrlBox.Text(), server.url("/json")); // Enter did not reach the box
    ASSERT_TRUE(wait_until([&] { return has_outcome(*t); }));

    const auto badges = badge_texts(*t);
    ASSERT_EQ(badges.size(), 3u) << t->ResponseBody.Text();
    EXPECT_EQ(badges[0], "200 OK");
    EXPECT_TRUE(badges[1].ends_with(" ms") || badges[1].ends_with(" s")) << badges[1];
    // The size counts the body as sent, 23 bytes for SMALL_JSON, not the longer indented text in
    // the box.
    EXPECT_EQ(badges[2], std::to_string(SMALL_JSON.size()) + " B");
    EXPECT_EQ(t->ResponseBody.Text(), "{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}");
    EXPECT_TRUE(t->ResponseHeaders.Text().starts_with("HTTP/1.1 200 OK\n\n")) << t->ResponseHeaders.Text();
    EXPECT_NE(t->ResponseHeaders.Text().find("content-type: application/json\n"), std::string::npos);
    EXPECT_TRUE(shows(t->ResponseBody));
    EXPECT_FALSE(shows(t->ResponseHeaders));
    EXPECT_FALSE(shows(t->ResponsePlaceholder));
    EXPECT_FALSE(shows(t->Busy));
    EXPECT_TRUE(t->SendButton.IsEnabled());

    // A filled card does not prove that the history entry is written yet, so the count is polled
    // before the entry is read.
    ASSERT_TRUE(wait_until([] { return history_count() == 1; }));
    const auto entry = load_history().front();
    EXPECT_EQ(entry.status, 200);
    EXPECT_TRUE(entry.elapsed_ms.has_value());
    EXPECT_FALSE(entry.error.has_value());
    EXPECT_EQ(entry.url, server.url("/json"));

    save_main_window_screenshot("send_json_response_light.png");
    platform::testing::set_dark_theme(true);
    // Lets the theme change take effect in the widgets before the second screenshot is taken.
    platform::testing::process_events();
    save_main_window_screenshot("send_json_response_dark.png");
    platform::testing::set_dark_theme(false);
}

TEST_F(SendTest, StatusBadgesOfOtherClassesAndReasonsWithApostrophes) {
    auto t = tab();
    const std::pair<std::string_view, std::string> cases[] = {
        {"/status/304", "304 Not Modified"},
        {"/status/404", "404 Not Found"},
        {"/status/503", "503 Service Unavailable"},
        {"/status/418", "418 I'm a teapot"},
    };
    std::size_t sent = 0;
    for (const auto& [path, badge] : cases) {
        send_to(*t, path);
        ++sent;
        ASSERT_TRUE(wait_until([&] {
            // The count shows that this send has been logged, and the badge text shows that the
            // card has moved on from the previous case. Either one alone could let the next send
            // start too early.
            return history_count() == sent && !badge_texts(*t).empty() && badge_texts(*t)[0] == badge;
        })) << path
            << ": " << (badge_texts(*t).empty() ? "" : badge_texts(*t)[0]);
        EXPECT_EQ(badge_texts(*t).size(), 3u);
    }
    // The classes behind those badges.
    EXPECT_EQ(ui::status_class_brushes(304).foreground, "SystemFillColorAttentionBrush");
    EXPECT_EQ(ui::status_class_brushes(404).foreground, "SystemFillColorCautionBrush");
    EXPECT_EQ(ui::status_class_brushes(503).foreground, "SystemFillColorCriticalBrush");
}

TEST_F(SendTest, FailuresBeforeAndAfterTheWorker) {
    auto t = tab();
    StderrCapture errors;

    // A blank method stops before any thread: nothing is logged and Send stays enabled.
    auto method = t->MethodBox;
    // Clears the list selection first, so that the blank text is what the method box holds.
    method.SetSelectedIndex(-1);
    method.SetText("   ");
    send_to(*t, "/json");
    ASSERT_TRUE(wait_until([&] { return has_outcome(*t); }));
    EXPECT_EQ(badge_texts(*t), std::vector<std::string>{"Error"});
    EXPECT_EQ(t->ResponseBody.Text(), "Could not send request:\n\nEnter an HTTP method.");
    EXPECT_EQ(t->ResponseHeaders.Text(), "");
    EXPECT_TRUE(t->SendButton.IsEnabled());
    EXPECT_EQ(history_count(), 0u);

    // An empty URL fails in the worker, which logs it.
    method.SetSelectedIndex(0);
    auto url = t->UrlBox;
    url.SetText("");
    click(t->SendButton);
    ASSERT_TRUE(wait_until([] { return history_count() == 1; }));
    // The badge already read Error after the first failure, so only the body text can show that
    // the second outcome has arrived.
    ASSERT_TRUE(wait_until([&] {
        return t->ResponseBody.Text() == "Could not send request:\n\nEnter a request URL.";
    })) << t->ResponseBody.Text();
    EXPECT_EQ(load_history().front().error, "Enter a request URL.");
    EXPECT_EQ(badge_texts(*t), std::vector<std::string>{"Error"});
    EXPECT_TRUE(errors.lines().empty());
}

TEST_F(SendTest, OutcomesFindTheirTabById) {
    StderrCapture errors;
    auto first = tab();

    // Switching tabs: the outcome still lands in the tab that sent.
    send_to(*first, "/held");
    // Once the server has counted the request, its handler is holding the reply, so the busy state
    // below can be checked without racing the response.
    ASSERT_TRUE(wait_until([&] { return server.arrived() == 1; }));
    EXPECT_FALSE(first->SendButton.IsEnabled());
    EXPECT_TRUE(shows(first->Busy));
    ASSERT_TRUE(ui::open_new_tab());
    auto second = tab();
    ASSERT_NE(second->tab_id, first->tab_id);
    // The new tab is the selected one at this point, so an outcome sent to the selection instead
    // of the sender would land in the wrong card.
    server.release(1);
    ASSERT_TRUE(wait_until([&] { return has_outcome(*first); }));
    EXPECT_EQ(first->ResponseBody.Text(), "reply 1");
    EXPECT_FALSE(has_outcome(*second));
    EXPECT_TRUE(shows(second->ResponsePlaceholder));

    // Closing the sending tab: the history line is written, nobody shows the outcome.
    const auto closed_id = second->tab_id;
    send_to(*second, "/held");
    ASSERT_TRUE(wait_until([&] { return server.arrived() == 2; }));
    ui::close_tab_by_id(closed_id);
    ASSERT_FALSE(ui::find_tab(closed_id));
    // Drops the test's own reference as well, so that it does not keep the closed tab alive when
    // the outcome comes in.
    second.reset();
    server.release(2);
    ASSERT_TRUE(wait_until([] { return history_count() == 2; }));
    // One more send through the remaining tab flushes the queue past the dropped outcome.
    send_to(*first, "/json");
    // The card still holds "reply 1" from before, so a leading brace marks the new JSON outcome.
    ASSERT_TRUE(wait_until([&] { return first->ResponseBody.Text().starts_with('{'); }));
    EXPECT_EQ(history_count(), 3u);
    EXPECT_TRUE(errors.lines().empty());
}

TEST_F(SendTest, EnterTwiceRunsTwoSendsAndTheLaterOutcomeStays) {
    auto t = tab();
    auto url = t->UrlBox;
    url.SetText(server.url("/held"));
    press_enter(t->UrlBox);
    ASSERT_TRUE(wait_until([&] { return server.arrived() == 1; }));
    press_enter(t->UrlBox); // the button is disabled, Enter still sends
    ASSERT_TRUE(wait_until([&] { return server.arrived() == 2; }));

    // Tickets follow arrival order, and the waits above make the first press ticket 1. Raising the
    // released count to 1 answers that request alone and leaves the second one held.
    server.release(1);
    ASSERT_TRUE(wait_until([&] { return t->ResponseBody.Text() == "reply 1"; }));
    EXPECT_TRUE(t->SendButton.IsEnabled()); // the first outcome leaves the busy state
    server.release(2);
    ASSERT_TRUE(wait_until([&] { return t->ResponseBody.Text() == "reply 2"; }));
    ASSERT_TRUE(wait_until([] { return history_count() == 2; }));
    // Three badges and not six: the later outcome replaces the earlier one's badges instead of
    // adding to them.
    EXPECT_EQ(badge_texts(*t).size(), 3u);
}

TEST_F(SendTest, TheSelectorsChoiceSurvivesSendsAndAnEmptyBodyShowsItsPlaceholder) {
    auto t = tab();
    auto bar = response_tabs(*t);
    ASSERT_TRUE(bar);
    auto headers_item = bar.Items().GetAt(1);
    ASSERT_EQ(headers_item.Text(), "Headers");
    headers_item.SetIsSelected(true);
    EXPECT_FALSE(t->response_shows_body);
    // Before the first outcome the placeholder is shown whichever page is chosen, and both text
    // boxes stay hidden.
    EXPECT_TRUE(shows(t->ResponsePlaceholder));
    EXPECT_FALSE(shows(t->ResponseBody));
    EXPECT_FALSE(shows(t->ResponseHeaders));

    // The first round replaces the placeholder, the second replaces an earlier response; the
    // Headers choice has to hold through both.
    for (std::size_t sent = 1; sent <= 2; ++sent) {
        send_to(*t, "/json");
        ASSERT_TRUE(wait_until(
            [&] { return history_count() == sent && has_outcome(*t) && t->SendButton.IsEnabled(); }));
        EXPECT_TRUE(shows(t->ResponseHeaders));
        EXPECT_FALSE(shows(t->ResponseBody));
        EXPECT_FALSE(shows(t->ResponsePlaceholder));
    }

    bar.Items().GetAt(0).SetIsSelected(true);
    send_to(*t, "/empty");
    // The earlier sends left JSON in the body box, so an empty text together with the third
    // history entry marks the new outcome.
    ASSERT_TRUE(wait_until([&] { return history_count() == 3 && t->ResponseBody.Text().empty(); }));
    EXPECT_TRUE(shows(t->ResponseBody));
    // An empty body keeps the body box visible with its own hint. The card's separate placeholder
    // is for a tab that has no outcome.
    EXPECT_EQ(t->ResponseBody.PlaceholderText(), "(empty response body)");
    EXPECT_EQ(badge_texts(*t)[2], "0 B");
}

TEST_F(SendTest, HeaderKeyFieldsSuggestOnTypingOnly) {
    auto t = tab();
    auto bar = ui::find_named<platform::SelectorBar>(t->tab_item.Content(), "RequestTabs");
    ASSERT_TRUE(bar);
    bar->Items().GetAt(1).SetIsSelected(true); // the Headers page
    auto key = ui::find_named<platform::AutoSuggestBox>(t->HeadersList.Children().GetAt(0), "Key");
    ASSERT_TRUE(key);
    ASSERT_TRUE(wait_until([&] { return widget_of(*key) != nullptr; }));
    auto* field = widget_of(*key);
    // Typed keys must go to the widget that takes the focus, which is the inner editor when the
    // field hands its focus on.
    QWidget* editor = field->focusProxy() ? field->focusProxy() : field;
    editor->setFocus();
    QTest::keyClicks(editor, "acc");
    // Lower-case "acc" has to find "Accept", so matching ignores case. The count and both ends of
    // the list pin the six suggestions and their order.
    ASSERT_TRUE(wait_until([&] { return key->ItemsSource().size() == 6; }));
    EXPECT_EQ(key->ItemsSource().front(), "Accept");
    EXPECT_EQ(key->ItemsSource().back(), "Access-Control-Request-Headers");

    // Loading an entry sets the key from code: no suggestions open.
    HistoryEntry entry;
    entry.method = "GET";
    entry.url = "http://example.invalid/";
    // The same three letters that brought up six suggestions when typed, so an empty list below
    // can only come from how the text was set.
    entry.headers = {{"Acc", "1", true}};
    ASSERT_TRUE(ui::load_request(*t, entry));
    auto loaded = ui::find_named<platform::AutoSuggestBox>(t->HeadersList.Children().GetAt(0), "Key");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Text(), "Acc");
    // Runs pending events first, so that a suggestion list opened late would still be caught by
    // the checks.
    platform::testing::process_events();
    EXPECT_TRUE(loaded->ItemsSource().empty());
    EXPECT_FALSE(loaded->IsSuggestionListOpen());
}

} // namespace
} // namespace larkspan::ui_test
