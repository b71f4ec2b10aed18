// The history and favorites window on real widgets, offscreen, over a real data folder.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "history_window/history_rows.hpp"
#include "history_window/history_window.hpp"
#include "storage/favorites.hpp"
#include "storage/history.hpp"
#include "ui/markup.hpp"
#include "ui/ui_fixture.hpp"

namespace larkspan::ui_test {
namespace {

using ui::find_named;

// Drives the history window as a user would, with key presses, clicks and page changes, and checks
// what its elements show and what ends up on disk. A test seeds the log and the favorites first,
// because the window reads them when it opens, and then uses the fixture's helpers to find
// elements by name. HistoryWindowTest waits for the index when it opens the window;
// LargeHistoryTest can also skip that wait to see the state before the worker reports. The fixed
// timestamp in this builder gives each row a known time.
HistoryEntry request(std::string method, std::string url) {
    HistoryEntry entry;
    entry.timestamp = 1718028200;
    entry.method = std::move(method);
    entry.url = std::move(url);
    entry.body_type = "None";
    return entry;
}

// Writes the log so that load_history gives `newest_first` back in that order.
void seed_history(const std::vector<HistoryEntry>& newest_first) {
    // append_history adds at the end of the log, so the vector is walked backwards and its first
    // element is written last. A failed ASSERT leaves only this helper; the calling test goes on.
    for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it)
        ASSERT_TRUE(append_history(*it));
}

// Creates the missing parent folders, which lets a test turn the log's own path into a folder by
// writing a file below it. The temporary stream is closed at the end of its statement, so the text
// is on disk before the next step reads it.
void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every TextBlock text of an element tree, in document order.
void collect_texts(const platform::UIElement& element, std::vector<std::string>& texts) {
    // Descends through borders and panels only; other kinds of element add nothing to the list.
    if (auto block = element.as<platform::TextBlock>()) {
        texts.push_back(block->Text());
    } else if (auto border = element.as<platform::Border>()) {
        collect_texts(border->Child(), texts);
    } else if (auto panel = element.as<platform::Panel>()) {
        auto children = panel->Children();
        for (std::uint32_t i = 0; i < children.Size(); ++i)
            collect_texts(children.GetAt(i), texts);
    }
}

// The tests index into this result, so the order of the text blocks in a row matters. A history
// row gives method, URL, details, badge and time, which makes [1] the URL; in a favorite's row [1]
// is the name.
std::vector<std::string> texts_of(const platform::UIElement& element) {
    std::vector<std::string> texts;
    collect_texts(element, texts);
    return texts;
}

// Shared steps for tests that need both the main window and the history window. The helpers look
// elements up afresh on each call, so they follow the window that is open now and hold nothing
// over from a closed one.
class HistoryWindowTest : public MainWindowTest {
  protected:
    // As at start-up: the main window reaches this window through its hooks.
    void SetUp() override {
        ui::install_history_window_hooks();
        MainWindowTest::SetUp();
    }

    // The history window goes first, while the main window it belongs with still exists. Several
    // tests have already closed it by then, so closing must also work with no window open.
    void TearDown() override {
        ui::close_history_window();
        MainWindowTest::TearDown();
    }

    // After this returns, the summary counts the whole history and the action button has its final
    // state. Use open_unindexed to look at the window before that.
    static void open() {
        auto opened = ui::open_history_window();
        ASSERT_TRUE(opened.has_value()) << platform::to_text(opened.error());
        ASSERT_TRUE(wait_until([] { return ui::history_window().IsVisible(); }));
        // A history of more than a page is indexed on a worker after the window shows.
        ASSERT_TRUE(wait_until(ui::history_indexed));
    }

    static void reopen() {
        ui::close_history_window();
        open();
    }

    // ASSERT needs a function that returns void, so a missing element is recorded with EXPECT and
    // an empty T is returned; the test then carries on with that empty handle.
    template <class T> static T named(const char* name) {
        auto found = find_named<T>(ui::history_window().Content(), name);
        EXPECT_TRUE(found.has_value()) << name;
        return found ? *found : T{};
    }

    static std::string summary() { return named<platform::TextBlock>("Summary").Text(); }
    static platform::ListView list() { return named<platform::ListView>("HistoryList"); }
    static std::uint32_t row_count() { return list().Items().Size(); }
    // Reads the list's items, not its widgets, so it also works for rows that are far out of view.
    static std::vector<std::string> row_texts(std::uint32_t index) {
        return texts_of(list().Items().GetAt(index));
    }
    static bool action_enabled() { return named<platform::Button>("ActionButton").IsEnabled(); }
    static std::string action_label() { return named<platform::TextBlock>("ActionLabel").Text(); }
    static platform::TextBox search_box() { return named<platform::TextBox>("SearchBox"); }

    // Replaces the whole text in one step. Most tests read the summary directly afterwards without
    // waiting, so the filter has to be applied before SetText returns.
    static void search(const std::string& text) { search_box().SetText(text); }

