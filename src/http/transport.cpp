#include "http/transport.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_map>

#include <curl/curl.h>

#include "http/curl_failure.hpp"
#include "http/method_url.hpp"
#include "http/response_text.hpp"
#include "http/url_check.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"

namespace larkspan {
namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

// The longest wait for the network before the cancel token is looked at again. libcurl's own
// progress calls slow to one a second on an idle transfer, too late for a Cancel button.
constexpr int POLL_MS = 25;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// libcurl's global set-up is not safe to race; the first send on any thread does it once.
bool curl_ready() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

std::string_view strip_white(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// What the callbacks collect during one exchange.
struct Exchange {
    std::vector<NameValue> headers; // raw fields of the latest response, lower-case names
    std::uint64_t header_bytes = 0;
    bool header_too_big = false;
    bool headers_complete = false;
    std::string body;
    bool body_too_large = false;
};

std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new response (after a redirect or an interim 1xx): only the final one is kept.
        exchange.headers.clear();
        exchange.header_bytes = 0;
        exchange.headers_complete = false;
    }
    exchange.header_bytes += length;
    if (exchange.header_bytes > HEADER_BLOCK_LIMIT) {
        exchange.header_too_big = true;
        return 0;
    }
    const std::string_view content = strip_white(line);
    if (line.starts_with("HTTP/")) return length;
    if (content.empty()) {
        exchange.headers_complete = true;
        return length;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !exchange.headers.empty()) {
        // An obsolete folded continuation line belongs to the field before it.
        auto& last = exchange.headers.back().value;
        if (!last.empty()) last += ' ';
        last += to_valid_utf8(content);
        return length;
    }
    const std::size_t colon = content.find(':');
    if (colon == std::string_view::npos) return length;
    exchange.headers.push_back({ascii_lower(strip_white(content.substr(0, colon))),
                                to_valid_utf8(strip_white(content.substr(colon + 1)))});
    return length;
}

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    if (exchange.body.size() + length > BODY_LIMIT) {
        exchange.body_too_large = true;
        return 0; // stops the transfer: nothing beyond the limit is buffered
    }
    exchange.body.append(data, length);
    return length;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    const auto* cancel = static_cast<const CancelToken*>(user);
    return cancel->requested.load(std::memory_order_relaxed) ? 1 : 0; // non-zero aborts the transfer
}

// No exception may unwind through libcurl's C frames: running out of memory aborts the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    try {
        return collect_header(data, size, count, user);
    } catch (...) {
        return 0;
    }
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    try {
        return collect_body(data, size, count, user);
    } catch (...) {
        return 0;
    }
}

