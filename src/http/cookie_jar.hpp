#pragma once
// Cookies kept between sends, as a browser keeps them: one jar per environment, shared by every
// send that uses it, on any thread. The transport reads and merges it (see send_request);
// parsing Set-Cookie and matching host, path, Secure and expiry stay libcurl's.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkspan {

struct StoredCookie {
    std::string domain; // as libcurl writes it: ".example.org" when subdomains match too
    bool include_subdomains = false;
    std::string path = "/";
    bool secure = false;      // sent over https only
    std::int64_t expires = 0; // seconds since the epoch; 0 for a cookie of the session
    std::string name;
    std::string value;
    bool http_only = false;
    bool operator==(const StoredCookie&) const = default;
};

// One jar. Its functions lock it, so sends and the Cookies view may use it at once.
class CookieJar {
  public:
    CookieJar() = default;
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;

    // The cookies not yet expired, in the order they were first stored.
    [[nodiscard]] std::vector<StoredCookie> cookies() const;
    // Removes the cookie of that domain, path and name; false when there was none.
    bool remove(const StoredCookie& cookie);
    void clear();
    // Bumped by every change, so that an owner saves only when this moved since its last save.
    [[nodiscard]] std::uint64_t changes() const;

    // The jar in the Netscape cookie file form that curl and browsers' exporters read and write.
    [[nodiscard]] std::string file_text() const;
    // Adds the cookies of a file in that form (lines libcurl refuses are skipped); how many.
    std::size_t load_file_text(std::string_view text);

    // For the transport: what a send starts from, and what it found after an exchange.
    [[nodiscard]] std::vector<StoredCookie> snapshot() const;
    // `before` went into the exchange, `after` came out; what changed between them is applied,
    // so that two sends at once with one jar lose neither's cookies.
    void merge(const std::vector<StoredCookie>& before, const std::vector<StoredCookie>& after);

  private:
    mutable std::mutex mutex_;
    std::vector<StoredCookie> cookies_;
    std::uint64_t changes_ = 0;
};

// One line of a Netscape cookie file, and back; nullopt for a comment or a malformed line.
[[nodiscard]] std::string netscape_line(const StoredCookie& cookie);
[[nodiscard]] std::optional<StoredCookie> parse_netscape_line(std::string_view line);

// Whether a cookie with that expiry is gone at `now` (seconds since the epoch).
[[nodiscard]] bool cookie_expired(std::int64_t expires, std::int64_t now);

} // namespace larkspan
