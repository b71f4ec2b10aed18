// The texts of the history window that need no widgets: detail lines, badges, local times, the
// search rule and the summary line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "history_window/history_rows.hpp"
#include "history_window/history_search.hpp"
#include "history_window/history_window.hpp"

namespace larkspan::ui {
namespace {

// Checks the text, badge, time and search functions behind the history list by building entries in
// memory and comparing what each function returns. Most tests run a table of cases through one
// function, so a new rule usually means a new table row. The local-time tests change TZ for the
// whole process, and their fixture puts it back. The search tests send the same query through the
// plain matching rule and through the index, which keeps the two in agreement.
HistoryEntry request(std::string method, std::string url) {
    HistoryEntry entry;
    entry.method = std::move(method);
    entry.url = std::move(url);
    entry.body_type = "None";
    return entry;
}

// Each kind of row is one KeyValue repeated, because the detail line counts rows and does not read
// them. Headers carry false as their last member, so an expected "1 header" also shows that such
// rows are counted.
HistoryEntry entry_with_rows(std::size_t params, std::size_t headers, std::size_t cookies) {
    auto entry = request("GET", "https://example.test/");
    entry.params.resize(params, KeyValue{"p", "1", true});
    entry.headers.resize(headers, KeyValue{"h", "2", false});
    entry.cookies.resize(cookies, KeyValue{"c", "3", true});
    return entry;
}

TEST(DetailLine, PartsInOrder) {
    struct Case {
        HistoryEntry entry;
        std::string expected;
    };
    auto json = entry_with_rows(2, 1, 0);
    json.body_type = "JSON";
    json.body = "{}";
    json.elapsed_ms = 87;
    auto failed = entry_with_rows(0, 0, 1);
    // Only the text before the line break may reach the detail line, and the "\r" must go with it:
    // the expected part is "connection refused".
    failed.error = "connection refused\r\nwhile connecting";
    auto text_empty = entry_with_rows(1, 0, 0);
    // The body part needs both a type other than "None" and a non-empty body. This entry has a
    // type but no body, and none_with_body has a body but no type, so neither mentions a body.
    text_empty.body_type = "Text";
    auto none_with_body = entry_with_rows(0, 3, 2);
    none_with_body.body = "abc";
    auto form = entry_with_rows(0, 0, 0);
    form.body_type = "Form URL-encoded";
    form.body = "a=1";
    // An error alone is enough to suppress the "No params, headers or body" fallback.
    auto lone_error = entry_with_rows(0, 0, 0);
    lone_error.error = "timed out";
    const Case cases[] = {
        {json, "2 params \u00B7 1 header \u00B7 JSON body \u00B7 87 ms"},
        {failed, "1 cookie \u00B7 connection refused"},
        {text_empty, "1 param"},
        {none_with_body, "3 headers \u00B7 2 cookies"},
        {form, "Form URL-encoded body"},
        {lone_error, "timed out"},
        {entry_with_rows(0, 0, 0), "No params, headers or body"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail_line(c.entry), c.expected);
}

TEST(DetailLine, ElapsedTimes) {
    // Below 1000 the time stays in whole milliseconds; from 1000 on it is seconds with two
    // decimals. 1234 gives "1.23 s", and 61234 gives "61.23 s" because there is no step up to
    // minutes. A measured 0 is still printed, unlike an entry without a time.
    const std::pair<std::uint64_t, std::string> cases[] = {
        {0, "0 ms"}, {999, "999 ms"}, {1000, "1.00 s"}, {1234, "1.23 s"}, {61234, "61.23 s"}};
    for (const auto& [ms, text] : cases) {
        auto entry = entry_with_rows(0, 0, 0);
        entry.elapsed_ms = ms;
        EXPECT_EQ(detail_line(entry), text) << ms;
    }
}

TEST(HistoryBadge, ByStatusClassAndOutcome) {
    const StatusBrushes success{"SystemFillColorSuccessBrush", "SystemFillColorSuccessBackgroundBrush"};
    const StatusBrushes attention{"SystemFillColorAttentionBrush", "SystemFillColorAttentionBackgroundBrush"};
    const StatusBrushes caution{"SystemFillColorCautionBrush", "SystemFillColorCautionBackgroundBrush"};
    const StatusBrushes critical{"SystemFillColorCriticalBrush", "SystemFillColorCriticalBackgroundBrush"};
    struct Case {
        std::optional<std::uint16_t> status;
        std::optional<std::string> error;
        HistoryBadge badge;
    };
    // The status decides by its hundreds: 2xx, 3xx and 4xx have their own brushes. 101 falls
    // outside those classes and gets the critical pair, just like 500. Without a status the text
    // is "Error" if there is an error, otherwise a dash.
    const Case cases[] = {
        {201, std::nullopt, {"201", success}},
        {302, std::nullopt, {"302", attention}},
        {404, std::nullopt, {"404", caution}},
        {500, std::nullopt, {"500", critical}},
        {101, std::nullopt, {"101", critical}},
        {std::nullopt, "refused", {"Error", critical}},
        {std::nullopt, std::nullopt, {"\u2014", critical}},
    };
    for (const auto& c : cases) {
        auto entry = entry_with_rows(0, 0, 0);
        entry.status = c.status;
        entry.error = c.error;
        EXPECT_EQ(history_badge(entry), c.badge) << c.badge.text;
    }
}

// Restores TZ after each test, since the variable belongs to the process and would otherwise
// change the times seen by later tests.
class LocalTime : public ::testing::Test {
  protected:
    void SetUp() override {
        // The value is copied because the pointer from getenv may not survive the setenv calls
        // that follow.
        if (const char* zone = std::getenv("TZ")) saved_ = zone;
    }
    void TearDown() override {
        // A variable that was not set before is removed again, and tzset then makes the C library
        // drop the test's zone.
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // Takes POSIX zone rules, which spell out offsets and change dates, so the results do not
    // depend on an installed zone database. Setting the variable is not enough: tzset makes the C
    // library read it.
    static void zone(const char* name) {
        ::setenv("TZ", name, 1);
        ::tzset();
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(LocalTime, FollowsTheZoneAndItsDaylightSaving) {
    zone("UTC0");
    EXPECT_EQ(format_local_time(0), "1970-01-01 00:00:00");
    EXPECT_EQ(format_local_time(1718028200), "2024-06-10 14:03:20");
    // Central Europe: one hour ahead in winter, two in summer.
    zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 14:03:20 UTC plus the two summer hours gives 16:03:20.
    EXPECT_EQ(format_local_time(1718028200), "2024-06-10 16:03:20");
    EXPECT_EQ(format_local_time(1704067200), "2024-01-01 01:00:00");
    // The last second before the spring change and the first after it.
    EXPECT_EQ(format_local_time(1711846799), "2024-03-31 01:59:59");
    // One second later the clock skips from 01:59:59 to 03:00:00; the hour from 02:00 does not
    // exist on that day.
    EXPECT_EQ(format_local_time(1711846800), "2024-03-31 03:00:00");
    // In POSIX rules a positive offset lies west of Greenwich, so 5 means UTC-5, and UTC-4 in
    // June: 14:03:20 becomes 10:03:20.
    zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(format_local_time(1718028200), "2024-06-10 10:03:20");
}

TEST_F(LocalTime, DatesThatCannotBeWrittenGiveNothing) {
    zone("UTC0");
    // The writable range runs from the first second of year 1 to the last of year 9999. One second
    // more would need a five-digit year and gives an empty string, as do the 64-bit extremes.
    EXPECT_EQ(format_local_time(-62135596800), "0001-01-01 00:00:00");
    EXPECT_EQ(format_local_time(253402300799), "9999-12-31 23:59:59");
    EXPECT_EQ(format_local_time(253402300800), "");
    EXPECT_EQ(format_local_time(INT64_MAX), "");
    EXPECT_EQ(format_local_time(INT64_MIN), "");
}

TEST(Rows, MarkupKeepsEntryTextsFromBreakingIt) {
    auto entry = entry_with_rows(0, 0, 0);
    entry.url = R"(https://a.test/?q="x"&y=<z>)";
    entry.method = "{Binding}";
    auto markup = history_row_markup(entry);
    // The text sits inside a double-quoted attribute, so a raw quote would end it early and a raw
    // & or < would make the markup invalid.
    EXPECT_NE(markup.find(R"(Text="https://a.test/?q=&quot;x&quot;&amp;y=&lt;z&gt;")"), std::string::npos);
    // A value that starts with a brace would be read as a markup extension; the leading {} makes
    // it plain text.
    EXPECT_NE(markup.find(R"(Text="{}{Binding}")"), std::string::npos);
    EXPECT_NE(favorite_row_markup(Favorite{"<b>&", entry}).find(R"(Text="&lt;b&gt;&amp;")"),
              std::string::npos);
}

TEST(Rows, CharactersThatMarkupCannotHoldBecomeReplacementCharacters) {
    // Tab, CR and LF are allowed in markup and stay. The explicit lengths keep the control bytes
    // and the NUL inside the strings. A broken UTF-8 lead byte costs one replacement character,
    // and the "(" after it survives.
    const std::pair<std::string, std::string> cases[] = {
        {"plain \t\r\n text", "plain \t\r\n text"},
        {std::string("a\x01z\x1F", 4), "a\uFFFDz\uFFFD"},
        {std::string("nul\0", 4), "nul\uFFFD"},
        {"\uFFFE\uFFFF\uFFFD\U0001F600", "\uFFFD\uFFFD\uFFFD\U0001F600"},
        {"bad \xC3(", "bad \uFFFD("},
    };
    for (const auto& [text, safe] : cases)
        EXPECT_EQ(markup_safe(text), safe) << text;
}

TEST(UnicodeLower, FullMapping) {
    EXPECT_EQ(unicode_lower("GET /API"), "get /api");
    EXPECT_EQ(unicode_lower("\u00C4RGER"), "\u00E4rger");
    // Full mapping: one capital becomes two code points.
    EXPECT_EQ(unicode_lower("\u0130STANBUL"), "i\u0307stanbul");
    EXPECT_EQ(unicode_lower("\u1E9E"), "\u00DF");
    EXPECT_EQ(unicode_lower("\U00010400"), "\U00010428");
    // The key is trimmed as well as lowered, and trimming covers the no-break space and the
    // ideographic space, not just ASCII blanks.
    EXPECT_EQ(search_key("  \u00A0Caf\u00C9\u3000 "), "caf\u00E9");
}

TEST(EntryMatches, EveryFieldAndNothingAcrossFields) {
    auto entry = request("PATCH", "https://Shop.test/orders");
    // The last member is false here, yet "page" must still match: a row is searched whatever that
    // flag says.
    entry.params = {{"Page", "2", false}};
    entry.headers = {{"X-Trace", "abc", true}};
    entry.cookies = {{"session", "Z\u00DCRICH", true}};
    entry.body_type = "JSON";
    entry.body = "{\"sku\": 404}";
    entry.status = 201;
    entry.error = "Refused";
    // A query is one substring, not a list of words, so "shop orders" fails. "patchhttps" and
    // "2x-trace" would match only if neighbouring fields were glued together. "404" is found in
    // the body, while "json" fails because the body type is not searched.
    const std::pair<const char*, bool> cases[] = {
        {"", true},         {"   ", true},          {"patch", true},       {"SHOP.TEST", true},
        {"201", true},      {"refused", true},      {"page", true},        {"x-trace", true},
        {"ABC", true},      {"session", true},      {"z\u00FCrich", true}, {"404", true},
        {" orders ", true}, {"shop orders", false}, {"patchhttps", false}, {"2x-trace", false},
        {"500", false},     {"json", false},
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(entry_matches(entry, query), expected) << '"' << query << '"';
        // The index that the window scans agrees with the rule.
        auto index = index_history({entry});
        // find_matches takes a key that is already trimmed and lowered, whereas entry_matches
        // takes the query as typed.
        EXPECT_EQ(find_matches(index, search_key(query), ROW_LIMIT).count, expected ? 1U : 0U) << query;
    }
}

TEST(FavoriteMatches, NameOrEntry) {
    Favorite favorite{"Nightly Orders", request("GET", "https://a.test/x")};
    EXPECT_TRUE(favorite_matches(favorite, "NIGHTLY"));
    EXPECT_TRUE(favorite_matches(favorite, "a.test"));
    EXPECT_TRUE(favorite_matches(favorite, "  "));
    // The name ends in "Orders" and the URL begins with "https", but a match may not span the two.
    EXPECT_FALSE(favorite_matches(favorite, "orders https"));
    auto index = index_favorites({favorite, Favorite{"other", {}}});
    auto matches = find_matches(index, search_key("nightly"), ROW_LIMIT);
    EXPECT_EQ(matches.count, 1U);
    // The results are positions in the indexed vector, here 0 for the first favorite.
    EXPECT_EQ(matches.first, std::vector<std::size_t>{0});
}

TEST(FindMatches, CountsAllAndKeepsTheFirstInOrder) {
    std::vector<HistoryEntry> history(1200, request("GET", "https://a.test/"));
    // Marks positions 0, 3, 6 and so on, which is 400 of 1200. The word appears twice in each
    // body, so a count of 800 would mean that occurrences are counted instead of entries.
    for (std::size_t i = 0; i < history.size(); i += 3)
        history[i].body = "needle needle";
    auto index = index_history(history);
    auto matches = find_matches(index, "needle", ROW_LIMIT);
    EXPECT_EQ(matches.count, 400U);
    ASSERT_EQ(matches.first.size(), 400U);
    EXPECT_EQ(matches.first[1], 3U);
    // An empty key matches everything. The count covers all entries even though the list of
    // positions stops at the limit.
    auto all = find_matches(index, "", ROW_LIMIT);
    EXPECT_EQ(all.count, 1200U);
    EXPECT_EQ(all.first.size(), ROW_LIMIT);
    EXPECT_EQ(find_matches(index, "get", 2).first, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(find_matches(SearchIndex{}, "get", 2).count, 0U);
}

TEST(ConfirmationTexts, CountAndName) {
    EXPECT_EQ(clear_history_message(1),
              "Delete 1 request from the history? Favorites are kept. This can't be undone.");
    EXPECT_EQ(clear_history_message(2),
              "Delete 2 requests from the history? Favorites are kept. This can't be undone.");
    // Quotes inside the name are shown as they are, without escaping.
    EXPECT_EQ(delete_favorite_message("Nightly \"run\""), "Delete the favorite \"Nightly \"run\"\"?");
}

TEST(SummaryText, Cases) {
    constexpr std::string_view empty = "No requests yet. Requests you send are saved here.";
    struct Case {
        std::size_t total, matches;
        const char* query;
        std::string expected;
    };
    // An empty list gives the same text whatever the query, and a blank query counts as none. The
    // noun follows the total, hence "1 of 1 request". The "newest 500" note depends on the
    // matches, not the total: 501 adds it and 500 does not.
    const Case cases[] = {
        {0, 0, "", std::string(empty)},
        {0, 0, "abc", std::string(empty)},
        {1, 1, "", "1 request. Double-click one to load it."},
        {1, 0, "zzz", "No matches among 1 request."},
        {3, 3, "  ", "3 requests. Double-click one to load it."},
        {10, 2, "x", "2 of 10 requests match. Double-click one to load it."},
        {1, 1, "x", "1 of 1 request match. Double-click one to load it."},
        {1200, 1200, "", "1200 requests. Double-click one to load it. Showing the newest 500."},
        {1200, 501, "a", "501 of 1200 requests match. Double-click one to load it. Showing the newest 500."},
        {1200, 500, "a", "500 of 1200 requests match. Double-click one to load it."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary_text(c.total, c.matches, c.query, empty, "request"), c.expected) << c.expected;
    EXPECT_EQ(summary_text(2, 0, "q", "", "favorite"), "No matches among 2 favorites.");
}

} // namespace
} // namespace larkspan::ui
