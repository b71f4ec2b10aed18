/*
 * Sends real HTTP requests over the loopback interface and compares both ends of the exchange: the
 * outcome handed to the caller and the requests the server recorded. The path of a request selects
 * the server's behaviour, because serve maps targets to prepared answers, some of them malformed
 * on purpose. The fixture starts a new server for each of its tests and clears the proxy
 * variables, so indexes into server.requests() count from the test's first request. Tests that
 * need another peer start it themselves: a second loopback server as proxy, a keep-alive server or
 * an nghttpd process. Two tests work without a network, on stale spool files and on the table of
 * failure texts.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "http/curl_failure.hpp"
#include "http/loopback_server.hpp"
#include "http/request.hpp"
#include "http/response_text.hpp"
#include "http/transport.hpp"
#include "support/temp_environment.hpp"

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves the declaration of environ to the program. The HTTP/2 test passes it to
// posix_spawnp so that the child gets this process's environment, PATH included.
extern char** environ;

using namespace larkspan;
using namespace larkspan::testing;
using larkspan::test::TempFolder;
using namespace std::chrono_literals;

namespace {

// 20 MB that no offset shift or truncation could still match.
const std::string& twenty_megabytes() {
    // Built once, on first use. C++ makes this initialisation thread-safe, which matters because
    // both the server's handler and the test bodies call the function.
    static const std::string bytes = [] {
        std::string b(20'000'000, '\0');
        // i * 7 alone repeats after 256 bytes, so a shift by 256 would go unnoticed; i / 251
        // breaks that period. Byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF = 1.
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        return b;
    }();
    return bytes;
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string, so a
// comparison with the expected content fails instead of throwing.
std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks at the folder itself, not at its subfolders, and throws when the folder does not exist.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    // The order of a directory_iterator is unspecified, so callers compare the count or sort the
    // names first.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

// The failure text, or a marker that fails the comparison when the send succeeded.
std::string error_of(const SendOutcome& outcome) {
    // A status of 200 becomes "<response 200>", and the test's failure message then shows what
    // came back.
    return outcome ? "<response " + std::to_string(outcome->status) + ">" : outcome.error();
}

// Takes what lies between the first and the last space, so a target that itself held a space would
// stay whole. In "GET /plain?x=1 HTTP/1.1" the spaces are at 3 and 14, which gives 10 characters
// from position 4: "/plain?x=1".
std::string target_of(const ReceivedRequest& r) {
    const auto first = r.request_line.find(' ');
    return r.request_line.substr(first + 1, r.request_line.rfind(' ') - first - 1);
}

// Everything the server can answer, by path.
std::string serve(const ReceivedRequest& request, LoopbackServer& server) {
    const std::string target = target_of(request);
    // The number after the five characters "/hop/" counts down to 0, so /hop/10 costs ten
    // redirects and eleven requests.
    if (target.starts_with("/hop/")) {
        const int left = std::stoi(target.substr(5));
        if (left == 0) return http_response(200, "Fine", {{"X-Final", "yes"}}, "arrived");
        // X-Hop marks the intermediate answers: a test can then see whether their headers leak
        // into the final response.
        return http_response(302, "Found", {{"Location", "/hop/" + std::to_string(left - 1)}, {"X-Hop", "1"}},
                             "");
    }
    // Written by hand because a 204 has neither a body nor a Content-Length.
    if (target == "/204") return "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
    // "Nope" is not the standard phrase for 404, which lets a test tell the client's own reason
    // table from the server's text. The same holds for 418 below.
    if (target == "/404")
        return http_response(404, "Nope", {{"Content-Type", "application/json"}}, R"({"error":"missing"})");
    if (target == "/418") return http_response(418, "Short And Stout", {}, "");
    // The last byte, 0xFF, is not valid UTF-8, so one answer exercises decompression and text
    // repair together.
    if (target == "/gzip")
        return http_response(200, "OK", {{"Content-Encoding", "gzip"}},
                             gzip(std::string(3000, 'z') + "\xFF"));
    if (target == "/broken-gzip") {
        std::string packed = gzip(std::string(5000, 'q'));
        // Flipping bits in two bytes at the middle leaves the start of the gzip stream intact: the
        // client recognises the format and fails later, while decompressing.
        packed[packed.size() / 2] ^= 0x55;
        packed[packed.size() / 2 + 1] ^= 0x55;
        return http_response(200, "OK", {{"Content-Encoding", "gzip"}}, packed);
    }
    // Exactly the limit, which must pass; /over-limit sends one byte more, which must not.
    if (target == "/at-limit") return http_response(200, "OK", {}, std::string(BODY_LIMIT, 'b'));
    if (target == "/20mb") return http_response(200, "OK", {}, twenty_megabytes());
    if (target == "/over-limit") return http_response(200, "OK", {}, std::string(BODY_LIMIT + 1, 'b'));
    // The header literal is split in two because "\xFFb" would be read as a single, longer hex
    // escape. In the body, C3 opens a two-byte sequence that "(" cannot complete, and FF is
    // invalid anywhere in UTF-8.
    if (target == "/invalid-utf8")
        return http_response(200, "OK",
                             {{"X-Bytes", "a\xFF"
                                          "b"}},
                             "ok\xC3(\xFF!");
    // Each line stays near 1,000 bytes, but 70 of them exceed the 65,536 bytes allowed for the
    // whole block. This reaches the block check without touching the limit on a single line.
    if (target == "/big-headers") {
        Fields many;
        for (int i = 0; i < 70; ++i)
            many.push_back({"X-Filler-" + std::to_string(i), std::string(1000, 'f')});
        return http_response(200, "OK", many, "");
    }
    // The value alone is 102,400 bytes, so this one line runs into libcurl's own cap for a header
    // line.
    if (target == "/long-header-line")
        return http_response(200, "OK", {{"X-Long", std::string(102'400, 'l')}}, "");
    // The pause comes before the first byte of the answer, so it has to show up as waiting time
    // and not as download time.
    if (target == "/wait") {
        server.pause(30ms);
        return http_response(200, "OK", {}, std::string(200'000, 'w'));
    }
    // Far longer than the one-second limit in OverallLimit, so the limit or a cancellation ends
    // the send before the answer does.
    if (target == "/slow") {
        server.pause(10s);
        return http_response(200, "OK", {}, "late");
    }
    // The two cookie headers differ in case and have another header between them, which tests that
    // grouping ignores case and position.
    if (target == "/cookies")
        return http_response(200, "OK",
                             {{"Set-Cookie", "a=1"},
                              {"Content-Type", "text/html"},
                              {"SET-COOKIE", "b=2"},
                              {"X-Folded", "one"}},
                             "");
    // The line that starts with spaces continues the X-Long value, an old form called line
    // folding. The HTTP/1.0 status line also checks that the version is taken from the answer.
    if (target == "/folded") return "HTTP/1.0 200 OK\r\nX-Long: one\r\n  two\r\nContent-Length: 0\r\n\r\n";
    if (target == "/garbage") return "SPDY/9 what\r\n\r\n";
    if (target == "/ftp-redirect")
        return http_response(301, "Moved", {{"Location", "ftp://127.0.0.1/x"}}, "");
    // Chunk sizes are hexadecimal counts of bytes, not characters: ", w" is 3, the two-byte letter
    // is 2 and "rld" is 3, together 8. There is no Content-Length, so the client cannot know the
    // size beforehand.
    if (target == "/chunked")
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
               "5\r\nhello\r\n8\r\n, w\xC3\xB6rld\r\n0\r\n\r\n";
    // Announces 100 bytes and sends 5, so the end of the connection comes 95 bytes early.
    if (target == "/truncated") return "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort";
    // Any other path echoes the request body, so the response alone shows what arrived. An empty
    // body gives "echo:".
    return http_response(200, "OK", {{"Content-Type", "text/plain"}}, "echo:" + request.body);
}

// The editor's values that a test sends, as a captured entry holds them.
HistoryEntry edited(std::string method, std::string url, std::string body = {}) {
    HistoryEntry entry;
    entry.method = std::move(method);
    entry.url = std::move(url);
    entry.body = std::move(body);
    return entry;
}

// GoogleTest builds a new object of this class for each test, so the server and its list of
// requests start empty every time.
class Transport : public ::testing::Test {
  protected:
    // The environment belongs to the whole process, so this has to happen before the test's first
    // send and on the thread that runs the test.
    void SetUp() override {
        // A proxy of the machine running the tests must not see loopback traffic.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "no_proxy", "NO_PROXY", "REQUEST_METHOD"})
            ::unsetenv(name);
    }
    // Clears the variables again after the test. A test that stops at a failed ASSERT skips its
    // own unsetenv calls, and the leftovers would reach tests without this fixture, such as the
    // HTTP/2 one.
    void TearDown() override { SetUp(); }

    // As a member it exists before SetUp runs and is destroyed after TearDown, so it is there for
    // the whole test.
    LoopbackServer server{serve};

    // std::nullopt as the last value means that no body is given. The second argument joins the
    // path to this test's server, whose port is not fixed.
    OutgoingRequest get(std::string_view path) { return {"GET", server.url(path), {}, {}, std::nullopt}; }

    // Header lines the server received after the request line, without Host.
    std::vector<std::string> wire_headers(std::size_t index = 0) {
        // at() throws for a request that has not arrived, which fails the test instead of reading
        // past the end.
        auto lines = server.requests().at(index).header_lines;
        // Host contains the port of the running server, so it cannot stand in a fixed list of
        // expected lines. The remaining lines keep their order and their case, both of which the
        // tests compare.
        std::erase_if(lines, [](const std::string& l) { return l.starts_with("Host: "); });
        return lines;
    }
};

// The plain case the others build on: no options, no headers and no body, so what the server sees
// are the defaults.
TEST_F(Transport, GetSendsDefaultHeadersInLowerCase) {
    const auto outcome = send_request(get("/plain?x=1"), {});
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->status, 200);
    EXPECT_EQ(outcome->reason, "OK");
    EXPECT_EQ(outcome->version, "HTTP/1.1");
    EXPECT_EQ(outcome->body, "echo:");
    // The length of "echo:", since the request had no body to echo.
    EXPECT_EQ(outcome->body_size, 5u);
    EXPECT_GT(outcome->elapsed, 0ns);
    // Names arrive in lower case although the server wrote "Content-Type", and they keep the order
    // in which they were received.
    EXPECT_EQ(outcome->headers,
              (std::vector<NameValue>{
                  {"content-type", "text/plain"}, {"content-length", "5"}, {"connection", "close"}}));
    const auto received = server.requests().at(0);
    EXPECT_EQ(received.request_line, "GET /plain?x=1 HTTP/1.1");
    // Host is checked here, on the unfiltered lines, because wire_headers removes it.
    EXPECT_EQ(received.header_lines.at(0), "Host: 127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(wire_headers(), (std::vector<std::string>{"user-agent: Larkspan/0.1.0", "accept: */*",
                                                        "accept-encoding: gzip"}));
    EXPECT_TRUE(received.body.empty());
}

