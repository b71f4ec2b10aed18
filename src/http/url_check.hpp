#pragma once
// Our request model, applied before anything reaches libcurl: a URL that cannot be an HTTP
// request target, a header name that is not a token or a value with a forbidden byte is refused
// here, so no header row can smuggle a line break onto the wire.
#include <expected>
#include <string>
#include <string_view>

namespace larkspan {

// The URL as libcurl receives it (fragment dropped; spaces, non-ASCII bytes and the characters
// that RFC 3986 excludes percent-encoded in path and query), or the request model's message.
[[nodiscard]] std::expected<std::string, std::string> check_request_url(std::string_view url);

[[nodiscard]] std::expected<void, std::string> check_header(std::string_view name, std::string_view value);

} // namespace larkspan