    // Finds the page by its visible text. A name that fits no page selects nothing and reports
    // nothing, so a renamed page shows up only in the checks that follow.
    static void select_page(const std::string& text) {
        auto items = named<platform::SelectorBar>("Pages").Items();
        for (std::uint32_t i = 0; i < items.Size(); ++i)
            if (items.GetAt(i).Text() == text) items.GetAt(i).SetIsSelected(true);
    }

    static QWidget* window_widget() {
        return static_cast<QWidget*>(platform::testing::window_widget(ui::history_window()));
    }

    // The key is sent to the element's own widget, whichever one has the focus.
    static void key_on(const platform::UIElement& element, Qt::Key key) {
        auto* widget = widget_of(element);
        ASSERT_NE(widget, nullptr);
        QTest::keyClick(widget, key);
    }

    // A visible widget of the window by objectName (dialog parts included), or null.
    static QWidget* visible_named(const char* name) {
        auto* top = window_widget();
        if (!top) return nullptr;
        // Several widgets may carry the same name, and hidden ones are passed over, so null means
        // that none is on screen.
        for (auto* widget : top->findChildren<QWidget*>(QString::fromUtf8(name)))
            if (widget->isVisible()) return widget;
        return nullptr;
    }

    static bool dialog_open() { return visible_named("DialogCard") != nullptr; }
    static bool dialog_error_shown() { return visible_named("DialogError") != nullptr; }

    // The text of a dialog's text block, where the platform's widget exposes it.
    static std::optional<std::string> dialog_text(const char* name) {
        // The two failures differ on purpose for the callers. A widget that is not visible gives
        // an empty string, so the comparison fails; a widget without a text property gives
        // nullopt, so the caller skips the comparison.
        auto* widget = visible_named(name);
        if (!widget) return std::string();
        auto text = widget->property("text");
        if (!text.isValid()) return std::nullopt;
        return text.toString().toStdString();
    }

    static void press_primary() {
        // The dialog may not be on screen yet, so the button is awaited and then looked up again
        // for the click.
        ASSERT_TRUE(wait_until([] { return visible_named("PrimaryButton") != nullptr; }));
        QTest::mouseClick(visible_named("PrimaryButton"), Qt::LeftButton);
    }
};

// Exit in the main window reaches this window through the close hook that start-up installs.
TEST_F(HistoryWindowTest, ExitClosesTheHistoryWindowToo) {
    auto opened = ui::open_history_window();
    ASSERT_TRUE(opened.has_value()) << platform::to_text(opened.error());
    ASSERT_TRUE(ui::history_window_open());
    ASSERT_TRUE(ui::dispatch_menu_action(ui::MenuAction::Exit).has_value());
    // Both windows must be gone: the main window no longer visible and the history window
    // forgotten.
    EXPECT_TRUE(wait_until([] { return !state().window.IsVisible() && !ui::history_window_open(); }));
}

TEST_F(HistoryWindowTest, SummaryRowsAndActionByHistorySize) {
    auto needle = request("GET", "https://a.test/needle");
    struct Case {
        std::size_t entries;
        std::string query;
        std::string summary;
        std::uint32_t rows;
        bool enabled;
    };
    // The button stays enabled when a search finds nothing, because it clears the whole history
    // and not the rows shown. Only an empty history disables it. 1200 entries still give no more
    // than 500 rows.
    const Case cases[] = {
        {0, "", "No requests yet. Requests you send are saved here.", 0, false},
        {1, "", "1 request. Double-click one to load it.", 1, true},
        {1, "nothing here", "No matches among 1 request.", 0, true},
        {3, "", "3 requests. Double-click one to load it.", 3, true},
        {10, "NEEDLE", "2 of 10 requests match. Double-click one to load it.", 2, true},
        {1200, "", "1200 requests. Double-click one to load it. Showing the newest 500.", 500, true},
    };
    for (const auto& c : cases) {
        ui::close_history_window();
        // Each case starts from an empty log; without this the entries of the earlier cases would
        // add up.
        ASSERT_TRUE(clear_history());
        std::vector<HistoryEntry> history(c.entries, request("POST", "https://a.test/other"));
        // Two entries at positions 2 and 7 carry the searched word, which gives "2 of 10".
        if (c.entries == 10) history[2] = history[7] = needle;
        seed_history(history);
        open();
        search(c.query);
        EXPECT_EQ(summary(), c.summary);
        EXPECT_EQ(row_count(), c.rows) << c.summary;
        EXPECT_EQ(action_enabled(), c.enabled) << c.summary;
        // The first row is selected without any user action, and -1 stands for no rows. Enter in
        // the search box relies on this.
        EXPECT_EQ(list().SelectedIndex(), c.rows > 0 ? 0 : -1) << c.summary;
        EXPECT_EQ(action_label(), "Clear history");
    }
}

// The action button's icon and label sit on its middle line, in either palette and either label.
TEST_F(HistoryWindowTest, ActionLabelIsCentredInItsButton) {
    open();
    auto* button = widget_of(named<platform::Button>("ActionButton"));
    ASSERT_NE(button, nullptr);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        platform::testing::set_dark_theme(dark);
        for (const char* page : {"History", "Favorites"}) {
            SCOPED_TRACE(page);
            select_page(page);
            // Lets the layout catch up with the new page and theme before anything is measured.
            platform::testing::process_events();
            auto* label = widget_of(named<platform::TextBlock>("ActionLabel"));
            ASSERT_NE(label, nullptr);
            // The label's rectangle is moved into the button's coordinates so that the two centres
            // can be compared.
            const QRect shown(label->mapTo(button, QPoint(0, 0)), label->size());
            // QRect works in whole pixels and rounds its centre, so one pixel of difference is
            // allowed.
            EXPECT_LE(std::abs(shown.center().y() - button->rect().center().y()), 1)
                << "label " << shown.top() << ".." << shown.bottom() << " in a button of "
                << button->height();
            // A label stretched over the whole button would pass the centre check wherever its
            // text sat. Limiting it to about one line of its font rules that out.
            EXPECT_LE(shown.height(), label->fontMetrics().height() + 2);
        }
        // The loop ends on the Favorites page, and the picture is meant to show the history's
        // action button.
        select_page("History");
        platform::testing::process_events();
        EXPECT_TRUE(platform::testing::save_screenshot(
            ui::history_window(),
            std::string(LARKSPAN_BINARY_DIR) +
                (dark ? "/looks-history-action-dark.png" : "/looks-history-action-light.png")));
    }
    // The theme outlives this window, so the light one is put back for the tests that follow.
    platform::testing::set_dark_theme(false);
}