// Sends one entry with every kind of row through build_outgoing_request and then reads the result
// off the wire, so assembly and sending are checked together.
TEST_F(Transport, WireCarriesAssembledHeadersGroupedInOrder) {
    Auth auth;
    // Only a user name is set. Basic joins name and password with a colon even when the password
    // is empty, so "alice:" is encoded and gives YWxpY2U6.
    auth.kind = AuthKind::Basic;
    auth.username = "alice";
    // The lower-case method must reach the wire unchanged. The body text must not be sent, since
    // the request is built with BodyKind::None.
    HistoryEntry entry = edited("get", server.url("/p"), "ignored");
    entry.params = {{"q", "a b"}};
    // Repeated names appear apart and in different case to test grouping. The authorization row
    // has to give way to the Basic credentials, and the last two rows must replace the default
    // values of those headers.
    entry.headers = {{"X-Trace", "1"}, {"Accept", "a"},        {"authorization", "old"},
                     {"x-trace", "2"}, {"Accept", "b"},        {"Cookie", "x=0; "},
                     {"X-Empty", ""},  {"User-Agent", "mine"}, {"Accept-Encoding", "identity"}};
    // These are appended to the Cookie row above. Its trailing "; " must not double the separator,
    // so the result is "x=0; a=1; b=2".
    entry.cookies = {{"a", "1"}, {"b", "2"}};
    entry.auth = auth;
    auto request = build_outgoing_request(entry, BodyKind::None);
    ASSERT_TRUE(request);
    const auto outcome = send_request(*request, {});
    ASSERT_TRUE(outcome) << outcome.error();
    // The space in the parameter is encoded as %20 and not as a plus sign.
    EXPECT_EQ(server.requests().at(0).request_line, "get /p?q=a%20b HTTP/1.1");
    // Rows of one name stand together at the place of the first, with their values in order. The
    // empty header is still sent, and the generated authorization line comes last.
    EXPECT_EQ(wire_headers(),
              (std::vector<std::string>{"x-trace: 1", "x-trace: 2", "accept: a", "accept: b",
                                        "cookie: x=0; a=1; b=2", "x-empty:", "user-agent: mine",
                                        "accept-encoding: identity", "authorization: Basic YWxpY2U6"}));
}

// An Authorization header made from the auth settings displaces the user's row. A key sent in the
// query and a Basic login with no name or password make no such header, and there the user's row
// must survive.
TEST_F(Transport, EachAuthorizationFormReplacesTheUserRow) {
    Auth bearer;
    bearer.kind = AuthKind::Bearer;
    // The spaces around the token must be trimmed, as the expected line "Bearer tok" shows.
    bearer.token = " tok ";
    Auth key;
    key.kind = AuthKind::ApiKey;
    key.key = "Authorization";
    key.value = "k1";
    // Copied after key is filled in, so it keeps the kind and the value k1; just the name and the
    // place change.
    Auth query = key;
    query.key = "api";
    query.in_query = true;
    Auth empty_basic;
    empty_basic.kind = AuthKind::Basic;
    struct Case {
        Auth auth;
        std::string target;
        std::vector<std::string> headers;
    } cases[] = {
        {bearer,
         "/a",
         {"authorization: Bearer tok", "user-agent: Larkspan/0.1.0", "accept: */*", "accept-encoding: gzip"}},
        {key,
         "/a",
         {"authorization: k1", "user-agent: Larkspan/0.1.0", "accept: */*", "accept-encoding: gzip"}},
        {query,
         "/a?api=k1",
         {"authorization: mine", "user-agent: Larkspan/0.1.0", "accept: */*", "accept-encoding: gzip"}},
        {empty_basic,
         "/a",
         {"authorization: mine", "user-agent: Larkspan/0.1.0", "accept: */*", "accept-encoding: gzip"}},
    };
    // The server keeps its requests over the whole loop, so case n has to read request n.
    std::size_t index = 0;
    for (const auto& c : cases) {
        HistoryEntry entry = edited("GET", server.url("/a"));
        // Upper case here, lower case in the expected lines: the row must be found whatever its
        // case.
        entry.headers = {{"AUTHORIZATION", "mine"}};
        entry.auth = c.auth;
        auto request = build_outgoing_request(entry, BodyKind::None);
        ASSERT_TRUE(request);
        ASSERT_TRUE(send_request(*request, {}));
        EXPECT_EQ(target_of(server.requests().at(index)), c.target);
        EXPECT_EQ(wire_headers(index), c.headers);
        ++index;
    }
}

