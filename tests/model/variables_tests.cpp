// {{name}} substitution, its built-ins, the references under a position and the masking of secrets.
#include "model/variables.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

// The records name only the fields that matter to each case.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace larkspan;

// Each row is name, value, enabled, secret; the last two may be left out, which means enabled and
// not secret. The order matters for "dup": its first row is disabled, so the second one wins over
// the third. The value of "loop" holds references itself, to show that inserted text is not
// searched again.
const std::vector<Variable> VARIABLES = {
    {"host", "api.example.com"},
    {"token", "s3cr3t-t0ken", true, true},
    {"off", "never", false},
    {"dup", "first, but off", false},
    {"dup", "second"},
    {"dup", "third"},
    {"loop", "{{host}} and \\{{host}}"},
    {"api.v2-base_url", "https://v2.example.com"},
    {"empty", ""},
    {"unicode", "Zoë ☃"},
};

// Options with a fixed clock and a random source that returns the same number on each call, so the
// built-ins give texts that can be written down in a table. The default of 7 makes {{$randomInt}}
// give "7".
VariableOptions fixed(std::uint64_t random_value = 7, SecretForm form = SecretForm::Value) {
    VariableOptions options;
    options.secrets = form;
    options.clock = [] { return std::int64_t{1'700'000'000}; };
    options.random = [random_value] { return random_value; };
    return options;
}

struct Case {
    const char* what;
    std::string text;
    std::string want;
    // Names of the secret variables the text used, not their values. Rows without this item expect
    // none.
    std::vector<std::string> secrets = {};
};

TEST(Variables, Substitutes) {
    // Text that does not form a whole reference with a well-formed name is kept as it stands and
    // is no error. A backslash counts only directly before two opening braces, where it is
    // dropped: of two backslashes the first stays and the second escapes. With three braces on
    // each side the inner pairs form the reference and the outer ones remain as text.
    const Case cases[] = {
        {"no reference", "https://example.com/a?b=c", "https://example.com/a?b=c"},
        {"one", "https://{{host}}/v1", "https://api.example.com/v1"},
        {"spaces inside the braces", "{{ host }}|{{\thost\t}}", "api.example.com|api.example.com"},
        {"twice", "{{host}}{{host}}", "api.example.comapi.example.com"},
        {"a secret", "Bearer {{token}}", "Bearer s3cr3t-t0ken", {"token"}},
        {"a secret used twice is listed once", "{{token}}:{{token}}", "s3cr3t-t0ken:s3cr3t-t0ken", {"token"}},
        {"the first enabled of a name", "{{dup}}", "second"},
        {"dots, dashes and underscores", "{{api.v2-base_url}}/x", "https://v2.example.com/x"},
        {"an empty value", "[{{empty}}]", "[]"},
        {"unicode around and inside", "é{{unicode}}ü", "éZoë ☃ü"},
        {"a value is not expanded again", "{{loop}}", "{{host}} and \\{{host}}"},
        {"an escaped reference", "\\{{host}}", "{{host}}"},
        {"an escaped opening alone", "a\\{{b", "a{{b"},
        {"a backslash before an escape", "\\\\{{host}}", "\\{{host}}"},
        {"a lone backslash", "C:\\temp\\{x}", "C:\\temp\\{x}"},
        {"not closed", "{{host", "{{host"},
        {"closed by one brace", "{{host}", "{{host}"},
        {"empty braces", "{{}}", "{{}}"},
        {"a space inside the name", "{{a b}}", "{{a b}}"},
        {"JSON-like text between braces", R"({"a":{{"b":1}}})", R"({"a":{{"b":1}}})"},
        {"an extra brace on each side", "{{{host}}}", "{api.example.com}"},
        {"closing braces alone", "}} {", "}} {"},
        {"the built-in time", "t={{$timestamp}}", "t=1700000000"},
        {"a built-in with spaces", "{{ $randomInt }}", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = substitute_variables(c.text, VARIABLES, fixed());
        ASSERT_TRUE(got.has_value()) << got.error().message;
        EXPECT_EQ(got->text, c.want);
        // Compared even when the row lists no secrets, so a plain variable wrongly reported as
        // secret fails here.
        EXPECT_EQ(got->secrets, c.secrets);
    }
}

// A well-formed reference that cannot be resolved fails the whole substitution, unlike malformed
// braces, which stay as text. A disabled variable gets the same message as a missing one. Names
// starting with a dollar sign are looked up among the built-ins alone, so {{$host}} fails although
// "host" exists.
TEST(Variables, UnknownOrDisabledStops) {
    struct Bad {
        const char* what;
        std::string text;
        std::string message;
        std::string name;
        // Offset of the opening braces in the text. In "{{host}} {{a}} {{b}}" the first reference
        // takes 8 characters and the space one, so {{a}} is reported at 9.
        std::size_t position;
    };
    const Bad cases[] = {
        {"unknown", "https://{{hots}}/", "unknown variable {{hots}}", "hots", 8},
        {"disabled", "x {{off}}", "unknown variable {{off}}", "off", 2},
        {"letter case counts", "{{Host}}", "unknown variable {{Host}}", "Host", 0},
        {"spaces are not part of the name", "{{  nope }}", "unknown variable {{nope}}", "nope", 0},
        {"an unknown built-in", "{{$now}}", "unknown variable {{$now}}", "$now", 0},
        {"the first failure counts", "{{host}} {{a}} {{b}}", "unknown variable {{a}}", "a", 9},
        {"a user variable cannot be a built-in", "{{$host}}", "unknown variable {{$host}}", "$host", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = substitute_variables(c.text, VARIABLES, fixed());
        ASSERT_FALSE(got.has_value()) << got->text;
        EXPECT_EQ(got.error().message, c.message);
        EXPECT_EQ(got.error().name, c.name);
        EXPECT_EQ(got.error().position, c.position);
        // A bare text has no field to name; apply_variables fills this in for a request.
        EXPECT_EQ(got.error().field, "");
    }
}

TEST(Variables, BuiltInsDrawNewValues) {
    // Bounds of {{$randomInt}}: 0 to 1000, both reachable.
    const std::pair<std::uint64_t, std::string> bounds[] = {
        {0, "0"}, {1000, "1000"}, {1001, "0"}, {~std::uint64_t{0}, std::to_string(~std::uint64_t{0} % 1001)}};
    // The number is the random value modulo 1001, so 1000 is the largest result and 1001 wraps to
    // 0. The largest 64-bit value gives 15.
    for (const auto& [random, want] : bounds) {
        SCOPED_TRACE(random);
        // Built-ins need no entry in the variable list, so an empty one will do.
        const auto got = substitute_variables("{{$randomInt}}", {}, fixed(random));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->text, want);
    }

    // A UUID of version 4 and variant 10 from the given bits.
    auto fixed_uuid = substitute_variables("{{$uuid}}", {}, fixed(~std::uint64_t{0}));
    ASSERT_TRUE(fixed_uuid.has_value());
    EXPECT_EQ(fixed_uuid->text, "ffffffff-ffff-4fff-bfff-ffffffffffff");
    fixed_uuid = substitute_variables("{{$uuid}}", {}, fixed(0));
    ASSERT_TRUE(fixed_uuid.has_value());
    EXPECT_EQ(fixed_uuid->text, "00000000-0000-4000-8000-000000000000");

    // With the system's sources: the form, a fresh value at each reference, the clock near now.
    const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const auto many = substitute_variables("{{$uuid}} {{$uuid}} {{$uuid}}", {});
    ASSERT_TRUE(many.has_value());
    std::set<std::string> seen;
    for (std::size_t i = 0; i < 3; ++i) {
        // A UUID has 36 characters and one space follows it, so the three start at 0, 37 and 74.
        const std::string one = many->text.substr(i * 37, 36);
        EXPECT_TRUE(std::regex_match(one, v4)) << one;
        seen.insert(one);
    }
    EXPECT_EQ(seen.size(), 3u);
    const auto now = substitute_variables("{{$timestamp}}", {});
    ASSERT_TRUE(now.has_value());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The clock is read again after the substitution, so a few seconds are allowed for a slow run.
    EXPECT_LE(std::abs(std::stoll(now->text) - seconds), 5);
    std::set<std::string> ints;
    for (int i = 0; i < 50; ++i) {
        const auto drawn = substitute_variables("{{$randomInt}}", {});
        ASSERT_TRUE(drawn.has_value());
        const int value = std::stoi(drawn->text);
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 1000);
        ints.insert(drawn->text);
    }
    // Fifty draws from 1001 values repeat now and then, so the test asks only for more than 10
    // different ones. A source stuck on one value would give 1.
    EXPECT_GT(ints.size(), 10u);
}

// The secret form changes only what is inserted for secret variables: "host" keeps its value in
// both forms, and the used secret is reported by name as before.
TEST(Variables, MaskedFormForWhatIsShown) {
    const auto got = substitute_variables("{{host}}?key={{token}}", VARIABLES, fixed(7, SecretForm::Masked));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->text, "api.example.com?key=" + std::string(SECRET_MASK));
    EXPECT_EQ(got->secrets, std::vector<std::string>{"token"});
    const auto placeholder =
        substitute_variables("{{host}}?key={{token}}", VARIABLES, fixed(7, SecretForm::Placeholder));
    ASSERT_TRUE(placeholder.has_value());
    EXPECT_EQ(placeholder->text, "api.example.com?key=YOUR_TOKEN");
    EXPECT_EQ(placeholder->secrets, std::vector<std::string>{"token"});
    // The name is put in upper case, and its dots and dashes become underscores, so the result can
    // stand as an identifier.
    EXPECT_EQ(secret_placeholder("api.v2-base_url"), "YOUR_API_V2_BASE_URL");
    EXPECT_EQ(mask_secret("a"), SECRET_MASK);
    // One character and 500 give the same mask, so the mask does not tell the length of the
    // secret. An empty value stays empty, as there is nothing to hide.
    EXPECT_EQ(mask_secret(std::string(500, 'x')), SECRET_MASK);
    EXPECT_EQ(mask_secret(""), "");
}

TEST(Variables, EscapingGivesTheTextBack) {
    // Every text over the characters that matter, escaped and substituted, is itself again.
    std::mt19937 engine(17);
    // Neither "a" nor "h" is a defined variable, so a reference that slipped through unescaped
    // would stop the substitution with an error.
    const std::string alphabet = "{}\\ $ah";
    for (int n = 0; n < 5000; ++n) {
        std::string text;
        const int length = static_cast<int>(engine() % 12);
        for (int i = 0; i < length; ++i)
            text += alphabet[engine() % alphabet.size()];
        const auto back = substitute_variables(escape_variable_braces(text), VARIABLES);
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_EQ(back->text, text) << escape_variable_braces(text);
    }
    EXPECT_EQ(escape_variable_braces("{{a}}"), "\\{{a}}");
    // One backslash covers two braces; the third is left alone and cannot open a reference.
    EXPECT_EQ(escape_variable_braces("{{{"), "\\{{{");
}

// Puts references in each part of a request. The unknown {{nope}} stands only where nothing is
// sent, in disabled rows and in the token that Basic does not use, so apply_variables fails if it
// touches one of those places.
HistoryEntry request_with_variables() {
    return {.method = "{{method}}",
            .url = "https://{{host}}/v1/items",
            .params = {{"q", "{{unicode}}"}, {"{{host}}", "1"}, {"off", "{{nope}}", false}},
            .headers = {{"Authorization", "Bearer {{token}}"}, {"X-Off", "{{nope}}", false}},
            .cookies = {{"sid", "{{token}}"}},
            .auth = {.kind = AuthKind::Basic,
                     .username = "{{host}}",
                     .password = "{{token}}",
                     .token = "{{nope}}"},
            .body_type = "JSON",
            .body = R"({"host":"{{host}}","literal":"\{{x}}"})",
            .status = 200};
}

TEST(Variables, AppliedToWhatARequestSends) {
    const auto got = apply_variables(request_with_variables(), VARIABLES, fixed());
    ASSERT_TRUE(got.has_value()) << got.error().message << " in " << got.error().field;
    const HistoryEntry& e = got->entry;
    EXPECT_EQ(e.method, "{{method}}"); // the method is not a place for variables
    EXPECT_EQ(e.url, "https://api.example.com/v1/items");
    // Names are substituted as well as values. The disabled row stays in the list with its
    // reference unresolved.
    EXPECT_EQ(e.params,
              (std::vector<KeyValue>{{"q", "Zoë ☃"}, {"api.example.com", "1"}, {"off", "{{nope}}", false}}));
    EXPECT_EQ(e.headers, (std::vector<KeyValue>{{"Authorization", "Bearer s3cr3t-t0ken"},
                                                {"X-Off", "{{nope}}", false}}));
    EXPECT_EQ(e.cookies, (std::vector<KeyValue>{{"sid", "s3cr3t-t0ken"}}));
    EXPECT_EQ(e.auth.username, "api.example.com");
    EXPECT_EQ(e.auth.password, "s3cr3t-t0ken");
    EXPECT_EQ(e.auth.token, "{{nope}}"); // not used by Basic
    // The escape in the body is resolved too: the backslash goes and the braces stay.
    EXPECT_EQ(e.body, R"({"host":"api.example.com","literal":"{{x}}"})");
    EXPECT_EQ(e.status, std::optional<std::uint16_t>(200));
    // The token is used in a header, a cookie and the password but listed once, with its name and
    // its real value.
    EXPECT_EQ(got->secrets, (std::vector<UsedSecret>{{"token", "s3cr3t-t0ken"}}));

    const auto masked = apply_variables(request_with_variables(), VARIABLES, fixed(7, SecretForm::Masked));
    ASSERT_TRUE(masked.has_value());
    EXPECT_EQ(masked->entry.auth.password, SECRET_MASK);
    EXPECT_EQ(masked->entry.headers[0].value, "Bearer " + std::string(SECRET_MASK));
    // The list carries the real values even when the entry is masked, so it must not be shown in
    // place of the entry.
    EXPECT_EQ(masked->secrets, got->secrets);
}

// The texts hold single braces, closing pairs and a backslash but never two opening braces in a
// row, so the entry must come back equal in every field.
TEST(Variables, ARequestWithoutReferencesIsUnchanged) {
    const HistoryEntry plain{.method = "POST",
                             .url = "https://example.com/{x}?a={b}",
                             .params = {{"a", "1"}},
                             .headers = {{"X-A", "{ } }} \\"}},
                             .auth = {.kind = AuthKind::Bearer, .token = "abc"},
                             .body_type = "JSON",
                             .body = R"({"a":[{"b":{}}]})"};
    const auto got = apply_variables(plain, VARIABLES);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->entry, plain);
    EXPECT_TRUE(got->secrets.empty());
}