TEST_F(HistoryWindowTest, TypedSearchMatchesStatusUrlAndBodyIgnoringCase) {
    auto status = request("GET", "https://a.test/missing");
    status.status = 404;
    auto body = request("POST", "https://a.test/API/items");
    body.body = R"({"code": 404})";
    body.body_type = "JSON";
    // "404" occurs once as a status, once in a URL and once in a body, and the fourth entry has
    // none: three of four. "api" occurs only in the last two URLs, once in capitals.
    std::vector<HistoryEntry> history{status, request("GET", "https://a.test/404/page"), body,
                                      request("GET", "https://a.test/api/ok")};
    history.back().status = 200;
    seed_history(history);
    open();
    EXPECT_EQ(search_box().PlaceholderText(),
              "Search by method, URL, status, parameter, header, cookie or body");

    auto* box = widget_of(search_box());
    ASSERT_NE(box, nullptr);
    // Real key presses, one at a time, check the path from the keyboard to the filter; the later
    // searches set the text directly.
    QTest::keyClicks(box, "404");
    ASSERT_TRUE(wait_until([] { return summary() == "3 of 4 requests match. Double-click one to load it."; }))
        << summary();
    EXPECT_EQ(row_texts(0)[1], "https://a.test/missing");

    // The spaces around the last spelling are trimmed before matching, so all three find the same
    // two rows.
    for (const char* query : {"API", "api", "  aPi  "}) {
        search(query);
        EXPECT_EQ(summary(), "2 of 4 requests match. Double-click one to load it.") << query;
    }
    // A search of blanks only counts as no search, so all four rows return.
    search("   ");
    EXPECT_EQ(summary(), "4 requests. Double-click one to load it.");
    EXPECT_EQ(row_count(), 4U);
}

