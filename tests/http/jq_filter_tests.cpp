/*
 * Runs jq expressions over JSON bodies through run_jq_filter and checks the text, errors and cuts
 * that come back. A call yields either a compile failure or a JqOutput whose fields hold the
 * laid-out text, a run error, a cut flag and a result count. Tables that care only about what is
 * shown pass the outcome through text_of and compare one string; those about errors, limits and
 * stops read the fields themselves. One test gets its expected text by driving libjq directly, the
 * others compare with fixed texts. Apart from the constants the tests share no data of their own,
 * but a compiled filter can outlive the call that made it.
 */
#include <gtest/gtest.h>

extern "C" { // libjq's headers do not say so themselves
#include <jq.h>
}

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "http/jq_filter.hpp"
#include "http/json_layout.hpp"
#include "model/text.hpp"

using namespace larkspan;

namespace {

// Converting -1 wraps to the largest size_t, so no text built here can reach it. It serves both
// the filter's limit and the layout's.
constexpr std::size_t NO_LIMIT = static_cast<std::size_t>(-1);

// The ids 1, 4 and 9 let `.id > 3` keep two of three items, and only the last item has tags.
// Expected texts below spell these values out, so a change here must be made there too.
const std::string LISTING =
    R"({"total":5,"items":[{"id":1,"name":"ant"},{"id":4,"name":"bee"},{"id":9,"name":"cat","tags":["x"]}]})";

// The text, or the failure marked so that it never equals a result.
std::string text_of(const std::expected<JqOutput, std::string>& outcome) {
    // A compile failure has no JqOutput to read, so it has to be handled before the fields are
    // touched.
    if (!outcome) return "<compile error: " + outcome.error() + ">";
    // Results written before a run error stay in front of the mark: `1, error("stop"), 2` becomes
    // `1<error: jq: error: stop>`. The cut flag and the result count are lost here.
    if (!outcome->error.empty()) return outcome->text + "<error: " + outcome->error + ">";
    return outcome->text;
}

// What `.[]` on `body` must show: jq's own compact text of each element (its reader, its
// writer), laid out.
std::string laid_out_by_jq(const std::string& body) {
    // The returned value is owned by this function. Most libjq calls consume the reference they
    // are given, so each use below that must leave the array alive passes a jv_copy, and one
    // jv_free at the end releases the original.
    jv array = jv_parse_sized(body.data(), static_cast<int>(body.size()));
    // jv_get_kind is an exception and does not consume its argument. A body jq cannot parse gives
    // an invalid value, which is not an array either and ends up here.
    if (jv_get_kind(array) != JV_KIND_ARRAY) {
        jv_free(array);
        return "<not an array>";
    }
    std::string out;
    const int length = jv_array_length(jv_copy(array));
    for (int i = 0; i < length; ++i) {
        // jv_array_get consumes the copied array reference and jv_dump_string consumes the
        // element, so only the new string is left to free. Flags of 0 ask for compact text with
        // the keys unsorted.
        jv text = jv_dump_string(jv_array_get(jv_copy(array), i), 0);
        // The view points into the string's own bytes, so the layout has to run before jv_free.
        // The length is taken from a copy because jv_string_length_bytes consumes its argument,
        // and passing it explicitly avoids relying on a terminator.
        const auto laid_out = layout_json_limited(
            std::string_view(jv_string_value(text), static_cast<std::size_t>(jv_string_length_bytes(jv_copy(text)))),
            NO_LIMIT);
        jv_free(text);
        if (i > 0) out += '\n';
        out += laid_out.value_or("<no layout>");
    }
    jv_free(array);
    return out;
}

// to_chars without a precision writes the fewest digits that read back as the same double. The
// longest such text, as for -2.2250738585072014e-308, has 24 characters, so 32 are enough. No
// terminator is written, hence the string is built from the end pointer.
std::string shortest(double number) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return std::string(buffer, end);
}

} // namespace

