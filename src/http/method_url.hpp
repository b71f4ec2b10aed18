#pragma once
// The two text operations at the start of every send: the method that goes on the wire and the
// URL that the HTTP client receives. Pure functions, safe on any thread.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "http/name_value.hpp"

namespace larkspan {

// The trimmed method, or "Enter an HTTP method." / the not-a-valid-method message.
// Letter case is kept: get is sent as get.
[[nodiscard]] std::expected<std::string, std::string> validate_method(std::string_view method);

// The trimmed URL ("http://" put in front when it holds no "://") with the query pairs appended
// before any fragment; "Enter a request URL." when the text is blank.
[[nodiscard]] std::expected<std::string, std::string> compose_url(std::string_view url,
                                                                  const std::vector<NameValue>& query_pairs);

// Percent-encodes every byte except the RFC 3986 unreserved characters (space is %20).
[[nodiscard]] std::string encode_component(std::string_view text);

} // namespace larkspan
