/*
 * Drives the JSON writers and readers for history entries and favorites from both ends: records
 * are written and compared with exact text, and texts are read and compared with records or with
 * exact error messages. Small helpers build a fully filled entry and turn the expected results of
 * the writer and reader into plain values, so a round trip is one expression. The tables of cases
 * pin the accepted spellings, the message wording and the line and column of each fault.
 * Registering the global environment during static initialisation lets GoogleTest set it up before
 * the first test body runs, so the order of the tests does not matter for it.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/json.hpp"
#include "model/json_reader.hpp"
#include "platform/data_protection.hpp"
#include "support/temp_environment.hpp"

using namespace larkspan;

namespace {

// The key of the secret fields is made in a temporary configuration folder, never a desktop store.
const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test::ProgramTempEnvironment("larkspan-model"));

// Unwraps the writer's result for use inside an expression. A failure is recorded but does not
// stop the caller, which then goes on with an empty string; the ASSERT macros cannot be used here
// because they return void.
std::string line_of(const HistoryEntry& entry) {
    auto text = history_entry_to_json(entry);
    // The streamed part is evaluated only when the check fails, so error() is not called on a
    // result that holds a value, which would be undefined behaviour. The same pattern is used
    // throughout these tests.
    EXPECT_TRUE(text.has_value()) << text.error();
    return text.value_or("");
}

// Counterpart of line_of: a refused text is reported with the text itself and its message, and a
// default entry is returned so the caller's comparison still runs.
HistoryEntry read_line(std::string_view text) {
    auto entry = history_entry_from_json(text);
    EXPECT_TRUE(entry.has_value()) << text << ": " << entry.error();
    return entry.value_or(HistoryEntry{});
}

// Sample for the round trips, filled with values that differ from the defaults so that a field
// lost on the way shows up as an inequality. The one exception is error, which stays unset here
// and is filled in by the tests that need it.
HistoryEntry full_entry() {
    HistoryEntry e;
    e.timestamp = 1'767'000'000;
    e.method = "POST";
    e.url = "https://api.example.test/v1/items?x=1";
    // The second parameter is disabled because a missing enabled flag reads back as true; only a
    // false value shows that the flag itself is stored.
    e.params = {{"page", "2", true}, {"sort", "name desc", false}};
    // The trace value mixes a quote and a backslash, which must be escaped, with a two-byte and a
    // four-byte UTF-8 character, which must pass through unchanged.
    e.headers = {{"Accept", "application/json", true}, {"X-Trace", "a\"b\\c\u00e9\U0001F600", true}};
    e.cookies = {{"session", "abc123", true}};
    e.auth = {AuthKind::ApiKey, "user", "pa ss", "tok\u00e9n", "X-Api-Key", "k3y", true};
    e.body_type = "JSON";
    // The body is itself JSON text with a tab, a line feed and a CRLF, so quotes and line ends
    // have to survive being nested in a JSON string.
    e.body = "{\n\t\"a\": [1, 2]\n}\r\n";
    e.status = 201;
    e.error = std::nullopt;
    e.elapsed_ms = 123'456;
    return e;
}

} // namespace

// Only timestamp, method and url are required. Everything else must come back equal to a
// default-constructed entry, which is why the expected value sets just those three.
TEST(EntryJson, MinimalLineTakesDefaults) {
    const HistoryEntry e = read_line(R"({"timestamp":5,"method":"GET","url":"http://a"})");
    HistoryEntry expected;
    expected.timestamp = 5;
    expected.method = "GET";
    expected.url = "http://a";
    EXPECT_EQ(e, expected);
    EXPECT_TRUE(is_default(e.auth));
    // Tests the presence of the optionals, not their values: a status of 0 would count as set and
    // fail here.
    EXPECT_FALSE(e.status || e.error || e.elapsed_ms);
}

// Compares the whole text, so a reordered key or an added space fails. Empty headers, cookies and
// body are still written, while the default auth, whose place is between cookies and body_type,
// and the unset error are left out.
TEST(EntryJson, CompactLineHasFixedKeyOrderAndNoSpace) {
    HistoryEntry e;
    e.timestamp = 1700000000;
    e.method = "GET";
    e.url = "https://example.test/list";
    e.params = {{"page", "2", true}};
    e.body_type = "None";
    e.status = 200;
    e.elapsed_ms = 87;
    EXPECT_EQ(line_of(e), R"({"timestamp":1700000000,"method":"GET","url":"https://example.test/list",)"
                          R"("params":[{"key":"page","value":"2","enabled":true}],"headers":[],"cookies":[],)"
                          R"("body_type":"None","body":"","status":200,"elapsed_ms":87})");
}

// The searches for bare words such as "error" cover the whole line, so they work only while no
// field value contains those words. Keep that in mind when changing the sample texts.
TEST(EntryJson, OptionalKeysAreLeftOutNotNull) {
    HistoryEntry e;
    e.method = "GET";
    e.status = 404;
    std::string line = line_of(e);
    // The closing brace in the pattern matters: it proves that nothing, not even a null
    // elapsed_ms, follows the status.
    EXPECT_NE(line.find(R"("status":404})"), std::string::npos) << line;
    EXPECT_EQ(line.find("error"), std::string::npos);
    EXPECT_EQ(line.find("auth"), std::string::npos);

    e.status.reset();
    e.error = "Connection refused";
    line = line_of(e);
    EXPECT_NE(line.find(R"("error":"Connection refused"})"), std::string::npos) << line;
    EXPECT_EQ(line.find("status"), std::string::npos);
    EXPECT_EQ(line.find("elapsed_ms"), std::string::npos);

    // A user name left over under kind None keeps the whole auth, with all seven keys.
    e.auth.username = "left";
    line = line_of(e);
    EXPECT_NE(line.find(R"("auth":{"kind":"None","username":"left","password":"","token":"","key":"",)"
                        R"("value":"","in_query":false})"),
              std::string::npos)
        << line;
}

TEST(EntryJson, EscapesOnlyQuoteBackslashAndControls) {
    HistoryEntry e;
    e.body = "\t\"\u00e9\x01\x7f/\b\f\n\r\\\x1f";
    const std::string line = line_of(e);
    EXPECT_NE(line.find(R"("body":"\t\")"
                        "\u00e9"
                        R"(\u0001)"
                        "\x7f"
                        R"(/\b\f\n\r\\\u001f")"),
              std::string::npos)
        << line;
    // An entry has to stay on a single line whatever its body holds, so the line feed in the body
    // may appear only as a backslash and an n.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(read_line(line), e);
}

// The reader refuses invalid UTF-8, so a bad byte must be replaced while writing or the line could
// not be read again. Here 0xFF becomes U+FFFD and its neighbours a and b are kept.
TEST(EntryJson, InvalidUtf8InMemoryIsWrittenReadable) {
    HistoryEntry e;
    // The literal is split because a hex escape takes as many hex digits as follow: written
    // together, the b would become part of the escape.
    e.body = "a\xFF"
             "b";
    const std::string line = line_of(e);
    EXPECT_EQ(read_line(line).body, "a\uFFFD"
                                    "b");
}

// First an ordinary entry, then the ends of the number ranges: 65535 is the largest u16 and
// 18446744073709551615 the largest u64, so a detour through a signed or floating-point type would
// change them.
TEST(EntryJson, FullEntryRoundTripsWithExtremeNumbers) {
    HistoryEntry e = full_entry();
    EXPECT_EQ(read_line(line_of(e)), e);
    e.timestamp = -62'135'596'800;
    e.status = 65535;
    e.elapsed_ms = 18'446'744'073'709'551'615u;
    // An empty error is still a set error. It must return as an empty string and not as an unset
    // optional, and it may stand beside a status.
    e.error = "";
    const std::string line = line_of(e);
    EXPECT_NE(line.find(R"("timestamp":-62135596800,)"), std::string::npos);
    EXPECT_EQ(read_line(line), e);
    // The magnitude of this value, 9223372036854775808, does not fit in a signed 64-bit integer,
    // so a reader that parses the digits as int64_t and negates afterwards would fail on it.
    e.timestamp = INT64_MIN;
    EXPECT_EQ(read_line(line_of(e)), e);
}

// Covers input the writer does not produce itself: other key orders, explicit nulls, records given
// as arrays and escapes that were not needed. Each text is paired with a function that builds the
// entry it must give.
TEST(EntryJson, ReaderAcceptsTheOtherForms) {
    struct Case {
        const char* text;
        // A plain function pointer, so each lambda in the table has to be free of captures.
        HistoryEntry (*expected)();
    };
    // Static storage lets the lambdas below call make_base without capturing it, which keeps them
    // convertible to function pointers. The leading plus forces that conversion here.
    static HistoryEntry (*make_base)() = +[] {
        HistoryEntry e;
        e.timestamp = 1;
        e.method = "GET";
        e.url = "u";
        return e;
    };
    // In the array form the position replaces the key: timestamp, method, url, params, headers,
    // cookies, auth, body_type, body, status, error, elapsed_ms. The first three are needed and
    // the rest may be cut off, so the three-element and the twelve-element array give the same
    // entry.
    const Case cases[] = {
        // Unknown keys are skipped whatever they hold; whitespace around and inside.
        {" \r\n\t{ \"note\" : [1, 2], \"timestamp\" : 1 , \"x\":{\"timestamp\":[{}]}, \"method\":\"GET\", "
         "\"url\":\"u\" }\n",
         make_base},
        {R"({"timestamp":1,"method":"GET","url":"u","status":null,"error":null,"elapsed_ms":null})",
         make_base},
        {R"([1,"GET","u"])", make_base},
        {R"([1,"GET","u",[],[],[],{},"","",null,null,null])", make_base},
        {R"({"timestamp":-0,"method":"GET","url":"u"})",
         +[] {
             // Negative zero is read as the integer 0 and not refused as a floating-point number.
             HistoryEntry e = make_base();
             e.timestamp = 0;
             return e;
         }},
        {R"({"url":"u","method":"GET","timestamp":1,"auth":{"kind":{"Bearer":null}}})",
         +[] {
             // A kind may also be a map with one key, the variant name, whose value is null. The
             // required fields come in reverse order here, so order must not matter.
             HistoryEntry e = make_base();
             e.auth.kind = AuthKind::Bearer;
             return e;
         }},
        {R"({"timestamp":1,"method":"GET","url":"u","auth":["Basic","me","pw"],"params":[["k","v"],["a","b",false]]})",
         +[] {
             // The auth array stops after three of its seven elements and the others keep their
             // defaults. A key-value pair may be an array too: without its third element it is
             // enabled, with false it is not.
             HistoryEntry e = make_base();
             e.auth.kind = AuthKind::Basic;
             e.auth.username = "me";
             e.auth.password = "pw";
             e.params = {{"k", "v", true}, {"a", "b", false}};
             return e;
         }},
        {R"({"timestamp":1,"method":"GET","url":"u","headers":[{"value":"v","key":"k"}],"auth":{}})",
         +[] {
             // Named keys of a pair may come in either order, a missing enabled means true, and an
             // empty auth object equals the default auth.
             HistoryEntry e = make_base();
             e.headers = {{"k", "v", true}};
             return e;
         }},
        {R"({"timestamp":1,"method":"G\u0045T","url":"\ud83d\ude00\/","elapsed_ms":0,"status":0})",
         +[] {
             HistoryEntry e = make_base();
             e.url = "\U0001F600/";
             e.status = 0;
             e.elapsed_ms = 0;
             return e;
         }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_line(c.text), c.expected()) << c.text;
}

// Pins where each kind of fault is reported, counting columns from 1. A scalar of the wrong type
// or range is reported at its last character, a wrong container at its opening bracket, a missing
// field at the closing brace and a duplicate key at the closing quote of its second occurrence,
// before its value is read.
TEST(EntryJson, ReaderErrorsCarryMessageAndPosition) {
    struct Case {
        std::string text;
        // An empty message marks a text that must be accepted; any other message must match the
        // reader's answer in full.
        std::string message;
    };
    // An open object with the three required fields. Character n of the appended text is at column
    // 39 + n: in ,"status":65536 the key part fills columns 40 to 49 and the number 50 to 54,
    // hence column 54.
    const std::string head = R"({"timestamp":1,"method":"GET","url":"u")"; // 39 bytes
    // "Invalid type" means the wrong kind of JSON value, "invalid value" an integer outside the
    // range. A number with a fraction or exponent counts as floating point even when it is whole,
    // as 1e3 is, and is quoted as spelled. Input that ends too early is reported one column past
    // its last character, so the 39-character head gives column 40. A wrong escape points at the
    // offending character, a lone surrogate at the backslash that starts it.
    const Case cases[] = {
        {R"({"method":"GET","url":"u"})", "missing field `timestamp` at line 1 column 26"},
        {R"({"timestamp":1,"url":"u"})", "missing field `method` at line 1 column 25"},
        {R"({"timestamp":1,"method":"GET"})", "missing field `url` at line 1 column 30"},
        {head + R"(,"url":"b"})", "duplicate field `url` at line 1 column 45"},
        {head + R"(,"note":1,"note":2})", ""},
        {head + R"(,"\u0075rl":"v"})", "duplicate field `url` at line 1 column 50"},
        {R"({"timestamp":1.5,"method":"GET","url":"u"})",
         "invalid type: floating point `1.5`, expected i64 at line 1 column 16"},
        {R"({"timestamp":1e3})", "invalid type: floating point `1e3`, expected i64 at line 1 column 16"},
        {R"({"timestamp":"1"})", "invalid type: string \"1\", expected i64 at line 1 column 16"},
        {R"({"timestamp":9223372036854775808})",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 32"},
        {R"({"timestamp":-9223372036854775809})",
         "invalid value: integer `-9223372036854775809`, expected i64 at line 1 column 33"},
        {head + R"(,"status":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 54"},
        {head + R"(,"status":-1})", "invalid value: integer `-1`, expected u16 at line 1 column 51"},
        {head + R"(,"status":2.0E2})",
         "invalid type: floating point `2.0E2`, expected u16 at line 1 column 54"},
        {head + R"(,"status":true})", "invalid type: boolean `true`, expected u16 at line 1 column 53"},
        {head + R"(,"elapsed_ms":-5})", "invalid value: integer `-5`, expected u64 at line 1 column 55"},
        {head + R"(,"elapsed_ms":18446744073709551616})",
         "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 73"},
        {head + R"(,"error":5})", "invalid type: integer `5`, expected a string at line 1 column 49"},
        {R"({"timestamp":1,"method":null})", "invalid type: null, expected a string at line 1 column 28"},
        {head + R"(,"body":null})", "invalid type: null, expected a string at line 1 column 51"},
        {head + R"(,"params":{}})", "invalid type: map, expected a sequence at line 1 column 50"},
        {head + R"(,"params":null})", "invalid type: null, expected a sequence at line 1 column 53"},
        {head + R"(,"params":[5]})",
         "invalid type: integer `5`, expected struct KeyValue at line 1 column 51"},
        {head + R"(,"params":[{"key":"a"}]})", "missing field `value` at line 1 column 61"},
        {head + R"(,"params":[{"value":"a"}]})", "missing field `key` at line 1 column 63"},
        {head + R"(,"params":[["a"]]})",
         "invalid length 1, expected struct KeyValue with at least 2 elements at line 1 column 55"},
        {head + R"(,"params":[["a","b",true,1]]})",
         "invalid length 4, expected struct KeyValue with at most 3 elements at line 1 column 66"},
        {head + R"(,"params":[{"key":"a","value":"b","enabled":"yes"}]})",
         "invalid type: string \"yes\", expected a boolean at line 1 column 88"},
        {head + R"(,"auth":5})", "invalid type: integer `5`, expected struct Auth at line 1 column 48"},
        {head + R"(,"auth":null})", "invalid type: null, expected struct Auth at line 1 column 51"},
        {head + R"(,"auth":{"kind":"basic"}})",
         "unknown variant `basic`, expected one of `None`, `Basic`, `Bearer`, `ApiKey` at line 1 column 62"},
        {head + R"(,"auth":{"kind":5}})",
         "invalid type: integer `5`, expected string or map at line 1 column 56"},
        {head + R"(,"auth":{"kind":["Basic"]}})",
         "invalid type: sequence, expected string or map at line 1 column 56"},
        {head + R"(,"auth":{"kind":{}}})",
         "invalid value: map, expected map with a single key at line 1 column 57"},
        {head + R"(,"auth":{"kind":{"Basic":null,"Bearer":null}}})",
         "invalid value: map, expected map with a single key at line 1 column 77"},
        {head + R"(,"auth":{"kind":{"basic":null}}})",
         "unknown variant `basic`, expected one of `None`, `Basic`, `Bearer`, `ApiKey` at line 1 column 63"},
        {head + R"(,"auth":{"kind":{"Basic":1}}})",
         "invalid type: integer `1`, expected null at line 1 column 65"},
        // A secret of the wrong type is not shown.
        {head + R"(,"auth":{"password":1234}})",
         "invalid type: integer, expected a string at line 1 column 63"},
        {head + R"(,"auth":["Basic","u",true]})",
         "invalid type: boolean, expected a string at line 1 column 64"},
        {head + R"(,"auth":{"in_query":"no"}})",
         "invalid type: string \"no\", expected a boolean at line 1 column 63"},
        {head + R"(,"auth":{"key":"a","key":"b"}})", "duplicate field `key` at line 1 column 63"},
        {R"([1,"GET"])",
         "invalid length 2, expected struct HistoryEntry with at least 3 elements at line 1 column 9"},
        {R"([1,"GET","u",[],[],[],{},"","",null,null,null,1])",
         "invalid length 13, expected struct HistoryEntry with at most 12 elements at line 1 column 48"},
        {"5", "invalid type: integer `5`, expected struct HistoryEntry at line 1 column 1"},
        {"\"x\"", "invalid type: string \"x\", expected struct HistoryEntry at line 1 column 3"},
        {head + "} x", "trailing characters at line 1 column 42"},
        {head + "}{}", "trailing characters at line 1 column 41"},
        // Syntax faults of the text itself.
        {"", "EOF while parsing a value at line 1 column 1"},
        {"  \n ", "EOF while parsing a value at line 2 column 2"},
        {head, "EOF while parsing an object at line 1 column 40"},
        {head + ",}", "trailing comma at line 1 column 41"},
        {head + " \"x\":1}", "expected `,` or `}` at line 1 column 41"},
        {head + ",\"x\" 1}", "expected `:` at line 1 column 45"},
        {head + ",x:1}", "key must be a string at line 1 column 41"},
        {R"({"timestamp":01})", "invalid number at line 1 column 15"},
        {R"({"timestamp":-})", "invalid number at line 1 column 15"},
        {R"({"timestamp":1.})", "invalid number at line 1 column 16"},
        {R"({"timestamp":tru})", "invalid literal at line 1 column 17"},
        {R"({"timestamp":+1})", "expected value at line 1 column 14"},
        {"{\"method\":\"a\tb\"}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 13"},
        {"{\"method\":\"a\xC3\x28\"}", "invalid UTF-8 at line 1 column 13"},
        {"{\"method\":\"\xED\xA0\x80\"}", "invalid UTF-8 at line 1 column 12"},
        {"{\"method\":\"\xC0\xAF\"}", "invalid UTF-8 at line 1 column 12"},
        {R"({"method":"a\ud800"})", "lone leading surrogate in hex escape at line 1 column 13"},
        {R"({"method":"a\ud800\u0041"})", "lone leading surrogate in hex escape at line 1 column 13"},
        {R"({"method":"\udc00"})", "lone trailing surrogate in hex escape at line 1 column 12"},
        {R"({"method":"\x"})", "invalid escape at line 1 column 13"},
        {R"({"method":"\u12G4"})", "invalid escape at line 1 column 16"},
        {R"({"method":"abc)", "EOF while parsing a string at line 1 column 15"},
        {"{\"timestamp\":1,\n  \"method\":\"GET\",\n  \"url\":7}",
         "invalid type: integer `7`, expected a string at line 3 column 9"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
    };
    for (const auto& c : cases) {
        auto read = history_entry_from_json(c.text);
        if (c.message.empty()) {
            EXPECT_TRUE(read.has_value()) << c.text; // unknown keys may repeat
            continue;
        }
        // A fatal check, because the next line calls error(), which is undefined on a result
        // holding a value. One text wrongly accepted therefore ends the test and the later cases
        // do not run.
        ASSERT_FALSE(read.has_value()) << c.text;
        EXPECT_EQ(read.error(), c.message) << c.text;
    }
}

// The limit is inclusive and counts every open array or object, including those under a skipped
// key. The error must come at the first bracket beyond it.
TEST(EntryJson, DepthIsLimitedWithoutRecursion) {
    auto nested = [](int levels) {
        // The text before the first bracket is 47 characters long, the 39 of the required fields
        // plus 8 for the note key, so bracket n is at column 47 + n.
        return R"({"timestamp":1,"method":"GET","url":"u","note":)" + std::string(levels, '[') +
               std::string(levels, ']') + "}";
    };
    // The entry itself is one level.
    EXPECT_TRUE(history_entry_from_json(nested(JSON_DEPTH_LIMIT - 1)).has_value());
    // With the entry's own brace, this many brackets makes one level too many, so the last opening
    // bracket is refused.
    auto too_deep = history_entry_from_json(nested(JSON_DEPTH_LIMIT));
    ASSERT_FALSE(too_deep.has_value());
    EXPECT_EQ(too_deep.error(),
              "recursion limit exceeded at line 1 column " + std::to_string(47 + JSON_DEPTH_LIMIT));
    // None of these brackets is closed, yet the depth error must come before the end-of-input
    // error: reading stops at bracket JSON_DEPTH_LIMIT + 1 without going through the rest.
    auto huge = validate_json_text(std::string(100'000, '['));
    ASSERT_FALSE(huge.has_value());
    EXPECT_EQ(huge.error(),
              "recursion limit exceeded at line 1 column " + std::to_string(JSON_DEPTH_LIMIT + 1));
    // Without an enclosing entry, the brackets alone may use the full limit.
    EXPECT_TRUE(validate_json_text(std::string(JSON_DEPTH_LIMIT, '[') + std::string(JSON_DEPTH_LIMIT, ']'))
                    .has_value());
    EXPECT_FALSE(validate_json_text(std::string(100'000, '{')).has_value());
}

// Although favorites are written indented, an empty list has no line break between its brackets.
// The reader still allows white space inside and around them.
TEST(FavoritesJson, EmptyListIsTwoCharacters) {
    EXPECT_EQ(favorites_to_json({}), "[]");
    auto read = favorites_from_json(" [ ] \n");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_TRUE(read->empty());
}

// Fixes the layout byte for byte: two spaces per level, one space after a colon, empty arrays on
// one line and no line feed at the end. The entry's fields follow name directly in the same
// object, not nested under a key of their own.
TEST(FavoritesJson, IndentedFormIsExact) {
    Favorite f;
    f.name = "List";
    f.entry.timestamp = 7;
    f.entry.method = "GET";
    f.entry.url = "http://h/";
    f.entry.params = {{"a", "1", false}};
    f.entry.auth.kind = AuthKind::Basic;
    f.entry.auth.username = "me";
    f.entry.status = 200;
    // The same favorite is passed twice so that the separator between two elements is compared
    // too. A failed write shows up as a mismatch with an empty string.
    EXPECT_EQ(favorites_to_json({f, f}).value_or(""), "[\n"
                                                      "  {\n"
                                                      "    \"name\": \"List\",\n"
                                                      "    \"timestamp\": 7,\n"
                                                      "    \"method\": \"GET\",\n"
                                                      "    \"url\": \"http://h/\",\n"
                                                      "    \"params\": [\n"
                                                      "      {\n"
                                                      "        \"key\": \"a\",\n"
                                                      "        \"value\": \"1\",\n"
                                                      "        \"enabled\": false\n"
                                                      "      }\n"
                                                      "    ],\n"
                                                      "    \"headers\": [],\n"
                                                      "    \"cookies\": [],\n"
                                                      "    \"auth\": {\n"
                                                      "      \"kind\": \"Basic\",\n"
                                                      "      \"username\": \"me\",\n"
                                                      "      \"password\": \"\",\n"
                                                      "      \"token\": \"\",\n"
                                                      "      \"key\": \"\",\n"
                                                      "      \"value\": \"\",\n"
                                                      "      \"in_query\": false\n"
                                                      "    },\n"
                                                      "    \"body_type\": \"\",\n"
                                                      "    \"body\": \"\",\n"
                                                      "    \"status\": 200\n"
                                                      "  },\n"
                                                      "  {\n"
                                                      "    \"name\": \"List\",\n"
                                                      "    \"timestamp\": 7,\n"
                                                      "    \"method\": \"GET\",\n"
                                                      "    \"url\": \"http://h/\",\n"
                                                      "    \"params\": [\n"
                                                      "      {\n"
                                                      "        \"key\": \"a\",\n"
                                                      "        \"value\": \"1\",\n"
                                                      "        \"enabled\": false\n"
                                                      "      }\n"
                                                      "    ],\n"
                                                      "    \"headers\": [],\n"
                                                      "    \"cookies\": [],\n"
                                                      "    \"auth\": {\n"
                                                      "      \"kind\": \"Basic\",\n"
                                                      "      \"username\": \"me\",\n"
                                                      "      \"password\": \"\",\n"
                                                      "      \"token\": \"\",\n"
                                                      "      \"key\": \"\",\n"
                                                      "      \"value\": \"\",\n"
                                                      "      \"in_query\": false\n"
                                                      "    },\n"
                                                      "    \"body_type\": \"\",\n"
                                                      "    \"body\": \"\",\n"
                                                      "    \"status\": 200\n"
                                                      "  }\n"
                                                      "]");
}

// Compares whole vectors, so a swapped order fails as well as a changed field; the numbered names
// tell the three apart.
TEST(FavoritesJson, RoundTripsInOrder) {
    std::vector<Favorite> favorites;
    for (int i = 0; i < 3; ++i)
        favorites.push_back({"fav " + std::to_string(i), full_entry()});
    // The second favorite loses its auth, so that key is left out of the text and has to come back
    // as the default. The third has both a status and an error.
    favorites[1].entry.auth = {};
    favorites[2].entry.error = "timed out";
    auto text = favorites_to_json(favorites);
    ASSERT_TRUE(text.has_value()) << text.error();
    auto read = favorites_from_json(*text);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, favorites);
}

// Favorites share the field rules of history entries, with name as a further required field, but a
// favorite given as an array is refused although a history entry may be one.
TEST(FavoritesJson, ReaderErrors) {
    // The fields without braces, 38 characters long. After the two opening brackets they fill
    // columns 3 to 40, which puts the closing brace, where the missing name is reported, at column
    // 41.
    const std::string entry = R"("timestamp":1,"method":"GET","url":"u")";
    const std::pair<std::string, std::string> cases[] = {
        {"{}", "invalid type: map, expected a sequence at line 1 column 1"},
        {"null", "invalid type: null, expected a sequence at line 1 column 4"},
        {"[5]", "invalid type: integer `5`, expected struct Favorite at line 1 column 2"},
        {R"([[1,"GET","u"]])", "invalid type: sequence, expected struct Favorite at line 1 column 2"},
        {"[{" + entry + "}]", "missing field `name` at line 1 column 41"},
        {R"([{"name":"n","timestamp":1}])", "missing field `method` at line 1 column 27"},
        {R"([{"name":"n","name":"m",)" + entry + "}]", "duplicate field `name` at line 1 column 19"},
        {"[\n  {\n    \"name\": \"a\",\n    " + entry + "\n  },\n  {\n    \"name\": 3\n  }\n]",
         "invalid type: integer `3`, expected a string at line 7 column 13"},
        {"[{\"name\":\"n\"," + entry + ",\"auth\":{\"kind\":\"Token\"}}]",
         "unknown variant `Token`, expected one of `None`, `Basic`, `Bearer`, `ApiKey` at line 1 column 74"},
        {"[{\"name\":\"n\"," + entry + "}] []", "trailing characters at line 1 column 55"},
        {"[{\"name\":\"n\"," + entry + "},]", "trailing comma at line 1 column 54"},
    };
    for (const auto& [text, message] : cases) {
        auto read = favorites_from_json(text);
        ASSERT_FALSE(read.has_value()) << text;
        EXPECT_EQ(read.error(), message) << text;
    }
}

// Every truncation and many one-byte changes of real texts: each read ends in a record or in one
// positioned message, never in a crash.
TEST(EntryJson, DamagedTextsGiveOneMessage) {
    const std::string line = line_of(full_entry());
    std::vector<Favorite> favorites = {{"a", full_entry()}};
    const std::string file = favorites_to_json(favorites).value_or("");
    // Success needs no check, since some changes leave the text valid, such as one digit replaced
    // by another. Only a refusal is examined, and it must carry a position.
    auto check = [](const std::expected<void, std::string>& read, const std::string& text) {
        if (!read) {
            EXPECT_NE(read.error().find(" at line "), std::string::npos) << text;
        }
    };
    // Drops the record and keeps the message, so results for a single entry and for a list of
    // favorites fit the same check.
    auto as_void = [](const auto& read) -> std::expected<void, std::string> {
        if (!read) return std::unexpected(read.error());
        return {};
    };
    // The bound includes the full length so that the uncut line is read as well; i = 0 gives the
    // empty text.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        check(as_void(history_entry_from_json(line.substr(0, i))), line.substr(0, i));
        // There is no character to change at this index, so the loop has to end before the
        // replacements.
        if (i == line.size()) break;
        for (const char c :
             {'"', '\\', '{', '[', ']', '}', ',', ':', '0', '-', 'n', '\x01', '\xC3', '\xFF'}) {
            // Each change starts from a fresh copy, so a text differs from the original in at most
            // one byte. The replacements are structural characters, starts of numbers and of null,
            // a raw control and bytes that break UTF-8.
            std::string changed = line;
            changed[i] = c;
            check(as_void(history_entry_from_json(changed)), changed);
        }
    }
    // The indented text is sampled at every seventh position, with a closing brace put there and
    // with the text cut there, so faults also fall on later lines and inside indentation.
    for (std::size_t i = 0; i < file.size(); i += 7) {
        std::string changed = file;
        changed[i] = '}';
        check(as_void(favorites_from_json(changed)), changed);
        check(as_void(favorites_from_json(file.substr(0, i))), file.substr(0, i));
    }
}