TEST_F(HistoryWindowTest, RowTextsOfHistoryAndFavorites) {
    ::setenv("TZ", "UTC0", 1);
    auto created = request("POST", R"(https://a.test/?q="x"&y=1)");
    created.status = 201;
    created.params = {{"a", "1", true}, {"b", "2", false}};
    created.headers = {{"Accept", "*/*", true}};
    created.body_type = "JSON";
    created.body = "{}";
    created.elapsed_ms = 87;
    auto failed = request("GET", "");
    // The row shows the first line of the error only, while the tooltip checked below keeps both
    // lines.
    failed.error = "connection refused\nafter 3 tries";
    failed.elapsed_ms = 61234;
    // Braces have a meaning in the row markup; the texts must still come out exactly as entered.
    auto neither = request("{verb}", "{{base}}/users");
    neither.elapsed_ms = 1000;
    // A control character cannot be held in markup, so the row shows a replacement character in
    // its place.
    auto odd = request("GET", std::string("https://a.test/\x01x"));
    seed_history({created, failed, neither, odd});
    ASSERT_TRUE(add_favorite(Favorite{"Nightly & \"Orders\"", created}));
    open();

    // The builder's timestamp 1718028200 written in UTC, hence the fixed zone above.
    const std::string time = "2024-06-10 14:03:20";
    EXPECT_EQ(row_texts(0), (std::vector<std::string>{
                                "POST", R"(https://a.test/?q="x"&y=1)",
                                "2 params \u00B7 1 header \u00B7 JSON body \u00B7 87 ms", "201", time}));
    // An empty URL gets a placeholder. The elapsed time comes before the error, and the badge says
    // "Error" because there is no status.
    EXPECT_EQ(row_texts(1), (std::vector<std::string>{"GET", "(no URL)", "61.23 s \u00B7 connection refused",
                                                      "Error", time}));
    EXPECT_EQ(row_texts(2), (std::vector<std::string>{"{verb}", "{{base}}/users", "1.00 s", "\u2014", time}));
    EXPECT_EQ(row_texts(3)[1], "https://a.test/\uFFFDx");
    auto* first = widget_of(list().Items().GetAt(0));
    auto* second = widget_of(list().Items().GetAt(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The tooltip is the URL for a request that got an answer and the full error for one that
    // failed.
    EXPECT_EQ(first->toolTip().toStdString(), created.url);
    EXPECT_EQ(second->toolTip().toStdString(), *failed.error);

    select_page("Favorites");
    ASSERT_EQ(row_count(), 1U);
    // The name takes the place of the URL, which moves to the front of the detail line. There are
    // four texts and not five: a favorite's row has no status badge, although the saved entry has
    // status 201.
    EXPECT_EQ(row_texts(0),
              (std::vector<std::string>{
                  "POST", "Nightly & \"Orders\"",
                  created.url + " \u00B7 2 params \u00B7 1 header \u00B7 JSON body \u00B7 87 ms", time}));
    ::unsetenv("TZ");
}

TEST_F(HistoryWindowTest, FavoritesPageKeepsTheSearchAndFindsByName) {
    auto plain = request("GET", "https://a.test/reports");
    seed_history({plain});
    ASSERT_TRUE(add_favorite(Favorite{"Other", request("GET", "https://b.test/")}));
    // Favorites added later are listed first, so this one stands above "Other".
    ASSERT_TRUE(add_favorite(Favorite{"Nightly Orders", plain}));
    open();
    search("NIGHTLY");
    EXPECT_EQ(summary(), "No matches among 1 request.");
    // The search finds nothing here, but the button clears the whole history and so stays enabled.
    EXPECT_TRUE(action_enabled());

    select_page("Favorites");
    EXPECT_EQ(search_box().Text(), "NIGHTLY");
    EXPECT_EQ(summary(), "1 of 2 favorites match. Double-click one to load it.");
    EXPECT_EQ(row_texts(0)[1], "Nightly Orders");
    EXPECT_EQ(action_label(), "Delete favorite");
    EXPECT_EQ(search_box().PlaceholderText(),
              "Search by name, method, URL, parameter, header, cookie or body");
    // On this page the button acts on the selected favorite, so a search without matches disables
    // it, unlike on the history page.
    search("nothing");
    EXPECT_FALSE(action_enabled());

    select_page("History");
    EXPECT_EQ(search_box().Text(), "nothing");
    EXPECT_EQ(action_label(), "Clear history");

    // A favorite saved from the main window shows at once.
    ASSERT_TRUE(add_favorite(Favorite{"Fresh", plain}));
    // Called while the history page is showing; the new favorite must be there once the other page
    // is selected.
    ui::favorites_changed();
    select_page("Favorites");
    search("");
    EXPECT_EQ(summary(), "3 favorites. Double-click one to load it.");
    EXPECT_EQ(row_texts(0)[1], "Fresh");
}

TEST_F(HistoryWindowTest, DamagedFavoritesShowOnTheirPageOnly) {
    seed_history({request("GET", "https://a.test/")});
    // JSON that breaks off in the middle. The history page must not notice it, since the two lists
    // come from different files.
    write_file(favorites_path(), "[{\"name\": ");
    open();
    EXPECT_EQ(summary(), "1 request. Double-click one to load it.");
    select_page("Favorites");
    // Only the start is compared, because what follows is the detail of the parse failure.
    EXPECT_TRUE(
        summary().starts_with("Could not read favorites: " + favorites_path().string() + " is damaged: "))
        << summary();
    EXPECT_EQ(row_count(), 0U);
    EXPECT_FALSE(action_enabled());
    EXPECT_EQ(action_label(), "Delete favorite");
    // With no rows there is nothing to delete, so the key must not bring up a dialog.
    key_on(list(), Qt::Key_Delete);
    EXPECT_FALSE(dialog_open());
}

TEST_F(HistoryWindowTest, OpeningARowLoadsTheSelectedTabAndCloses) {
    auto tab = ui::selected_tab();
    ASSERT_NE(tab, nullptr);
    // Loading an entry fills in the request only. This text is checked after each case to show
    // that the response part was left alone.
    tab->ResponseBody.SetText("earlier response");
    auto first = request("PUT", "https://a.test/first");
    auto second = request("DELETE", "https://a.test/second");
    seed_history({first, second});
    ASSERT_TRUE(add_favorite(Favorite{"Fav", request("PATCH", "https://a.test/favorite")}));

    enum class Way { EnterInSearch, EnterInList, DoubleClick, FavoriteEnter };
    struct Case {
        Way way;
        std::string url;
        std::string method;
    };
    // Enter in the search box opens the first row, which is selected by default; the two list
    // cases open the second history row. The favorite is the only row on its page.
    const Case cases[] = {{Way::EnterInSearch, first.url, "PUT"},
                          {Way::EnterInList, second.url, "DELETE"},
                          {Way::DoubleClick, second.url, "DELETE"},
                          {Way::FavoriteEnter, "https://a.test/favorite", "PATCH"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.way));
        open();
        // The handle is kept because the window is forgotten once a row is opened, and its
        // visibility is checked after that.
        auto window = ui::history_window();
        if (c.way == Way::FavoriteEnter) select_page("Favorites");
        if (c.way != Way::EnterInSearch) list().SetSelectedIndex(1);
        if (c.way == Way::FavoriteEnter) list().SetSelectedIndex(0);
        switch (c.way) {
        case Way::EnterInSearch:
            key_on(search_box(), Qt::Key_Return);
            break;
        case Way::EnterInList:
        case Way::FavoriteEnter:
            key_on(list(), Qt::Key_Return);
            break;
        case Way::DoubleClick: {
            // A row has no widget until the list has been laid out, and the click position is
            // worked out from that widget.
            platform::testing::process_events();
            auto* row = widget_of(list().Items().GetAt(1));
            auto* area = qobject_cast<QAbstractScrollArea*>(widget_of(list()));
            ASSERT_NE(row, nullptr);
            ASSERT_NE(area, nullptr);
            // A scroll area takes mouse events on its viewport, so the centre of the row is
            // converted to the viewport's coordinates.
            QTest::mouseDClick(area->viewport(), Qt::LeftButton, {},
                               row->mapTo(area->viewport(), row->rect().center()));
            break;
        }
        }
        ASSERT_TRUE(wait_until([] { return !ui::history_window_open(); })) << c.url;
        EXPECT_FALSE(window.IsVisible());
        // The entry goes into the tab that was already selected; no other tab is opened or
        // selected for it.
        EXPECT_EQ(ui::selected_tab(), tab);
        EXPECT_EQ(tab->UrlBox.Text(), c.url);
        EXPECT_EQ(tab->MethodBox.Text(), c.method);
        EXPECT_EQ(tab->ResponseBody.Text(), "earlier response");
        EXPECT_NE(tab->ResponsePlaceholder.Visibility(), platform::Visibility::Collapsed);
    }
}

TEST_F(HistoryWindowTest, HistoryButtonBringsTheOpenWindowBack) {
    auto tab = ui::selected_tab();
    ASSERT_NE(tab, nullptr);
    auto button = find_named<platform::Button>(tab->tab_item.Content(), "HistoryButton");
    ASSERT_TRUE(button.has_value());
    auto* widget = widget_of(*button);
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    ASSERT_TRUE(wait_until([] { return ui::history_window_open(); }));
    auto first = ui::history_window();
    // Neither a second click nor a direct call may make another window; both must leave the first
    // one in place and visible.
    QTest::mouseClick(widget, Qt::LeftButton);
    ASSERT_TRUE(ui::open_history_window().has_value());
    EXPECT_TRUE(platform::same_object(ui::history_window(), first));
    EXPECT_TRUE(first.IsVisible());

    // Its own close button forgets it; the next click opens a new one.
    first.Close();
    ASSERT_TRUE(wait_until([] { return !ui::history_window_open(); }));
    QTest::mouseClick(widget, Qt::LeftButton);
    ASSERT_TRUE(wait_until([] { return ui::history_window_open(); }));
    // The old handle is still held here, so this compares two different windows and not one window
    // with itself.
    EXPECT_FALSE(platform::same_object(ui::history_window(), first));

    // Closing the main window closes this one too.
    state().window.Close();
    EXPECT_TRUE(wait_until([] { return !ui::history_window_open(); }));
}

TEST_F(HistoryWindowTest, DeleteKeyActsOnTheFavoritesPageOnly) {
    seed_history({request("GET", "https://a.test/")});
    ASSERT_TRUE(add_favorite(Favorite{"Keep", request("GET", "https://a.test/keep")}));
    ASSERT_TRUE(add_favorite(Favorite{"Nightly", request("GET", "https://a.test/nightly")}));
    open();
    // On the history page the key does nothing: no dialog appears, and the log still holds its
    // entry.
    key_on(list(), Qt::Key_Delete);
    platform::testing::process_events();
    EXPECT_FALSE(dialog_open());
    EXPECT_EQ(load_history().size(), 1U);

    select_page("Favorites");
    // "Nightly" was added last, so it is the first row and the one selected by default.
    key_on(list(), Qt::Key_Delete);
    ASSERT_TRUE(wait_until(dialog_open));
    // The wording is compared only where the widget exposes its text.
    if (auto message = dialog_text("Message")) {
        EXPECT_EQ(*message, ui::delete_favorite_message("Nightly"));
    }
    {
        // A second dialog over the same window is refused; the refusal is one line on stderr.
        StderrCapture captured;
        key_on(list(), Qt::Key_Delete);
        auto lines = captured.lines();
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_TRUE(lines[0].starts_with("history window: ")) << lines[0];
    }

    // The file changed behind the window's back: the delete fails inside the dialog.
    auto saved = load_favorites();
    ASSERT_TRUE(saved);
    // The good list was loaded just before, so that it can be written back below for the second
    // attempt.
    write_file(favorites_path(), "not json");
    press_primary();
    ASSERT_TRUE(wait_until(dialog_error_shown));
    if (auto error = dialog_text("DialogError")) {
        EXPECT_TRUE(error->starts_with("Could not delete the favorite: " + favorites_path().string() +
                                       " is damaged: "))
            << *error;
    }
    // A failed delete keeps the dialog open with its error and leaves both rows in the list, so
    // the user can try again.
    EXPECT_TRUE(dialog_open());
    EXPECT_EQ(row_count(), 2U);

    // With the file repaired, the same button in the same dialog succeeds, which shows that a
    // failure does not use the dialog up.
    ASSERT_TRUE(write_favorites(favorites_path(), *saved));
    press_primary();
    ASSERT_TRUE(wait_until([] { return !dialog_open(); }));
    auto left = load_favorites();
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1U);
    EXPECT_EQ(left->front().name, "Keep");
    EXPECT_EQ(summary(), "1 favorite. Double-click one to load it.");
}