TEST(Variables, AFailureNamesItsField) {
    struct Bad {
        const char* what;
        HistoryEntry entry;
        // Where the failure lies, in words for the user. A row is named by its own name as typed,
        // so an unknown variable in a header name gives "header {{h}}".
        std::string field;
        std::string message;
    };
    const Bad cases[] = {
        {"URL", {.url = "{{nope}}"}, "URL", "unknown variable {{nope}}"},
        {"parameter value", {.params = {{"page", "{{p}}"}}}, "parameter page", "unknown variable {{p}}"},
        {"header name", {.headers = {{"{{h}}", "1"}}}, "header {{h}}", "unknown variable {{h}}"},
        {"cookie", {.cookies = {{"sid", "{{off}}"}}}, "cookie sid", "unknown variable {{off}}"},
        {"Bearer token",
         {.auth = {.kind = AuthKind::Bearer, .token = "{{t}}"}},
         "token",
         "unknown variable {{t}}"},
        {"API key value",
         {.auth = {.kind = AuthKind::ApiKey, .key = "k", .value = "{{v}}"}},
         "API key value",
         "unknown variable {{v}}"},
        {"body", {.body_type = "Text", .body = "a {{b}}"}, "body", "unknown variable {{b}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No case here uses a built-in, so the default options with the system's clock and random
        // source do not affect the result.
        const auto got = apply_variables(c.entry, VARIABLES);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().field, c.field);
        EXPECT_EQ(got.error().message, c.message);
    }
    // Where nothing is sent, nothing stops the send.
    const HistoryEntry unsent{.params = {{"a", "{{x}}", false}},
                              .auth = {.kind = AuthKind::None, .token = "{{x}}"},
                              .body_type = "None",
                              .body = "{{x}}"};
    EXPECT_TRUE(apply_variables(unsent, VARIABLES).has_value());
}

