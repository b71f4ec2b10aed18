#pragma once
// The one mapping from libcurl's result codes to the failure texts of a send.
#include <cstdint>
#include <string>

#include <curl/curl.h>

namespace larkspan {

struct CurlFailure {
    CURLcode code = CURLE_OK;
    std::string detail{};        // libcurl's error buffer, or its description of the code
    bool body_too_large = false; // the body callback stopped at the limit
    std::uint64_t body_limit = 52'428'800; // that limit, in bytes
    bool header_too_big = false; // the header callback stopped at the limit
    std::uint64_t header_bytes = 0;
    bool in_body = false; // the final response's header block was complete
    long redirects = 0;
    std::string content_encoding{}; // of the final response, lower case
};

[[nodiscard]] std::string curl_failure_text(const CurlFailure& failure);

} // namespace larkspan