// Whether a body goes out depends on its kind and its text, not on the method: GET and DELETE send
// theirs, while a POST with empty text sends none.
TEST_F(Transport, BodyAndContentTypeOnlyWhenABodyIsSent) {
    struct Case {
        std::string method;
        // Holds the number of a BodyKind and is cast when the request is built. With 0 the body is
        // dropped even though the PUT row has text.
        int body_type;
        std::string body;
        bool has_body;
    } cases[] = {{"POST", 1, "{\"a\":1}", true}, {"GET", 1, "{}", true},    {"DELETE", 2, "bye", true},
                 {"POST", 1, "", false},         {"PUT", 0, "text", false}, {"MKCOL", 3, "<x/>", true}};
    std::size_t index = 0;
    for (const auto& c : cases) {
        auto request = build_outgoing_request(edited(c.method, server.url("/e"), c.body),
                                              static_cast<BodyKind>(c.body_type));
        ASSERT_TRUE(request);
        const auto outcome = send_request(*request, {});
        ASSERT_TRUE(outcome) << outcome.error();
        // Incremented once for each request, so after the loop index is 6 and points at the
        // separate JSON request.
        const auto received = server.requests().at(index++);
        EXPECT_EQ(received.request_line, c.method + " /e HTTP/1.1");
        const auto lines = received.header_lines;
        // The case of the names matters. The lower-case content-type is written when the request
        // is assembled, while "Content-Length" is the spelling libcurl uses for the line it adds.
        const bool typed =
            std::ranges::any_of(lines, [](auto& l) { return l.starts_with("content-type: "); });
        const bool sized =
            std::ranges::any_of(lines, [](auto& l) { return l.starts_with("Content-Length: "); });
        EXPECT_EQ(typed, c.has_body) << c.method << " " << c.body;
        EXPECT_EQ(sized, c.has_body) << c.method << " " << c.body;
        // libcurl adds its own form Content-Type to posted data unless told otherwise, and that
        // line would start with a capital.
        EXPECT_FALSE(std::ranges::any_of(lines, [](auto& l) { return l.starts_with("Content-Type"); }));
        // libcurl may also announce a body with "Expect: 100-continue" and then wait for the
        // server, which this one does not answer.
        EXPECT_FALSE(std::ranges::any_of(lines, [](auto& l) { return l.starts_with("Expect"); }));
        EXPECT_EQ(received.body, c.has_body ? c.body : "");
        EXPECT_EQ(outcome->body, "echo:" + received.body);
    }
    auto json = build_outgoing_request(edited("POST", server.url("/e"), "[1]"), BodyKind::Json);
    ASSERT_TRUE(json);
    ASSERT_TRUE(send_request(*json, {}));
    // The exact list also proves that the type is present once and that libcurl's length line
    // follows the assembled headers.
    EXPECT_EQ(wire_headers(index),
              (std::vector<std::string>{"content-type: application/json", "user-agent: Larkspan/0.1.0",
                                        "accept: */*", "accept-encoding: gzip", "Content-Length: 3"}));
}

// The order of the cases is the point of this test, so new ones should keep neighbours different:
// GET after HEAD must read a body again, and DELETE after POST must not send "p".
TEST_F(Transport, NothingOfOneRequestCarriesOverToTheNext) {
    // Sends reuse pooled handles: each must leave no method, body or HEAD behind.
    struct Case {
        std::string method;
        // std::nullopt differs from a text: without a body, even POST must send no Content-Length.
        std::optional<std::string> body;
        std::string response_body;
    } cases[] = {{"HEAD", std::nullopt, ""},
                 {"GET", std::nullopt, "echo:"},
                 {"POST", "p", "echo:p"},
                 {"DELETE", std::nullopt, "echo:"},
                 {"PUT", "u", "echo:u"},
                 {"GET", std::nullopt, "echo:"},
                 {"HEAD", "h", ""},
                 {"POST", std::nullopt, "echo:"},
                 {"GET", std::nullopt, "echo:"}};
    std::size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.body.value_or("-"));
        const auto outcome = send_request({c.method, server.url("/n"), {}, {}, c.body});
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_EQ(outcome->body, c.response_body);
        const auto received = server.requests().at(index++);
        EXPECT_EQ(received.request_line, c.method + " /n HTTP/1.1");
        const bool sized = std::ranges::any_of(received.header_lines,
                                               [](auto& l) { return l.starts_with("Content-Length: "); });
        // HEAD is the exception: its "h" is given but not sent, so no length may be announced
        // either.
        EXPECT_EQ(sized, c.body.has_value() && c.method != "HEAD");
        EXPECT_EQ(received.body, c.method == "HEAD" ? "" : c.body.value_or(""));
    }
}

// An error status is a successful exchange. A SendOutcome holds an error text just when no usable
// response came back.
TEST_F(Transport, EveryStatusIsAResponse) {
    struct Case {
        std::string path;
        std::uint16_t status;
        // The expected reasons are the standard phrases and not those serve sends: it answers 404
        // with "Nope" and 418 with "Short And Stout".
        std::string reason, body;
    } cases[] = {{"/204", 204, "No Content", ""},
                 {"/404", 404, "Not Found", R"({"error":"missing"})"},
                 {"/418", 418, "I'm a teapot", ""}};
    for (const auto& c : cases) {
        const auto outcome = send_request(get(c.path), {});
        ASSERT_TRUE(outcome) << c.path << ": " << outcome.error();
        EXPECT_EQ(outcome->status, c.status);
        EXPECT_EQ(outcome->reason, c.reason);
        EXPECT_EQ(outcome->body, c.body);
    }
    // The answer to a HEAD may name the length of a body that does not follow. A client that
    // waited for those bytes would hang or report a truncated body.
    const auto head = send_request({"HEAD", server.url("/404"), {}, {}, std::nullopt}, {});
    ASSERT_TRUE(head) << head.error();
    EXPECT_EQ(head->status, 404);
    EXPECT_EQ(head->body, "");
    // HEAD never carries a body, even when one was given: the response's length is no body either.
    const auto head_with_body = send_request({"HEAD", server.url("/404"), {}, {}, "x"}, {});
    ASSERT_TRUE(head_with_body) << head_with_body.error();
    EXPECT_EQ(head_with_body->body, "");
    EXPECT_EQ(server.requests().back().request_line, "HEAD /404 HTTP/1.1");
    EXPECT_EQ(server.requests().back().body, "");
}

// Ten redirects is the limit when the options leave it unset, and this test checks both sides of
// it.
TEST_F(Transport, FollowsTenRedirectsAndKeepsOnlyTheFinalHeaders) {
    const auto ten = send_request(get("/hop/10"), {});
    ASSERT_TRUE(ten) << ten.error();
    EXPECT_EQ(ten->status, 200);
    EXPECT_EQ(ten->reason, "OK"); // our table, not the server's "Fine"
    EXPECT_EQ(ten->body, "arrived");
    // The first header is already one of the final response, so nothing from the ten earlier
    // answers was put before it.
    EXPECT_EQ(ten->headers.at(0), (NameValue{"x-final", "yes"}));
    EXPECT_FALSE(
        std::ranges::any_of(ten->headers, [](auto& h) { return h.name == "x-hop" || h.name == "location"; }));
    // Ten redirects and the final request.
    EXPECT_EQ(server.requests().size(), 11u);

    // One redirect more than the default allows.
    EXPECT_EQ(error_of(send_request(get("/hop/11"), {})), "too many redirects");
    // The status and the Location line are well formed, but the client follows redirects to web
    // addresses and not to ftp.
    EXPECT_EQ(error_of(send_request(get("/ftp-redirect"), {})), "redirect failed");
}

