#pragma once
// Sending one request through libcurl, on whichever thread calls it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "http/name_value.hpp"
#include "http/request.hpp"
#include "model/records.hpp"
#include "product_version.hpp"

namespace larkspan {

inline constexpr std::uint64_t BODY_LIMIT = 52'428'800;     // bytes after content decoding
inline constexpr std::uint64_t HEADER_BLOCK_LIMIT = 65'536; // bytes of one response header block
inline constexpr long MAX_REDIRECTS = 10;
inline constexpr const char* USER_AGENT = "Larkspan/" LARKSPAN_VERSION_TEXT;

struct ResponseData {
    std::uint16_t status = 0;
    std::string reason;             // the standard phrase of the status, or empty
    std::string version;            // "HTTP/1.1" or "HTTP/1.0"
    std::vector<NameValue> headers; // lower-case names, first-appearance order, one name together
    std::string body;               // valid UTF-8 (invalid bytes replaced by U+FFFD)
    std::string raw_body;           // the bytes as received when that repair changed them, else empty
    std::uint64_t body_size = 0;    // bytes after gzip decoding, before UTF-8 repair
    std::chrono::nanoseconds elapsed{0};
    bool operator==(const ResponseData&) const = default;
};

// Either a response (of any status) or the failure text of the send.
using SendOutcome = std::expected<ResponseData, std::string>;

// Shared between the sender and whoever may stop it: setting `requested` from any thread ends
// the send within a few tens of milliseconds with the failure "cancelled".
struct CancelToken {
    std::atomic<bool> requested{false};
};

struct TransportOptions {
    // The whole exchange, from connecting to the end of the body.
    std::chrono::milliseconds overall_limit{60'000};
    std::shared_ptr<const CancelToken> cancel{}; // none: the send runs to its end
};

// Composes the URL, checks the request, performs the exchange on its own connection and reads
// the whole response. Never throws; touches nothing but the network.
[[nodiscard]] SendOutcome send_request(OutgoingRequest request, const TransportOptions& options = {});

} // namespace larkspan
