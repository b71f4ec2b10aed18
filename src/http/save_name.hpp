#pragma once
// The file name offered when a response body is saved.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/name_value.hpp"

namespace larkspan {

// Bytes, below the common 255-byte limit of a file name, so that a dialog may still add a suffix.
inline constexpr std::size_t SAVE_NAME_LIMIT = 200;

// The name of a Content-Disposition value: filename* (UTF-8 or ISO-8859-1, percent-encoded, with an
// optional language) before filename (a token or a quoted string), then only the part after the
// last slash or backslash. Nothing when neither is there or readable.
[[nodiscard]] std::optional<std::string> content_disposition_name(std::string_view value);

// The last segment of the URL's path, percent-decoded; empty when the path ends in a slash or has none.
[[nodiscard]] std::string last_path_segment(std::string_view url);

// The usual extension of a media type (".json" for application/json and any +json), or empty.
[[nodiscard]] std::string_view extension_for_media_type(std::string_view media_type);

// A name that is one plain file name on any desktop: valid UTF-8; no slash, backslash, control,
// bidirectional control or character that Windows refuses (each becomes '_'); no leading dots or
// white space, no trailing dots or white space; not a Windows device name; at most
// SAVE_NAME_LIMIT bytes with its extension kept. Empty when nothing is left.
[[nodiscard]] std::string sanitize_file_name(std::string_view name);

// From Content-Disposition, else the URL's last path segment, else "response"; with the
// Content-Type's extension when the name has none; sanitized.
[[nodiscard]] std::string suggest_save_name(std::string_view url, const std::vector<NameValue>& headers);

} // namespace larkspan