TEST(Variables, ReferencesUnderAPosition) {
    // "𝄞" is two UTF-16 units, "é" one: positions count as a text box counts them.
    const std::string text = "𝄞é {{host}}/\\{{x}}/{{ $uuid }}x";
    // Start and end of each reference, with the end just past the closing braces. The first
    // letters take 3 units and the space one, so {{host}} covers 4 to 11 and ends at 12. Spaces
    // inside the braces count for the range but not for the name, so {{ $uuid }} runs from 20 to
    // 31.
    const std::vector<VariableReference> want = {{"host", 4, 12}, {"$uuid", 20, 31}};
    EXPECT_EQ(variable_references(text), want);
    // Checks both edges of each range: 11 is still in "host" and 12 is not. 14 lies in the escaped
    // reference, which does not count, and 500 is past the end of the text.
    const std::pair<std::size_t, std::optional<std::string>> at[] = {
        {0, std::nullopt},  {3, std::nullopt},  {4, "host"},         {11, "host"},
        {12, std::nullopt}, {14, std::nullopt}, {19, std::nullopt},  {20, "$uuid"},
        {30, "$uuid"},      {31, std::nullopt}, {500, std::nullopt},
    };
    for (const auto& [position, name] : at) {
        SCOPED_TRACE(position);
        const auto found = variable_at(text, position);
        EXPECT_EQ(found ? std::optional<std::string>(found->name) : std::nullopt, name);
    }
    EXPECT_TRUE(variable_references("{{a b}} {{}} \\{{c}}").empty());
}

