#pragma once
// Sending one request through libcurl, on whichever thread calls it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/cookie_jar.hpp"
#include "http/name_value.hpp"
#include "http/request.hpp"
#include "model/records.hpp"
#include "product_version.hpp"

namespace larkspan {

inline constexpr std::uint64_t BODY_LIMIT = 52'428'800;     // bytes after content decoding
// A body past this many bytes goes on to a temporary file when the caller gives a folder for it,
// and only this much of its start stays in memory.
inline constexpr std::uint64_t SPOOL_THRESHOLD = 8ull * 1024 * 1024;
inline constexpr const char* SPOOL_PREFIX = "spooled-body-"; // the temporary files' names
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

// A body too large to keep in memory, whole on disk (0600, a unique name in the folder the
// options gave). The transport hands it over: whoever holds the response removes it.
struct BodyFile {
    std::filesystem::path path;
    std::uint64_t size = 0; // == ResponseData::body_size
    bool operator==(const BodyFile&) const = default;
};

struct ResponseData {
    std::uint16_t status = 0;
    std::string reason;             // the standard phrase of the status, or empty
    std::string version;            // "HTTP/1.1" or "HTTP/1.0"
    std::vector<NameValue> headers; // lower-case names, first-appearance order, one name together
    std::string body;               // valid UTF-8 (invalid bytes replaced by U+FFFD)
    std::string raw_body;           // the bytes as received when that repair changed them, else empty
    std::uint64_t body_size = 0;    // bytes after gzip decoding, before UTF-8 repair
    // Given: the whole body is in this file, and `body` / `raw_body` hold only its first
    // SPOOL_THRESHOLD bytes (what the card lays out).
    std::optional<BodyFile> body_file{};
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

enum class HttpVersion { Http1_1, Http2 };

// A certificate the user chose to trust for one host although no known authority vouches for it:
// the server's public key must be exactly this one. Never a way to switch checking off.
struct TrustedCertificate {
    std::string host;       // as in the URL, "internal.example" or "127.0.0.1"
    std::string public_key; // "sha256//" + Base64 of the SHA-256 of its DER SubjectPublicKeyInfo
    bool operator==(const TrustedCertificate&) const = default;
};

// Which server's certificate a send was refused at, for the card to offer trusting it.
struct CertificateRefusal {
    std::string url;           // of the hop (a redirect's target may be another host); empty: not refused
    std::string host;          // its host, lower case
    bool key_mismatch = false; // the host has a trusted certificate and this server's key is another
    bool operator==(const CertificateRefusal&) const = default;
};

// The user's request settings, each default today's behaviour.
struct TransportOptions {
    // The whole exchange, from connecting to the end of the body, redirects included.
    std::chrono::milliseconds overall_limit{60'000};
    std::shared_ptr<const CancelToken> cancel{}; // none: the send runs to its end
    bool follow_redirects = true;
    long max_redirects = MAX_REDIRECTS;
    // HTTP/2 is negotiated over TLS (ALPN, falling back to HTTP/1.1) and spoken directly over
    // plain http ("prior knowledge": the server must speak it).
    HttpVersion http_version = HttpVersion::Http1_1;
    // Given: used instead of the environment's (http, https, socks4, socks4a, socks5, socks5h;
    // empty for none at all). `no_proxy`: the hosts reached directly ("a.example,10.0.0.1"), under
    // this proxy or, when none is given, under the environment's beside its own no_proxy list.
    std::optional<std::string> proxy{};
    std::string no_proxy{};
    std::string extra_ca_file{};      // PEM authorities trusted besides the system's
    std::string client_certificate{}; // PEM, with its key
    std::string client_key{};
    std::vector<TrustedCertificate> trusted_certificates{};
    // Given: cookies the responses set are kept in it and sent back as a browser would, after
    // any the request's own Cookie header names (those win). None: no cookie is kept at all.
    std::shared_ptr<CookieJar> cookie_jar{};
    // Bytes of the body after content decoding; none: no limit (with a spool folder, memory stays
    // bounded whatever the size).
    std::optional<std::uint64_t> body_limit = BODY_LIMIT;
    // Given: a body past SPOOL_THRESHOLD is written to a temporary file here instead of memory.
    std::filesystem::path spool_folder{};
    // Given: a send that fails at the certificate check (by the authorities, the name, the dates
    // or a trusted pin) says here which server it was; written by the sending thread before
    // send_request returns.
    std::shared_ptr<CertificateRefusal> refusal{};
};

// A proxy address the transport can use: no scheme (an HTTP proxy) or one libcurl speaks.
// Fails with "invalid proxy url".
[[nodiscard]] std::expected<void, std::string> check_proxy_url(std::string_view proxy);

// Composes the URL, checks the request, performs the exchange (over a connection kept from an
// earlier send to the same origin when one is open) and reads the whole response. Safe on any
// thread, several at once. Never throws; touches nothing but the network.
[[nodiscard]] SendOutcome send_request(OutgoingRequest request, const TransportOptions& options = {});

// Why a certificate is not accepted without the user's word.
enum class CertificateFault : std::uint8_t {
    SelfSigned,    // it (or the top of its chain) signs itself
    UnknownIssuer, // no trusted authority issued it
    Expired,
    NotYetValid,
    WrongName,       // issued for other names than the host's
    NotThePinnedKey, // the host has a trusted certificate with another key
    Other,           // see the detail
};
struct CertificateProblem {
    CertificateFault fault = CertificateFault::Other;
    std::string detail; // the TLS library's own words
    bool operator==(const CertificateProblem&) const = default;
};

// The certificate a server presents, read without trusting it, for the user to look at before
// choosing to trust it for that host (see TrustedCertificate).
struct PeerCertificate {
    std::string host; // lower case, as a trusted certificate names it
    std::uint16_t port = 0;
    std::string fingerprint; // SHA-256 of the certificate, "AB:12:..." as browsers show it
    std::string public_key;  // the pin to trust: "sha256//" + Base64 of its public key's SHA-256
    std::string valid_from;  // notBefore, as TlsDetails::expires
    TlsDetails details;      // subject, issuer, expiry and the negotiated TLS
    // What the checks a send makes find wrong with it (the authorities and the extra CA file of
    // the options, the host name, the dates, the options' trusted pin); empty: none.
    std::vector<CertificateProblem> problems;
    bool operator==(const PeerCertificate&) const = default;
};

// Makes only the TLS handshake with the URL's host (through the proxy the options or the
// environment give) and reads its certificate; sends no request. The options' cancel token stops
// it as it stops a send ("cancelled"). Never throws.
[[nodiscard]] std::expected<PeerCertificate, std::string>
fetch_peer_certificate(std::string_view url, const TransportOptions& options = {});

// Removes the spooled bodies left in the folder by processes that no longer run (a crash, a
// kill); those of this process are removed too, as at a start nothing of it can hold one yet.
// Returns how many went.
std::size_t remove_stale_spooled_bodies(const std::filesystem::path& folder);

} // namespace larkspan
