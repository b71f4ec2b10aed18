#pragma once
// Sending one request through libcurl, on whichever thread calls it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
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

// The TLS side of an HTTPS exchange, as the connection negotiated it.
struct TlsDetails {
    std::string version; // "TLSv1.3"
    std::string cipher;  // "TLS_AES_256_GCM_SHA384"
    std::string subject; // of the server's certificate, RFC 2253 form: "CN=example.org,O=Example"
    std::string issuer;  // likewise
    std::string expires; // the certificate's notAfter, "2027-03-01T12:00:00Z"
    bool operator==(const TlsDetails&) const = default;
};

struct RedirectHop {
    std::uint16_t status = 0;
    std::string location; // the absolute URL it sent the request to
    bool operator==(const RedirectHop&) const = default;
};

// How the exchange went on the wire, from libcurl's own clock and figures. The six phases are of
// the final request and add up to its total; the hops before it are in `redirected`.
struct WireTiming {
    std::chrono::microseconds dns{0};      // name lookup
    std::chrono::microseconds connect{0};  // TCP (and proxy) connect
    std::chrono::microseconds tls{0};      // TLS handshake
    std::chrono::microseconds request{0};  // from connected until the request was sent
    std::chrono::microseconds waiting{0};  // until the first byte of the response
    std::chrono::microseconds download{0}; // the rest of the response
    std::chrono::microseconds total{0};
    std::chrono::microseconds redirected{0}; // the whole of every earlier hop
    std::string remote_ip;
    std::uint16_t remote_port = 0;
    std::string protocol; // "HTTP/1.1", "HTTP/2.0"
    bool reused = false;  // the final request went over a connection kept from an earlier one
    std::optional<TlsDetails> tls_details{}; // HTTPS only
    std::vector<RedirectHop> redirects{};    // in order; empty when none was followed
    bool operator==(const WireTiming&) const = default;
};

struct ResponseData {
    std::uint16_t status = 0;
    std::string reason;             // the standard phrase of the status, or empty
    std::string version;            // "HTTP/1.1" or "HTTP/1.0"
    std::vector<NameValue> headers; // lower-case names, first-appearance order, one name together
    std::string body;               // valid UTF-8 (invalid bytes replaced by U+FFFD)
    std::uint64_t body_size = 0;    // bytes after gzip decoding, before UTF-8 repair
    std::chrono::nanoseconds elapsed{0};
    std::optional<WireTiming> timing{}; // when libcurl could give its figures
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

// Composes the URL, checks the request, performs the exchange (over a connection kept from an
// earlier send to the same origin when one is open) and reads the whole response. Safe on any
// thread, several at once. Never throws; touches nothing but the network.
[[nodiscard]] SendOutcome send_request(OutgoingRequest request, const TransportOptions& options = {});

} // namespace larkspan