// The hover follows the same lookup as a send, so "dup" shows its first enabled value. It differs
// for a disabled variable, which is called disabled here but unknown when sent, and it shows a
// secret only as the mask.
TEST(Variables, HoverTexts) {
    const std::pair<const char*, std::string> cases[] = {
        {"host", "{{host}} = api.example.com"},
        {"token", "{{token}} = " + std::string(SECRET_MASK)},
        {"off", "{{off}} is disabled"},
        {"dup", "{{dup}} = second"},
        {"missing", "unknown variable {{missing}}"},
        {"$uuid", "{{$uuid}}: a random UUID (version 4), new for each send"},
        {"$timestamp", "{{$timestamp}}: the time of the send in Unix seconds"},
        {"$randomInt", "{{$randomInt}}: a random whole number from 0 to 1000, new for each send"},
    };
    for (const auto& [name, want] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(describe_variable(name, VARIABLES), want);
    }
    // Dots, dashes and underscores are allowed in a name. The dollar sign is refused, which keeps
    // user variables apart from the built-ins, and so are spaces, braces, letters outside ASCII
    // and the empty name.
    for (const auto& [name, valid] :
         std::initializer_list<std::pair<const char*, bool>>{{"host", true},
                                                             {"api.v2-base_url", true},
                                                             {"", false},
                                                             {"$uuid", false},
                                                             {"a b", false},
                                                             {"é", false},
                                                             {"{x}", false}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(is_variable_name(name), valid);
    }
}

} // namespace