// The filter writes jq's compact form of a result itself (jq's writer was most of a large run's
// time); laid out, every number and every character must come out as from jq's own text.
TEST(JqFilter, EachResultIsWrittenAsJqWritesIt) {
    // These sit at edges: both sides of 2^64, the ends of the signed 64-bit range, 2^53 + 1 which
    // no double holds, the smallest subnormal and normal doubles, the largest double, and sizes
    // where plain digits may give way to an exponent.
    std::vector<std::string> numbers{"0", "-0", "1", "-1", "10", "1e15", "1e16", "1e17", "123456789012345678",
                                     "18446744073709551615", "18446744073709551616", "9223372036854775807",
                                     "-9223372036854775809", "0.1", "0.0001", "0.00001", "1.5e-7", "12345.678",
                                     "1e21", "2.5e20", "1e100", "1.7976931348623157e308", "5e-324",
                                     "2.2250738585072014e-308", "9007199254740993", "123456789012345678901234567890",
                                     "0.000123", "1e-4", "9.999999999999999e-5", "-1.5e300", "100", "1e2"};
    // The fixed seed gives the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261221);
    for (int i = 0; i < 3000; ++i) {
        // Random bits spread over all exponents, which evenly drawn values would not. Some
        // patterns are NaN or infinity, which JSON has no number for, so they are left out.
        const double any = std::bit_cast<double>(random());
        if (std::isfinite(any)) numbers.push_back(shortest(any));
        // Whole numbers below 10^12 in size, or -10^12 itself, divided by 10^0 to 10^24: short
        // decimals of everyday and very small sizes, which random bits rarely give. For instance 5
        // divided by 10^3 adds 0.005.
        numbers.push_back(shortest(static_cast<double>(static_cast<std::int64_t>(random() % 2'000'000'000'000) -
                                                       1'000'000'000'000) /
                                   std::pow(10.0, static_cast<int>(random() % 25))));
    }
    // Each element brings its own trailing comma, so the last piece appended must be the one that
    // closes the array without one.
    std::string body = "[";
    for (const auto& number : numbers)
        body += number + ",";
    // Every character jq escapes and some it does not, alone and together.
    std::string all = "\"";
    for (int c = 0; c < 128; ++c) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        body += std::string("\"") + escaped + "\",";
        all += escaped;
    }
    body += all + "\",";
    // The raw literal keeps the backslashes, so jq's readers decode the escapes, the surrogate
    // pair among them. The objects add a repeated key, an empty key, a key that needs escaping and
    // a negative zero.
    body += R"("caf\u00e9 \ud83d\ude00 \u2028 /",{"b":1,"a":[{},[],null,true,false],"b":"x"},{"":{"\n":[-0.0]}}])";
    const auto outcome = run_jq_filter(body, ".[]", NO_LIMIT);
    const std::string expected = laid_out_by_jq(body);
    const std::string got = text_of(outcome);
    // With both ends given, mismatch stops at the end of the shorter text, so a result that is
    // only a prefix is located too.
    const auto differ = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    const auto around = [](const std::string& text, std::string::const_iterator at) {
        return ::testing::PrintToString(std::string(at, std::min(at + 40, text.end())));
    };
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of thousands of lines;
    // only the stretch after the first difference is shown.
    EXPECT_TRUE(got == expected) << "the results differ from jq's own text at byte " << differ.first - got.begin()
                                 << ": " << around(got, differ.first) << " instead of "
                                 << around(expected, differ.second);
    // NaN and the infinities exist only inside jq.
    EXPECT_EQ(text_of(run_jq_filter("null", "[nan, infinite, -infinite]", NO_LIMIT)),
              "[\n  null,\n  1.7976931348623157e308,\n  -1.7976931348623157e308\n]");
}

