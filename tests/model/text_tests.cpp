#include <gtest/gtest.h>

#include "model/text.hpp"

using namespace larkspan;

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"  PUT ", "PUT"},
        {"\t\n\v\f\r x \r\n", "x"},
        {"\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000a b\u0085", "a b"},
        {"\u200B z", "\u200B z"}, // zero width space is not White_Space
        {"   ", ""},
        {"", ""},
        {"\xFF ", "\xFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

// The word-at-a-time ASCII path must hand over to the exact check at every offset: a fault at
// the start, the middle or the end of an 8-byte word, or in a tail shorter than a word.
TEST(Utf8, EveryOffsetAroundTheAsciiFastPath) {
    const std::pair<std::string, bool> inserts[] = {
        {"\xC3\xA9", true}, {"\xE2\x82\xAC", true},  {"\xF0\x9F\x98\x80", true}, {"\xFF", false},
        {"\xC3", false},    {"\xED\xA0\x80", false}, {"\xC0\xAF", false},        {"\x80", false}};
    for (const auto& [insert, valid] : inserts)
        for (std::size_t before = 0; before <= 17; ++before)
            for (const std::size_t after : {0u, 1u, 7u, 8u, 9u}) {
                const std::string text = std::string(before, 'a') + insert + std::string(after, 'b');
                SCOPED_TRACE(testing::Message() << before << " + " << insert.size() << " + " << after);
                EXPECT_EQ(is_valid_utf8(text), valid);
                EXPECT_EQ(is_valid_utf8(text + text), valid);
            }
    EXPECT_TRUE(is_valid_utf8(std::string(1000, 'x')));
    EXPECT_TRUE(is_valid_utf8(""));
}

TEST(Utf8, ReplacesEachMaximalInvalidSubpart) {
    EXPECT_TRUE(is_valid_utf8("é€😀"));
    EXPECT_FALSE(is_valid_utf8("\xC3"));
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));     // overlong
    EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a\uFFFD" "b");
    EXPECT_EQ(to_valid_utf8("\xE2\x82"), "\uFFFD");
    EXPECT_EQ(to_valid_utf8("\xF0\x9F\x98" "x"), "\uFFFD" "x");
    EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");
}