// Fields of one name together, at the place of the first one, each group in arrival order.
// Linear in the number of fields: a server may send thousands of tiny header lines.
std::vector<NameValue> grouped(std::vector<NameValue> fields, bool lower_names) {
    std::unordered_map<std::string, std::size_t> group_of;
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (lower_names) fields[i].name = ascii_lower(fields[i].name);
        const auto [it, added] = group_of.try_emplace(fields[i].name, groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    std::vector<NameValue> out;
    out.reserve(fields.size());
    for (const auto& group : groups)
        for (const std::size_t i : group)
            out.push_back(std::move(fields[i]));
    return out;
}

bool has_header(const std::vector<NameValue>& headers, std::string_view name) {
    for (const auto& h : headers)
        if (h.name == name) return true;
    return false;
}

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

struct ProxySetting {
    std::string proxy; // empty: none
    std::string no_proxy;
};

// Schemes of the proxies libcurl can speak to; a proxy written without one is an HTTP proxy.
[[nodiscard]] std::expected<void, std::string> check_proxy(std::string_view proxy) {
    const std::size_t end = proxy.find("://");
    if (end == std::string_view::npos) return {};
    const std::string scheme = ascii_lower(proxy.substr(0, end));
    for (const std::string_view known : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"})
        if (scheme == known) return {};
    return std::unexpected(std::string("invalid proxy url"));
}

// Read here rather than by libcurl, which ignores the upper-case HTTP_PROXY.
[[nodiscard]] std::expected<ProxySetting, std::string> proxy_from_environment(bool https) {
    std::optional<std::string> proxy;
    if (https) {
        proxy = env("https_proxy");
        if (!proxy) proxy = env("HTTPS_PROXY");
    } else {
        proxy = env("http_proxy");
        // Under CGI a client controls HTTP_PROXY through the Proxy request header.
        if (!proxy && !env("REQUEST_METHOD")) proxy = env("HTTP_PROXY");
    }
    if (!proxy) proxy = env("all_proxy");
    if (!proxy) proxy = env("ALL_PROXY");
    if (proxy) TRY(check_proxy(*proxy));
    std::optional<std::string> no_proxy = env("no_proxy");
    if (!no_proxy) no_proxy = env("NO_PROXY");
    return ProxySetting{proxy.value_or(std::string()), no_proxy.value_or(std::string())};
}

[[nodiscard]] std::expected<void, std::string> append_line(HeaderList& list, const std::string& line) {
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (head == nullptr) return std::unexpected(std::string("other: out of memory"));
    (void)list.release(); // the new head owns the old nodes
    list.reset(head);
    return {};
}

// One request of the exchange: the first as asked, each later one as a redirect turned it.
struct Hop {
    std::string method;
    std::string url; // checked, absolute
    std::vector<NameValue> headers;
    std::optional<std::string> body;
};

[[nodiscard]] std::expected<HeaderList, std::string> wire_headers(const Hop& hop) {
    std::vector<NameValue> headers = grouped(hop.headers, true);
    if (!has_header(headers, "user-agent")) headers.push_back({"user-agent", USER_AGENT});
    if (!has_header(headers, "accept")) headers.push_back({"accept", "*/*"});
    if (!has_header(headers, "accept-encoding")) headers.push_back({"accept-encoding", "gzip"});

    HeaderList list;
    for (const auto& header : headers) {
        const std::string_view value = strip_white(header.value);
        // "name;" is libcurl's spelling of a field with an empty value ("name:" would drop it).
        TRY(append_line(list, value.empty() ? header.name + ";" : header.name + ": " + std::string(value)));
    }
    // libcurl's own additions that the request did not ask for.
    if (!has_header(headers, "expect")) TRY(append_line(list, "Expect:"));
    if (hop.body && !has_header(headers, "content-type")) TRY(append_line(list, "Content-Type:"));
    return list;
}

template <class T> void set(CURL* handle, CURLoption option, T value) {
    // Options of this libcurl's own version: a failure here is a programming error that the
    // transfer itself would then report.
    (void)curl_easy_setopt(handle, option, value);
}

std::string version_text(long version) {
    switch (version) {
    case CURL_HTTP_VERSION_1_0:
        return "HTTP/1.0";
    case CURL_HTTP_VERSION_2_0:
        return "HTTP/2.0";
    case CURL_HTTP_VERSION_3:
        return "HTTP/3.0";
    default:
        return "HTTP/1.1";
    }
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// "scheme://host:port" in lower case with the scheme's default port filled in; empty when the
// URL cannot be parsed, which then matches no origin.
std::string origin_of(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    std::string origin;
    for (const auto& [part, separator] : {std::pair{CURLUPART_SCHEME, "://"}, std::pair{CURLUPART_HOST, ":"},
                                          std::pair{CURLUPART_PORT, ""}}) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
        origin += ascii_lower(text);
        origin += separator;
        curl_free(text);
    }
    return origin;
}

bool is_followed_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The next request after a redirect, by the rules of RFC 9110 section 15.4. libcurl's own
// following keeps a custom method on every hop and drops only the body, so it is not used.
void turn_for_redirect(Hop& hop, long status, std::string location,
                       const std::vector<std::string>& credentials) {
    const bool to_get =
        (status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST");
    if (to_get) {
        hop.method = "GET";
        if (hop.body) {
            hop.body.reset();
            // The fields that describe the dropped body go with it.
            std::erase_if(hop.headers, [](const NameValue& h) {
                return equals_ignoring_ascii_case(h.name, "content-type") ||
                       equals_ignoring_ascii_case(h.name, "content-encoding") ||
                       equals_ignoring_ascii_case(h.name, "content-language") ||
                       equals_ignoring_ascii_case(h.name, "content-location");
            });
        }
    }
    if (origin_of(location) != origin_of(hop.url)) {
        // Credentials and the authority of one origin are not handed to another; once dropped
        // they stay dropped, even if a later hop comes back.
        std::erase_if(hop.headers, [&](const NameValue& h) {
            if (equals_ignoring_ascii_case(h.name, "authorization") ||
                equals_ignoring_ascii_case(h.name, "cookie") || equals_ignoring_ascii_case(h.name, "host"))
                return true;
            return std::ranges::any_of(credentials, [&](const std::string& name) {
                return equals_ignoring_ascii_case(h.name, name);
            });
        });
    }
    hop.url = std::move(location);
}

void configure(CURL* h, const Hop& hop, curl_slist* headers, Exchange& exchange, char* error_buffer,
               std::chrono::milliseconds time_left, const CancelToken* cancel) {
    if (cancel != nullptr) {
        set(h, CURLOPT_NOPROGRESS, 0L);
        set(h, CURLOPT_XFERINFOFUNCTION, on_progress);
        set(h, CURLOPT_XFERINFODATA, cancel);
    }
    set(h, CURLOPT_ERRORBUFFER, error_buffer);
    set(h, CURLOPT_NOSIGNAL, 1L);
    set(h, CURLOPT_URL, hop.url.c_str());
    set(h, CURLOPT_PROTOCOLS_STR, "http,https");
    set(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(h, CURLOPT_FOLLOWLOCATION, 0L);
    set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(time_left.count(), 1)));
    set(h, CURLOPT_SSL_VERIFYPEER, 1L);
    set(h, CURLOPT_SSL_VERIFYHOST, 2L);
    set(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Every encoding libcurl can decode; the header we send says gzip unless the request names one.
    set(h, CURLOPT_ACCEPT_ENCODING, "");
    set(h, CURLOPT_HTTPHEADER, headers);
    // Request headers go to the server only, never into a proxy's CONNECT.
    set(h, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
    set(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(h, CURLOPT_HEADERFUNCTION, on_header);
    set(h, CURLOPT_HEADERDATA, &exchange);
    set(h, CURLOPT_WRITEFUNCTION, on_body);
    set(h, CURLOPT_WRITEDATA, &exchange);

    if (hop.method == "GET" && !hop.body) {
        set(h, CURLOPT_HTTPGET, 1L);
    } else if (hop.method == "HEAD") {
        // A HEAD response has no body whatever its Content-Length says, so libcurl must know the
        // method; a body given with HEAD is not sent.
        set(h, CURLOPT_NOBODY, 1L);
    } else {
        if (hop.method != "POST" || !hop.body) set(h, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
        if (hop.body) {
            set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body->size()));
            set(h, CURLOPT_POSTFIELDS, hop.body->data());
        }
    }
}

std::string failure_text(CURLcode code, const char* error_buffer, const Exchange& exchange, long redirects) {
    CurlFailure failure;
    failure.code = code;
    failure.detail =
        error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
    while (!failure.detail.empty() && failure.detail.back() == '\n')
        failure.detail.pop_back();
    failure.body_too_large = exchange.body_too_large;
    failure.header_too_big = exchange.header_too_big;
    failure.header_bytes = exchange.header_bytes;
    failure.in_body = exchange.headers_complete;
    failure.redirects = redirects;
    for (const auto& header : exchange.headers)
        if (header.name == "content-encoding")
            failure.content_encoding = ascii_lower(strip_white(header.value));
    return curl_failure_text(failure);
}

bool cancelled(const CancelToken* cancel) {
    return cancel != nullptr && cancel->requested.load(std::memory_order_relaxed);
}

// One transfer driven through the multi interface, so that the wait for the network wakes often
// enough for the cancel token to be seen in time.
CURLcode transfer(CURLM* multi, CURL* easy, const CancelToken* cancel) {
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY; // the multi layer fails only on allocation or misuse
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                    result = message->data.result;
            break;
        }
        if (cancelled(cancel)) {
            // The progress check normally fires first; this covers the phases before it runs.
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, POLL_MS, nullptr) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    (void)curl_multi_remove_handle(multi, easy); // fails only for a handle that is not in it
    return result;
}

SendOutcome perform(const OutgoingRequest& request, const TransportOptions& options) {
    const std::string composed = TRY(compose_url(request.url, request.query_pairs));
    Hop hop{request.method, TRY(check_request_url(composed)), request.headers, request.body};
    for (const auto& header : request.headers)
        TRY(check_header(header.name, header.value));
    if (!curl_ready()) return std::unexpected(std::string("other: the HTTP client could not be initialised"));

    const CancelToken* cancel = options.cancel.get();
    if (cancelled(cancel)) return std::unexpected(std::string("cancelled"));
    Easy easy(curl_easy_init());
    Multi multi(curl_multi_init());
    if (!easy || !multi)
        return std::unexpected(std::string("other: the HTTP client could not be initialised"));
    CURL* h = easy.get();
    Exchange exchange;
    char error_buffer[CURL_ERROR_SIZE] = {};

    const auto start = std::chrono::steady_clock::now();
    long status = 0;
    for (long redirects = 0;; ++redirects) {
        HeaderList headers = TRY(wire_headers(hop));
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (spent >= options.overall_limit) return std::unexpected(std::string("timeout: global"));
        curl_easy_reset(h); // keeps the handle's connections
        exchange = Exchange{};
        error_buffer[0] = '\0';
        configure(h, hop, headers.get(), exchange, error_buffer, options.overall_limit - spent, cancel);
        // Each hop's scheme chooses its proxy, as libcurl's own following would.
        const ProxySetting proxy =
            TRY(proxy_from_environment(equals_ignoring_ascii_case(hop.url.substr(0, 5), "https")));
        set(h, CURLOPT_PROXY, proxy.proxy.c_str());
        set(h, CURLOPT_NOPROXY, proxy.no_proxy.c_str());

        const CURLcode code = transfer(multi.get(), h, cancel);
        if (code != CURLE_OK) return std::unexpected(failure_text(code, error_buffer, exchange, redirects));
        (void)curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status); // a completed transfer has it
        const char* location = nullptr;
        if (!is_followed_redirect(status) ||
            curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || location == nullptr)
            break; // a redirect status without a usable Location is the final response
        if (redirects == MAX_REDIRECTS) return std::unexpected(std::string("too many redirects"));
        std::string next(location);
        if (!equals_ignoring_ascii_case(next.substr(0, 7), "http://") &&
            !equals_ignoring_ascii_case(next.substr(0, 8), "https://"))
            return std::unexpected(std::string("redirect failed"));
        turn_for_redirect(hop, status, std::move(next), request.credential_headers);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;

    ResponseData response;
    long version = 0;
    (void)curl_easy_getinfo(h, CURLINFO_HTTP_VERSION, &version);
    response.status = static_cast<std::uint16_t>(status);
    response.reason = std::string(reason_phrase(response.status));
    response.version = version_text(version);
    response.headers = grouped(std::move(exchange.headers), false);
    response.body_size = exchange.body.size();
    if (is_valid_utf8(exchange.body))
        response.body = std::move(exchange.body);
    else {
        response.body = to_valid_utf8(exchange.body);
        response.raw_body = std::move(exchange.body); // for saving, byte for byte
    }
    response.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
    return response;
}

} // namespace

SendOutcome send_request(OutgoingRequest request, const TransportOptions& options) {
    try {
        return perform(request, options);
    } catch (const std::exception& e) {
        // A worker thread must never end in std::terminate, not even when memory runs out.
        return std::unexpected("other: " + std::string(e.what()));
    }
}

} // namespace larkspan