TEST_F(HistoryWindowTest, ClearingAsksAndReportsAFailureInTheDialog) {
    seed_history({request("GET", "https://a.test/1"), request("GET", "https://a.test/2")});
    ASSERT_TRUE(add_favorite(Favorite{"Kept", request("GET", "https://a.test/kept")}));
    open();
    auto* action = widget_of(named<platform::Button>("ActionButton"));
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(wait_until(dialog_open));
    if (auto message = dialog_text("Message")) {
        EXPECT_EQ(*message, ui::clear_history_message(2));
    }

    // A log that cannot be deleted: a folder with something in it stands in its place.
    std::filesystem::remove(history_path());
    // Deleting a single path fails on a folder that is not empty, and this works whatever rights
    // the test runs with.
    write_file(history_path() / "blocker", "x");
    press_primary();
    ASSERT_TRUE(wait_until(dialog_error_shown));
    if (auto error = dialog_text("DialogError")) {
        EXPECT_TRUE(error->starts_with("Could not clear history: ")) << *error;
    }
    EXPECT_TRUE(dialog_open());
    // The rows stay as long as the log has not been cleared.
    EXPECT_EQ(row_count(), 2U);

    // Nothing is left at the log's path now, and the second attempt still succeeds: a log that
    // does not exist counts as cleared.
    std::filesystem::remove_all(history_path());
    press_primary();
    ASSERT_TRUE(wait_until([] { return !dialog_open(); }));
    EXPECT_EQ(summary(), "No requests yet. Requests you send are saved here.");
    EXPECT_FALSE(action_enabled());
    EXPECT_EQ(row_count(), 0U);
    auto favorites = load_favorites();
    ASSERT_TRUE(favorites);
    // Clearing the history must leave the favorites alone, as the question in the dialog promises.
    EXPECT_EQ(favorites->size(), 1U);
}