// A compiled filter is kept for the next run of the same text (jq compiles its builtins with
// each filter). Whatever ended a run (a stop, the output limit, a halt, an error, inputs read)
// leaves nothing that changes the next one.
TEST(JqFilter, AKeptFilterGivesTheSameResultRunAfterRun) {
    struct Case {
        const char* expression;
        std::string body;
        std::size_t limit;
        std::string out;
    } cases[] = {
        {".items[] | .name", LISTING, NO_LIMIT, "\"ant\"\n\"bee\"\n\"cat\""},
        {"range(10)", "null", 3, "0\n1"},
        {"repeat(1)", "null", 4, "1\n1\n"},
        {"halt_error", "\"bye\"", NO_LIMIT, "<error: bye>"},
        {"halt_error(3)", "{\"a\":1}", NO_LIMIT, "<error: {\"a\":1}>"},
        {"1, halt, 2", "0", NO_LIMIT, "1"},
        {"1, error(\"stop\"), 2", "0", NO_LIMIT, "1<error: jq: error: stop>"},
        {"[., input]", "1 2 3", NO_LIMIT, "[\n  1,\n  2\n]<error: jq: error: break>"},
        {"label $out | 1, break $out, 2", "0", NO_LIMIT, "1"},
        {"$__loc__", "0", NO_LIMIT, "{\n  \"file\": \"<top-level>\",\n  \"line\": 1\n}"},
        {"[.[] | test(\"^b\")]", R"(["bee","ant"])", NO_LIMIT, "[\n  true,\n  false\n]"},
    };
    // The rounds go over the whole table, so a repeated expression comes back after the ten others
    // have run, not straight after itself.
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.expression) + ", round " + std::to_string(round));
            EXPECT_EQ(text_of(run_jq_filter(c.body, c.expression, c.limit)), c.out);
        }
    }
    // A run stopped before its first result, then the same filter in full.
    std::stop_source stopped;
    // Stopping before the call makes the outcome certain; a stop from another thread would race
    // with the run.
    stopped.request_stop();
    EXPECT_EQ(text_of(run_jq_filter(LISTING, ".total", NO_LIMIT, stopped.get_token())), "<error: Cancelled>");
    EXPECT_EQ(text_of(run_jq_filter(LISTING, ".total", NO_LIMIT)), "5");
}