TEST_F(Transport, RedirectSettings) {
    TransportOptions stay;
    stay.follow_redirects = false;
    // With following switched off, the 302 is itself the response, and the server sees a single
    // request.
    const auto first = send_request(get("/hop/3"), stay);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->status, 302);
    EXPECT_EQ(server.requests().size(), 1u);

    TransportOptions two;
    // The limit counts redirects, not requests: /hop/2 makes three requests and passes, while
    // /hop/3 needs a third redirect and fails.
    two.max_redirects = 2;
    ASSERT_TRUE(send_request(get("/hop/2"), two));
    EXPECT_EQ(error_of(send_request(get("/hop/3"), two)), "too many redirects");
    // Zero still follows in principle, so the first redirect is an error. That is different from
    // follow_redirects = false, which returns the redirect as a response.
    two.max_redirects = 0;
    EXPECT_EQ(error_of(send_request(get("/hop/1"), two)), "too many redirects");
}

// Text is repaired after decompression, and the reported size counts the decoded bytes before the
// repair.
TEST_F(Transport, DecodesGzipAndRepairsUtf8) {
    const auto packed = send_request(get("/gzip"), {});
    ASSERT_TRUE(packed) << packed.error();
    EXPECT_EQ(packed->body, std::string(3000, 'z') + "\uFFFD");
    // 3,000 letters and the byte FF. The repaired text is two bytes longer, because U+FFFD takes
    // three bytes in UTF-8.
    EXPECT_EQ(packed->body_size, 3001u);

    const auto broken = send_request(get("/broken-gzip"), {});
    ASSERT_FALSE(broken);
    // The rest of the message is detail text from the library, so just the fixed start is
    // compared.
    EXPECT_TRUE(broken.error().starts_with("gzip decompression failed: ")) << broken.error();

    // Without a length the body grows as it comes; with one (the compressed size above) it starts there.
    const auto chunked = send_request(get("/chunked"));
    ASSERT_TRUE(chunked) << chunked.error();
    EXPECT_EQ(chunked->body, "hello, w\u00F6rld");
    // Two chunks of 5 and 8 bytes; the framing between them does not count.
    EXPECT_EQ(chunked->body_size, 13u);

    const auto invalid = send_request(get("/invalid-utf8"), {});
    ASSERT_TRUE(invalid) << invalid.error();
    // C3 and FF are replaced one by one, and the "(" between them is kept. The size stays at the 6
    // bytes received.
    EXPECT_EQ(invalid->body, "ok\uFFFD(\uFFFD!");
    EXPECT_EQ(invalid->body_size, 6u);
    // Header values get the same repair as the body.
    EXPECT_EQ(invalid->headers.at(0), (NameValue{"x-bytes", "a\uFFFDb"}));
}

// The limit is inclusive: 52,428,800 bytes pass and one more fails the send, with no shortened
// response returned.
TEST_F(Transport, BodyLimit) {
    const auto at = send_request(get("/at-limit"), {});
    ASSERT_TRUE(at) << at.error();
    EXPECT_EQ(at->body_size, BODY_LIMIT);
    EXPECT_EQ(error_of(send_request(get("/over-limit"), {})),
              "failed to read response body: the response body is larger than request limit: 52428800");
}

