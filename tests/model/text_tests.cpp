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

// The one sequence check behind the records, the JSON reader and the markup reader: each boundary
// of the well-formed ranges, and how much of an ill-formed start one replacement covers.
TEST(Utf8, MeasuresEachSequenceAtItsBoundaries) {
    struct Case {
        std::string_view bytes;
        int length;
    } cases[] = {
        {"\x7F", 1},
        {"\xC2\x80", 2},
        {"\xDF\xBF", 2},
        {"\xE0\xA0\x80", 3},
        {"\xED\x9F\xBF", 3},
        {"\xEE\x80\x80", 3},
        {"\xF0\x90\x80\x80", 4},
        {"\xF4\x8F\xBF\xBF", 4},
        {"\x80", -1},
        {"\xC1\xBF", -1},
        {"\xF5\x80\x80\x80", -1},
        {"\xFF", -1},
        {"\xE0\x9F\xBF", -1},
        {"\xED\xA0\x80", -1},
        {"\xF0\x8F\xBF\xBF", -1},
        {"\xF4\x90\x80\x80", -1},
        {"\xC2", -1},
        {"\xE2\x82", -2},
        {"\xF0\x9F\x98", -3},
        {"\xF0\x9F\x98"
         "x",
         -3},
        {"\xE2\x82"
         "x",
         -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(utf8_sequence(p, c.bytes.size()), c.length);
    }
    const std::string_view pile = "\xF0\x9F\x98\x80";
    EXPECT_EQ(decode_utf8(reinterpret_cast<const unsigned char*>(pile.data()), 4), U'\U0001F600');
}

TEST(Hex, ReadsFourDigitsOfEitherCaseAndPairsSurrogates) {
    EXPECT_EQ(hex4("00e9"), 0xE9);
    EXPECT_EQ(hex4("D83D"), 0xD83D);
    EXPECT_EQ(hex4("aBcD"), 0xABCD);
    for (std::string_view bad : {"12g4", "-123", " 123",
                                 "12\0"
                                 "4"})
        EXPECT_EQ(hex4(bad.data()), -1) << bad;
    EXPECT_TRUE(is_leading_surrogate(0xD800) && is_leading_surrogate(0xDBFF));
    EXPECT_FALSE(is_leading_surrogate(0xDC00) || is_trailing_surrogate(0xDBFF) ||
                 is_trailing_surrogate(0xE000));
    EXPECT_EQ(combine_surrogates(0xD83D, 0xDE00), U'\U0001F600');
    EXPECT_EQ(combine_surrogates(0xDBFF, 0xDFFF), U'\U0010FFFF');
}

TEST(AsciiCase, ComparesLettersOnlyWithoutCase) {
    EXPECT_TRUE(equals_ignoring_ascii_case("Content-Type", "content-TYPE"));
    EXPECT_FALSE(equals_ignoring_ascii_case("content-type", "content-typ"));
    EXPECT_FALSE(equals_ignoring_ascii_case("[", "{")); // 0x5B and 0x7B differ only by the case bit
    EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9")); // É and é: ASCII only
}
