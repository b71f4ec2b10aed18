/*
 * Checks, without any network traffic, how the parts of a request are validated and put together:
 * methods, URLs with query pairs, percent-encoding, header fields, cookies, authorization and
 * bodies. The tests mostly walk tables of cases and compare exact strings, error texts included,
 * so rewording a message breaks them. For the assembly tests an Editor holds the input, build
 * copies it into a HistoryEntry and passes that to build_outgoing_request, and the test compares
 * the resulting fields.
 */
#include <gtest/gtest.h>

#include "http/method_url.hpp"
#include "http/request.hpp"
#include "http/url_check.hpp"

using namespace larkspan;

namespace {
// The failure text, or a marker that fails the comparison when the call succeeded.
template <class T> std::string failure(const std::expected<T, std::string>& result) {
    return result ? std::string("<success>") : result.error();
}

// Starts with a space because the tests put the quoted method in front of it.
const std::string INVALID = " is not a valid HTTP method (no spaces or separators allowed).";
} // namespace

TEST(ValidateMethod, TrimsAndKeepsCase) {
    // The last two rows show that trimming also takes the Unicode spaces U+3000 and U+00A0, and
    // that the punctuation HTTP allows in a token is accepted.
    struct Case {
        std::string_view in, out;
    } cases[] = {{"  PUT ", "PUT"},          {"patch", "patch"},
                 {"MKCOL", "MKCOL"},         {"X-CUSTOM", "X-CUSTOM"},
                 {"\u3000GET\u00A0", "GET"}, {"!#$%&'*+-.^_`|~", "!#$%&'*+-.^_`|~"}};
    for (const auto& c : cases) {
        const auto got = validate_method(c.in);
        ASSERT_TRUE(got) << c.in;
        EXPECT_EQ(*got, c.out);
    }
}

TEST(ValidateMethod, RefusesBlankAndNonTokens) {
    EXPECT_EQ(failure(validate_method("   ")), "Enter an HTTP method.");
    EXPECT_EQ(failure(validate_method("")), "Enter an HTTP method.");
    for (std::string_view bad : {"GET X", "G\u00C9T", "A:B", "A/B", "A,B", "A\"B", "A(B)", "A\x01"}) {
        const auto got = validate_method(bad);
        ASSERT_FALSE(got) << bad;
        EXPECT_EQ(got.error(), "\"" + std::string(bad) + "\"" + INVALID);
    }
    // The message quotes the trimmed text, so the outer spaces are gone while the inner one, which
    // caused the refusal, remains.
    EXPECT_EQ(failure(validate_method(" GET X ")), "\"GET X\"" + INVALID);
}

TEST(ComposeUrl, Cases) {
    const std::vector<NameValue> a1 = {{"a", "1"}};
    struct Case {
        std::string_view url;
        std::vector<NameValue> pairs;
        std::string_view out;
    } cases[] = {
        {"h/items", {}, "http://h/items"},
        {" https://h ", {}, "https://h"},
        {"h:8080/a?next=http://b", {}, "h:8080/a?next=http://b"},
        {"http://h/p#top", a1, "http://h/p?a=1#top"},
        {"http://h/p?", a1, "http://h/p?a=1"},
        {"http://h/p?x=1&", a1, "http://h/p?x=1&a=1"},
        {"http://h/p?x=1", a1, "http://h/p?x=1&a=1"},
        {"http://h/p#a?b", a1, "http://h/p?a=1#a?b"},
        {"http://h/p", {{"a b", "c&d=\u00E9"}, {"k", ""}}, "http://h/p?a%20b=c%26d%3D%C3%A9&k="},
        {"http://h/p?x=1#f", {}, "http://h/p?x=1#f"},
        {"HTTP://h", {}, "HTTP://h"},
        {"ftp://h", a1, "ftp://h?a=1"},
    };
    for (const auto& c : cases) {
        const auto got = compose_url(c.url, c.pairs);
        ASSERT_TRUE(got) << c.url;
        EXPECT_EQ(*got, c.out) << c.url;
    }
    // Having pairs to add does not make up for a blank URL.
    EXPECT_EQ(failure(compose_url("   ", a1)), "Enter a request URL.");
}

