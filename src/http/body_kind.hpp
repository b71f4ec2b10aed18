#pragma once
// What a received body is, for choosing how the card shows it: text, JSON, a picture or a binary
// line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "http/name_value.hpp"

namespace larkspan {

enum class ContentKind { Text, Json, Image, Binary };
enum class ImageFormat { None, Png, Jpeg, Gif, Webp, Bmp, Svg };

// How much of the body the content sniff reads.
inline constexpr std::size_t SNIFF_BYTES = 8192;

struct BodyClass {
    ContentKind kind = ContentKind::Text;
    ImageFormat image = ImageFormat::None; // set for ContentKind::Image
    std::string media_type;                // Content-Type without parameters, lower case; or empty
    bool operator==(const BodyClass&) const = default;
};

// The media type of a Content-Type value ("Text/HTML; charset=utf-8" gives "text/html"), or empty
// when it is not of the form type/subtype.
[[nodiscard]] std::string media_type_of(std::string_view content_type);

// The raster format whose signature starts `bytes`, or None.
[[nodiscard]] ImageFormat sniff_raster_image(std::string_view bytes);

// Classifies by the Content-Type when it says text, JSON, an image or a binary format; otherwise
// (no type, application/octet-stream, an unknown type) by the first SNIFF_BYTES: a raster image's
// signature, an SVG root element, then NUL bytes or invalid UTF-8 for binary. A picture type whose
// bytes carry no known signature is binary; the decoder has the last word.
[[nodiscard]] BodyClass classify_body(std::string_view bytes, const std::vector<NameValue>& headers);

} // namespace larkspan