// More entries than a page: the window shows the newest at once and indexes the rest on a
// worker; its posts arrive only through the event loop, so what the window shows before the loop
// runs is the first frame.
class LargeHistoryTest : public HistoryWindowTest {
  protected:
    // More than twice the row limit, so a large part of the history can be reached only through
    // the index.
    static constexpr int ENTRIES = 1200;
    // The number rises with age reversed: item 1199 is the newest and item 0 the oldest, so row n
    // of the unfiltered list shows item 1199 - n.
    static std::string url_of(int i) { return "https://a.test/item/" + std::to_string(i); }
    void SetUp() override {
        HistoryWindowTest::SetUp();
        std::vector<HistoryEntry> history;
        // Counts down so that the vector is newest first, as seed_history expects. Item 0 alone
        // has PATCH and the "/oldest" ending, which makes it easy to tell when something beyond
        // the newest 500 was found.
        for (int i = ENTRIES - 1; i >= 0; --i)
            history.push_back(request(i == 0 ? "PATCH" : "GET", url_of(i) + (i == 0 ? "/oldest" : "")));
        seed_history(history);
    }
    static void open_unindexed() {
        auto opened = ui::open_history_window();
        ASSERT_TRUE(opened.has_value()) << platform::to_text(opened.error());
        // Nothing here may wait, since waiting would run the event loop and let the worker's posts
        // in. The check stops the helper if the index is there already, because the callers test
        // the state before it.
        ASSERT_FALSE(ui::history_indexed());
    }
};