// The form all rows share: two spaces per level, object keys sorted, one newline between results
// and none after the last. `empty` therefore gives an empty text, not a blank line. `halt` ends
// the whole run, so with the body `1 2` the second value is not filtered either.
TEST(JqFilter, ResultsAreLaidOutLikeTheBodyOneAfterAnother) {
    struct Case {
        const char* expression;
        std::string body;
        std::string out;
    } cases[] = {
        {".items[] | select(.id > 3) | .name", LISTING, "\"bee\"\n\"cat\""},
        {".", R"({"b":1,"a":[true,null]})", "{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}"},
        {".items[2]", LISTING, "{\n  \"id\": 9,\n  \"name\": \"cat\",\n  \"tags\": [\n    \"x\"\n  ]\n}"},
        {".items | map(.id)", LISTING, "[\n  1,\n  4,\n  9\n]"},
        {".total, .missing, (.items | length)", LISTING, "5\nnull\n3"},
        {"empty", LISTING, ""},
        {"{}, []", "0", "{}\n[]"},
        {"\"caf\\u00e9 \\(.)\"", "1", "\"caf\u00e9 1\""},
        // jq's numbers are doubles, then written by the layout's number rules.
        {".", "[1.50, 1e1000, 100000000000000000001, -0]", "[\n  1.5,\n  1.7976931348623157e308,\n  1e20,\n  0\n]"},
        {"[.[] | test(\"^b\")]", R"(["bee","ant"])", "[\n  true,\n  false\n]"},
        // A body of several values runs the filter on each; input takes the next one.
        {".a", "{\"a\":1}\n{\"a\":2}\n{\"a\":3}", "1\n2\n3"},
        {"[., input]", "1 2 3 4", "[\n  1,\n  2\n]\n[\n  3,\n  4\n]"},
        {"[., inputs]", "1 2 3", "[\n  1,\n  2,\n  3\n]"},
        {".", "", ""},
        {".", " \n\t", ""},
        {"halt", "1 2", ""},
        {"1, halt, 2", "0", "1"},
        {"debug", "[1]", "[\n  1\n]"},
        {"input_filename", "1", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const auto outcome = run_jq_filter(c.body, c.expression, NO_LIMIT);
        EXPECT_EQ(text_of(outcome), c.out);
    }
}

// Plain JSON is read straight into jq's values; whatever that reader refuses goes to jq's own,
// from the start of the body. Either way the values and the messages are jq's.
TEST(JqFilter, BodiesReadEitherWayGiveJqsValuesAndMessages) {
    // The fallback reader starts again at the top, yet results already given must not appear
    // twice: `[1] nan` shows `[1]` once, then null. Error columns count from the start of the
    // body: in `[1] [1,2,]` the bracket after the stray comma is column 10. With 300 opening
    // brackets the error is at column 257, the first one past 256 levels.
    struct Case {
        const char* what;
        const char* expression;
        std::string body;
        std::string out;
    } cases[] = {
        {"duplicate keys: the last wins in the first one's place", "keys_unsorted, .b", R"({"b":1,"a":2,"b":3})",
         "[\n  \"b\",\n  \"a\"\n]\n3"},
        {"escapes", ".", R"("\u00e9\ud83d\ude00\n\t\"\\\/")", "\"\u00e9\U0001F600\\n\\t\\\"\\\\/\""},
        {"NUL escape", "length", R"("a\u0000b")", "3"},
        {"numbers", "map(. * 2)", "[0, -0.5, 1e2, 2E-1, 123456789012]", "[\n  0,\n  -1,\n  200,\n  0.4,\n  246913578024\n]"},
        {"values without space between", "[.]", "[1]{\"a\":2}\"s\"3", "[\n  [\n    1\n  ]\n]\n[\n  {\n    \"a\": 2\n  }\n]\n[\n  \"s\"\n]\n[\n  3\n]"},
        // jq's own reader takes these.
        {"nan literal", ".", "nan", "null"},
        {"leading zero", ".", "[01]", "[\n  1\n]"},
        {"beyond a double", ".", "1e400", "1.7976931348623157e308"},
        {"invalid UTF-8 in a string", ".", "\"caf\xE9\"", "\"caf\uFFFD\""},
        {"a refused value after good ones", ".", "[1] nan", "[\n  1\n]\nnull"},
        {"input across the change of reader", "[., input]", "1 nan 3", "[\n  1,\n  null\n]<error: jq: error: break>"},
        {"trailing comma", ".", "[1] [1,2,]", "[\n  1\n]<error: parse error: Expected another array element at line 1, column 10>"},
        {"lone surrogate", ".", R"(["\ud800x"])", "<error: parse error: Invalid \\uXXXX\\uXXXX surrogate pair escape at line 1, column 10>"},
        {"a literal run into a number", ".", "1true", "<error: parse error: Invalid numeric literal at EOF at line 1, column 5>"},
        {"deep nesting", "[paths] | length", std::string(300, '[') + std::string(300, ']'), "<error: parse error: Exceeds depth limit for parsing at line 1, column 257>"},
    };
    for (const auto& c : cases) {
        // Traced by description, since many rows share the expression `.`.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text_of(run_jq_filter(c.body, c.expression, NO_LIMIT)), c.out);
    }
}

