/*
 * Decides how a received body is to be shown, trusting the declared media type before the bytes.
 * classify_body takes the first Content-Type field, has media_type_of reduce it to a lower-case
 * type/subtype, and then tries images, JSON, text and binary formats in that order; the first
 * match settles the kind. Only a type that matches none of these, or an empty one, leaves the
 * decision to the content alone. The type tests compare exact lower-case text, so they depend on
 * that normalising step. Nothing is kept between calls.
 */
#include "http/body_kind.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "model/text.hpp"

namespace larkspan {
namespace {

// Upper-case letters are missing because media_type_of lowers the value before testing it.
bool is_token_char(char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    // strchr also finds the terminating NUL of its string, so a NUL character has to be ruled out
    // separately.
    return std::strchr("!#$&-^_.+", c) != nullptr && c != '\0';
}

// substr clamps to the length of the body, so a body shorter than the prefix compares unequal
// instead of being read past its end.
bool starts_with_bytes(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// The caller must have checked that four bytes exist at `at`. The cast to unsigned char prevents
// sign extension, which would let a byte of 0x80 or more set all the higher bits. The bytes 28 00
// 00 00 give 40.
std::uint32_t little_endian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

// The result views into `headers`, which must outlive it; it is empty when no such field exists.
std::string_view content_type(const std::vector<NameValue>& headers) {
    // Several fields would be one joined value; the first is what a browser takes.
    for (const auto& header : headers)
        if (equals_ignoring_ascii_case(header.name, "content-type")) return header.value;
    return {};
}

// Types that say the body is text; JSON has its own kind.
bool says_text(std::string_view type) {
    static constexpr std::string_view TEXT_TYPES[] = {
        "application/xml",        "application/javascript", "application/ecmascript",
        "application/x-javascript", "application/x-www-form-urlencoded", "application/graphql",
        "application/yaml",       "application/x-yaml",     "application/toml",
        "application/sql",        "application/csv",        "application/x-sh",
        "application/xhtml+xml",  "application/rtf",        "message/http",
    };
    if (type.starts_with("text/")) return true;
    // The suffixes cover whole families, such as application/atom+xml. image/svg+xml does not get
    // this far, as classify_body tests for images first.
    if (type.ends_with("+xml") || type.ends_with("+yaml")) return true;
    return std::ranges::find(TEXT_TYPES, type) != std::end(TEXT_TYPES);
}

// Types that say the body is not text, whatever its bytes look like.
bool says_binary(std::string_view type) {
    static constexpr std::string_view BINARY_TYPES[] = {
        "application/pdf",    "application/zip",         "application/gzip",   "application/x-gzip",
        "application/x-tar",  "application/x-7z-compressed", "application/x-bzip2", "application/x-xz",
        "application/zstd",   "application/wasm",        "application/x-protobuf", "application/protobuf",
        "application/msgpack", "application/x-msgpack",   "application/cbor",   "application/java-archive",
        "application/vnd.android.package-archive",       "application/x-executable",
    };
    for (std::string_view top : {"audio/", "video/", "font/", "model/"})
        if (type.starts_with(top)) return true;
    return std::ranges::find(BINARY_TYPES, type) != std::end(BINARY_TYPES);
}

// For raster types classify_body only uses the fact that the result is not None and takes the
// format from the bytes; Svg alone is taken at its word. Other image types, such as image/tiff,
// give None and are handled further down there.
ImageFormat image_type(std::string_view type) {
    if (type == "image/png" || type == "image/apng") return ImageFormat::Png;
    if (type == "image/jpeg" || type == "image/jpg" || type == "image/pjpeg") return ImageFormat::Jpeg;
    if (type == "image/gif") return ImageFormat::Gif;
    if (type == "image/webp") return ImageFormat::Webp;
    if (type == "image/bmp" || type == "image/x-bmp" || type == "image/x-ms-bmp") return ImageFormat::Bmp;
    if (type == "image/svg+xml") return ImageFormat::Svg;
    return ImageFormat::None;
}

// The first bytes of the body, backed off so that a character cut by the window is not taken for
// invalid UTF-8.
std::string_view sniff_window(std::string_view bytes) {
    if (bytes.size() <= SNIFF_BYTES) return bytes;
    // bytes[cut] is the first byte left out, and it exists because the body is longer than the
    // window. While it is a continuation byte (10xxxxxx) a character straddles the cut, so the cut
    // moves back to that character's lead byte; three steps suffice for UTF-8's four-byte maximum.
    // With a three-byte character at 8191 to 8193, the cut moves from 8192 to 8191 and the
    // character is dropped whole.
    std::size_t cut = SNIFF_BYTES;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return bytes.substr(0, cut);
}

bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the text's first element is an <svg> (after an optional byte order mark, an XML
// declaration, processing instructions, comments and a doctype).
bool looks_like_svg(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Each pass skips white space and one construct ahead of the root element; the loop ends at
    // the first text that opens none of them.
    for (;;) {
        while (!text.empty() && is_xml_space(text.front()))
            text.remove_prefix(1);
        std::size_t end = std::string_view::npos;
        if (text.starts_with("<?")) end = text.find("?>");
        else if (text.starts_with("<!--")) end = text.find("-->", 4);
        else if (text.starts_with("<!")) {
            end = text.find('>');
            // A doctype names its root: an HTML page with an <svg> inside is a page.
            if (end != std::string_view::npos && ascii_lower(text.substr(0, end)).find("svg") == std::string::npos)
                return false;
        } else
            break;
        // A construct that is not closed within the given text hides the root element, so the
        // answer is no.
        if (end == std::string_view::npos) return false;
        text.remove_prefix(end + (text[1] == '?' ? 2 : text[2] == '-' ? 3 : 1));
    }
    if (!text.starts_with("<svg") && !text.starts_with("<svg:svg")) return false;
    const std::size_t after = text.starts_with("<svg:svg") ? 8 : 4;
    // The name must end here, so <svgfoo> and <svg:rect> do not count, nor does text that stops
    // right after the name.
    return text.size() > after && (is_xml_space(text[after]) || text[after] == '>' || text[after] == '/');
}

// Looks at the first character only and parses nothing, so a bare JSON value such as 42 is not
// recognised.
bool looks_like_json(std::string_view text) {
    const std::string_view rest = trim_white_space(text);
    return !rest.empty() && (rest.front() == '{' || rest.front() == '[');
}

} // namespace

std::string media_type_of(std::string_view value) {
    // Without a ';' find gives npos and substr keeps the whole value. `type` below views into
    // `lowered`, hence the copy on return.
    const std::string lowered = ascii_lower(value.substr(0, value.find(';')));
    std::string_view type = lowered;
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    const std::size_t slash = type.find('/');
    // Both sides of the slash must be non-empty: "/html", "html" and "text/" all give an empty
    // result.
    if (slash == 0 || slash == std::string_view::npos || slash + 1 == type.size()) return {};
    // A slash is no token character, so "a/b/c" fails here, and so do two values joined by a
    // comma.
    if (!std::ranges::all_of(type.substr(0, slash), is_token_char) ||
        !std::ranges::all_of(type.substr(slash + 1), is_token_char))
        return {};
    return std::string(type);
}

ImageFormat sniff_raster_image(std::string_view bytes) {
    if (starts_with_bytes(bytes, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
    if (starts_with_bytes(bytes, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
    if (starts_with_bytes(bytes, "GIF87a") || starts_with_bytes(bytes, "GIF89a")) return ImageFormat::Gif;
    // RIFF is a container that other formats, such as WAV, share. Bytes 4 to 7 hold a length, so
    // the format name is compared at offset 8.
    if (bytes.size() >= 12 && starts_with_bytes(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP")
        return ImageFormat::Webp;
    // "BM" alone starts plenty of text; the info header's size pins it down.
    if (bytes.size() >= 26 && starts_with_bytes(bytes, "BM")) {
        // The info header follows the 14-byte file header and starts with its own size. The 26
        // bytes required above are 14 plus the smallest header, 12, so the read of bytes 14 to 17
        // stays inside the body.
        static constexpr std::array<std::uint32_t, 7> INFO_SIZES = {12, 40, 52, 56, 64, 108, 124};
        if (std::ranges::find(INFO_SIZES, little_endian32(bytes, 14)) != INFO_SIZES.end()) return ImageFormat::Bmp;
    }
    return ImageFormat::None;
}

BodyClass classify_body(std::string_view bytes, const std::vector<NameValue>& headers) {
    BodyClass out;
    out.media_type = media_type_of(content_type(headers));
    // Views into out.media_type, which must not change from here on. The two lambdas below return
    // copies of `out`, so the view stays valid.
    const std::string_view type = out.media_type;
    const std::string_view window = sniff_window(bytes);
    auto as_image = [&](ImageFormat format) {
        out.kind = ContentKind::Image;
        out.image = format;
        return out;
    };
    auto as = [&](ContentKind kind) {
        out.kind = kind;
        return out;
    };

    if (const ImageFormat declared = image_type(type); declared != ImageFormat::None) {
        if (declared == ImageFormat::Svg) return as_image(ImageFormat::Svg);
        // The bytes name the decoder: a PNG served as image/jpeg is still shown.
        const ImageFormat actual = sniff_raster_image(bytes);
        // An HTML error page served as image/png has no raster signature and ends up as Binary,
        // not as text.
        return actual != ImageFormat::None ? as_image(actual) : as(ContentKind::Binary);
    }
    // The card lays out a body as JSON by this same test of the type.
    if (type.find("json") != std::string_view::npos) return as(ContentKind::Json);
    if (says_text(type)) {
        // The generic XML types do not say what the document is, so its root element is checked
        // before it is called text.
        if ((type == "text/xml" || type == "application/xml") && looks_like_svg(window))
            return as_image(ImageFormat::Svg);
        return as(ContentKind::Text);
    }
    // Image types without a format of their own arrive here and are still shown if the signature
    // is a known one. For the other binary types the signature is ignored: PNG bytes sent as
    // application/pdf stay Binary.
    if (says_binary(type) || type.starts_with("image/")) {
        const ImageFormat actual = sniff_raster_image(bytes);
        return actual != ImageFormat::None && type.starts_with("image/") ? as_image(actual) : as(ContentKind::Binary);
    }

    // The type says nothing we know: the bytes decide.
    if (const ImageFormat actual = sniff_raster_image(bytes); actual != ImageFormat::None) return as_image(actual);
    // NUL is valid UTF-8, so it needs its own test. Only the window counts; a NUL further into the
    // body does not change the kind.
    if (window.find('\0') != std::string_view::npos || !is_valid_utf8(window)) return as(ContentKind::Binary);
    if (looks_like_svg(window)) return as_image(ImageFormat::Svg);
    if (looks_like_json(window)) return as(ContentKind::Json);
    return as(ContentKind::Text);
}

} // namespace larkspan
