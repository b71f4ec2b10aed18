// The request model's checks, which run before anything reaches libcurl: the composed URL and one
// header row. What passes must be safe to hand on: no byte that could end a request line or a
// header line, no scheme but HTTP(S), and a URL that libcurl reads with the same scheme and host.
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

#include "fuzz_support.hpp"
#include "http/method_url.hpp"
#include "http/url_check.hpp"
#include "model/text.hpp"

using namespace larkspan;

namespace {

constexpr std::string_view REQUEST_MODEL_MESSAGES[] = {
    "invalid uri character", "invalid scheme", "invalid authority",
    "invalid port",          "invalid format", "scheme missing",
    "authority missing",     "path missing",   "path does not start with slash",
    "uri too long",          "empty string",   "scheme too long"};

bool is_request_model_message(std::string_view message) {
    for (const auto known : REQUEST_MODEL_MESSAGES)
        if (message == known) return true;
    return false;
}

// The host of a checked URL as the model sees it: the authority after any user part, without port.
std::string_view host_of(std::string_view url) {
    std::string_view rest = url.substr(url.find("://") + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (rest.starts_with('[')) return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

// Host names that libcurl hands on as they stand (it rewrites numeric and international ones).
bool is_plain_name(std::string_view host) {
    if (host.empty() ||
        !((host.front() >= 'a' && host.front() <= 'z') || (host.front() >= 'A' && host.front() <= 'Z')))
        return false;
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

struct UrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

void check_url(std::string_view typed, const std::vector<NameValue>& pairs) {
    auto composed = compose_url(typed, pairs);
    if (!composed) {
        FUZZ_CHECK(composed.error() == "Enter a request URL.", composed.error());
        return;
    }
    auto checked = check_request_url(*composed);
    if (!checked) {
        FUZZ_CHECK(is_request_model_message(checked.error()), checked.error());
        return;
    }
    const std::string& url = *checked;
    const std::size_t target_start = url.find_first_of("/?", url.find("://") + 3);
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto b = static_cast<unsigned char>(url[i]);
        FUZZ_CHECK(b > 0x20 && b != 0x7F && b != '#', "checked URL carries a raw byte: " + url);
        // Only an international host name keeps its bytes; libcurl converts it.
        if (i >= target_start) FUZZ_CHECK(b < 0x80, "checked request target carries a raw byte: " + url);
    }
    const auto scheme = ascii_lower(url.substr(0, url.find("://")));
    FUZZ_CHECK(scheme == "http" || scheme == "https", url);
    auto rechecked = check_request_url(url);
    FUZZ_CHECK(rechecked.has_value() && *rechecked == url, "checking twice changes " + url);

    // Query pairs are encoded: they never move the authority.
    if (!pairs.empty()) {
        auto bare = compose_url(typed, {});
        auto bare_checked = bare ? check_request_url(*bare) : std::expected<std::string, std::string>();
        FUZZ_CHECK(bare_checked.has_value() && host_of(*bare_checked) == host_of(url), url);
    }

    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    FUZZ_CHECK(parsed != nullptr, "curl_url");
    if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return;
    CurlText curl_scheme;
    FUZZ_CHECK(curl_url_get(parsed.get(), CURLUPART_SCHEME, &curl_scheme.text, 0) == CURLUE_OK, url);
    FUZZ_CHECK(ascii_lower(curl_scheme.text) == scheme, url + "\nlibcurl's scheme: " + curl_scheme.text);
    const std::string_view host = host_of(url);
    if (!is_plain_name(host)) return;
    CurlText curl_host;
    FUZZ_CHECK(curl_url_get(parsed.get(), CURLUPART_HOST, &curl_host.text, 0) == CURLUE_OK, url);
    FUZZ_CHECK(equals_ignoring_ascii_case(curl_host.text, host), url + "\nlibcurl's host: " + curl_host.text);
}

void check_header_row(std::string_view name, std::string_view value) {
    auto checked = check_header(name, value);
    if (!checked) {
        FUZZ_CHECK(checked.error() == "invalid HTTP header name" ||
                       checked.error() == "failed to parse header value",
                   checked.error());
        return;
    }
    FUZZ_CHECK(!name.empty(), "empty header name passed");
    for (const char c : name)
        FUZZ_CHECK(c > 0x20 && c < 0x7F && c != ':',
                   "header name passed with a separator: " + std::string(name));
    for (const char c : value)
        FUZZ_CHECK(c != '\r' && c != '\n' && c != '\0', "header value passed with a line break or NUL");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string url = input.ConsumeRandomLengthString(4096);
    const std::string name = input.ConsumeRandomLengthString(256);
    const std::string value = input.ConsumeRandomLengthString(1024);
    std::vector<NameValue> pairs;
    while (input.remaining_bytes() > 0 && pairs.size() < 4) {
        NameValue pair;
        pair.name = input.ConsumeRandomLengthString(64);
        pair.value = input.ConsumeRandomLengthString(64);
        pairs.push_back(std::move(pair));
    }
    check_url(url, pairs);
    check_header_row(name, value);
    return 0;
}
