// The matching rule of header-name suggestions.
#include <gtest/gtest.h>

#include "ui/header_suggestions.hpp"

namespace larkspan::ui {
namespace {

using Names = std::vector<std::string>;

// Each case pairs the typed text with the full expected list in order, so a test fails on a wrong
// rank as well as on a missing or extra name. The names come from the program's own table, so
// adding one there can change these lists.
struct Case {
    std::string_view typed;
    Names expected;
};

// Case and outer whitespace don't count. "accept" drops Accept, since nothing is left to complete,
// while "acc" still offers it; "content-md5" therefore gives an empty list.
TEST(HeaderSuggestions, PrefixMatchesComeBeforeInnerMatchesAndExactNamesAreLeftOut) {
    const Case cases[] = {
        {"acc",
         {"Accept", "Accept-Encoding", "Accept-Language", "Accept-Charset", "Access-Control-Request-Method",
          "Access-Control-Request-Headers"}},
        {"accept", {"Accept-Encoding", "Accept-Language", "Accept-Charset"}},
        {"ACCEPT", {"Accept-Encoding", "Accept-Language", "Accept-Charset"}},
        {"type", {"Content-Type"}},
        {"te",
         {"Content-Type", "Content-Length", "X-Requested-With", "Idempotency-Key", "Content-Encoding",
          "Content-Language", "Content-Disposition", "Content-MD5"}},
        {"e",
         {"Expect", "Accept", "Content-Type", "User-Agent", "Cache-Control", "Accept-Encoding",
          "Accept-Language", "Cookie", "Referer", "Connection", "Content-Length", "If-None-Match"}},
        {"  type\t", {"Content-Type"}},
        {"\xC2\xA0type\xE3\x80\x80", {"Content-Type"}}, // no-break and ideographic spaces
        {"   ", {}},
        {"", {}},
        {"content-md5", {}},
        {"zzz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(header_suggestions(c.typed), c.expected) << "typed: " << c.typed;
}

TEST(HeaderSuggestions, TheListIsCutAtTheLimit) {
    for (std::string_view typed : {"e", "a", "c", "-"}) {
        EXPECT_LE(header_suggestions(typed).size(), MAX_SUGGESTIONS) << typed;
    }
    // The loop above would also pass with short lists; "-" has enough matches to reach the limit
    // exactly.
    EXPECT_EQ(header_suggestions("-").size(), MAX_SUGGESTIONS);
}

} // namespace
} // namespace larkspan::ui
