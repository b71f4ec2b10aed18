#pragma once
// Writing a request record as a curl command for bash that sends what Larkspan sends for it.
#include <expected>
#include <string>
#include <string_view>

#include "model/records.hpp"

namespace larkspan {

// What stands in a command made without secrets.
inline constexpr std::string_view PASSWORD_PLACEHOLDER = "YOUR_PASSWORD";
inline constexpr std::string_view TOKEN_PLACEHOLDER = "YOUR_TOKEN";
inline constexpr std::string_view API_KEY_PLACEHOLDER = "YOUR_API_KEY";
inline constexpr std::string_view CREDENTIALS_PLACEHOLDER = "YOUR_CREDENTIALS";

struct CurlExportOptions {
    // Off: the password, the token, the API key's value and the credentials of an Authorization
    // or Proxy-Authorization header row are replaced by the placeholders above.
    bool include_secrets = false;
    // One option per line with backslash continuations, else one line.
    bool multi_line = true;
};

// The command for a record whose variables are already applied. Besides the record's own method,
// URL, headers, cookies, auth and body, it states what Larkspan's transport adds or leaves out
// (its User-Agent, Accept-Encoding with decoding, no Expect, no Content-Type curl would invent,
// redirects followed),
// so that the server receives the same request line, header fields and body bytes. Fails with the
// message that sending the record would fail with, or when a value holds a NUL, which no shell
// argument can carry. A body too long for one program argument is passed through bash's process
// substitution.
[[nodiscard]] std::expected<std::string, std::string>
export_curl_command(const HistoryEntry& entry, const CurlExportOptions& options = {});

// One bash word that stands for exactly `text` (which holds no NUL): as it is when it is made of
// characters the shell gives no meaning to, else in single quotes.
[[nodiscard]] std::string shell_quote(std::string_view text);

} // namespace larkspan
