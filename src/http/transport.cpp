#include "http/transport.hpp"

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

// Read here rather than by libcurl, which ignores the upper-case HTTP_PROXY.
ProxySetting proxy_from_environment(bool https) {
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
    std::optional<std::string> no_proxy = env("no_proxy");
    if (!no_proxy) no_proxy = env("NO_PROXY");
    return {proxy.value_or(std::string()), no_proxy.value_or(std::string())};
}

[[nodiscard]] std::expected<void, std::string> append_line(HeaderList& list, const std::string& line) {
    curl_slist* head = curl_slist_append(list.get(), line.c_str());
    if (head == nullptr) return std::unexpected(std::string("other: out of memory"));
    (void)list.release(); // the new head owns the old nodes
    list.reset(head);
    return {};
}

[[nodiscard]] std::expected<HeaderList, std::string> wire_headers(const OutgoingRequest& request) {
    for (const auto& header : request.headers)
        TRY(check_header(header.name, header.value));
    std::vector<NameValue> headers = grouped(request.headers, true);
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
    if (request.body && !has_header(headers, "content-type")) TRY(append_line(list, "Content-Type:"));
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

SendOutcome perform(const OutgoingRequest& request, const TransportOptions& options) {
    const std::string composed = TRY(compose_url(request.url, request.query_pairs));
    const std::string url = TRY(check_request_url(composed));
    HeaderList headers = TRY(wire_headers(request));
    if (!curl_ready()) return std::unexpected(std::string("other: the HTTP client could not be initialised"));

    Easy easy(curl_easy_init());
    if (!easy) return std::unexpected(std::string("other: the HTTP client could not be initialised"));
    CURL* h = easy.get();
    Exchange exchange;
    char error_buffer[CURL_ERROR_SIZE] = {};

    set(h, CURLOPT_ERRORBUFFER, error_buffer);
    set(h, CURLOPT_NOSIGNAL, 1L);
    set(h, CURLOPT_URL, url.c_str());
    set(h, CURLOPT_PROTOCOLS_STR, "http,https");
    set(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(h, CURLOPT_FOLLOWLOCATION, 1L);
    set(h, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
    set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.overall_limit.count()));
    set(h, CURLOPT_SSL_VERIFYPEER, 1L);
    set(h, CURLOPT_SSL_VERIFYHOST, 2L);
    set(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Every encoding libcurl can decode; the header we send says gzip unless the request names one.
    set(h, CURLOPT_ACCEPT_ENCODING, "");
    set(h, CURLOPT_HTTPHEADER, headers.get());
    // Request headers go to the server only, never into a proxy's CONNECT.
    set(h, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
    set(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(h, CURLOPT_HEADERFUNCTION, on_header);
    set(h, CURLOPT_HEADERDATA, &exchange);
    set(h, CURLOPT_WRITEFUNCTION, on_body);
    set(h, CURLOPT_WRITEDATA, &exchange);

    const ProxySetting proxy = proxy_from_environment(equals_ignoring_ascii_case(url.substr(0, 5), "https"));
    set(h, CURLOPT_PROXY, proxy.proxy.c_str());
    set(h, CURLOPT_NOPROXY, proxy.no_proxy.c_str());

    if (request.method == "GET" && !request.body) {
        set(h, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        // A HEAD response has no body whatever its Content-Length says, so libcurl must know the
        // method; a body given with HEAD is not sent.
        set(h, CURLOPT_NOBODY, 1L);
    } else {
        // POST keeps libcurl's usual redirect rules; any other method is sent exactly as given.
        if (request.method != "POST" || !request.body) set(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (request.body) {
            set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
            set(h, CURLOPT_POSTFIELDS, request.body->data());
        }
    }

    const auto start = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(h);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    if (code != CURLE_OK) {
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
        (void)curl_easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &failure.redirects); // stays 0 if unknown
        for (const auto& header : exchange.headers)
            if (header.name == "content-encoding")
                failure.content_encoding = ascii_lower(strip_white(header.value));
        return std::unexpected(curl_failure_text(failure));
    }

    ResponseData response;
    long status = 0;
    long version = 0;
    (void)curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status); // a completed transfer has both
    (void)curl_easy_getinfo(h, CURLINFO_HTTP_VERSION, &version);
    response.status = static_cast<std::uint16_t>(status);
    response.reason = std::string(reason_phrase(response.status));
    response.version = version_text(version);
    response.headers = grouped(std::move(exchange.headers), false);
    response.body_size = exchange.body.size();
    if (is_valid_utf8(exchange.body))
        response.body = std::move(exchange.body);
    else
        response.body = to_valid_utf8(exchange.body);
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
