/*
 * Checks the text search against tables of cases, a brute-force reference and its own fresh
 * results. `find_in_text` gives matches as byte ranges, which the other functions turn into a
 * current match, viewer offsets or a line and column. When a longer query is searched, the earlier
 * result can be handed back in to be refined, so several tests compare that path with a search
 * from nothing.
 */
#include <gtest/gtest.h>

#include <random>

#include "http/text_find.hpp"

using namespace larkspan;

namespace {

// Turns half-open byte ranges back into text. A match can be longer in bytes than the query: "k"
// finds the three bytes of the Kelvin sign, and a wrong end would show here as a cut character.
std::vector<std::string> matched_texts(std::string_view text, const FindResult& result) {
    std::vector<std::string> out;
    for (const TextMatch& m : result.matches)
        out.emplace_back(text.substr(m.begin, m.end - m.begin));
    return out;
}

// Every match by brute force: each offset where the folded characters agree, then leftmost first.
std::vector<TextMatch> reference_matches(std::string_view text, std::string_view query, bool match_case) {
    std::vector<TextMatch> out;
    // Starts below this offset lie inside a match already taken. With "aaaaa" and "aa", 0 is taken
    // and this becomes 2, then 2 is taken and it becomes 4, where one character is left, so two
    // matches result.
    std::size_t free_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i < free_from) continue;
        // `i` is below the size, so the subtraction cannot wrap, and a false result keeps the
        // inner loop from reading past the end. An empty query would match at every offset here,
        // so callers pass at least one character.
        bool equal = text.size() - i >= query.size();
        for (std::size_t k = 0; equal && k < query.size(); ++k) {
            char a = text[i + k], b = query[k];
            if (!match_case) {
                // Folds ASCII letters only, 'A' (65) to 'a' (97), so this reference is valid for
                // ASCII text and queries alone.
                if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
                if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
            }
            equal = a == b;
        }
        if (equal) {
            out.push_back({i, i + query.size()});
            free_from = i + query.size();
        }
    }
    return out;
}

} // namespace

TEST(TextFind, MatchesWithAndWithoutCase) {
    struct Case {
        const char* what;
        std::string text, query;
        bool match_case;
        // The matched texts in the order they occur in `text`.
        std::vector<std::string> found;
    } cases[] = {
        {"ascii, any case", "Name name NAME nAmE", "name", false, {"Name", "name", "NAME", "nAmE"}},
        {"ascii, case", "Name name NAME", "name", true, {"name"}},
        {"no overlap, leftmost first", "aaaaa", "aa", true, {"aa", "aa"}},
        {"no overlap, any case", "AaAaA", "aa", false, {"Aa", "Aa"}},
        {"query longer than text", "ab", "abc", false, {}},
        {"empty text", "", "a", false, {}},
        {"empty query", "abc", "", false, {}},
        {"at the very end", "xxab", "ab", false, {"ab"}},
        {"punctuation", "{\"id\": 1}, {\"id\": 2}", "\"id\":", false, {"\"id\":", "\"id\":"}},
        {"accented, any case", "Caf\u00c9 caf\u00e9 CAFE", "caf\u00e9", false, {"Caf\u00c9", "caf\u00e9"}},
        {"accented, case", "Caf\u00c9 caf\u00e9", "caf\u00e9", true, {"caf\u00e9"}},
        {"greek sigma forms", "\u03a3\u03c3\u03c2", "\u03c3", false, {"\u03a3", "\u03c3", "\u03c2"}},
        {"cyrillic", "\u041f\u0420\u0418\u0412\u0415\u0422 \u043f\u0440\u0438\u0432\u0435\u0442",
         "\u043f\u0440\u0438\u0432\u0435\u0442", false,
         {"\u041f\u0420\u0418\u0412\u0415\u0422", "\u043f\u0440\u0438\u0432\u0435\u0442"}},
        // Outside ASCII but folding into it: a query in ASCII still finds them.
        {"kelvin sign", "5 \u212a or 5 K or 5 k", "k", false, {"\u212a", "K", "k"}},
        {"long s", "\u017ftar Star", "star", false, {"\u017ftar", "Star"}},
        {"kelvin inside a word", "o\u212aay", "OKAY", false, {"o\u212aay"}},
        {"kelvin, case", "\u212a K", "K", true, {"K"}},
        // One character for one: no expansion.
        {"sharp s is not ss", "Stra\u00dfe STRASSE", "strasse", false, {"STRASSE"}},
        {"capital sharp s", "\u1e9e \u00df", "\u00df", false, {"\u1e9e", "\u00df"}},
        {"astral characters", "\U0001F600x\U0001F600", "\U0001F600", false, {"\U0001F600", "\U0001F600"}},
        {"deseret case", "\U00010400\U00010428", "\U00010428", false, {"\U00010400", "\U00010428"}},
        {"invalid query bytes", "a\uFFFDb", "a\xFF" "b", false, {"a\uFFFDb"}},
    };
    // The last row shows how a broken query is read: the lone byte FF counts as U+FFFD, so it
    // finds that character in the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FindResult result = find_in_text(c.text, c.query, c.match_case);
        EXPECT_EQ(matched_texts(c.text, result), c.found);
    }
}

