#pragma once
// The texts made from a received response: status, time and size badges, the body (JSON laid
// out, capped for display) and the headers. Pure functions.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/name_value.hpp"

namespace larkspan {

inline constexpr std::size_t DISPLAY_CAP = 2'000'000;
// Two line feeds, U+2026 and " (truncated for display)": 29 bytes.
inline constexpr std::string_view TRUNCATION_NOTICE = "\n\n\u2026 (truncated for display)";

// The standard reason phrase of a status code, or empty when the code has none.
[[nodiscard]] std::string_view reason_phrase(std::uint16_t status);

[[nodiscard]] std::string format_status_text(std::uint16_t status, std::string_view reason);
[[nodiscard]] std::string format_elapsed_text(std::chrono::nanoseconds elapsed);
[[nodiscard]] std::string format_size_text(std::uint64_t size);

// The body as shown: JSON laid out (sorted keys, two-space indent) when the headers or the text
// say JSON and it parses, else the text as received; then capped at DISPLAY_CAP plus the notice.
[[nodiscard]] std::string format_body_text(std::string_view body, const std::vector<NameValue>& headers);

// The body as received, capped like the laid-out one.
[[nodiscard]] std::string format_raw_body_text(std::string_view body);

[[nodiscard]] std::string format_headers_text(std::string_view version, std::uint16_t status,
                                              std::string_view reason, const std::vector<NameValue>& headers);

// The indented, key-sorted layout of one JSON text, uncapped; nothing when it does not parse.
[[nodiscard]] std::optional<std::string> layout_json(std::string_view text);

} // namespace larkspan