TEST(EncodeComponent, EncodesAllButUnreserved) {
    EXPECT_EQ(encode_component("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(encode_component(" &=?/#+%"), "%20%26%3D%3F%2F%23%2B%25");
    // Encoding works on UTF-8 bytes, so the one euro sign becomes three escapes.
    EXPECT_EQ(encode_component("\u20AC"), "%E2%82%AC");
    // The explicit length keeps the NUL inside the view, and 0xFF shows that bytes which are not
    // valid UTF-8 are escaped too.
    EXPECT_EQ(encode_component(std::string_view("\0\xFF", 2)), "%00%FF");
}

TEST(RequestModel, RefusesUrlsThatCannotBeRequestTargets) {
    struct Case {
        std::string_view url, error;
    } cases[] = {
        {"http://h/a\r\nX: y", "invalid uri character"},
        {"http://h/\x7F", "invalid uri character"},
        {"ftp://h/", "invalid scheme"},
        {"file:///etc/passwd", "invalid scheme"},
        {"1http://h", "invalid scheme"},
        {"://h", "scheme missing"},
        {"http:///path", "authority missing"},
        {"http://?q", "authority missing"},
        {"http://a b/", "invalid authority"},
        {"http://h\"/", "invalid authority"},
        {"http://user@/", "invalid authority"},
        {"http://[::1/", "invalid authority"},
        {"http://h:99999/", "invalid port"},
        {"http://h:8x/", "invalid port"},
        {"http://h:80:90/", "invalid port"},
    };
    for (const auto& c : cases) {
        const auto got = check_request_url(c.url);
        ASSERT_FALSE(got) << c.url;
        EXPECT_EQ(got.error(), c.error) << c.url;
    }
    // This pins only that a URL of about 70,000 characters is refused, not the exact limit.
    EXPECT_EQ(failure(check_request_url("http://h/" + std::string(70'000, 'a'))), "uri too long");
}

TEST(RequestModel, EncodesTargetAndDropsFragment) {
    // Only characters that may not stand in a target are escaped. A "%" already present stays
    // untouched, even in the malformed "%zz", so existing escapes are not encoded twice. The case
    // of the scheme, the user info and an empty port also survive.
    struct Case {
        std::string_view url, out;
    } cases[] = {
        {"http://h", "http://h"},
        {"HTTPS://u:p@h:443/a b?q=\u00E9#frag", "HTTPS://u:p@h:443/a%20b?q=%C3%A9"},
        {"http://[::1]:8080/x", "http://[::1]:8080/x"},
        {"http://h:/x", "http://h:/x"},
        {"http://h/{a}|^`<>\\\"", "http://h/%7Ba%7D%7C%5E%60%3C%3E%5C%22"},
        {"http://h/%41?a=%zz", "http://h/%41?a=%zz"},
    };
    for (const auto& c : cases) {
        const auto got = check_request_url(c.url);
        ASSERT_TRUE(got) << c.url << ": " << got.error();
        EXPECT_EQ(*got, c.out);
    }
}

TEST(RequestModel, HeaderNamesAreTokensAndValuesHaveNoControls) {
    // Tabs and bytes from 0x80 up are allowed in values, and so is an empty value; the refusals
    // below cover line breaks, NUL and other control characters.
    EXPECT_TRUE(check_header("X-Ok_1", "v\talue \x80\xFF"));
    EXPECT_TRUE(check_header("a", ""));
    for (std::string_view name : {"", "a b", "a:b", "a\r\nb", "\u00E9"})
        EXPECT_EQ(failure(check_header(name, "v")), "invalid HTTP header name") << name;
    // The list type is spelled out because literals and a string_view are mixed, which leaves
    // nothing to deduce. The view has an explicit length so that the embedded NUL does not cut it
    // short.
    for (std::string_view value : std::initializer_list<std::string_view>{
             "a\r\nInjected: 1", "a\n", "a\r", std::string_view("a\0b", 3), "\x7F", "\x1B"})
        EXPECT_EQ(failure(check_header("x", value)), "failed to parse header value");
}

// ---- request assembly -------------------------------------------------------------------------

namespace {

// The defaults already form a valid GET, so a test sets only the fields it is about.
struct Editor {
    std::string method = "GET";
    std::string url = "http://h/";
    std::vector<KeyValue> params, headers, cookies;
    Auth auth;
    int body_type = 0; // position in the editor's list
    std::string body;
};

// A position outside the list becomes a value outside the enum, which sends no body either.
OutgoingRequest build(const Editor& e) {
    HistoryEntry entry;
    entry.method = e.method;
    entry.url = e.url;
    entry.params = e.params;
    entry.headers = e.headers;
    entry.cookies = e.cookies;
    entry.auth = e.auth;
    entry.body = e.body;
    auto got = build_outgoing_request(entry, static_cast<BodyKind>(e.body_type));
    // A failure is reported without stopping the test, since the fatal assertions cannot be used
    // in a function that returns a value; the empty request below lets the caller carry on.
    EXPECT_TRUE(got) << (got ? "" : got.error());
    return got ? *got : OutgoingRequest{};
}

Auth basic(std::string user, std::string password) {
    Auth a;
    a.kind = AuthKind::Basic;
    a.username = std::move(user);
    a.password = std::move(password);
    return a;
}

} // namespace

TEST(BuildOutgoingRequest, KeepsEnabledNamedRowsInOrder) {
    Editor e;
    e.method = "  patch ";
    // Two kinds of row must drop out, those switched off and those with an empty name, while an
    // empty value is kept. The two Accept rows show that duplicates are not merged.
    e.params = {{"a", "1"}, {"", "x"}, {"off", "2", false}, {"b", ""}};
    e.headers = {{"Accept", "a"}, {"X-Off", "1", false}, {"", "blank"}, {"Accept", "b"}, {"X-Empty", ""}};
    const auto r = build(e);
    EXPECT_EQ(r.method, "patch");
    // The query pairs travel separately, so the URL is still without them here.
    EXPECT_EQ(r.url, "http://h/");
    EXPECT_EQ(r.query_pairs, (std::vector<NameValue>{{"a", "1"}, {"b", ""}}));
    EXPECT_EQ(r.headers, (std::vector<NameValue>{{"Accept", "a"}, {"Accept", "b"}, {"X-Empty", ""}}));
    EXPECT_FALSE(r.body);
    HistoryEntry bad;
    bad.method = "GET X";
    bad.url = "u";
    EXPECT_EQ(failure(build_outgoing_request(bad, BodyKind::None)), "\"GET X\"" + INVALID);
}

TEST(BuildOutgoingRequest, MergesCookies) {
    const std::vector<KeyValue> cookies = {{"a", "1"}, {"off", "0", false}, {"b", "2"}};
    // Enabled cookies join the first enabled Cookie header, whatever its case, and that header
    // keeps its spelling and position. Trailing separators are cut first: "x=0 ;;  " becomes "x=0
    // ", then "; a=1; b=2" is added. A blank header simply takes the new list, and where only a
    // disabled one exists a new header is appended.
    struct Case {
        std::vector<KeyValue> headers;
        std::vector<NameValue> out;
    } cases[] = {
        {{{"X", "1"}}, {{"X", "1"}, {"Cookie", "a=1; b=2"}}},
        {{{"cookie", "x=0; "}}, {{"cookie", "x=0; a=1; b=2"}}},
        {{{"COOKIE", "x=0 ;;  "}, {"Cookie", "y=1"}}, {{"COOKIE", "x=0 ; a=1; b=2"}, {"Cookie", "y=1"}}},
        {{{"Cookie", " \t"}}, {{"Cookie", "a=1; b=2"}}},
        {{{"Cookie", "off", false}}, {{"Cookie", "a=1; b=2"}}},
    };
    for (const auto& c : cases) {
        Editor e;
        e.headers = c.headers;
        e.cookies = cookies;
        EXPECT_EQ(build(e).headers, c.out);
    }
    // With no enabled cookie, not even an empty Cookie header may appear.
    Editor none;
    none.cookies = {{"a", "1", false}};
    EXPECT_TRUE(build(none).headers.empty());
}

TEST(BuildOutgoingRequest, Authorization) {
    Auth bearer;
    bearer.kind = AuthKind::Bearer;
    bearer.token = "  t0k \n";
    Auth blank_bearer = bearer;
    blank_bearer.token = " ";
    Auth key;
    key.kind = AuthKind::ApiKey;
    key.key = " authorization ";
    key.value = " v ";
    // Filled-in credentials with the kind set to None must have no effect.
    Auth none = basic("alice", "secret");
    none.kind = AuthKind::None;
    // Two spellings of the name show that a generated header replaces each matching row regardless
    // of case and goes to the end. When the auth settings yield nothing, as with a blank token,
    // both rows must stay.
    const std::vector<KeyValue> user = {{"AUTHORIZATION", "mine"}, {"X", "1"}, {"authorization", "two"}};
    // Trimming differs by field: the bearer token and the key name lose their outer spaces, but
    // the key value " v " and the user name " al" keep theirs. A user without a password still
    // counts, and "alice:" is encoded with its colon.
    struct Case {
        Auth auth;
        std::vector<NameValue> out;
    } cases[] = {
        {none, {{"AUTHORIZATION", "mine"}, {"X", "1"}, {"authorization", "two"}}},
        {basic("", ""), {{"AUTHORIZATION", "mine"}, {"X", "1"}, {"authorization", "two"}}},
        {basic("alice", ""), {{"X", "1"}, {"Authorization", "Basic YWxpY2U6"}}},
        {basic(" al", "p\u00E9:x"), {{"X", "1"}, {"Authorization", "Basic IGFsOnDDqTp4"}}},
        {bearer, {{"X", "1"}, {"Authorization", "Bearer t0k"}}},
        {blank_bearer, {{"AUTHORIZATION", "mine"}, {"X", "1"}, {"authorization", "two"}}},
        {key, {{"X", "1"}, {"authorization", " v "}}},
    };
    for (const auto& c : cases) {
        Editor e;
        e.headers = user;
        e.auth = c.auth;
        EXPECT_EQ(build(e).headers, c.out);
    }
}

TEST(BuildOutgoingRequest, ApiKeyInQueryReplacesExactName) {
    Editor e;
    // Query names are compared with their case, so "Page" survives. The replaced "page" is not
    // edited in place but removed and added at the end.
    e.params = {{"page", "1"}, {"Page", "2"}, {"q", "x"}};
    e.auth.kind = AuthKind::ApiKey;
    e.auth.key = "page";
    e.auth.value = "9";
    e.auth.in_query = true;
    const auto r = build(e);
    EXPECT_EQ(r.query_pairs, (std::vector<NameValue>{{"Page", "2"}, {"q", "x"}, {"page", "9"}}));
    EXPECT_TRUE(r.headers.empty());
    // A blank key name adds no pair and removes none, so the three original rows remain.
    e.auth.key = "  ";
    EXPECT_EQ(build(e).query_pairs.size(), 3u);
}

TEST(BuildOutgoingRequest, ContentTypeAndBody) {
    // Types 1 to 4 bring a default Content-Type, but only when there is a body to send and the
    // user has not set the header in some spelling. A header the user did set stays even without a
    // body. The rows with -1 and 5 try positions just outside the list.
    struct Case {
        int body_type;
        std::string body;
        std::vector<KeyValue> headers;
        std::vector<NameValue> out;
        bool sends_body;
    } cases[] = {
        {0, "x", {}, {}, false},
        {1, "", {}, {}, false},
        {1, "{}", {}, {{"Content-Type", "application/json"}}, true},
        {2, " t ", {}, {{"Content-Type", "text/plain"}}, true},
        {3, "<a/>", {}, {{"Content-Type", "application/xml"}}, true},
        {4, "a=1", {}, {{"Content-Type", "application/x-www-form-urlencoded"}}, true},
        {2, "x", {{"content-TYPE", "application/json"}}, {{"content-TYPE", "application/json"}}, true},
        {0, "", {{"Content-Type", "a/b"}}, {{"Content-Type", "a/b"}}, false},
        {-1, "x", {}, {}, false},
        {5, "x", {}, {}, false},
    };
    for (const auto& c : cases) {
        Editor e;
        e.body_type = c.body_type;
        e.body = c.body;
        e.headers = c.headers;
        const auto r = build(e);
        EXPECT_EQ(r.headers, c.out) << c.body_type;
        EXPECT_EQ(r.body.has_value(), c.sends_body) << c.body_type;
        if (c.sends_body) {
            EXPECT_EQ(*r.body, c.body);
        }
    }
}