// Each of the 200 reduce steps wraps the value in one more array, starting from 0.
TEST(JqFilter, ANestingDeeperThanTheLayoutReadsKeepsTheSameForm) {
    const auto outcome = run_jq_filter("0", "reduce range(200) as $i (0; [.])", NO_LIMIT);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_TRUE(outcome->error.empty()) << outcome->error;
    EXPECT_TRUE(outcome->text.starts_with("[\n  [\n    [\n"));
    // The 0 stands alone on a line indented by 200 levels of two spaces. The searched text starts
    // at the newline, so it is found 1 + 400 = 401 bytes before the digit.
    EXPECT_EQ(outcome->text.find("\n" + std::string(400, ' ') + "0\n"), outcome->text.find('0') - 401);
    EXPECT_TRUE(outcome->text.ends_with("\n  ]\n]"));
}

// Word for word, with the spaces jq pads the quoted line with.
TEST(JqFilter, AnExpressionThatDoesNotCompileGivesJqsOwnMessages) {
    // The expression is a string_view so that the last row can carry its length: as a plain C
    // string, `1\0.` would end after the 1 and compile.
    struct Case {
        std::string_view expression;
        const char* message;
    } cases[] = {
        {".a |",
         "jq: error: syntax error, unexpected $end (Unix shell quoting issues?) at <top-level>, line 1:\n.a |   \njq: 1 "
         "compile error"},
        {"foo", "jq: error: foo/0 is not defined at <top-level>, line 1:\nfoo\njq: 1 compile error"},
        {"foo | bar(1)",
         "jq: error: foo/0 is not defined at <top-level>, line 1:\nfoo | bar(1)\njq: error: bar/1 is not defined at "
         "<top-level>, line 1:\nfoo | bar(1)      \njq: 2 compile errors"},
        // Modules would read files; they find no search path.
        {"include \"x\"; .", "jq: error: module not found: x\n\njq: 1 compile error"},
        {"import \"x\" as $x; .", "jq: error: module not found: x\n\njq: 1 compile error"},
        {std::string_view("1\0.", 3), "jq: error: the expression holds a NUL character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const auto outcome = run_jq_filter("{}", c.expression, NO_LIMIT);
        // A compile failure is the unexpected side of the outcome, unlike a run error, which
        // arrives inside a JqOutput.
        ASSERT_FALSE(outcome) << outcome->text;
        EXPECT_EQ(outcome.error(), c.message);
    }
}

// An error ends the run for the whole body, not just for the value that raised it: `.[0]` gives 1
// and 2 from the arrays and stops at the object. halt_error passes a string on as it is, its
// newline included, and other values as compact JSON, in both cases without the `jq: error`
// prefix.
TEST(JqFilter, ARuntimeErrorFollowsTheResultsBeforeIt) {
    struct Case {
        const char* expression;
        std::string body;
        std::string text, error;
    } cases[] = {
        {".a.b", R"({"a":5})", "", "jq: error: Cannot index number with string \"b\""},
        {"1, error(\"stop\"), 2", "0", "1", "jq: error: stop"},
        {"error({a:1})", "0", "", "jq: error (not a string): {\"a\":1}"},
        {"halt_error", "\"bye\\n\"", "", "bye\n"},
        {"halt_error(1)", "{\"code\":7}", "", "{\"code\":7}"},
        {".[0]", "[1] [2] {\"x\":3}", "1\n2", "jq: error: Cannot index object with number"},
        {".", "[1] [2", "[\n  1\n]", "parse error: Unfinished JSON term at EOF at line 1, column 6"},
        {".", "{\"a\":tru}", "", "parse error: Invalid literal at line 1, column 9"},
        // The command's own word for the end of its input.
        {"input", "1", "", "jq: error: break"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const auto outcome = run_jq_filter(c.body, c.expression, NO_LIMIT);
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_EQ(outcome->text, c.text);
        EXPECT_EQ(outcome->error, c.error);
        // Text that is short because of an error is not marked as cut; the flag is for the limit
        // alone.
        EXPECT_FALSE(outcome->cut);
    }
}

// An é takes two bytes, so after the opening quote a limit of 4 would split the second é and the
// text falls back to 3 bytes; a limit of 2 leaves just the quote. A result counts once some of its
// own text is written: at limit 8 the final newline does not make a fifth, while the partly
// written array counts as one.
TEST(JqFilter, OutputStopsAtTheLimitOnACharacterBoundary) {
    struct Case {
        const char* expression;
        std::size_t limit;
        std::string text;
        std::size_t results;
    } cases[] = {
        // The text is the first bytes of the whole output; a separator belongs to the result after it.
        {"range(10)", 7, "0\n1\n2\n3", 4},
        {"range(10)", 8, "0\n1\n2\n3\n", 4},
        {"repeat(1)", 4, "1\n1\n", 2},
        {"\"\u00e9\u00e9\u00e9\"", 4, "\"\u00e9", 1},
        {"\"\u00e9\u00e9\u00e9\"", 3, "\"\u00e9", 1},
        {"\"\u00e9\u00e9\u00e9\"", 2, "\"", 1},
        {"[range(100000)]", 12, "[\n  0,\n  1,\n", 1},
        {"1", 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " limit " + std::to_string(c.limit));
        const auto outcome = run_jq_filter("null", c.expression, c.limit);
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_EQ(outcome->text, c.text);
        // This holds even for limit 0, where no result is counted but one was left out.
        EXPECT_TRUE(outcome->cut);
        EXPECT_EQ(outcome->results, c.results);
        EXPECT_TRUE(is_valid_utf8(outcome->text));
    }
    // `0\n1\n2` is exactly 5 bytes. Reaching the limit is not a cut; something has to be left out.
    const auto exact = run_jq_filter("null", "range(3)", 5);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->text, "0\n1\n2");
    EXPECT_FALSE(exact->cut);
}

// The expression compiles, so the outcome has a value and the stop is reported in its error field,
// with neither of the two body values filtered.
TEST(JqFilter, AStopRequestEndsTheRunBetweenResults) {
    std::stop_source source;
    source.request_stop();
    const auto outcome = run_jq_filter("1 2", ".", NO_LIMIT, source.get_token());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->text, "");
    EXPECT_EQ(outcome->error, "Cancelled");
}