// Runs the same 20 MB through both storage paths and compares them byte for byte. A body above
// SPOOL_THRESHOLD goes to a file when a folder is set.
TEST_F(Transport, ALargeBodyStreamsToATemporaryFileWithOnlyItsStartInMemory) {
    TempFolder spool;
    TransportOptions options;
    options.spool_folder = spool.path();
    const auto outcome = send_request(get("/20mb"), options);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->body_size, twenty_megabytes().size());
    ASSERT_TRUE(outcome->body_file);
    // The size recorded with the file and the size of the body have to agree, since the text in
    // memory no longer shows the full length.
    EXPECT_EQ(outcome->body_file->size, twenty_megabytes().size());
    EXPECT_EQ(outcome->body_file->path.parent_path(), spool.path());
    // The prefix is how remove_stale_spooled_bodies recognises these files later.
    EXPECT_TRUE(outcome->body_file->path.filename().string().starts_with(SPOOL_PREFIX));
    // Readable and writable by the owner alone, because a response may hold private data and a
    // temporary folder may be shared.
    EXPECT_EQ(std::filesystem::status(outcome->body_file->path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both 20 MB strings on a
    // mismatch.
    EXPECT_TRUE(file_bytes(outcome->body_file->path) == twenty_megabytes()) << "the file differs from the sent bytes";
    // Memory holds the start only, exactly as sent (these bytes are not UTF-8, so raw_body has them).
    EXPECT_EQ(outcome->raw_body.size(), SPOOL_THRESHOLD);
    EXPECT_TRUE(outcome->raw_body == twenty_megabytes().substr(0, SPOOL_THRESHOLD));
    EXPECT_LE(outcome->body.capacity(), 3 * SPOOL_THRESHOLD); // repaired text: up to 3 bytes a byte
    // One send leaves exactly one file, with no extra working copy beside it.
    EXPECT_EQ(files_in(spool.path()).size(), 1u);

    // Two sends, two files: names never collide.
    const auto second = send_request(get("/20mb"), options);
    // Both conditions are needed: the second is read through the outcome, which may be
    // dereferenced only after a successful send.
    ASSERT_TRUE(second && second->body_file) << error_of(second);
    EXPECT_NE(second->body_file->path, outcome->body_file->path);

    // Without a folder the body stays in memory, whole, as before.
    const auto in_memory = send_request(get("/20mb"), {});
    ASSERT_TRUE(in_memory) << in_memory.error();
    EXPECT_FALSE(in_memory->body_file);
    EXPECT_TRUE(in_memory->raw_body == twenty_megabytes());
}

// The options object is changed step by step, so each part keeps the settings of the one before.
// The last part still runs without a limit.
TEST_F(Transport, TheBodyLimitHoldsForStreamedBodiesAndCanBeRaisedOrRemoved) {
    TempFolder spool;
    TransportOptions options;
    options.spool_folder = spool.path();
    // Over the default limit: the send fails and its partial file is gone.
    EXPECT_EQ(error_of(send_request(get("/over-limit"), options)),
              "failed to read response body: the response body is larger than request limit: 52428800");
    // By the time of the failure a part of the body had been written, so the empty folder shows
    // that it was removed.
    EXPECT_TRUE(files_in(spool.path()).empty());

    options.body_limit = 10'000'000; // a lower limit is said as such
    EXPECT_EQ(error_of(send_request(get("/20mb"), options)),
              "failed to read response body: the response body is larger than request limit: 10000000");
    EXPECT_TRUE(files_in(spool.path()).empty());

    options.body_limit = std::nullopt; // none at all
    const auto outcome = send_request(get("/over-limit"), options);
    ASSERT_TRUE(outcome && outcome->body_file) << error_of(outcome);
    // A body that failed under the default limit now arrives whole, one byte longer than that
    // limit.
    EXPECT_EQ(outcome->body_file->size, BODY_LIMIT + 1);
    EXPECT_EQ(std::filesystem::file_size(outcome->body_file->path), BODY_LIMIT + 1);
    // The body consists of the letter b, so repair leaves the length alone and the text can be
    // measured directly. The 20 MB pattern needs raw_body for this.
    EXPECT_EQ(outcome->body.size(), SPOOL_THRESHOLD);

    // A folder that cannot take the file: the send says so and leaves nothing behind.
    options.spool_folder = spool.path() / "missing";
    EXPECT_EQ(error_of(send_request(get("/20mb"), options)),
              "failed to read response body: could not create a temporary file for it: No such file or directory");
}

// Spool file names carry a process id after the prefix, and that id decides whether a file is left
// over.
TEST(SpooledBodies, StaleFilesGoAndThoseOfARunningProcessStay) {
    TempFolder folder;
    // The stream is a temporary, so the file is written and closed at the end of the statement,
    // before the cleanup looks at the folder.
    const auto make = [&](const std::string& name) { std::ofstream(folder.path() / name) << "x"; };
    const std::string running = std::string(SPOOL_PREFIX) + "1-abcdef"; // pid 1 always runs
    // A file under the caller's own id counts as stale here, although that process is running.
    const std::string own = std::string(SPOOL_PREFIX) + std::to_string(::getpid()) + "-abcdef";
    // Close to the largest 32-bit value and far above the ids that Linux hands out, so no process
    // can have it.
    const std::string dead = std::string(SPOOL_PREFIX) + "2147483646-abcdef";
    // Has the prefix but no readable process id, and is removed as well.
    const std::string garbled = std::string(SPOOL_PREFIX) + "garbled";
    for (const auto& name : {running, own, dead, garbled, std::string("history.json")})
        make(name);
    // The three are own, dead and garbled. history.json lacks the prefix and must not be touched,
    // whatever its age.
    EXPECT_EQ(remove_stale_spooled_bodies(folder.path()), 3u);
    std::vector<std::string> left;
    for (const auto& path : files_in(folder.path()))
        left.push_back(path.filename().string());
    // Directory order varies, and the comparison below needs a fixed one.
    std::ranges::sort(left);
    EXPECT_EQ(left, (std::vector<std::string>{"history.json", running}));
    // A folder that does not exist is nothing to clean and not an error.
    EXPECT_EQ(remove_stale_spooled_bodies(folder.path() / "missing"), 0u);
}

TEST_F(Transport, HeaderBlockLimitAndOtherFaultsOfTheResponse) {
    const auto big = send_request(get("/big-headers"), {});
    ASSERT_FALSE(big);
    // The number in the middle depends on which header line crossed the limit, so just the start
    // and the end are compared.
    EXPECT_TRUE(big.error().starts_with("response header is too big: ")) << big.error();
    EXPECT_TRUE(big.error().ends_with(" > 65536")) << big.error();

    // One line past libcurl's own line cap, which stops before our block check can see it.
    // The status line (17 bytes), then the cap that the long line reached.
    EXPECT_EQ(error_of(send_request(get("/long-header-line"), {})),
              "response header is too big: 102417 > 65536");

    // The first line is not an HTTP status line, so the answer is refused as a protocol error and
    // not passed on as text.
    const auto garbage = send_request(get("/garbage"), {});
    ASSERT_FALSE(garbage);
    EXPECT_TRUE(garbage.error().starts_with("protocol: ")) << garbage.error();

    // The status line and headers arrived correctly, yet the send still fails: a body cut short is
    // not returned as a response.
    const auto truncated = send_request(get("/truncated"), {});
    ASSERT_FALSE(truncated);
    EXPECT_TRUE(truncated.error().starts_with("failed to read response body: ")) << truncated.error();
}

TEST_F(Transport, OverallLimit) {
    // The first option is the limit for the whole send. The server stays silent for 10 s, so 1,000
    // ms pass long before an answer.
    EXPECT_EQ(error_of(send_request(get("/slow"), {std::chrono::milliseconds(1000)})), "timeout: global");
}

TEST_F(Transport, TimingComesFromLibcursOwnClockWithTheRedirectChain) {
    // The route table sends /hop/n to /hop/n-1 with a 302 each.
    const auto outcome = send_request(get("/hop/2"));
    ASSERT_TRUE(outcome) << outcome.error();
    ASSERT_TRUE(outcome->timing);
    const WireTiming& t = *outcome->timing;
    // A hop holds the status and the address it led to, not the one that was asked. /hop/2 itself
    // is therefore missing from the list, and /hop/0 is its last entry.
    EXPECT_EQ(t.redirects,
              (std::vector<RedirectHop>{{302, server.url("/hop/1")}, {302, server.url("/hop/0")}}));
    // Time spent on redirects is kept apart from total, which covers the final exchange.
    EXPECT_GT(t.redirected, 0us);
    EXPECT_EQ(t.remote_ip, "127.0.0.1");
    EXPECT_EQ(t.remote_port, server.port());
    EXPECT_EQ(t.protocol, "HTTP/1.1");
    // The server closes after its answers, so even the hops of one chain open new connections.
    EXPECT_FALSE(t.reused);
    EXPECT_FALSE(t.tls_details);

    const auto waited = send_request(get("/wait"));
    ASSERT_TRUE(waited) << waited.error();
    ASSERT_TRUE(waited->timing);
    // Checks the same rules for a chain of redirects and for a single slow answer.
    for (const WireTiming* timing : {&t, &*waited->timing}) {
        const std::chrono::microseconds phases[] = {timing->dns,     timing->connect, timing->tls,
                                                    timing->request, timing->waiting, timing->download};
        std::chrono::microseconds sum{0};
        for (const auto phase : phases) {
            EXPECT_GE(phase, 0us);
            sum += phase;
        }
        // The phases must cover the exchange without a gap or an overlap. The tolerance of 1 ms
        // leaves room for rounding in the separate values.
        EXPECT_LE(std::chrono::abs(sum - timing->total), 1ms);
        EXPECT_GT(timing->total, 0us);
        EXPECT_GT(timing->waiting, 0us);
    }
    // libcurl's clock runs inside our own measure of the exchange.
    EXPECT_LE(t.total + t.redirected, outcome->elapsed);
    EXPECT_LE(waited->timing->total, waited->elapsed);
    // The server waits 30 ms before its answer: that is waiting for the first byte.
    EXPECT_GE(waited->timing->waiting, 30ms);
    // Without a redirect both the list and its time are empty, so nothing is carried over from the
    // send before.
    EXPECT_TRUE(waited->timing->redirects.empty());
    EXPECT_EQ(waited->timing->redirected, 0us);
}

// Covers a cancellation during the transfer and one that comes before it.
TEST_F(Transport, CancelStopsATransferThatNeverAnswers) {
    // Shared between this thread and the sending one, so the options and the test both keep the
    // token alive.
    auto token = std::make_shared<CancelToken>();
    TransportOptions options;
    options.cancel = token;
    std::optional<SendOutcome> outcome;
    // send_request blocks until it ends, so it needs a thread of its own while the test sets the
    // token.
    std::thread sender([&] { outcome = send_request(get("/slow"), options); });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Waiting for the request to arrive makes sure that a transfer is really under way. The
    // deadline keeps a failed connection from looping forever.
    while (server.requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(server.requests().size(), 1u);
    token->requested = true;
    // outcome is written by the other thread, and the join is what makes it valid to read here.
    sender.join();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(error_of(*outcome), "cancelled");

    // A token already set stops the send before it connects.
    EXPECT_EQ(error_of(send_request(get("/never"), options)), "cancelled");
    // Still one request: the second send did not reach the server.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(Transport, ResponseHeadersGroupedByFirstAppearance) {
    const auto outcome = send_request(get("/cookies"), {});
    ASSERT_TRUE(outcome) << outcome.error();
    // Both cookies appear under the first one, ahead of the content-type that stood between them.
    // A blank line separates the status line from the headers.
    EXPECT_EQ(format_headers_text(outcome->version, outcome->status, outcome->reason, outcome->headers),
              "HTTP/1.1 200 OK\n\nset-cookie: a=1\nset-cookie: b=2\ncontent-type: text/html\nx-folded: one\n"
              "content-length: 0\nconnection: close\n");
    const auto folded = send_request(get("/folded"), {});
    ASSERT_TRUE(folded) << folded.error();
    EXPECT_EQ(folded->version, "HTTP/1.0");
    // The line break and the two spaces of the folded header become a single space.
    EXPECT_EQ(folded->headers.at(0), (NameValue{"x-long", "one two"}));
}

// The cases cover a line break in a header value or address, a space in a header name, a blank
// address, an unsupported scheme and a port above 65535. A line break that got through could
// smuggle a second request onto the connection.
TEST_F(Transport, RefusesBadRequestsBeforeConnecting) {
    struct Case {
        OutgoingRequest request;
        std::string error;
    } cases[] = {
        {{"GET", server.url("/x"), {}, {{"X-Inject", "a\r\nGET /smuggled HTTP/1.1"}}, std::nullopt},
         "failed to parse header value"},
        {{"GET", server.url("/x"), {}, {{"Bad Name", "v"}}, std::nullopt}, "invalid HTTP header name"},
        {{"GET", server.url("/x\r\ny"), {}, {}, std::nullopt}, "invalid uri character"},
        {{"GET", "   ", {}, {}, std::nullopt}, "Enter a request URL."},
        {{"GET", "file:///etc/passwd", {}, {}, std::nullopt}, "invalid scheme"},
        {{"GET", "http://127.0.0.1:70000/", {}, {}, std::nullopt}, "invalid port"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of(send_request(c.request, {})), c.error);
    // A valid request at the end shows that the server was reachable, so the empty record before
    // it has a meaning.
    ASSERT_TRUE(send_request(get("/after"), {}));
    // The one request that reached the server is the valid one sent after the others.
    ASSERT_EQ(server.requests().size(), 1u);
    // Counts connections as well as requests, so a refusal after connecting would also be noticed.
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.requests().at(0).request_line, "GET /after HTTP/1.1");
}

TEST_F(Transport, ConnectionRefused) {
    std::string url;
    {
        // The scope ends the server but keeps its address, so the send goes to a port that was
        // just given up.
        LoopbackServer gone(serve);
        url = gone.url("/");
    }
    EXPECT_EQ(error_of(send_request({"GET", url, {}, {}, std::nullopt}, {})), "connection failed");
}

TEST_F(Transport, ProxyFromTheEnvironment) {
    // Answers whatever it gets with its own text and forwards nothing, so the body shows which
    // route a request took.
    LoopbackServer proxy(
        [](const ReceivedRequest&, LoopbackServer&) { return http_response(200, "OK", {}, "via proxy"); });
    ::setenv("HTTP_PROXY", proxy.url("").c_str(), 1);
    const auto proxied = send_request(get("/through"), {});
    ASSERT_TRUE(proxied) << proxied.error();
    EXPECT_EQ(proxied->body, "via proxy");
    ASSERT_EQ(proxy.requests().size(), 1u);
    // A proxy receives the full address in the request line, where a server reached directly gets
    // just the path.
    EXPECT_EQ(proxy.requests().at(0).request_line, "GET " + server.url("/through") + " HTTP/1.1");
    EXPECT_TRUE(server.requests().empty());

    ::setenv("NO_PROXY", "localhost,127.0.0.1", 1);
    const auto direct = send_request(get("/direct"), {});
    ASSERT_TRUE(direct) << direct.error();
    EXPECT_EQ(direct->body, "echo:");
    // The proxy's count stays at one and the server's rises to one: the exception list was
    // applied.
    EXPECT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(server.requests().size(), 1u);

    // Lower case wins over upper case, and ALL_PROXY serves when nothing more specific is set.
    ::unsetenv("NO_PROXY");
    ::setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
    ::setenv("http_proxy", proxy.url("").c_str(), 1);
    // Port 1 stands in the upper-case variable. Had that one been used, the send would have
    // failed.
    ASSERT_TRUE(send_request(get("/lower"), {}));
    EXPECT_EQ(proxy.requests().size(), 2u);
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    ::setenv("ALL_PROXY", proxy.url("").c_str(), 1);
    // Both specific variables are unset by now, so the general one decides.
    ASSERT_TRUE(send_request(get("/all"), {}));
    EXPECT_EQ(proxy.requests().size(), 3u);
    EXPECT_TRUE(server.requests().size() == 1u);

    ::setenv("ALL_PROXY", "http://[bad", 1);
    // The bracket of an IPv6 address is not closed. A broken proxy setting fails the send and does
    // not fall back to a direct connection.
    EXPECT_EQ(error_of(send_request(get("/bad-proxy"), {})), "invalid proxy url");
    ::unsetenv("ALL_PROXY");
    // These addresses are well formed but their schemes cannot serve as a proxy, and they must be
    // refused with the same text.
    for (const char* unusable : {"gopher://127.0.0.1:1/", "ftp://127.0.0.1/", "file:///tmp/p"}) {
        ::setenv("HTTP_PROXY", unusable, 1);
        EXPECT_EQ(error_of(send_request(get("/bad-proxy"), {})), "invalid proxy url") << unusable;
    }
    ::setenv("HTTP_PROXY", proxy.url("").substr(7).c_str(), 1); // no scheme: an HTTP proxy
    ASSERT_TRUE(send_request(get("/bare"), {}));
    // The four are /through, /lower, /all and /bare.
    EXPECT_EQ(proxy.requests().size(), 4u);
}

TEST_F(Transport, AProxySettingOverridesTheEnvironment) {
    LoopbackServer proxy(
        [](const ReceivedRequest&, LoopbackServer&) { return http_response(200, "OK", {}, "via setting"); });
    ::setenv("http_proxy", "http://127.0.0.1:1", 1); // would fail if it were used
    TransportOptions options;
    // The option wins over http_proxy, which is still set to an unusable address throughout this
    // test.
    options.proxy = proxy.url("");
    const auto proxied = send_request(get("/p"), options);
    ASSERT_TRUE(proxied) << proxied.error();
    EXPECT_EQ(proxied->body, "via setting");
    EXPECT_EQ(proxy.requests().size(), 1u);

    // The proxy option stays set, so an excluded host goes direct even under an explicit proxy.
    options.no_proxy = "127.0.0.1";
    const auto direct = send_request(get("/d"), options);
    ASSERT_TRUE(direct) << direct.error();
    EXPECT_EQ(direct->body, "echo:");

    TransportOptions none;
    none.proxy = "";
    ASSERT_TRUE(send_request(get("/none"), none));
    EXPECT_EQ(proxy.requests().size(), 1u);
    // The two are /d and /none. Neither went to the proxy nor to the address in the environment.
    EXPECT_EQ(server.requests().size(), 2u);

    none.proxy = "gopher://127.0.0.1:70";
    // A bad proxy gives the same text whether it comes from the options or from the environment.
    EXPECT_EQ(error_of(send_request(get("/bad"), none)), "invalid proxy url");
}

TEST_F(Transport, TheSettingsNoProxyHostsGoDirectUnderTheEnvironmentsProxyToo) {
    // A stand-in for the environment's proxy: a request that reaches it is the fault.
    LoopbackServer proxy(
        [](const ReceivedRequest&, LoopbackServer&) { return http_response(200, "OK", {}, "via proxy"); });
    ::setenv("http_proxy", proxy.url("").c_str(), 1);
    struct Case {
        const char* environment_no_proxy; // nullptr: unset
        const char* settings_no_proxy;
        // True where neither list names the server's host, as the two lists are added together and
        // neither replaces the other.
        bool via_proxy;
    };
    const Case cases[] = {
        {nullptr, "", true},                             // nothing listed: the proxy
        {nullptr, "127.0.0.1", false},                   // the settings' list alone
        {nullptr, "other.test, 127.0.0.1", false},       // anywhere in it
        {nullptr, "other.test", true},                   // another host only
        {"other.test", "127.0.0.1", false},              // beside the environment's list
        {"127.0.0.1", "other.test", false},              // the environment's still counts
        {"other.test", "another.test", true},            // neither lists it
        {"*", "other.test", false},                      // the environment's "every host" stays
        {"other.test", "*", false},                      // and the settings' too
        {" ", "127.0.0.1", false},                       // a blank environment list
    };
    // Both servers keep their records over all cases, so these are running totals. Comparing both
    // after each send also shows that no request went to the two of them.
    std::size_t proxied = 0, direct = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.environment_no_proxy ? c.environment_no_proxy : "<unset>") + " + " +
                     c.settings_no_proxy);
        // Unset and blank are separate cases, so nullptr removes the variable and does not set it
        // to an empty text.
        if (c.environment_no_proxy)
            ::setenv("no_proxy", c.environment_no_proxy, 1);
        else
            ::unsetenv("no_proxy");
        TransportOptions options;
        options.no_proxy = c.settings_no_proxy;
        const auto sent = send_request(get("/case"), options);
        ASSERT_TRUE(sent) << sent.error();
        EXPECT_EQ(sent->body, c.via_proxy ? "via proxy" : "echo:");
        (c.via_proxy ? proxied : direct) += 1;
        EXPECT_EQ(proxy.requests().size(), proxied);
        EXPECT_EQ(server.requests().size(), direct);
    }
    ::unsetenv("no_proxy");
    ::unsetenv("http_proxy");
}