// The refinement a keystroke takes must find what a fresh search finds.
TEST(TextFind, ExtendingTheQueryRefinesToWhatAFreshSearchFinds) {
    struct Case {
        const char* what;
        std::string text;
        // Typed in this order; each query extends the one before it, which is what allows
        // refinement.
        std::vector<std::string> keystrokes;
        bool match_case;
    } cases[] = {
        // "aa" alone would keep only the match at 0 and miss "aab" at 1.
        {"overlapping starts", "aaab aab", {"a", "aa", "aab"}, true},
        {"overlapping, any case", "AAAB aAb", {"a", "aa", "aab"}, false},
        {"words", "user 12, user 123, User 1", {"u", "us", "use", "user", "user ", "user 1", "user 12"}, false},
        {"kelvin", "o\u212aay okay OKAY", {"o", "ok", "oka", "okay"}, false},
        {"multi-byte", "\u00e9t\u00e9 \u00c9T\u00c9", {"\u00e9", "\u00e9t", "\u00e9t\u00e9"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts out empty, so the first keystroke is searched with a previous result that holds
        // no query yet.
        FindResult previous;
        for (const std::string& query : c.keystrokes) {
            SCOPED_TRACE(query);
            FindResult refined = find_in_text(c.text, query, c.match_case, &previous);
            const FindResult fresh = find_in_text(c.text, query, c.match_case);
            EXPECT_EQ(refined.matches, fresh.matches);
            // The candidates are what the next keystroke may build on, so a loss there must show
            // now and not only in a later match.
            EXPECT_EQ(refined.candidates, fresh.candidates);
            // Moved only after the comparisons, which still need `refined`, and after the call,
            // which reads `previous` through the pointer.
            previous = std::move(refined);
        }
    }
    // A query that does not extend the last one, or a changed case setting, searches afresh.
    const std::string text = "abc ABC abd";
    const FindResult ab = find_in_text(text, "ab", false);
    // "ab" starts at 0, 4 and 8, while "bd" starts at 9, so narrowing the old result could not
    // find it.
    EXPECT_EQ(find_in_text(text, "bd", false, &ab).matches, (std::vector<TextMatch>{{9, 11}}));
    EXPECT_EQ(find_in_text(text, "ABC", true, &ab).matches, (std::vector<TextMatch>{{4, 7}}));
    // A shorter query must also bring back what it matches on its own: offsets 0, 4 and 8.
    EXPECT_EQ(find_in_text(text, "a", false, &ab).matches.size(), 3u);
}

TEST(TextFind, AgreesWithBruteForceOnRandomAsciiText) {
    // The fixed seed gives the same texts on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 299, so empty texts and texts shorter than the query occur too.
        std::string text(static_cast<std::size_t>(random() % 300), ' ');
        for (char& c : text)
            c = "aAbB \n"[random() % 6];
        // One to four letters, never empty, as the reference needs. The tiny alphabet makes
        // matches and overlapping starts frequent.
        std::string query(1 + random() % 4, ' ');
        for (char& c : query)
            c = "aAbB"[random() % 4];
        const bool match_case = random() % 2 == 0;
        SCOPED_TRACE(text + " / " + query);
        EXPECT_EQ(find_in_text(text, query, match_case).matches, reference_matches(text, query, match_case));
    }
}

// The index is that of the first match ending after the offset. The matches are 0-2, 3-5 and 6-8:
// offset 1 is still inside match 0, offset 2 is at its end and gives 1, and from 8 on the result
// is 3, the number of matches.
TEST(TextFind, CurrentMatchFromAPosition) {
    const std::string text = "ab ab ab";
    const FindResult result = find_in_text(text, "ab", true);
    struct Case {
        std::size_t offset, index;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {5, 2}, {7, 2}, {8, 3}, {100, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(match_index_from(result, c.offset), c.index) << c.offset;
}

TEST(TextFind, ViewerOffsetsCountUtf16UnitsAndLineFeeds) {
    // é takes one unit in two bytes, € one in three, 😀 two in four.
    const std::string text = "a\u00e9b\n\u20acx\r\n\U0001F600yz\ny";
    // The two "y" stand at bytes 15 and 18. Before the first come 4 units for the first line, 4
    // for the second with its carriage return and line feed, and 2 for the emoji, which makes 10.
    const FindResult result = find_in_text(text, "y", true);
    ASSERT_EQ(result.matches.size(), 2u);
    EXPECT_EQ(to_viewer_ranges(text, result.matches), (std::vector<ViewerRange>{{10, 11}, {13, 14}}));
    struct Case {
        std::size_t byte;
        // Line and column both count from zero, the column in UTF-16 units. Byte 15 follows the
        // four-byte emoji and so is column 2; an offset past the end, such as 999, gives the end
        // of the text.
        LineColumn at;
    } cases[] = {
        {0, {0, 0}},  {1, {0, 1}},  {3, {0, 2}},   {4, {0, 3}},  {5, {1, 0}},
        {8, {1, 1}},  {9, {1, 2}},  {11, {2, 0}},  {15, {2, 2}}, {17, {2, 4}},
        {18, {3, 0}}, {19, {3, 1}}, {999, {3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(line_column_of(text, c.byte), c.at);
    }
    // A match that itself holds a two-unit character: it starts at 8 and spans 2 + 1 units.
    const FindResult wide = find_in_text(text, "\U0001F600y", true);
    EXPECT_EQ(to_viewer_ranges(text, wide.matches), (std::vector<ViewerRange>{{8, 11}}));
}
