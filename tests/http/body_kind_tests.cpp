/*
 * Checks how classify_body sorts a body into JSON, text, image or binary from its Content-Type and
 * its bytes, and how media_type_of reduces that field to a bare type. Sample image headers and
 * typed(), which builds the header rows for a type, feed one table of cases, and each case
 * compares both the kind and the image format. Further tests place bytes on either side of the
 * sniffing window's edge and run through accepted and refused type strings. The tests share only
 * constants, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "http/body_kind.hpp"

using namespace larkspan;

namespace {

// The explicit length of 16 keeps the NULs in the string: 8 signature bytes, 4 length bytes and
// the 4 letters of IHDR. Without it the text would end at the first NUL, after 8 bytes.
const std::string PNG = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + std::string(20, '\0');
const std::string JPEG = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + std::string(20, '\x01');
// Thirteen bytes: the 6-character signature, two 2-byte little-endian sizes (1 by 1) and three
// more bytes. Unlike the other samples it has no padding, so the header alone must be enough.
const std::string GIF = std::string("GIF89a\x01\0\x01\0\x80\0\0", 13);
const std::string WEBP = std::string("RIFF\x24\0\0\0WEBPVP8 ", 16) + std::string(20, '\0');
// A file header and a 40-byte info header.
const std::string BMP = std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18) + std::string(40, '\0');
// The root element follows an XML declaration, a comment and a doctype, so the sniff has to get
// past all three before it meets the svg element.
const std::string SVG = "<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n<!DOCTYPE svg>\n"
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";

// An empty type gives no header rows at all, which is how the table expresses an untyped body.
// Otherwise content-type is the second row, so a lookup that just took the first one would fail.
std::vector<NameValue> typed(std::string_view type) {
    if (type.empty()) return {};
    return {{"content-length", "1"}, {"content-type", std::string(type)}};
}

} // namespace

// A specific type settles the kind even against the bytes: text/json with the body hello is still
// Json, and application/zip with PNG bytes is Binary. Image types differ, since there the bytes
// choose the format, and an image/png body holding HTML becomes Binary. An SVG sent as text/xml
// counts as an image too.
TEST(ContentKind, TheTypeDecidesWhenItSaysSomethingElseTheBytes) {
    struct Case {
        const char* what;
        std::string type;
        std::string body;
        ContentKind kind;
        // None in each case whose kind is not Image.
        ImageFormat image;
    } cases[] = {
        {"json type", "application/json; charset=utf-8", "{}", ContentKind::Json, ImageFormat::None},
        {"json suffix", "application/problem+json", "{}", ContentKind::Json, ImageFormat::None},
        {"json type, not json", "text/json", "hello", ContentKind::Json, ImageFormat::None},
        {"text type with NUL", "text/plain", std::string("a\0b", 3), ContentKind::Text, ImageFormat::None},
        {"html", "Text/HTML;charset=UTF-8", "<html>", ContentKind::Text, ImageFormat::None},
        {"xml", "application/xml", "<a/>", ContentKind::Text, ImageFormat::None},
        {"atom", "application/atom+xml", "<feed/>", ContentKind::Text, ImageFormat::None},
        {"javascript", "application/javascript", "let a", ContentKind::Text, ImageFormat::None},
        {"pdf", "application/pdf", "%PDF-1.7 plain looking", ContentKind::Binary, ImageFormat::None},
        {"font", "font/woff2", "wOF2", ContentKind::Binary, ImageFormat::None},
        {"video", "video/mp4", "text", ContentKind::Binary, ImageFormat::None},
        {"png", "image/png", PNG, ContentKind::Image, ImageFormat::Png},
        {"jpeg", "image/jpeg", JPEG, ContentKind::Image, ImageFormat::Jpeg},
        {"jpg alias", "image/jpg", JPEG, ContentKind::Image, ImageFormat::Jpeg},
        {"gif", "image/gif", GIF, ContentKind::Image, ImageFormat::Gif},
        {"webp", "image/webp", WEBP, ContentKind::Image, ImageFormat::Webp},
        {"bmp", "image/bmp", BMP, ContentKind::Image, ImageFormat::Bmp},
        {"svg type", "image/svg+xml", SVG, ContentKind::Image, ImageFormat::Svg},
        {"svg as xml", "text/xml", SVG, ContentKind::Image, ImageFormat::Svg},
        {"png served as jpeg", "image/jpeg", PNG, ContentKind::Image, ImageFormat::Png},
        {"png type, html body", "image/png", "<html>404</html>", ContentKind::Binary, ImageFormat::None},
        {"icon, unknown to the viewer", "image/x-icon", std::string("\0\0\1\0", 4), ContentKind::Binary,
         ImageFormat::None},
        {"avif with png bytes", "image/avif", PNG, ContentKind::Image, ImageFormat::Png},
        {"zip type, png bytes", "application/zip", PNG, ContentKind::Binary, ImageFormat::None},
        // No type, or one that says nothing: the bytes.
        {"untyped text", "", "plain words, caf\u00e9", ContentKind::Text, ImageFormat::None},
        {"untyped json", "", " \n[1,2]", ContentKind::Json, ImageFormat::None},
        {"untyped NUL", "", std::string("abc\0def", 7), ContentKind::Binary, ImageFormat::None},
        {"untyped invalid utf-8", "", "abc\xC3(def", ContentKind::Binary, ImageFormat::None},
        {"untyped lone continuation", "", "\x80", ContentKind::Binary, ImageFormat::None},
        {"untyped png", "", PNG, ContentKind::Image, ImageFormat::Png},
        {"untyped svg", "", SVG, ContentKind::Image, ImageFormat::Svg},
        {"untyped html", "", "<!DOCTYPE html><svg>", ContentKind::Text, ImageFormat::None},
        {"svg-like element name", "", "<svgfoo/>", ContentKind::Text, ImageFormat::None},
        {"unclosed comment", "", "<!-- <svg>", ContentKind::Text, ImageFormat::None},
        {"empty", "", "", ContentKind::Text, ImageFormat::None},
        {"octet-stream text", "application/octet-stream", "id,name\n1,a\n", ContentKind::Text, ImageFormat::None},
        {"octet-stream binary", "application/octet-stream", std::string("\x7F" "ELF\2\1\1\0", 8),
         ContentKind::Binary, ImageFormat::None},
        {"octet-stream png", "application/octet-stream", PNG, ContentKind::Image, ImageFormat::Png},
        {"unknown vendor type", "application/vnd.acme.report", std::string("\0\1", 2), ContentKind::Binary,
         ImageFormat::None},
        {"malformed type", "nonsense", std::string("\0", 1), ContentKind::Binary, ImageFormat::None},
        {"text starting BM", "", "BMW and others drive by", ContentKind::Text, ImageFormat::None},
        {"truncated gif signature", "", "GIF8", ContentKind::Text, ImageFormat::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BodyClass got = classify_body(c.body, typed(c.type));
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.image, c.image);
    }
}

TEST(ContentKind, TheSniffReadsTheFirst8KiBAndNoMore) {
    // Invalid bytes past the window do not count; a character cut by the window's edge is fine.
    std::string text(SNIFF_BYTES - 1, 'a');
    // The UTF-8 bytes of this character, C3 A9, land at indexes SNIFF_BYTES - 1 and SNIFF_BYTES,
    // so the window ends between them.
    text += "\u00e9";
    text += std::string(100, 'b');
    EXPECT_EQ(classify_body(text, {}).kind, ContentKind::Text);
    std::string late_nul(SNIFF_BYTES, 'a');
    // Index SNIFF_BYTES, the first byte outside the window; the NUL in early_nul sits one lower,
    // on the last byte inside, and turns the result to Binary.
    late_nul += '\0';
    EXPECT_EQ(classify_body(late_nul, {}).kind, ContentKind::Text);
    std::string early_nul(SNIFF_BYTES - 1, 'a');
    early_nul += '\0';
    EXPECT_EQ(classify_body(early_nul, {}).kind, ContentKind::Binary);
    // Within the window, a sequence cut short by the end of the body is invalid.
    EXPECT_EQ(classify_body("abc\xE2\x82", {}).kind, ContentKind::Binary);
}

// A refused value comes back as an empty string, not as an error. A line break after a valid type
// spoils the whole value instead of ending it, so nothing of a smuggled second field gets through.
TEST(ContentKind, MediaTypeDropsParametersAndRefusesWhatIsNotAType) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"application/json", "application/json"},
        {" Text/Plain ; charset=utf-8", "text/plain"},
        {"image/svg+xml;x=1", "image/svg+xml"},
        {"application/vnd.api+json", "application/vnd.api+json"},
        {"", ""},
        {"text", ""},
        {"/plain", ""},
        {"text/", ""},
        {"text/pl ain", ""},
        {"*/*", ""},
        {"text/plain\r\nX-Other: 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(media_type_of(c.in), c.out);
    }
    // The mixed-case field name here, against the lower-case one from typed(), shows that the name
    // is matched in either spelling.
    EXPECT_EQ(classify_body("x", {{"Content-Type", "Text/CSV; header=present"}}).media_type, "text/csv");
}