// nghttpd speaks HTTP/2 only; over plain http a client must know that beforehand.
TEST(Http2, PriorKnowledgeOverPlainHttp) {
    // mkdtemp replaces the six X characters in place, so the path has to be a writable string, and
    // folder holds the real name afterwards.
    std::string folder = (std::filesystem::temp_directory_path() / "larkspan-h2-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    std::ofstream(std::filesystem::path(folder) / "index.html") << "over h2";
    int port = 0;
    {
        // Used just to find a free port: nghttpd needs the number on its command line.
        LoopbackServer probe([](const ReceivedRequest&, LoopbackServer&) { return std::string(); });
        port = probe.port(); // free once the probe is gone
    }
    const std::string port_text = std::to_string(port);
    // Bounded: it stops by itself after 30 s if the test cannot stop it.
    std::vector<std::string> args = {"timeout",   "30", "nghttpd", "--no-tls", "-a",
                                     "127.0.0.1", "-d", folder,    port_text};
    // posix_spawnp takes mutable C strings with a null pointer at the end. The pointers lead into
    // args, which therefore must not change until the child has started.
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // Returns an error number directly, with 0 for success. The id in child belongs to timeout,
    // which passes SIGTERM on to nghttpd.
    ASSERT_EQ(posix_spawnp(&child, "timeout", nullptr, nullptr, argv.data(), environ), 0);
    const std::string url = "http://127.0.0.1:" + port_text + "/index.html";
    TransportOptions options;
    options.http_version = HttpVersion::Http2;
    // SendOutcome needs a value before the loop, and this text would show that no attempt was
    // made.
    SendOutcome outcome = std::unexpected(std::string("not tried"));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // nghttpd needs a moment before it listens, so early attempts may fail and are repeated. The
    // 10 s end well before timeout stops the server after 30 s.
    while (std::chrono::steady_clock::now() < deadline) {
        outcome = send_request({"GET", url, {}, {}, std::nullopt}, options);
        if (outcome) break;
        std::this_thread::yield();
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    // The child is stopped and the folder removed before the assertions, so a failing test leaves
    // neither behind.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->body, "over h2");
    // The version proves that the client spoke HTTP/2 from the start, since plain HTTP offers no
    // TLS handshake in which to agree on it.
    EXPECT_EQ(outcome->version, "HTTP/2.0");
    ASSERT_TRUE(outcome->timing);
    EXPECT_EQ(outcome->timing->protocol, "HTTP/2.0");
}

TEST_F(Transport, RefusedTunnelKeepsRequestHeadersFromTheProxy) {
    LoopbackServer proxy(
        [](const ReceivedRequest&, LoopbackServer&) { return http_response(403, "Forbidden", {}, ""); });
    ::setenv("https_proxy", proxy.url("").c_str(), 1);
    // The server behind this address speaks no TLS. That does not matter, because the proxy
    // refuses the tunnel before the client can get that far.
    const std::string target = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
    const auto outcome =
        send_request({"GET", target, {}, {{"Authorization", "Bearer secret"}}, std::nullopt}, {});
    // The proxy's 403 is not returned as the response: it belongs to the tunnel and not to the
    // request.
    EXPECT_TRUE(error_of(outcome).starts_with("CONNECT proxy failed: ")) << error_of(outcome);
    ASSERT_EQ(proxy.requests().size(), 1u);
    // The proxy sees the CONNECT request in plain text, so headers meant for the target must wait
    // for the encrypted tunnel.
    const auto tunnel = proxy.requests().at(0);
    EXPECT_TRUE(tunnel.request_line.starts_with("CONNECT 127.0.0.1:")) << tunnel.request_line;
    for (const auto& line : tunnel.header_lines)
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// A server that keeps connections open, and notes the client port of every request.
struct KeepAliveServer {
    httplib::Server http;
    // Guards client_ports, because httplib runs handlers on several worker threads while the test
    // reads the list.
    std::mutex mutex;
    // One entry per request. Two requests with the same client port came over the same connection.
    std::vector<int> client_ports;
    int port = 0;
    std::thread thread;
    KeepAliveServer() {
        http.Get("/k", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard hold(mutex);
            client_ports.push_back(request.remote_port);
            response.set_content("kept", "text/plain");
        });
        // The shortest idle wait it knows: stopping waits for it on every connection still open.
        http.set_keep_alive_timeout(1);
        http.set_tcp_nodelay(true); // else each answer waits for a delayed acknowledgement
        // Binding here and not in the thread makes the port known as soon as the constructor
        // returns, so url() can be used at once.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    // stop() makes listen_after_bind return. Without the join after it, destroying a running
    // std::thread would end the program.
    ~KeepAliveServer() {
        http.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/k"; }
    // Returns a copy made under the lock, which the caller can sort or shorten freely.
    std::vector<int> ports() {
        std::lock_guard hold(mutex);
        return client_ports;
    }
};

TEST_F(Transport, ASecondSendToTheSameOriginReusesTheConnection) {
    KeepAliveServer kept;
    const auto first = send_request({"GET", kept.url(), {}, {}, std::nullopt});
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(first->timing);
    // The server is new, so no earlier test can have left a connection to its port.
    EXPECT_FALSE(first->timing->reused);
    const auto second = send_request({"GET", kept.url(), {}, {}, std::nullopt});
    ASSERT_TRUE(second) << second.error();
    ASSERT_TRUE(second->timing);
    EXPECT_TRUE(second->timing->reused);
    // A send to another origin between them does not push the kept connection out.
    ASSERT_TRUE(send_request(get("/between")));
    const auto third = send_request({"GET", kept.url(), {}, {}, std::nullopt});
    ASSERT_TRUE(third) << third.error();
    EXPECT_TRUE(third->timing->reused);
    const auto ports = kept.ports();
    ASSERT_EQ(ports.size(), 3u);
    // The server's view confirms the client's claim: the same port on its side means that no new
    // connection was made.
    EXPECT_EQ(ports[0], ports[1]);
    EXPECT_EQ(ports[0], ports[2]);
    // A server that closes after each answer is never reused.
    ASSERT_TRUE(send_request(get("/closing")));
    const auto closed = send_request(get("/closing"));
    ASSERT_TRUE(closed);
    // serve's default answer says "Connection: close", so the second send has to connect again.
    EXPECT_FALSE(closed->timing->reused);
}

// Twelve threads share the pool of handles and connections. Each of the 120 sends must succeed
// with its own answer.
TEST_F(Transport, SendsAtOnceFromManyThreadsEachGetAConnection) {
    KeepAliveServer kept;
    constexpr int THREADS = 12;
    constexpr int SENDS = 10;
    // Counted by the threads and checked once after they have been joined; a failed send or a
    // wrong body leaves the sum short of 120.
    std::atomic<int> good{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < THREADS; ++t)
        senders.emplace_back([&] {
            for (int i = 0; i < SENDS; ++i) {
                const auto outcome = send_request({"GET", kept.url(), {}, {}, std::nullopt});
                if (outcome && outcome->body == "kept") ++good;
            }
        });
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(good.load(), THREADS * SENDS);
    std::vector<int> ports = kept.ports();
    std::ranges::sort(ports);
    // unique drops neighbouring duplicates, so it relies on the sort before it. What remains is
    // one entry per connection.
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    // How many connections are opened depends on thread timing, so the test asks just for fewer
    // than one per send.
    EXPECT_LT(ports.size(), static_cast<std::size_t>(THREADS * SENDS)); // connections were reused
}

// Feeds hand-made failures to curl_failure_text, so codes that are hard to provoke over a network
// are covered too.
TEST(FailureText, OneTableForLibcurlCodes) {
    struct Case {
        // The code alone does not decide the text. CURLE_RECV_ERROR reads as a proxy failure when
        // the detail names the CONNECT tunnel, as a body failure with in_body and otherwise as
        // "io". CURLE_WRITE_ERROR depends in the same way on the two size flags.
        CurlFailure failure;
        // CURLE_OUT_OF_MEMORY counts as an oversized header when header bytes had arrived but no
        // body had begun: 17 bytes of status line and the 102,400 of libcurl's line cap give
        // 102417. Within the body, or with no header bytes, it stays "other".
        std::string text;
    } cases[] = {
        {{.code = CURLE_ABORTED_BY_CALLBACK, .detail = "Callback aborted"}, "cancelled"},
        {{.code = CURLE_OPERATION_TIMEDOUT, .detail = "Operation timed out after 1000 milliseconds"},
         "timeout: global"},
        {{.code = CURLE_COULDNT_RESOLVE_HOST, .detail = "Could not resolve host: h"}, "host not found"},
        {{.code = CURLE_COULDNT_CONNECT, .detail = "Failed to connect"}, "connection failed"},
        {{.code = CURLE_TOO_MANY_REDIRECTS, .detail = "Maximum (10) redirects followed"},
         "too many redirects"},
        {{.code = CURLE_COULDNT_RESOLVE_PROXY, .detail = "Could not resolve proxy: p"}, "invalid proxy url"},
        {{.code = CURLE_PROXY, .detail = "SOCKS4: bad"}, "CONNECT proxy failed: SOCKS4: bad"},
        {{.code = CURLE_RECV_ERROR, .detail = "CONNECT tunnel failed, response 403"},
         "CONNECT proxy failed: CONNECT tunnel failed, response 403"},
        {{.code = CURLE_URL_MALFORMAT, .detail = "URL using bad/illegal format"},
         "bad uri: URL using bad/illegal format"},
        {{.code = CURLE_PEER_FAILED_VERIFICATION, .detail = "SSL: no alternative certificate subject name"},
         "tls: SSL: no alternative certificate subject name"},
        {{.code = CURLE_SSL_CONNECT_ERROR, .detail = "handshake"}, "tls: handshake"},
        {{.code = CURLE_WEIRD_SERVER_REPLY, .detail = "Unsupported HTTP version"},
         "protocol: Unsupported HTTP version"},
        {{.code = CURLE_GOT_NOTHING, .detail = "Empty reply from server"},
         "protocol: Empty reply from server"},
        {{.code = CURLE_BAD_CONTENT_ENCODING,
          .detail = "bad data",
          .in_body = true,
          .content_encoding = "gzip"},
         "gzip decompression failed: bad data"},
        {{.code = CURLE_BAD_CONTENT_ENCODING,
          .detail = "bad data",
          .in_body = true,
          .content_encoding = "br"},
         "br decompression failed: bad data"},
        {{.code = CURLE_WRITE_ERROR, .detail = "Failed writing", .body_too_large = true},
         "failed to read response body: the response body is larger than request limit: 52428800"},
        {{.code = CURLE_WRITE_ERROR,
          .detail = "Failed writing",
          .header_too_big = true,
          .header_bytes = 65'600},
         "response header is too big: 65600 > 65536"},
        {{.code = CURLE_WRITE_ERROR, .detail = "Failed writing"}, "other: Failed writing"},
        {{.code = CURLE_PARTIAL_FILE, .detail = "transfer closed with 95 bytes remaining"},
         "failed to read response body: transfer closed with 95 bytes remaining"},
        {{.code = CURLE_RECV_ERROR, .detail = "Connection reset by peer", .in_body = true},
         "failed to read response body: Connection reset by peer"},
        {{.code = CURLE_RECV_ERROR, .detail = "Connection reset by peer"}, "io: Connection reset by peer"},
        {{.code = CURLE_SEND_ERROR, .detail = "Broken pipe"}, "io: Broken pipe"},
        {{.code = CURLE_UNSUPPORTED_PROTOCOL, .detail = "Protocol \"ftp\" not supported", .redirects = 1},
         "redirect failed"},
        {{.code = CURLE_UNSUPPORTED_PROTOCOL, .detail = "Received HTTP/0.9 when not allowed"},
         "protocol: Received HTTP/0.9 when not allowed"},
        {{.code = CURLE_OUT_OF_MEMORY, .detail = "Out of memory"}, "other: Out of memory"},
        {{.code = CURLE_OUT_OF_MEMORY, .detail = "Out of memory", .header_bytes = 17},
         "response header is too big: 102417 > 65536"},
        {{.code = CURLE_OUT_OF_MEMORY, .detail = "Out of memory", .header_bytes = 17, .in_body = true},
         "other: Out of memory"},
    };
    // The code is printed on a mismatch because several rows share one, and it narrows down where
    // to look.
    for (const auto& c : cases)
        EXPECT_EQ(curl_failure_text(c.failure), c.text) << c.failure.code;
}

} // namespace
