#pragma once
// Request settings, kept in settings.json in the data folder: what the transport honours beyond
// each request's own fields. Every key is optional; a missing one has its default.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

// Named apart from the transport's own enum: the two meet in the send flow.
enum class HttpVersionSetting : std::uint8_t { Http1_1, Http2 };

// A certificate the user chose to trust for one host: its SHA-256 fingerprint, as shown to them,
// and the pin the transport checks ("sha256//" + Base64 of its public key's SHA-256; a fingerprint
// alone cannot be checked during the handshake, so an entry without a pin trusts nothing).
struct TrustedCertificateSetting {
    std::string host;
    std::string sha256;
    std::string public_key;
    bool operator==(const TrustedCertificateSetting&) const = default;
};

inline constexpr std::uint64_t DEFAULT_BODY_SIZE_LIMIT = 50ull * 1024 * 1024;

struct RequestSettings {
    std::uint64_t timeout_seconds = 60;
    bool follow_redirects = true;
    std::uint64_t max_redirects = 10;
    HttpVersionSetting http_version = HttpVersionSetting::Http1_1;
    std::string proxy_url; // empty: the proxy of the environment; protected on disk when it holds credentials
    std::vector<std::string> no_proxy_hosts;
    std::string ca_file; // an extra CA bundle (PEM), beside the system's
    std::string client_certificate_file;
    std::string client_key_file;
    std::vector<TrustedCertificateSetting> trusted_certificates;
    std::optional<std::uint64_t> body_size_limit = DEFAULT_BODY_SIZE_LIMIT; // nullopt: no limit
    bool operator==(const RequestSettings&) const = default;
};

// data_dir() / "settings.json".
[[nodiscard]] std::filesystem::path settings_path();

// The file's form: one indented object with the keys "timeout_seconds", "follow_redirects",
// "max_redirects", "http_version" ("1.1" or "2"), "proxy_url", "no_proxy" (array of hosts),
// "ca_file", "client_certificate_file", "client_key_file", "trusted_certificates" (array of
// {"host", "sha256", and "public_key" when known}) and "body_size_limit" (bytes, or null for no limit).
// Unknown keys are skipped.
[[nodiscard]] std::expected<std::string, std::string> settings_to_json(const RequestSettings& settings);
[[nodiscard]] std::expected<RequestSettings, std::string> settings_from_json(std::string_view text);

// No file (or white space only): the defaults. A damaged file is an error with its path.
[[nodiscard]] std::expected<RequestSettings, std::string> load_settings();
// Replaces the file whole under its lock.
[[nodiscard]] std::expected<void, std::string> save_settings(const RequestSettings& settings);

// Whether two hosts of trusted certificates are one: compared without case and IPv6 brackets.
[[nodiscard]] bool same_trusted_host(std::string_view a, std::string_view b);

// Trusts the certificate for its host, in place of any the host had (hosts compared without case
// and IPv6 brackets), under the file's lock. Every other byte of the file stays as it is: the
// other entries and keys this version does not know. No file yet: one with the defaults and this
// entry. A damaged file is left alone and is the error. Gives the settings now in the file.
[[nodiscard]] std::expected<RequestSettings, std::string>
store_trusted_certificate(const TrustedCertificateSetting& certificate);
// Removes the host's trusted certificates the same way.
[[nodiscard]] std::expected<RequestSettings, std::string> remove_trusted_certificate(std::string_view host);

} // namespace larkspan
