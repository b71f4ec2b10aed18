/*
 * Derives the file name offered for a saved response from its headers and URL. suggest_save_name
 * drives the rest: it tries the Content-Disposition name, then the last path segment, then a fixed
 * word. The first two pass through sanitize_file_name before they are judged, and an empty result
 * moves on to the next source. The extracting functions only cut and decode text; forbidden
 * characters, device names and length are handled in sanitize_file_name alone.
 */
#include "http/save_name.hpp"

#include <algorithm>
#include <array>

#include "http/body_kind.hpp"
#include "model/text.hpp"
#include "platform/text_basics.hpp"

namespace larkspan {
namespace {

// Space and tab are the optional white space of HTTP header syntax.
bool is_space(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX sequences decoded into `out`; false when one was malformed (it is then kept as it is).
bool percent_decode(std::string_view text, std::string& out) {
    bool well_formed = true;
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must lie inside the text. In "a%4" the '%' is at 1 and 1 + 2 is not
            // below the size 3, so it is kept and the result is false; "%41" has room and gives 4
            // * 16 + 1 = 65, 'A'.
            const bool room = i + 2 < text.size();
            const int high = room ? hex_value(text[i + 1]) : -1;
            const int low = room ? hex_value(text[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                // With the loop's own increment this passes all three characters, so decoded
                // output is not decoded again: %2541 gives %41.
                i += 2;
                continue;
            }
            well_formed = false;
        }
        out += text[i];
    }
    return well_formed;
}

// Latin-1 byte values equal the code points U+0000 to U+00FF, so 0xE9 becomes the two bytes C3 A9.
// The cast keeps bytes from 0x80 up from being negative where char is signed.
std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    for (char c : bytes)
        append_utf8(out, static_cast<unsigned char>(c));
    return out;
}

// RFC 5987's charset'language'value-chars.
std::optional<std::string> decode_extended_value(std::string_view value) {
    // In UTF-8'en'na%C3%AFve.txt the first two apostrophes frame the language, which is skipped;
    // any later apostrophe belongs to the value.
    const std::size_t first = value.find('\'');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = value.find('\'', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string charset = ascii_lower(value.substr(0, first));
    std::string decoded;
    // A malformed escape, like invalid UTF-8 or an unknown charset below, rejects the whole value,
    // which lets content_disposition_name fall back to the plain filename.
    if (!percent_decode(value.substr(second + 1), decoded)) return std::nullopt;
    if (charset == "utf-8") {
        if (!is_valid_utf8(decoded)) return std::nullopt;
        return decoded;
    }
    if (charset == "iso-8859-1") return latin1_to_utf8(decoded);
    return std::nullopt;
}

// A directory part that a sender put in the name is not ours to follow.
std::string base_name(std::string_view name) {
    // Both separators count on every platform. A name ending in one gives an empty string, which
    // the caller treats as no name.
    const std::size_t slash = name.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// The length of the UTF-8 sequence that starts with this byte of valid text.
std::size_t sequence_length(unsigned char lead) {
    // A continuation byte would get length 2 here, so the text has to be valid and the index on a
    // character start.
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Joins the payload bits without checking bounds or continuation bytes; length must come from
// sequence_length on valid text. E2 80 AE gives 0x2 << 12 | 0x00 << 6 | 0x2E = 0x202E, which
// is_bidi_control then catches.
char32_t decode_at(std::string_view text, std::size_t i, std::size_t length) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
    switch (length) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// These characters are invisible but can reorder how a name is displayed, making its extension
// look like another. sanitize_file_name drops them without putting '_' in their place.
bool is_bidi_control(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_refused(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    // The range test must come before the cast: U+012F narrowed to one byte is 0x2F and would be
    // taken for '/'.
    return c < 0x80 && std::string_view("/\\<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

// Leading dots and white space, trailing dots and white space.
std::string_view trim_name(std::string_view name) {
    // One pass is not enough, since removing dots can expose white space and the reverse: ". .a.
    // ." becomes " .a. " and only then "a". Passes only shorten the name, so the loop ends.
    for (;;) {
        const std::string_view before = name;
        name = trim_white_space(name);
        while (!name.empty() && name.front() == '.')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == '.')
            name.remove_suffix(1);
        if (name == before) return name;
    }
}

bool is_device_name(std::string_view name) {
    // Windows reserves these names even with an extension, so only the part before the first dot
    // counts: con.txt and "con .txt" both match. The numbered ones run from com1 and lpt1 to com9
    // and lpt9; com0 and com10 do not match.
    const std::string stem = ascii_lower(name.substr(0, name.find('.')));
    static constexpr std::array<std::string_view, 4> PLAIN = {"con", "prn", "aux", "nul"};
    if (std::ranges::find(PLAIN, trim_spaces(stem)) != PLAIN.end()) return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

// Where a name's extension starts (its last dot, not the first character), or npos.
std::size_t extension_start(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == 0 || dot == std::string_view::npos ? std::string_view::npos : dot;
}

// The first header of that name wins, and a missing header looks the same as an empty one. The
// view points into headers, which must outlive it.
std::string_view header_value(const std::vector<NameValue>& headers, std::string_view name) {
    for (const auto& header : headers)
        if (equals_ignoring_ascii_case(header.name, name)) return header.value;
    return {};
}

} // namespace

std::optional<std::string> content_disposition_name(std::string_view value) {
    std::optional<std::string> plain, extended;
    std::size_t i = value.find(';');
    // Each round starts with i on a ';' and npos ends the loop. The text before the first ';',
    // such as attachment, is never read as a parameter.
    while (i != std::string_view::npos && i < value.size()) {
        ++i; // past the ';'
        const std::size_t equals = value.find_first_of("=;", i);
        if (equals == std::string_view::npos) break;
        const std::string name = ascii_lower(trim_spaces(value.substr(i, equals - i)));
        // A ';' before any '=' means a parameter without a value; the same ';' opens the next
        // round.
        if (value[equals] == ';') {
            i = equals;
            continue;
        }
        std::size_t j = equals + 1;
        while (j < value.size() && is_space(value[j]))
            ++j;
        std::string parameter;
        // Inside quotes a ';' is ordinary text, so filename="a;b.txt" gives a;b.txt, and a
        // backslash makes the next character literal, even a quote.
        if (j < value.size() && value[j] == '"') {
            bool closed = false;
            for (++j; j < value.size(); ++j) {
                if (value[j] == '\\' && j + 1 < value.size()) {
                    parameter += value[++j];
                } else if (value[j] == '"') {
                    closed = true;
                    ++j;
                    break;
                } else {
                    parameter += value[j];
                }
            }
            if (!closed) break; // an unterminated string ends the header; what it held is not a name
            i = value.find(';', j);
        } else {
            const std::size_t end = value.find(';', j);
            parameter = std::string(trim_spaces(value.substr(j, end == std::string_view::npos ? end : end - j)));
            i = end;
        }
        // The first of each counts; a repeat is a sender's fault, not a second chance.
        if (name == "filename" && !plain) plain = std::move(parameter);
        else if (name == "filename*" && !extended) extended = std::move(parameter);
    }
    std::optional<std::string> chosen;
    // An undecodable filename* gives way to filename, whichever of the two came first in the
    // header.
    if (extended) chosen = decode_extended_value(*extended);
    if (!chosen && plain) chosen = to_valid_utf8(*plain);
    if (!chosen) return std::nullopt;
    // Runs after decoding, so that a separator written as %2F in filename* is cut at as well.
    std::string name = base_name(*chosen);
    if (name.empty()) return std::nullopt;
    return name;
}

std::string last_path_segment(std::string_view url) {
    std::string_view rest = url;
    // The host has to go first: in a URL without a path the last slash would otherwise be the one
    // in "://", and the host would be offered as the name.
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
        rest.remove_prefix(scheme + 3);
        const std::size_t path = rest.find_first_of("/?#");
        rest.remove_prefix(path == std::string_view::npos ? rest.size() : path);
    }
    // Query and fragment are dropped before the last slash is sought, as they may hold slashes:
    // /a/b.json?next=/c gives b.json.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos) return {};
    std::string_view segment = rest.substr(slash + 1);
    segment = segment.substr(0, segment.find(';')); // path parameters such as a session id
    // Decoding after the split keeps %2F inside the segment: a%2Fb gives a/b here, and
    // sanitize_file_name later makes it a_b.
    std::string decoded;
    (void)percent_decode(segment, decoded); // a stray '%' in a path is kept as it is
    return to_valid_utf8(decoded);
}

std::string_view extension_for_media_type(std::string_view type) {
    struct Entry {
        std::string_view type, extension;
    };
    static constexpr Entry TABLE[] = {
        {"application/json", ".json"},    {"application/x-ndjson", ".ndjson"}, {"text/plain", ".txt"},
        {"text/html", ".html"},           {"application/xhtml+xml", ".xhtml"}, {"text/css", ".css"},
        {"text/csv", ".csv"},             {"text/markdown", ".md"},            {"text/xml", ".xml"},
        {"application/xml", ".xml"},      {"text/javascript", ".js"},          {"application/javascript", ".js"},
        {"application/yaml", ".yaml"},    {"application/x-yaml", ".yaml"},     {"text/yaml", ".yaml"},
        {"application/toml", ".toml"},    {"image/png", ".png"},               {"image/jpeg", ".jpg"},
        {"image/gif", ".gif"},            {"image/webp", ".webp"},             {"image/bmp", ".bmp"},
        {"image/svg+xml", ".svg"},        {"image/x-icon", ".ico"},            {"image/avif", ".avif"},
        {"application/pdf", ".pdf"},      {"application/zip", ".zip"},         {"application/gzip", ".gz"},
        {"application/x-tar", ".tar"},    {"application/wasm", ".wasm"},       {"application/octet-stream", ".bin"},
        {"audio/mpeg", ".mp3"},           {"audio/ogg", ".ogg"},               {"audio/wav", ".wav"},
        {"video/mp4", ".mp4"},            {"video/webm", ".webm"},             {"font/woff2", ".woff2"},
        {"font/woff", ".woff"},           {"text/calendar", ".ics"},           {"application/rtf", ".rtf"},
    };
    // The comparison is exact, so the type must come in lower case without parameters. The table
    // goes before the general rules below, which is why image/svg+xml gives .svg and not .xml.
    for (const auto& entry : TABLE)
        if (entry.type == type) return entry.extension;
    if (type.ends_with("+json")) return ".json";
    if (type.ends_with("+xml")) return ".xml";
    if (type.starts_with("text/")) return ".txt";
    return {};
}

std::string sanitize_file_name(std::string_view raw) {
    const std::string valid = to_valid_utf8(raw);
    std::string clean;
    clean.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        const std::size_t length = sequence_length(static_cast<unsigned char>(valid[i]));
        const char32_t c = decode_at(valid, i, length);
        if (is_refused(c)) clean += '_';
        else if (!is_bidi_control(c)) clean.append(valid, i, length);
        i += length;
    }
    // Trimming waits until the bidirectional controls are gone, since one standing before a dot
    // would have shielded it.
    std::string name(trim_name(clean));
    if (name.empty()) return name;
    // Done before the length check so that the added '_' counts towards the limit.
    if (is_device_name(name)) name.insert(0, "_");
    if (name.size() <= SAVE_NAME_LIMIT) return name;

    // Too long: the stem gives way, the extension stays when it is a short one.
    std::size_t dot = extension_start(name);
    // An ending of more than 16 bytes, dot included, is treated as part of the stem and may be
    // cut.
    if (dot != std::string::npos && name.size() - dot > 16) dot = std::string::npos;
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // With ".json" the stem gets 200 - 5 = 195 bytes. The name is longer than the limit here, so
    // name[cut] exists, and stepping back over continuation bytes keeps the last character whole.
    std::size_t cut = SAVE_NAME_LIMIT - extension.size();
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    // The cut may fall just behind a dot or white space, so the stem is trimmed again.
    std::string stem(trim_name(std::string_view(name).substr(0, cut)));
    if (stem.empty()) return {};
    // The cut may leave a device name ("CON" and white space before the extension).
    if (is_device_name(stem + extension)) stem.insert(0, "_");
    return stem + extension;
}

std::string suggest_save_name(std::string_view url, const std::vector<NameValue>& headers) {
    std::string name;
    if (auto disposition = content_disposition_name(header_value(headers, "content-disposition")))
        name = sanitize_file_name(*disposition);
    // A header name that sanitizes to nothing, such as "..", counts as missing.
    if (name.empty()) name = sanitize_file_name(last_path_segment(url));
    if (name.empty()) name = "response";
    // Sanitized once more because the extension can break the limit: a 200-byte name with ".json"
    // would be 205 bytes, and its stem is cut to 195. An unknown type adds nothing.
    if (extension_start(name) == std::string::npos)
        name = sanitize_file_name(name + std::string(extension_for_media_type(
                                              media_type_of(header_value(headers, "content-type")))));
    return name;
}

} // namespace larkspan