TEST_F(LargeHistoryTest, ShowsTheNewestAtOnceThenTheWholeHistoryKeepingTheSelection) {
    open_unindexed();
    EXPECT_EQ(row_count(), ui::ROW_LIMIT);
    EXPECT_EQ(row_texts(0)[1], url_of(ENTRIES - 1));
    // The last row shown is item 1200 - 500 = 700.
    EXPECT_EQ(row_texts(ui::ROW_LIMIT - 1)[1], url_of(ENTRIES - static_cast<int>(ui::ROW_LIMIT)));
    EXPECT_EQ(summary(), "Showing the newest 500 requests. Indexing the whole history: 0%");
    // The count that Clear history asks about is known only with the index.
    EXPECT_FALSE(action_enabled());
    // Moves the selection away from the default first row, so that a reset by the arriving index
    // would be noticed.
    list().SetSelectedIndex(3);

    ASSERT_TRUE(wait_until(ui::history_indexed));
    EXPECT_EQ(summary(), "1200 requests. Double-click one to load it. Showing the newest 500.");
    EXPECT_TRUE(action_enabled());
    EXPECT_EQ(row_count(), ui::ROW_LIMIT);
    EXPECT_EQ(list().SelectedIndex(), 3);
    // Row 3 is item 1200 - 4 = 1196, the same request as before the index arrived.
    EXPECT_EQ(row_texts(3)[1], url_of(ENTRIES - 4));
}

// The rows are made as they come into view; a selection made by the keyboard far down the list,
// before the index arrives, stays on its row once the whole history is indexed, and opens it.
TEST_F(LargeHistoryTest, RowsAreMadeInViewAndTheKeyboardSelectionSurvivesTheIndex) {
    open_unindexed();
    EXPECT_EQ(row_count(), ui::ROW_LIMIT);
    auto* area = qobject_cast<QAbstractScrollArea*>(widget_of(list()));
    ASSERT_NE(area, nullptr);
    area->setFocus();
    // End must reach row 499 although the rows down there had no widgets yet.
    QTest::keyClick(area, Qt::Key_End);
    const auto last = static_cast<std::int32_t>(ui::ROW_LIMIT) - 1;
    EXPECT_EQ(list().SelectedIndex(), last);
    QTest::keyClick(area, Qt::Key_PageUp);
    QTest::keyClick(area, Qt::Key_Up);
    const std::int32_t selected = list().SelectedIndex();
    // How far Page Up goes depends on the height of the rows and the window, so only a range is
    // checked: with 499 as the last row, anything from 460 to 496 passes.
    EXPECT_LT(selected, last - 2);
    EXPECT_GT(selected, last - 40);
    // Makes sure that the keyboard steps above really happened before the index; otherwise the
    // checks below would show nothing about surviving it.
    EXPECT_FALSE(ui::history_indexed());

    ASSERT_TRUE(wait_until(ui::history_indexed));
    EXPECT_EQ(summary(), "1200 requests. Double-click one to load it. Showing the newest 500.");
    EXPECT_EQ(list().SelectedIndex(), selected);
    const auto row = static_cast<std::uint32_t>(selected);
    EXPECT_EQ(row_texts(row)[1], url_of(ENTRIES - 1 - selected));
    // Only about a screenful of rows has widgets: the last ones, where the keyboard went.
    ASSERT_TRUE(wait_until([&] { return widget_of(list().Items().GetAt(row)) != nullptr; }));
    // The first row may never have been given a widget, or may have one that is now hidden; both
    // are fine.
    auto* first = static_cast<QWidget*>(widget_of(list().Items().GetAt(0)));
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_LT(platform::testing::realized_row_count(list()), 40);

    auto tab = ui::selected_tab();
    ASSERT_NE(tab, nullptr);
    // Enter must open the selected row far down the list, not the first one.
    QTest::keyClick(area, Qt::Key_Return);
    ASSERT_TRUE(wait_until([] { return !ui::history_window_open(); }));
    EXPECT_EQ(tab->UrlBox.Text(), url_of(ENTRIES - 1 - selected));
}

