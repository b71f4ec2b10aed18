// Redirects as RFC 9110 section 15.4 has them, seen from the receiving end: two loopback servers
// on two ports are two origins, and each records what reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "http/loopback_server.hpp"
#include "http/request.hpp"
#include "http/transport.hpp"

using namespace larkspan;
using namespace larkspan::testing;

namespace {

// Takes what lies between the first and the last space: "GET /r/301/1/same HTTP/1.1" gives
// "/r/301/1/same".
std::string target_of(const ReceivedRequest& r) {
    const auto first = r.request_line.find(' ');
    return r.request_line.substr(first + 1, r.request_line.rfind(' ') - first - 1);
}

std::string method_of(const ReceivedRequest& r) {
    return r.request_line.substr(0, r.request_line.find(' '));
}

// The value of the first header line of that (lower-case) name, if any.
std::optional<std::string> field(const ReceivedRequest& r, std::string_view name) {
    for (const auto& line : r.header_lines) {
        const auto colon = line.find(':');
        std::string key = line.substr(0, colon);
        std::ranges::transform(key, key.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The 2 skips the colon and the space after it. For a line that ends at its colon, such as
        // "X:", the sum would be 3 with a size of 2 and substr would throw; min turns that into an
        // empty value.
        if (key == name) return line.substr(std::min(line.size(), colon + 2));
    }
    return std::nullopt;
}

// Both servers run the same answer function and differ only in the flag that says which of them
// was reached, so either one can send the client to the other.
class Redirects : public ::testing::Test {
  protected:
    // Proxy settings inherited from the environment could divert the requests away from the
    // loopback servers, so they are removed before each test.
    void SetUp() override {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "no_proxy", "NO_PROXY", "REQUEST_METHOD"})
            ::unsetenv(name);
    }

    // /r/<status>/<id>/<same|other> answers <status> towards /final/<id> on this or the other
    // origin; /chain/<id> goes to the other origin and back again with 307s; /final/* answers 200.
    std::string answer(const ReceivedRequest& request, bool on_a) {
        const std::string target = target_of(request);
        LoopbackServer& other = on_a ? *b : *a;
        if (target.starts_with("/r/")) {
            // The offsets rely on a three-digit status. In "/r/307/12/other" the status is at 3,
            // the id starts at 7 and the next slash is at 9, which gives 307, "12" and "other".
            const int status = std::stoi(target.substr(3, 3));
            const auto id_end = target.find('/', 7);
            const std::string id = target.substr(7, id_end - 7);
            const bool same = target.substr(id_end + 1) == "same";
            // A relative Location on the same origin, an absolute one on the other.
            const std::string location = same ? "/final/" + id : other.url("/final/" + id);
            return http_response(status, "Moved", {{"Location", location}}, "moved");
        }
        // Starting on a, this leads to /back on b, which in turn points to /final/chain on a.
        if (target == "/chain") return http_response(307, "Away", {{"Location", other.url("/back")}}, "");
        if (target == "/back")
            return http_response(307, "Back", {{"Location", other.url("/final/chain")}}, "");
        if (target == "/no-location") return http_response(301, "Moved", {}, "stay");
        // The echoed body lets a test compare what the server received with what the client got
        // back.
        return http_response(200, "OK", {{"Content-Type", "text/plain"}}, "final:" + request.body);
    }

    // The server can be neither copied nor moved, so it is constructed inside the optional.
    std::optional<LoopbackServer> a{
        std::in_place, [this](const ReceivedRequest& r, LoopbackServer&) { return answer(r, true); }};
    std::optional<LoopbackServer> b{
        std::in_place, [this](const ReceivedRequest& r, LoopbackServer&) { return answer(r, false); }};

    // The request that arrived at /final/<id> on either origin.
    std::optional<ReceivedRequest> arrival(const std::string& id) {
        // The first match wins, so an id must be used once per test. No waiting is needed after
        // send_request returns, because the server stores a request before it answers.
        for (auto* server : {&*a, &*b})
            for (const auto& r : server->requests())
                if (target_of(r) == "/final/" + id) return r;
        return std::nullopt;
    }

    OutgoingRequest with_credentials(std::string method, std::string url, bool body) {
        OutgoingRequest request{std::move(method), std::move(url), {}, {}, std::nullopt};
        // The first three fields are the credentials that must not reach another origin; X-Trace
        // is the ordinary field that has to survive.
        request.headers = {{"Authorization", "Bearer secret"},
                           {"Cookie", "session=1"},
                           {"X-Api-Key", "key"},
                           {"X-Trace", "kept"}};
        if (body) {
            request.headers.push_back({"Content-Type", "application/json"});
            request.body = "{\"n\":1}";
        }
        // Written in lower case while the header is "X-Api-Key", so the test also requires the
        // names to be matched without regard to case.
        request.credential_headers = {"x-api-key"};
        return request;
    }
};

