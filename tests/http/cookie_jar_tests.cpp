// The cookie jar seen from the server's side: one loopback server sets, updates, expires and
// scopes cookies, and records the Cookie header of every request that reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <thread>

#include "http/cookie_jar.hpp"
#include "http/loopback_server.hpp"
#include "http/request.hpp"
#include "http/transport.hpp"

using namespace larkspan;
using namespace larkspan::testing;

namespace {

// Takes what lies between the first and the last space. For "GET /api HTTP/1.1" these are at 3 and
// 8, so 8 - 3 - 1 = 4 characters from index 4 give "/api". The query string, if present, stays in.
std::string target_of(const ReceivedRequest& r) {
    const auto first = r.request_line.find(' ');
    return r.request_line.substr(first + 1, r.request_line.rfind(' ') - first - 1);
}

// Every Cookie line of the request, as received.
std::vector<std::string> cookie_lines(const ReceivedRequest& r) {
    std::vector<std::string> lines;
    // "Cookie:" is 7 characters long, so asking for more than 7 guarantees that the cut at colon +
    // 2, which drops the colon and one space, never starts beyond the end of the line.
    for (const auto& line : r.header_lines)
        if (line.size() > 7 && (line.starts_with("Cookie:") || line.starts_with("cookie:")))
            lines.push_back(line.substr(line.find(':') + 2));
    return lines;
}

// The name=value pairs of a request's Cookie lines, sorted.
std::set<std::string> sent_pairs(const ReceivedRequest& r) {
    // A set hides order and repeats, so tests that care whether there was one Cookie field count
    // cookie_lines as well.
    std::set<std::string> pairs;
    for (const auto& line : cookie_lines(r)) {
        std::string_view rest = line;
        if (rest.ends_with("\r")) rest.remove_suffix(1);
        while (!rest.empty()) {
            const auto end = rest.find(';');
            // With no semicolon left, end is npos and substr takes all that remains as the last
            // pair.
            std::string_view pair = rest.substr(0, end);
            while (pair.starts_with(' '))
                pair.remove_prefix(1);
            if (!pair.empty()) pairs.emplace(pair);
            // The npos case needs its own branch: npos + 1 wraps to 0, nothing would be removed
            // and the loop would never end.
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
    }
    return pairs;
}

using SetCookies = std::vector<std::string>;

// Paths and the Set-Cookie fields they answer with; every other path answers 200 with none.
const std::vector<std::pair<std::string, SetCookies>> ROUTES = {
    {"/login",
     {"session=abc; Path=/", "scoped=1; Path=/api", "lasting=1; Max-Age=3600", "hidden=1; HttpOnly",
      "secure=1; Secure", "foreign=1; Domain=other.example", "wide=1; Domain=a.localhost"}},
    {"/loopback-secure", {"secure=1; Secure"}},
    {"/update", {"session=def; Path=/"}},
    {"/logout", {"session=gone; Path=/; Max-Age=0"}},
    {"/logout-dated", {"lasting=x; Expires=Thu, 01 Jan 1970 00:00:01 GMT"}},
};

// Runs on the server for each request. The redirect sets a cookie on the 302 itself, so a test can
// see whether it is already sent on the following hop to /echo.
std::string answer(const ReceivedRequest& request, LoopbackServer&) {
    const std::string target = target_of(request);
    if (target == "/redirect")
        return "HTTP/1.1 302 Found\r\nLocation: /echo\r\nSet-Cookie: hop=1; Path=/\r\nContent-Length: 0\r\n"
               "Connection: close\r\n\r\n";
    // The whole target must match, query included. Targets such as /echo, /api and /api/deeper?x=1
    // fall through to the plain 200, which sets no cookie and so leaves the jar as it was.
    for (const auto& [path, cookies] : ROUTES) {
        if (path != target) continue;
        std::string response = "HTTP/1.1 200 OK\r\n";
        for (const auto& cookie : cookies)
            response += "Set-Cookie: " + cookie + "\r\n";
        return response + "Content-Length: 2\r\nConnection: close\r\n\r\nok";
    }
    return http_response(200, "OK", {}, "ok");
}

class Cookies : public ::testing::Test {
  protected:
    // libcurl takes proxies from these variables. With one set, requests could go to the proxy and
    // never reach the loopback server.
    void SetUp() override {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            ::unsetenv(name);
    }

    // Sends GET <path>, with the jar given and the Cookie header given, and returns what arrived.
    ReceivedRequest get(const std::string& path, const std::shared_ptr<CookieJar>& jar,
                        std::optional<std::string> cookie_header = std::nullopt,
                        std::string host = "a.localhost") {
        // The host varies while the port stays that of the one server, so cookie scoping by host
        // can be tested without a second server.
        OutgoingRequest request{
            "GET", "http://" + host + ":" + std::to_string(server.port()) + path, {}, {}, std::nullopt};
        if (cookie_header) request.headers.push_back({"Cookie", *cookie_header});
        TransportOptions options;
        options.cookie_jar = jar;
        // The server's list grows over the whole test, so success is measured against its size
        // before this send. A redirect adds two entries, and the last one, from the final hop, is
        // what the caller gets.
        const auto before = server.requests().size();
        const auto outcome = send_request(request, options);
        EXPECT_TRUE(outcome) << outcome.error();
        const auto requests = server.requests();
        EXPECT_GT(requests.size(), before);
        // EXPECT_GT does not stop the function, so the empty case must be handled before back() is
        // called. When several threads send at once, the last entry may belong to another of them.
        return requests.empty() ? ReceivedRequest{} : requests.back();
    }

    // Renders the jar as name=value strings, the same form sent_pairs uses. Domain and path are
    // left out, so cookies that differ only in those would merge into one entry.
    static std::set<std::string> names_in(const CookieJar& jar) {
        std::set<std::string> names;
        for (const auto& c : jar.cookies())
            names.insert(c.name + "=" + c.value);
        return names;
    }

    // GoogleTest builds a new fixture for each test, so each one starts with its own server, an
    // empty request list and an empty jar.
    LoopbackServer server{answer};
    std::shared_ptr<CookieJar> jar = std::make_shared<CookieJar>();
};

// libcurl resolves every name under localhost to the loopback address itself, so a.localhost and
// b.a.localhost are two hosts of one domain on the test's server.
TEST_F(Cookies, KeptAndSentBackByHostAndPathAndNeverSecureOrForeignOverHttp) {
    EXPECT_TRUE(sent_pairs(get("/login", jar)).empty());
    // A Secure cookie from plain http and one for another domain are refused.
    EXPECT_EQ(names_in(*jar),
              (std::set<std::string>{"session=abc", "scoped=1", "lasting=1", "hidden=1", "wide=1"}));

    // Several cookies from /login have no Path; theirs defaults to the directory of /login, which
    // is "/", so they go to each path on the host. Only scoped depends on the path.
    const struct {
        std::string host;
        std::string path;
        std::set<std::string> sent;
    } cases[] = {
        {"a.localhost", "/echo", {"session=abc", "lasting=1", "hidden=1", "wide=1"}},
        {"a.localhost", "/api", {"session=abc", "lasting=1", "hidden=1", "wide=1", "scoped=1"}},
        {"a.localhost", "/api/deeper?x=1", {"session=abc", "lasting=1", "hidden=1", "wide=1", "scoped=1"}},
        {"a.localhost",
         "/apical",
         {"session=abc", "lasting=1", "hidden=1", "wide=1"}}, // a prefix is no path match
        {"A.LOCALHOST", "/echo", {"session=abc", "lasting=1", "hidden=1", "wide=1"}},
        {"b.a.localhost", "/api", {"wide=1"}}, // only the cookie set for the whole domain
        {"localhost", "/echo", {}},            // the parent domain gets none
        {"127.0.0.1", "/echo", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host + c.path);
        const auto received = get(c.path, jar, std::nullopt, c.host);
        EXPECT_EQ(sent_pairs(received), c.sent);
        // However many cookies match, they must share one field, and with no match there must be
        // no field at all, not an empty one.
        EXPECT_EQ(cookie_lines(received).size(), c.sent.empty() ? 0u : 1u); // one Cookie field
    }

    const auto cookies = jar->cookies();
    // Returns a copy of the cookie with that name. The name must be present, because the iterator
    // is dereferenced directly.
    const auto of = [&](std::string_view name) {
        return *std::ranges::find_if(cookies, [&](const StoredCookie& k) { return k.name == name; });
    };
    EXPECT_TRUE(of("hidden").http_only);
    EXPECT_FALSE(of("session").http_only);
    // A cookie without a Domain attribute stays with its exact host and has no leading dot. The
    // Domain=a.localhost of wide is stored as ".a.localhost" and lets b.a.localhost receive it.
    EXPECT_EQ(of("session").domain, "a.localhost");
    EXPECT_FALSE(of("session").include_subdomains);
    EXPECT_EQ(of("wide").domain, ".a.localhost");
    EXPECT_TRUE(of("wide").include_subdomains);
    EXPECT_EQ(of("scoped").path, "/api");
    // Zero marks a cookie with no expiry of its own; Max-Age=3600 is turned into a point in time,
    // hence above zero.
    EXPECT_EQ(of("session").expires, 0);
    EXPECT_GT(of("lasting").expires, 0);
}

TEST_F(Cookies, UpdatedAndExpiredByLaterResponses) {
    (void)get("/login", jar);
    // A baseline for the change counter. The tests rely on it standing still when a response sets
    // nothing and rising when a value is replaced.
    const auto changes = jar->changes();
    (void)get("/echo", jar);
    EXPECT_EQ(jar->changes(), changes) << "a response that sets nothing changes nothing";

    (void)get("/update", jar);
    EXPECT_GT(jar->changes(), changes);
    EXPECT_TRUE(sent_pairs(get("/echo", jar)).contains("session=def"));

    (void)get("/logout", jar);       // Max-Age=0
    (void)get("/logout-dated", jar); // an Expires in the past
    // Both expiring responses match the stored cookie in name, host and path, so they remove it,
    // and their own values "gone" and "x" are not kept. In the next check scoped is missing only
    // because /echo lies outside /api.
    EXPECT_EQ(names_in(*jar), (std::set<std::string>{"scoped=1", "hidden=1", "wide=1"}));
    EXPECT_EQ(sent_pairs(get("/echo", jar)), (std::set<std::string>{"hidden=1", "wide=1"}));
}

TEST_F(Cookies, TypedCookieWinsOverTheJarsOfTheSameName) {
    (void)get("/login", jar);
    const auto received = get("/echo", jar, "session=typed; extra=2");
    ASSERT_EQ(cookie_lines(received).size(), 1u);
    // Replacement goes by name: the jar's session=abc gives way to the typed one, while the jar's
    // other matching cookies are still added to the same field.
    EXPECT_EQ(sent_pairs(received),
              (std::set<std::string>{"session=typed", "extra=2", "lasting=1", "hidden=1", "wide=1"}));
    // The jar keeps its own value for the next send without a typed one.
    EXPECT_TRUE(names_in(*jar).contains("session=abc"));
    EXPECT_FALSE(names_in(*jar).contains("extra=2"));
}

// As browsers do, libcurl takes the loopback host itself for a secure context.
TEST_F(Cookies, SecureFromPlainHttpOnlyOnTheLoopbackHost) {
    (void)get("/loopback-secure", jar, std::nullopt, "a.localhost");
    EXPECT_TRUE(jar->cookies().empty());
    (void)get("/loopback-secure", jar, std::nullopt, "127.0.0.1");
    // Must be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(jar->cookies().size(), 1u);
    EXPECT_TRUE(jar->cookies().front().secure);
}

TEST_F(Cookies, TypedCookiesAloneStillGoOutAsOneField) {
    const auto received = get("/echo", jar, "a=1; b=2");
    // Compares the raw line and not the set of pairs, so the typed text has to arrive in its own
    // order and spacing. Typed cookies are not stored in the jar either.
    EXPECT_EQ(cookie_lines(received), (std::vector<std::string>{"a=1; b=2"}));
    EXPECT_TRUE(jar->cookies().empty());
}

TEST_F(Cookies, SetOnARedirectIsSentOnTheNextHop) {
    const auto received = get("/redirect", jar);
    EXPECT_EQ(target_of(received), "/echo");
    // The jar was empty before this send, so hop=1 can only have come from the 302 answered a
    // moment earlier.
    EXPECT_EQ(sent_pairs(received), (std::set<std::string>{"hop=1"}));
}

TEST_F(Cookies, NoJarKeepsNothingEvenOnAHandleThatHadOne) {
    (void)get("/login", jar);
    // Each round first lets the server set cookies on a send without a jar, then checks that
    // neither those nor the ones from the earlier send with a jar turn up.
    for (int i = 0; i < 3; ++i) {
        (void)get("/login", nullptr);
        EXPECT_TRUE(sent_pairs(get("/echo", nullptr)).empty());
        EXPECT_TRUE(sent_pairs(get("/redirect", nullptr)).empty()) << "nor between the hops of one send";
    }
}

TEST_F(Cookies, JarsAreSeparate) {
    const auto other = std::make_shared<CookieJar>();
    (void)get("/login", jar);
    EXPECT_TRUE(sent_pairs(get("/echo", other)).empty());
    EXPECT_TRUE(other->cookies().empty());
}

// Senders 0 and 2 fetch /login, 1 and 3 fetch /redirect, all with the same jar. The expected
// result is the union: five cookies from /login plus hop. A sender that wrote back a stale copy
// would wipe out another's cookies.
TEST_F(Cookies, ConcurrentSendsWithOneJarLoseNothing) {
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i)
        senders.emplace_back([&, i] { (void)get(i % 2 == 0 ? "/login" : "/redirect", jar); });
    // All threads must be finished before the jar is read, and before the fixture they refer to
    // goes away.
    for (auto& t : senders)
        t.join();
    EXPECT_EQ(names_in(*jar),
              (std::set<std::string>{"session=abc", "scoped=1", "lasting=1", "hidden=1", "wide=1", "hop=1"}));
}

TEST_F(Cookies, DeleteOneOrAll) {
    (void)get("/login", jar);
    auto cookies = jar->cookies();
    // A copy, so it stays usable as the key for the second remove, which must report false because
    // the cookie is already gone.
    const auto session =
        *std::ranges::find_if(cookies, [](const StoredCookie& c) { return c.name == "session"; });
    EXPECT_TRUE(jar->remove(session));
    EXPECT_FALSE(jar->remove(session));
    EXPECT_FALSE(sent_pairs(get("/echo", jar)).contains("session=abc"));
    jar->clear();
    EXPECT_TRUE(jar->cookies().empty());
    // Asks for /api because there the path-scoped cookie would show up as well if clear() had left
    // it.
    EXPECT_TRUE(sent_pairs(get("/api", jar)).empty());
}

TEST_F(Cookies, FileTextRoundTripsAndIsSentFromAfterLoading) {
    (void)get("/login", jar);
    const std::string text = jar->file_text();
    EXPECT_TRUE(text.starts_with("# Netscape HTTP Cookie File\n"));
    // Tab-separated fields: domain with the HttpOnly prefix, subdomain flag, path, secure flag,
    // expiry, name, value. The prefix makes the line start with "#", so a loader must not take it
    // for a comment.
    EXPECT_NE(text.find("#HttpOnly_a.localhost\tFALSE\t/\tFALSE\t0\thidden\t1\n"), std::string::npos);
    const auto loaded = std::make_shared<CookieJar>();
    EXPECT_EQ(loaded->load_file_text(text), 5u);
    // Whole cookies are compared, in order, so flags, paths and expiry times have to survive the
    // text form too.
    EXPECT_EQ(loaded->cookies(), jar->cookies());
    EXPECT_EQ(sent_pairs(get("/api", loaded)),
              (std::set<std::string>{"session=abc", "lasting=1", "hidden=1", "wide=1", "scoped=1"}));
    // Shows that the subdomain flag was loaded: only wide may reach b.a.localhost.
    EXPECT_EQ(sent_pairs(get("/api", loaded, std::nullopt, "b.a.localhost")),
              (std::set<std::string>{"wide=1"}));
}

TEST(CookieFile, LinesReadAndRefused) {
    const struct {
        std::string line;
        // Empty when the line must be refused. A missing value is not a reason to refuse: both a
        // line that ends after the name and one that ends with a tab give an empty value.
        std::optional<StoredCookie> read;
    } cases[] = {
        {".example.org\tTRUE\t/\tTRUE\t2000000000\tid\tv=1",
         StoredCookie{".example.org", true, "/", true, 2000000000, "id", "v=1", false}},
        {"#HttpOnly_a.example\tFALSE\t/p\tFALSE\t0\tn\tv\r",
         StoredCookie{"a.example", false, "/p", false, 0, "n", "v", true}},
        {"a.example\tFALSE\t/\tFALSE\t0\tempty",
         StoredCookie{"a.example", false, "/", false, 0, "empty", "", false}},
        {"a.example\tFALSE\t/\tFALSE\t0\tempty\t",
         StoredCookie{"a.example", false, "/", false, 0, "empty", "", false}},
        {"# a comment", std::nullopt},
        {"", std::nullopt},
        {"a.example\tFALSE\t/\tFALSE\tsoon\tn\tv", std::nullopt}, // expiry not a number
        {"a.example\tFALSE\t/\tFALSE\t-5\tn\tv", std::nullopt},   // nor negative
        {"a.example\tFALSE\t/\tFALSE\t0\t\tv", std::nullopt},     // no name
        {"\tFALSE\t/\tFALSE\t0\tn\tv", std::nullopt},             // no domain
        {"a.example\tFALSE\t/\tFALSE\t0\tn\tv\textra", std::nullopt},
        {"a.example FALSE / FALSE 0 n v", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse_netscape_line(c.line), c.read);
        if (c.read) {
            // The cookie is compared and not the text, because writing need not reproduce the
            // input: a trailing carriage return, for instance, is dropped on reading.
            EXPECT_EQ(parse_netscape_line(netscape_line(*c.read)), c.read);
        }
    }
    CookieJar jar;
    // Only "kept" counts. The header, the blank line and the bad line are skipped, an expiry of 1
    // is long past, while 0 means no expiry. The last line has no newline and must still be read.
    EXPECT_EQ(jar.load_file_text("# Netscape HTTP Cookie File\n\nbad line\n"
                                 "a.example\tFALSE\t/\tFALSE\t1\told\tv\n" // expired long ago
                                 "a.example\tFALSE\t/\tFALSE\t0\tkept\tv"),
              1u);
    EXPECT_EQ(jar.cookies().size(), 1u);
}

} // namespace
