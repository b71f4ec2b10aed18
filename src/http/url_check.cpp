/*
 * Decides from the text alone whether a URL or a header row may go out, and percent-encodes what a
 * path or query may not carry raw. check_request_url works from left to right: emptiness, length
 * and control bytes, then the scheme, then the authority through check_authority, and last a copy
 * of the target. The first rule broken ends the check with a short fixed message, so the order of
 * the tests decides which message a URL with several faults gets. Nothing is kept between calls.
 */
#include "http/url_check.hpp"

#include "http/token.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"

namespace larkspan {
namespace {

// Counts the bytes of the URL as given. The result can be longer, since an encoded byte takes
// three.
constexpr std::size_t MAX_URL = 65'534;
constexpr std::size_t MAX_SCHEME = 64;

bool is_alpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The union of what user information, host, port and IPv6 brackets may contain; where each may
// stand is for check_authority to settle.
bool authority_char(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) return true; // an international host name; libcurl converts it
    if (is_alpha(c) || is_digit(c)) return true;
    return std::string_view("-._~!$&'()*+,;=:@[]%").find(c) != std::string_view::npos;
}

// Bytes that may not stand in a request target as they are.
bool needs_encoding(char c) {
    const auto b = static_cast<unsigned char>(c);
    // '%' is not in the list, so an escape already in the URL stays as it is: "%20" does not
    // become "%2520".
    return b >= 0x80 || std::string_view(" \"<>\\^`{|}").find(c) != std::string_view::npos;
}

// Splits the authority into host and port and checks both: "user:pw@[::1]:8080" gives the host
// "[::1]" and the port "8080".
[[nodiscard]] std::expected<void, std::string> check_authority(std::string_view authority) {
    if (authority.empty()) return std::unexpected(std::string("authority missing"));
    for (const char c : authority)
        if (!authority_char(c)) return std::unexpected(std::string("invalid authority"));
    // The last '@' ends the user information; without one the whole authority is host and port.
    const std::size_t at = authority.rfind('@');
    std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (host_port.find('@') != std::string_view::npos)
        return std::unexpected(std::string("invalid authority"));
    std::string_view host;
    std::string_view port;
    bool has_port = false;
    // Colons inside the brackets belong to the address, so a port is looked for after the ']'.
    if (!host_port.empty() && host_port.front() == '[') {
        const std::size_t close = host_port.find(']');
        if (close == std::string_view::npos) return std::unexpected(std::string("invalid authority"));
        host = host_port.substr(0, close + 1);
        const std::string_view rest = host_port.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::unexpected(std::string("invalid authority"));
            has_port = true;
            port = rest.substr(1);
        }
    } else {
        if (host_port.find_first_of("[]") != std::string_view::npos)
            return std::unexpected(std::string("invalid authority"));
        // The first colon splits, so an IPv6 address without brackets fails: "fe80::1" gives the
        // port ":1", which is not a number.
        const std::size_t colon = host_port.find(':');
        host = host_port.substr(0, colon);
        if (colon != std::string_view::npos) {
            has_port = true;
            port = host_port.substr(colon + 1);
        }
    }
    if (host.empty() || host == "[]") return std::unexpected(std::string("invalid authority"));
    // "host:" with nothing after the colon passes, as RFC 3986 allows an empty port.
    if (has_port && !port.empty()) {
        // Five digits at most keep the sum below 100000, so it cannot overflow; "65536" passes
        // here and fails the range test below.
        if (port.size() > 5) return std::unexpected(std::string("invalid port"));
        unsigned value = 0;
        for (const char c : port) {
            if (!is_digit(c)) return std::unexpected(std::string("invalid port"));
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value > 65535) return std::unexpected(std::string("invalid port"));
    }
    return {};
}

} // namespace

std::expected<std::string, std::string> check_request_url(std::string_view url) {
    if (url.empty()) return std::unexpected(std::string("empty string"));
    if (url.size() > MAX_URL) return std::unexpected(std::string("uri too long"));
    for (const char c : url) {
        // Through unsigned char, because with a signed char the bytes from 0x80 would be negative
        // and count as control bytes.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return std::unexpected(std::string("invalid uri character"));
    }
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos) return std::unexpected(std::string("scheme missing"));
    const std::string_view scheme = url.substr(0, separator);
    if (scheme.empty()) return std::unexpected(std::string("scheme missing"));
    if (scheme.size() > MAX_SCHEME) return std::unexpected(std::string("scheme too long"));
    if (!is_alpha(scheme.front())) return std::unexpected(std::string("invalid scheme"));
    for (const char c : scheme)
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.')
            return std::unexpected(std::string("invalid scheme"));
    // Only HTTP: a file, FTP or other URL must never reach libcurl's other protocols.
    if (!equals_ignoring_ascii_case(scheme, "http") && !equals_ignoring_ascii_case(scheme, "https"))
        return std::unexpected(std::string("invalid scheme"));

    const std::string_view rest = url.substr(separator + 3);
    const std::size_t authority_end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authority_end);
    TRY(check_authority(authority));

    // substr throws for a start past the end, so a URL that ends with its authority gets an empty
    // target instead.
    std::string_view target =
        authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
    target = target.substr(0, target.find('#')); // the fragment stays with the user
    std::string result(url.substr(0, separator + 3 + authority.size()));
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (const char c : target) {
        if (needs_encoding(c)) {
            const auto b = static_cast<unsigned char>(c);
            result += '%';
            result += HEX[b >> 4];
            result += HEX[b & 0x0F];
        } else {
            result += c;
        }
    }
    return result;
}

// An empty value passes, an empty or malformed name is for is_token to judge.
std::expected<void, std::string> check_header(std::string_view name, std::string_view value) {
    if (!is_token(name)) return std::unexpected(std::string("invalid HTTP header name"));
    for (const char c : value) {
        const auto b = static_cast<unsigned char>(c);
        // Field content of HTTP/1.1: visible ASCII, space, tab and obs-text; never CR, LF or NUL.
        if ((b < 0x20 && b != '\t') || b == 0x7F)
            return std::unexpected(std::string("failed to parse header value"));
    }
    return {};
}

} // namespace larkspan