TEST_F(Redirects, MethodBodyAndCredentialsForEveryStatusAndOrigin) {
    const std::string methods[] = {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"};
    const int statuses[] = {301, 302, 303, 307, 308};
    int id = 0;
    // Seven methods, five statuses and two origins make 70 redirects, each with its own id so that
    // arrival cannot pick up an earlier one.
    for (const auto& method : methods)
        for (const int status : statuses)
            for (const bool same : {true, false}) {
                SCOPED_TRACE(method + " " + std::to_string(status) +
                             (same ? " same origin" : " other origin"));
                const bool has_body = method != "GET" && method != "HEAD";
                const std::string name = std::to_string(++id);
                const auto outcome = send_request(with_credentials(
                    method, a->url("/r/" + std::to_string(status) + "/" + name + (same ? "/same" : "/other")),
                    has_body));
                ASSERT_TRUE(outcome) << outcome.error();
                EXPECT_EQ(outcome->status, 200);

                // A 303 turns everything but HEAD into GET, while 301 and 302 do so only for POST.
                // A PUT answered with 302 therefore stays a PUT and keeps its body, but with 303
                // it arrives as a GET without one.
                const bool to_get = (status == 303 && method != "HEAD") ||
                                    ((status == 301 || status == 302) && method == "POST");
                const bool body_kept = has_body && !to_get;
                const auto received = arrival(name);
                ASSERT_TRUE(received);
                EXPECT_EQ(method_of(*received), to_get ? "GET" : method);
                EXPECT_EQ(received->body, body_kept ? "{\"n\":1}" : "");
                // The fields that describe the body have to go together with it; a leftover
                // Content-Length would announce bytes that do not follow.
                EXPECT_EQ(field(*received, "content-type"),
                          body_kept ? std::optional<std::string>("application/json") : std::nullopt);
                EXPECT_EQ(field(*received, "content-length").has_value(), body_kept);
                // The handler's response carries a body even for HEAD, so an empty result shows
                // that the client did not take those bytes as content.
                EXPECT_EQ(outcome->body, method == "HEAD" ? "" : "final:" + received->body);
                // Presence must equal same: credentials are kept within the origin and dropped
                // when the port changes.
                for (const auto* credential : {"authorization", "cookie", "x-api-key"})
                    EXPECT_EQ(field(*received, credential).has_value(), same) << credential;
                EXPECT_EQ(field(*received, "x-trace"), std::optional<std::string>("kept"));
                EXPECT_EQ(field(*received, "host"), (same ? a : b)->url("").substr(7));
            }
}

// The last hop returns to the origin the credentials were meant for, so comparing only the first
// and final origin would wrongly restore them. The 307s keep the method and body throughout.
TEST_F(Redirects, CredentialsDroppedOnceStayDroppedOnTheWayBack) {
    const auto outcome = send_request(with_credentials("PUT", a->url("/chain"), true));
    ASSERT_TRUE(outcome) << outcome.error();
    const auto received = arrival("chain");
    ASSERT_TRUE(received);
    EXPECT_EQ(method_of(*received), "PUT");
    EXPECT_EQ(received->body, "{\"n\":1}");
    EXPECT_EQ(field(*received, "host"), a->url("").substr(7));
    EXPECT_FALSE(field(*received, "authorization"));
    EXPECT_FALSE(field(*received, "cookie"));
    EXPECT_FALSE(field(*received, "x-api-key"));
}

TEST_F(Redirects, ARedirectWithoutLocationIsTheResponse) {
    const auto outcome = send_request({"DELETE", a->url("/no-location"), {}, {}, std::nullopt});
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->status, 301);
    EXPECT_EQ(outcome->body, "stay");
    // One recorded request shows that the client neither repeated the call nor followed anything.
    EXPECT_EQ(a->requests().size(), 1u);
}

// Needs neither server: it checks that building a request fills the list of credential headers
// which the redirect tests above set by hand.
TEST_F(Redirects, AnApiKeyHeaderIsACredential) {
    Auth key;
    key.kind = AuthKind::ApiKey;
    key.key = " X-Key ";
    key.value = "k";
    HistoryEntry entry;
    entry.method = "GET";
    entry.url = "http://h/";
    entry.auth = key;
    const auto header = build_outgoing_request(entry, BodyKind::None);
    ASSERT_TRUE(header);
    // The name is listed trimmed but with its case kept.
    EXPECT_EQ(header->credential_headers, std::vector<std::string>{"X-Key"});
    // Sent in the query, the key produces no header, so there is nothing to list.
    entry.auth.in_query = true;
    const auto query = build_outgoing_request(entry, BodyKind::None);
    ASSERT_TRUE(query);
    EXPECT_TRUE(query->credential_headers.empty());
}

} // namespace
