#pragma once
// Text helpers shared by the whole program. Texts are UTF-8 std::string.
#include <string>
#include <string_view>

// The byte-level basics (UTF-8 sequences, hex digits, the case-insensitive comparison) are the
// system layer's; they come with these.
#include "platform/text_basics.hpp"

namespace larkspan {

// Removes leading and trailing characters with the Unicode White_Space property.
// Invalid UTF-8 at an end is kept as it is.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// Decodes bytes as UTF-8, replacing each invalid sequence with U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view bytes);

// ASCII-only lower-casing (A-Z to a-z).
[[nodiscard]] std::string ascii_lower(std::string_view text);

} // namespace larkspan
