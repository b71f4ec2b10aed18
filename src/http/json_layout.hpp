#pragma once
// The indented, key-sorted JSON layout of response bodies.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace larkspan {

// Parses `text` as one JSON value (RFC 8259, nesting at most 128 deep) and writes it laid out.
// Writing stops once the text grows past `limit` bytes, so a capped caller pays for the check of
// the whole input but only for the layout it shows. Nothing when the text does not parse.
[[nodiscard]] std::optional<std::string> layout_json_limited(std::string_view text, std::size_t limit);

} // namespace larkspan
