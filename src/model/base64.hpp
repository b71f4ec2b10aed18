#pragma once
// Base64 of RFC 4648: the standard alphabet, with '=' padding.
#include <expected>
#include <string>
#include <string_view>

namespace larkspan {

[[nodiscard]] std::string base64_encode(std::string_view bytes);

// Strict: only the standard alphabet, padded to a multiple of four, no white space, unused bits zero.
[[nodiscard]] std::expected<std::string, std::string> base64_decode(std::string_view text);

} // namespace larkspan
