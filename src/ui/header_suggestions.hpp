#pragma once
// Header-name suggestions offered by the key field of every header row.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xaml.hpp"

namespace larkspan::ui {

// Common request headers; their order is the order of the suggestions.
inline constexpr std::array<std::string_view, 45> HEADER_NAMES = {
    "Accept",
    "Authorization",
    "Content-Type",
    "User-Agent",
    "Cache-Control",
    "Accept-Encoding",
    "Accept-Language",
    "Cookie",
    "Origin",
    "Referer",
    "Host",
    "Connection",
    "Content-Length",
    "If-None-Match",
    "If-Modified-Since",
    "X-Requested-With",
    "X-API-Key",
    "X-Request-ID",
    "X-Correlation-ID",
    "X-CSRF-Token",
    "X-Forwarded-For",
    "X-Forwarded-Host",
    "X-Forwarded-Proto",
    "Idempotency-Key",
    "Accept-Charset",
    "Content-Encoding",
    "Content-Language",
    "Content-Disposition",
    "Content-MD5",
    "Pragma",
    "Range",
    "If-Match",
    "If-Range",
    "If-Unmodified-Since",
    "Expect",
    "Forwarded",
    "From",
    "Prefer",
    "Proxy-Authorization",
    "DNT",
    "TE",
    "Upgrade",
    "Via",
    "Access-Control-Request-Method",
    "Access-Control-Request-Headers",
};

inline constexpr std::size_t MAX_SUGGESTIONS = 12;

// Names that begin with the text come first, then names that merely contain it; a name equal
// to the text (ignoring ASCII case) is left out, so a complete name does not echo itself.
[[nodiscard]] std::vector<std::string> header_suggestions(std::string_view text);

// Recomputes the suggestions of a header key field at every keystroke of the user.
void attach_header_suggestions(const platform::AutoSuggestBox& key_field);

} // namespace larkspan::ui
