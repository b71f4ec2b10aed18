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