// Each call has its own jq state; regular expressions on first use are the one shared setup.
TEST(JqFilter, CallsOnSeveralThreadsAtOnceGiveTheirOwnResults) {
    constexpr int THREADS = 8, ROUNDS = 6;
    std::vector<std::string> failures(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // The thread number is captured by value because the loop changes it. The vector is
        // captured by reference: it has its full size before the first thread starts and outlives
        // them all through the joins.
        threads.emplace_back([t, &failures] {
            // Thread 3 sends n 3 and s `item-3`, and expects 6, an array holding "3", and 1.5. A
            // result that strayed from another thread would show a different number.
            const std::string body = "{\"n\":" + std::to_string(t) + ",\"s\":\"item-" + std::to_string(t) + "\"}";
            const std::string expected = std::to_string(t * 2) + "\n[\n  \"" + std::to_string(t) + "\"\n]\n1.5";
            for (int round = 0; round < ROUNDS; ++round) {
                // Adding 1e-300 is lost in rounding for n of 1 or more, so the quotient is exactly
                // 1 and the last result 1.5. For n 0 it keeps the divisor from being zero and the
                // result is 0, which is why thread 0 has its own expected text.
                const auto outcome =
                    run_jq_filter(body, ".n * 2, [.s | match(\"[0-9]+\").string], (.n | . / (. + 1e-300) * 1.5)",
                                  NO_LIMIT);
                const std::string got = text_of(outcome);
                const std::string want = t == 0 ? "0\n[\n  \"0\"\n]\n0" : expected;
                if (got != want) {
                    // Each thread writes only its own slot, so no lock is needed, and the main
                    // thread reads the slots after the joins.
                    failures[static_cast<std::size_t>(t)] = got;
                    return;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < THREADS; ++t)
        EXPECT_EQ(failures[static_cast<std::size_t>(t)], "") << "thread " << t;
}
