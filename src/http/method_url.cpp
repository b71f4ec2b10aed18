/*
 * Turns typed request fields into a method and a URL, or into a message saying what is missing or
 * wrong. Both entry points trim first, so blank input counts as empty.
 */
#include "http/method_url.hpp"

#include "http/token.hpp"
#include "model/text.hpp"

namespace larkspan {

std::expected<std::string, std::string> validate_method(std::string_view method) {
    const std::string_view trimmed = trim_white_space(method);
    if (trimmed.empty()) return std::unexpected(std::string("Enter an HTTP method."));
    for (const char c : trimmed) {
        if (!is_token_char(c)) {
            return std::unexpected("\"" + std::string(trimmed) +
                                   "\" is not a valid HTTP method (no spaces or separators allowed).");
        }
    }
    // Case is kept: " get " comes back as "get".
    return std::string(trimmed);
}

std::expected<std::string, std::string> compose_url(std::string_view url,
                                                    const std::vector<NameValue>& query_pairs) {
    const std::string_view trimmed = trim_white_space(url);
    if (trimmed.empty()) return std::unexpected(std::string("Enter a request URL."));
    std::string text;
    if (trimmed.find("://") == std::string_view::npos) text = "http://";
    text += trimmed;
    if (query_pairs.empty()) return text;

    // The fragment is set aside because the query must precede it, and so that a '?' inside it is
    // not taken for the query's start.
    const std::size_t hash = text.find('#');
    std::string fragment;
    if (hash != std::string::npos) {
        fragment = text.substr(hash);
        text.resize(hash);
    }
    // A URL already ending in '?' or '&' needs no further separator.
    if (text.find('?') == std::string::npos)
        text += '?';
    else if (text.back() != '&' && text.back() != '?')
        text += '&';
    bool first = true;
    for (const auto& pair : query_pairs) {
        if (!first) text += '&';
        first = false;
        text += encode_component(pair.name);
        text += '=';
        text += encode_component(pair.value);
    }
    text += fragment;
    return text;
}

std::string encode_component(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so bytes from 0x80 up give a high nibble of 8 to 15, not a negative index.
        // Each UTF-8 byte is escaped separately: 0xC3 becomes "%C3".
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += HEX[b >> 4];
            out += HEX[b & 0x0F];
        }
    }
    return out;
}

} // namespace larkspan
