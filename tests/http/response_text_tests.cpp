#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "http/json_body.hpp"
#include "http/json_layout.hpp"
#include "http/json_layout_stream.hpp"
#include "http/response_text.hpp"
#include "model/text.hpp"

using namespace larkspan;
using namespace std::chrono_literals;

TEST(StatusText, UsesOwnReasonTable) {
    EXPECT_EQ(format_status_text(200, reason_phrase(200)), "200 OK");
    EXPECT_EQ(format_status_text(299, reason_phrase(299)), "299 ");
    EXPECT_EQ(reason_phrase(203), "Non Authoritative Information");
    EXPECT_EQ(reason_phrase(418), "I'm a teapot");
    EXPECT_EQ(reason_phrase(511), "Network Authentication Required");
    EXPECT_EQ(reason_phrase(306), "");
    EXPECT_EQ(reason_phrase(0), "");
}

TEST(ElapsedText, RoundsAfterChoosingTheUnit) {
    struct Case {
        std::chrono::nanoseconds in;
        std::string_view out;
    } cases[] = {
        {400us, "0 ms"},    {87600us, "88 ms"},         {999600us, "1000 ms"}, {1000ms, "1.00 s"},
        {1234ms, "1.23 s"}, {61s, "61.00 s"},           {0ns, "0 ms"},         {999499999ns, "999 ms"},
        {1005ms, "1.00 s"}, {3600s + 1ms, "3600.00 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_elapsed_text(c.in), c.out) << c.in.count();
}

TEST(SizeText, Units) {
    struct Case {
        std::uint64_t in;
        std::string_view out;
    } cases[] = {{0, "0 B"},
                 {1023, "1023 B"},
                 {1024, "1.0 KB"},
                 {1536, "1.5 KB"},
                 {1'048'575, "1024.0 KB"},
                 {1'048'576, "1.0 MB"},
                 {52'428'800, "50.0 MB"},
                 {1'153'434, "1.1 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(format_size_text(c.in), c.out) << c.in;
}

TEST(HeadersText, StatusLineBlankLineAndFields) {
    EXPECT_EQ(
        format_headers_text("HTTP/1.1", 200, "OK",
                            {{"content-type", "text/html"}, {"set-cookie", "a=1"}, {"set-cookie", "b=2"}}),
        "HTTP/1.1 200 OK\n\ncontent-type: text/html\nset-cookie: a=1\nset-cookie: b=2\n");
    EXPECT_EQ(format_headers_text("HTTP/1.0", 299, "", {}), "HTTP/1.0 299 \n\n");
}

namespace {
const std::vector<NameValue> JSON = {{"Content-Type", "application/json; charset=utf-8"}};
const std::vector<NameValue> TEXT = {{"content-type", "text/plain"}};
} // namespace

TEST(BodyText, LaysOutSortedJson) {
    EXPECT_EQ(format_body_text(R"({"b":1,"a":[true,null]})", JSON),
              "{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}");
    EXPECT_EQ(format_body_text(" \n [1,{}, [] ,{\"x\":{}}]", TEXT),
              "[\n  1,\n  {},\n  [],\n  {\n    \"x\": {}\n  }\n]");
    EXPECT_EQ(format_body_text("42\n", {{"CONTENT-TYPE", "Application/Problem+JSON"}}), "42");
    EXPECT_EQ(format_body_text("42\n", TEXT), "42\n");
    EXPECT_EQ(format_body_text("\"x\"", {{"content-type", "text/plain"}, {"content-type", "x/json"}}),
              "\"x\"");
    EXPECT_EQ(format_body_text("", JSON), "");
    // Unicode white space may lead into the JSON decision, but JSON itself allows only four.
    EXPECT_EQ(format_body_text("\u00A0[1]", TEXT), "\u00A0[1]");
}

namespace {
const std::string_view NOT_JSON[] = {
    "{",       "{\"a\":1} x", "[1,]",       "{\"a\" 1}",     "[01]",
    "[1.]",    "[\"\\x\"]",   "[\"a\nb\"]", "[\"\\ud800\"]", "[\"\\udc00\\ud800\"]",
    "[1e400]", "[-1e309]",    "[tru]",      "{\"a\":1,}",    "[1] [2]",
    "{1:2}",   "[\"\\u12\"]", "[NaN]",      "[+1]",          "[.5]",
    // more open brackets than the node tape has room for a valid text of this size
    "[[[[[[[[]", "{\"\":{\"\":{\"\":[[[[[[[["};
} // namespace

TEST(BodyText, ShowsWhatDoesNotParseAsReceived) {
    for (std::string_view body : NOT_JSON)
        EXPECT_EQ(format_body_text(body, JSON), body);
}

TEST(BodyText, DuplicateKeysLastWinsAndKeysSortByBytes) {
    EXPECT_EQ(format_body_text(R"({"a":1,"b":2,"a":3})", JSON), "{\n  \"a\": 3,\n  \"b\": 2\n}");
    // "\u0062" is b: keys compare decoded; é (C3 A9) sorts after z; upper case before lower.
    EXPECT_EQ(format_body_text(R"({"\u00e9":1,"z":2,"Z":3,"\u0062":4,"b":5})", JSON),
              "{\n  \"Z\": 3,\n  \"b\": 5,\n  \"z\": 2,\n  \"\u00E9\": 1\n}");
}

TEST(BodyText, StringsUseTheRecordEscaping) {
    EXPECT_EQ(format_body_text(
                  R"(["\u00e9\/\"\\\b\f\n\r\t\u0001\u001F\u007f\ud83d\ude00 \u0000 \u005C\u0022"])", JSON),
              "[\n  \"\u00E9/\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f\x7F\U0001F600 \\u0000 \\\\\\\"\"\n]");
    EXPECT_EQ(format_body_text("{\"k\\n\":\"v\"}", JSON), "{\n  \"k\\n\": \"v\"\n}");
}

namespace {
struct NumberCase {
    std::string_view in, out;
};
const NumberCase NUMBERS[] = {
    {"0", "0"},
    {"-0", "0"},
    {"-12", "-12"},
    {"9223372036854775807", "9223372036854775807"},
    {"-9223372036854775808", "-9223372036854775808"},
    {"18446744073709551615", "18446744073709551615"},
    {"18446744073709551616", "1.8446744073709552e19"},
    {"-9223372036854775809", "-9.223372036854776e18"},
    {"1.50", "1.5"},
    {"1E3", "1000.0"},
    {"2.0", "2.0"},
    {"0.00001", "0.00001"},
    {"0.000001", "1e-6"},
    {"0.0", "0.0"},
    {"-0.0", "-0.0"},
    {"1e21", "1e21"},
    {"1.5e-7", "1.5e-7"},
    {"1e16", "1e16"},
    {"9999999999999998.0", "9999999999999998.0"},
    {"123456.789e3", "123456789.0"},
    {"-2.5E+2", "-250.0"},
    {"1e-400", "0.0"},
    {"-1e-400", "-0.0"},
    {"1.7976931348623157e308", "1.7976931348623157e308"},
    {"5e-324", "5e-324"},
    {"0.1", "0.1"},
    {"100000000000000000000000", "1e23"},
    {"1.0e-5", "0.00001"},
    {"123e-310", "1.23e-308"},
};
} // namespace

TEST(BodyText, Numbers) {
    for (const auto& c : NUMBERS) {
        EXPECT_EQ(format_body_text(c.in, JSON), c.out) << c.in;
        EXPECT_EQ(format_body_text("[" + std::string(c.in) + "]", JSON),
                  "[\n  " + std::string(c.out) + "\n]");
    }
}

TEST(BodyText, NestingUpTo128) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string deepest = format_body_text(nested(128), JSON);
    EXPECT_NE(deepest, nested(128));
    EXPECT_NE(deepest.find(std::string(2 * 127, ' ') + "[]"), std::string::npos);
    EXPECT_EQ(format_body_text(nested(129), JSON), nested(129));
    const std::string objects = std::string(200'000, '{');
    EXPECT_EQ(format_body_text(objects, JSON), objects); // refused, not a stack overflow
}

TEST(BodyText, CapsAtACharacterBoundary) {
    const std::string ascii(2'000'001, 'a');
    const std::string capped = format_body_text(ascii, TEXT);
    EXPECT_EQ(capped.size(), 2'000'029u);
    EXPECT_EQ(capped.substr(0, 2'000'000), ascii.substr(0, 2'000'000));
    EXPECT_EQ(capped.substr(2'000'000), "\n\n\u2026 (truncated for display)");
    EXPECT_EQ(TRUNCATION_NOTICE.size(), 29u);

    EXPECT_EQ(format_body_text(std::string(2'000'000, 'a'), TEXT).size(), 2'000'000u);

    // Byte 2,000,000 is the middle of a three-byte character: the cut moves to its start.
    std::string multi(1'999'999, 'a');
    multi += "\u20AC\u20AC";
    const std::string cut = format_body_text(multi, TEXT);
    EXPECT_EQ(cut, std::string(1'999'999, 'a') + std::string(TRUNCATION_NOTICE));
    EXPECT_TRUE(is_valid_utf8(cut));
}

TEST(BodyText, CapsLaidOutJsonLikeTheFullLayout) {
    std::string body = "{";
    for (int i = 0; i < 120'000; ++i) {
        if (i) body += ',';
        body += "\"k" + std::to_string(i) + "\":[\"v\u00E9\",1.5," + std::to_string(i) + "]";
    }
    body += '}';
    const auto full = layout_json(body);
    ASSERT_TRUE(full);
    ASSERT_GT(full->size(), DISPLAY_CAP);
    std::string expected = full->substr(0, DISPLAY_CAP);
    while ((static_cast<unsigned char>((*full)[expected.size()]) & 0xC0) == 0x80)
        expected.pop_back();
    expected += TRUNCATION_NOTICE;
    EXPECT_EQ(format_body_text(body, JSON), expected);
    // One string far larger than the cap.
    const std::string huge = "[\"" + std::string(3'000'000, 'x') + "\"]";
    EXPECT_EQ(format_body_text(huge, JSON), ("[\n  \"" + std::string(3'000'000, 'x')).substr(0, DISPLAY_CAP) +
                                                std::string(TRUNCATION_NOTICE));
    // A fault at the very end still shows the body as received, capped.
    const std::string broken = body + ",";
    EXPECT_EQ(format_body_text(broken, JSON), broken.substr(0, DISPLAY_CAP) + std::string(TRUNCATION_NOTICE));
}

namespace {

struct LayoutCase {
    std::string name;
    std::string text;
};

// Large texts whose layouts take the parser's and the writer's less common paths.
std::vector<LayoutCase> large_layout_cases() {
    const auto repeat = [](std::string_view item, int count, std::string_view separator) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            if (i) out += separator;
            out += item;
            out += std::to_string(i);
        }
        return out;
    };
    const auto nested = [](int depth, const std::string& leaf) {
        std::string out;
        for (int i = 0; i < depth; ++i)
            out += "{\"z\":" + std::to_string(i) + ",\"s\\u00e9\":\"caf\\u00e9 \\ud83d\\ude00\",\"a\":";
        out += leaf;
        out += std::string(static_cast<std::size_t>(depth), '}');
        return out;
    };
    const std::string numbers = "[" + repeat("", 30'000, ",") + "]";
    return {
        // Scalars beyond the budget: the rest of each open array is left for later, and again.
        {"array of numbers", numbers},
        {"arrays of arrays", "[" + repeat("[[1,[2,\"x\"]],", 8'000, "],") + "]]"},
        // The member that sorts first comes last in the document, after the budget is spent.
        {"late member first", "{\"b\":" + numbers + ",\"a\":{\"y\":" + numbers + ",\"x\":[true,null]}}"},
        // Keys after the budget still take part in sorting, duplicates in the last-wins rule.
        {"wide object", "{" + repeat("\"k\":[1],\"k", 20'000, "\":{\"v\":[2,3]},") + "\":0,\"k\":\"last\"}"},
        {"deep trees", "[" + repeat(nested(120, "[\"leaf\",1.50,-0]") + ",", 60, ",") + "]"},
        {"escaped keys", "{" + repeat("\"\\u00e9\\n\":[\"\\u00e8\"],\"\\u00e9", 15'000, "\":[],") + "\":1}"},
    };
}

} // namespace

// A capped layout parses a large body only as far as it can show and the rest when the writing
// reaches it; whatever order the sorting visits the parts in, the text is the full layout's start.
TEST(JsonLayout, CappedLayoutIsTheStartOfTheFullLayout) {
    for (const auto& c : large_layout_cases()) {
        SCOPED_TRACE(c.name);
        const auto full = layout_json(c.text);
        ASSERT_TRUE(full);
        for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{700}, std::size_t{40'000},
                                        full->size() / 2, full->size() - 1, full->size(), full->size() + 1}) {
            SCOPED_TRACE(limit);
            const auto capped = layout_json_limited(c.text, limit);
            ASSERT_TRUE(capped);
            EXPECT_TRUE(full->starts_with(*capped));
            EXPECT_TRUE(capped->size() > limit || *capped == *full);
            EXPECT_LE(capped->size(), limit + 64);
        }
        // The room left under no limit is just below the largest size: the full layout, not a
        // capacity that wrapped around.
        for (const std::size_t limit : {static_cast<std::size_t>(-2), static_cast<std::size_t>(-64)}) {
            SCOPED_TRACE(limit);
            EXPECT_EQ(layout_json_limited(c.text, limit), full);
        }
    }
}

// What the capped layout does not show is still checked: a fault anywhere refuses the text.
TEST(JsonLayout, CappedLayoutRefusesFaultsItDoesNotShow) {
    const std::string items = [] {
        std::string out;
        for (int i = 0; i < 20'000; ++i)
            out += "{\"k\":[" + std::to_string(i) + ",\"v\"]},";
        return out;
    }();
    const struct {
        const char* name;
        std::string fault;
    } cases[] = {
        {"unclosed string", "\"abc"},
        {"raw control character", "\"a\tb\""},
        {"bad escape", "\"\\x\""},
        {"lone surrogate", "\"\\udc00\""},
        {"high surrogate alone", "\"\\ud800x\""},
        {"bad number", "01"},
        {"number past a double", "1e400"},
        {"bad literal", "nul"},
        {"trailing comma", "[1,]"},
        {"missing colon", "{\"a\" 1}"},
        {"too deep", std::string(129, '[') + std::string(129, ']')},
        {"unclosed object", "{\"a\":1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In an array past the budget, in a deferred object, and inside the rest of an array.
        for (const std::string& text :
             {"[" + items + c.fault + "]", "[" + items + "{\"a\":[" + c.fault + "]}]",
              "{\"z\":[" + items + "0],\"a\":[[" + c.fault + "]]}"}) {
            EXPECT_FALSE(layout_json_limited(text, 100));
            EXPECT_FALSE(layout_json(text));
        }
    }
}

namespace {

// The pieces of a streamed layout joined; nothing when it is refused, which must hand over nothing.
std::optional<std::string> streamed_layout(std::string_view text, std::size_t chunk) {
    std::string joined;
    std::size_t bad_pieces = 0;
    const auto streamed = layout_json_streamed(text, chunk, [&](std::string_view piece) {
        bad_pieces += piece.empty() || piece.size() > std::max<std::size_t>(chunk, 1);
        joined += piece;
        return true;
    });
    EXPECT_EQ(bad_pieces, 0u) << "pieces empty or larger than " << chunk;
    if (streamed) return joined;
    EXPECT_EQ(streamed.error(), LayoutFailure::not_json);
    EXPECT_EQ(joined, "");
    return std::nullopt;
}

// Where two large texts part, with a little of each from there; empty when they are equal.
std::string difference(std::string_view got, std::string_view expected) {
    if (got == expected) return {};
    const auto at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), expected.size())),
                      expected.begin())
            .first -
        got.begin());
    return "from byte " + std::to_string(at) + " of " + std::to_string(expected.size()) + ": \"" +
           std::string(got.substr(at, 40)) + "\" instead of \"" + std::string(expected.substr(at, 40)) + "\"";
}

} // namespace

// The streamed layout is the uncapped one wherever its pieces end: inside strings, escapes,
// numbers and indentation, with pieces smaller than any token, and around strings larger than
// the buffer.
TEST(JsonLayout, StreamedLayoutIsTheFullLayout) {
    std::vector<LayoutCase> cases = large_layout_cases();
    const std::string deep = bench::make_json_body_of_shape("deep", 600'000);
    cases.push_back({"array shape", bench::make_json_body_of_shape("array", 600'000)});
    cases.push_back({"deep shape", deep});
    const auto repeat = [](std::string_view item, std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i)
            out += item;
        return out;
    };
    cases.push_back({"escaped string past the buffer",
                     "[\"" + repeat("caf\\u00e9 \\ud83d\\ude00 \\n\\/", 90'000) + "\"]"});
    cases.push_back({"plain string past the buffer", "{\"s\":\"" + repeat("x", 1'200'000) + "\"}"});
    cases.push_back({"indentation 128 deep", std::string(127, '[') + "1,2" + std::string(127, ']')});
    cases.push_back(
        {"sorted members", R"({"b":1,"a":[true,null],"b":{"\u0062":"\u00e9\/\"\\\b\f\n\r\t\u0001"}})"});
    for (const auto& number : NUMBERS) {
        cases.push_back({std::string(number.in), std::string(number.in)});
        cases.push_back({"[" + std::string(number.in) + "]", "[" + std::string(number.in) + ",-0,1.5]"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto full = layout_json(c.text);
        ASSERT_TRUE(full);
        for (const std::size_t chunk : {0, 1, 2, 7, 16, 17, 100, 4096, 65'537, 1 << 20}) {
            // Pieces of a few bytes end at every kind of place in a small text already.
            if (chunk < 100 && full->size() > 300'000) continue;
            SCOPED_TRACE(chunk);
            const auto streamed = streamed_layout(c.text, chunk);
            ASSERT_TRUE(streamed);
            EXPECT_EQ(difference(*streamed, *full), "");
        }
    }
    for (const std::string_view text : NOT_JSON) {
        SCOPED_TRACE(text);
        for (const std::size_t chunk : {1, 1 << 20})
            EXPECT_FALSE(streamed_layout(text, chunk));
    }
    // A fault at the very end of a large body: nothing is handed over.
    EXPECT_FALSE(streamed_layout(deep + " ,", 7));
}

// A sink that refuses a piece is not asked again, and the layout says it stopped.
TEST(JsonLayout, StreamedLayoutStopsWhenTheSinkRefuses) {
    const std::string text = bench::make_json_body_of_shape("deep", 200'000);
    const auto full = layout_json(text);
    ASSERT_TRUE(full);
    std::string joined;
    int calls = 0;
    const auto streamed = layout_json_streamed(text, 1000, [&](std::string_view piece) {
        joined += piece;
        return ++calls < 3;
    });
    ASSERT_FALSE(streamed);
    EXPECT_EQ(streamed.error(), LayoutFailure::stopped);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(full->starts_with(joined));
    EXPECT_GT(joined.size(), 2000u);
}

// The public JSON test suite: every accepted case lays out, every rejected one is shown as received.
TEST(JsonLayout, ConformanceCorpus) {
    const std::filesystem::path folder =
        std::filesystem::path(LARKSPAN_SOURCE_DIR) / ".." / "shared" / "json-conformance" / "test_parsing";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no conformance corpus at " << folder;
    int checked = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const std::string name = file.path().filename().string();
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        const auto laid_out = layout_json(text);
        EXPECT_EQ(streamed_layout(text, 3), laid_out) << name;
        if (name.starts_with("y_")) {
            EXPECT_TRUE(laid_out) << name;
            // A layout is itself JSON and lays out to itself.
            if (laid_out) {
                EXPECT_EQ(layout_json(*laid_out), laid_out) << name;
            }
        } else if (name.starts_with("n_") && is_valid_utf8(text)) {
            // Bodies are repaired to valid UTF-8 before they are laid out, so the invalid-UTF-8
            // rejections do not arise.
            EXPECT_FALSE(laid_out) << name;
        }
        ++checked;
    }
    EXPECT_GT(checked, 300);
}