TEST_F(LargeHistoryTest, SearchCoversTheNewestFirstAndTheWholeHistoryOnceIndexed) {
    open_unindexed();
    search("/OLDEST");
    // Item 0 lies outside the newest 500, so it cannot be found yet, and the text says how far the
    // search reached.
    EXPECT_EQ(summary(), "No matches among the newest 500 requests. Indexing the whole history: 0%");
    EXPECT_EQ(row_count(), 0U);
    search("item/11");
    // 1100..1199 and 110..119 match; only the first hundred are among the newest 500.
    EXPECT_EQ(summary(), "100 of the newest 500 requests match. Indexing the whole history: 0%");

    ASSERT_TRUE(wait_until(ui::history_indexed));
    // The search stays in force when the index arrives, without being typed again. The total is
    // 100 from 1100 to 1199, 10 from 110 to 119, and item 11 itself: 111.
    EXPECT_EQ(summary(), "111 of 1200 requests match. Double-click one to load it.");
    EXPECT_EQ(row_count(), 111U);
    search("/OLDEST");
    EXPECT_EQ(summary(), "1 of 1200 requests match. Double-click one to load it.");
    ASSERT_EQ(row_count(), 1U);

    // The row's record is read from the log when it is opened.
    auto tab = ui::selected_tab();
    ASSERT_NE(tab, nullptr);
    // The single match is selected by default, so Enter in the search box opens it.
    key_on(search_box(), Qt::Key_Return);
    ASSERT_TRUE(wait_until([] { return !ui::history_window_open(); }));
    EXPECT_EQ(tab->UrlBox.Text(), url_of(0) + "/oldest");
    EXPECT_EQ(tab->MethodBox.Text(), "PATCH");
}

TEST_F(LargeHistoryTest, ClearingCountsTheWholeHistory) {
    // Waits for the index, because the button is disabled until the count is known.
    open();
    auto* action = widget_of(named<platform::Button>("ActionButton"));
    ASSERT_NE(action, nullptr);
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(wait_until(dialog_open));
    if (auto message = dialog_text("Message")) {
        // The question names all 1200 requests, not just the 500 that have rows.
        EXPECT_EQ(*message, ui::clear_history_message(ENTRIES));
    }
    press_primary();
    ASSERT_TRUE(wait_until([] { return !dialog_open(); }));
    EXPECT_EQ(summary(), "No requests yet. Requests you send are saved here.");
    EXPECT_EQ(row_count(), 0U);
    // Clearing removes the log file itself instead of leaving an empty one.
    EXPECT_FALSE(std::filesystem::exists(history_path()));
}

// Closing, switching pages or reopening while the worker runs: its posts find no window of theirs.
TEST_F(LargeHistoryTest, TheWindowGoesOrChangesWhileIndexing) {
    open_unindexed();
    ui::close_history_window();
    EXPECT_FALSE(ui::history_window_open());
    // Runs whatever the worker has posted so far, now that its window is gone; the posts must be
    // dropped without harm.
    platform::testing::process_events();

    open_unindexed();
    select_page("Favorites");
    EXPECT_EQ(summary(), "No favorites yet. Use the Favorite button next to Send to save a request.");
    ASSERT_TRUE(wait_until(ui::history_indexed));
    // The index finished while the favorites were showing, so it must not write its own summary
    // over theirs.
    EXPECT_EQ(summary(), "No favorites yet. Use the Favorite button next to Send to save a request.");
    // The finished index is used as soon as the history page returns, with no second wait.
    select_page("History");
    EXPECT_EQ(summary(), "1200 requests. Double-click one to load it. Showing the newest 500.");

    ui::close_history_window();
    // Closes a window again while its worker may still be running, then opens another. The last
    // window must end up with its own complete index, whatever the earlier workers still post.
    open_unindexed();
    ui::close_history_window();
    open();
    EXPECT_EQ(summary(), "1200 requests. Double-click one to load it. Showing the newest 500.");
}

TEST_F(HistoryWindowTest, Screenshots) {
    std::vector<HistoryEntry> history;
    for (int i = 0; i < 30; ++i) {
        auto entry = request(i % 3 ? "GET" : "POST", "https://api.example.test/orders/" + std::to_string(i));
        // Every fifth entry, from number 4 on, failed and has neither status nor time; the others
        // cycle through one status of each class, so the picture shows all the badge colours.
        if (i % 5 == 4) {
            entry.error = "Could not connect to server";
        } else {
            entry.status = static_cast<std::uint16_t>(i % 4 == 0   ? 201
                                                      : i % 4 == 1 ? 304
                                                      : i % 4 == 2 ? 404
                                                                   : 500);
            // Grows by 97 ms per entry, so both units appear: entry 0 takes 40 ms and entry 10
            // takes 1010 ms, shown as "1.01 s".
            entry.elapsed_ms = static_cast<std::uint64_t>(40 + i * 97);
        }
        entry.headers = {{"Accept", "application/json", true}};
        history.push_back(entry);
    }
    seed_history(history);
    ASSERT_TRUE(add_favorite(Favorite{"Create order", history[0]}));
    ASSERT_TRUE(add_favorite(Favorite{"List orders", history[1]}));
    open();
    const std::string folder = LARKSPAN_BINARY_DIR;
    // Checks only that the picture could be saved; its contents are not compared with anything.
    EXPECT_TRUE(
        platform::testing::save_screenshot(ui::history_window(), folder + "/history_window_history.png"));
    select_page("Favorites");
    // The page change has to be laid out and drawn before the second picture is taken.
    platform::testing::process_events();
    EXPECT_TRUE(
        platform::testing::save_screenshot(ui::history_window(), folder + "/history_window_favorites.png"));
}

} // namespace
} // namespace larkspan::ui_test
