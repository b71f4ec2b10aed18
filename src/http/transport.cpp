#include "http/transport.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include "http/curl_failure.hpp"
#include "http/curl_library.hpp"
#include "http/method_url.hpp"
#include "http/response_text.hpp"
#include "http/url_check.hpp"
#include "model/text.hpp"
#include "platform/try.hpp"

namespace larkspan {
namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl().easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl().multi_cleanup(handle); }
};
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// The longest wait for the network before the cancel token is looked at again. libcurl's own
// progress calls slow to one a second on an idle transfer, too late for a Cancel button.
constexpr int POLL_MS = 25;
constexpr long RECEIVE_BUFFER = 512 * 1024;

// Connection reuse. libcurl 7.88 documents its connection cache in a share handle as unsafe
// between concurrent threads (a known bug), so each connection cache stays in one multi handle,
// and a pool lends those out to one send at a time. What is safe to share, the DNS cache and the
// TLS sessions, is shared by all of them through one share handle, so that even a send that
// gets another pooled handle resumes its TLS session instead of a full handshake.
struct Session {
    Multi multi;
    Easy easy;
    std::string origin; // of the last exchange, whose connection the multi handle may still hold
    bool cookie_engine = false; // libcurl's cookie store of the easy handle was switched on once
};

struct Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<Session>> idle; // the most recently used last
    std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;
    CURLSH* share = nullptr;
    std::string default_ca_file; // libcurl's own, put back when a request names no extra one
    std::string default_ca_path; // libcurl's folder of the system's authorities
};

// Idle sessions kept; each holds the connections of its last few origins.
constexpr std::size_t POOL_SIZE = 8;

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) noexcept {
    static_cast<Pool*>(user)->share_locks[static_cast<std::size_t>(data)].lock();
}
void unlock_share(CURL*, curl_lock_data data, void* user) noexcept {
    static_cast<Pool*>(user)->share_locks[static_cast<std::size_t>(data)].unlock();
}

// Never destroyed: detached send workers may still hold a session while the process exits.
Pool& pool() {
    static Pool* const instance = [] {
        auto* made = new Pool;
        made->share = curl().share_init();
        if (made->share != nullptr) {
            // A share handle that refuses an option only shares less; sends work without it.
            (void)curl().share_setopt(made->share, CURLSHOPT_LOCKFUNC, lock_share);
            (void)curl().share_setopt(made->share, CURLSHOPT_UNLOCKFUNC, unlock_share);
            (void)curl().share_setopt(made->share, CURLSHOPT_USERDATA, made);
            (void)curl().share_setopt(made->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            (void)curl().share_setopt(made->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
        if (CURL* probe = curl().easy_init()) {
            const char* file = nullptr;
            if (curl().easy_getinfo(probe, CURLINFO_CAINFO, &file) == CURLE_OK && file != nullptr)
                made->default_ca_file = file;
            const char* folder = nullptr;
            if (curl().easy_getinfo(probe, CURLINFO_CAPATH, &folder) == CURLE_OK && folder != nullptr)
                made->default_ca_path = folder;
            curl().easy_cleanup(probe);
        }
        return made;
    }();
    return *instance;
}

// The request's buffers and lists end with the send; an idle handle keeps no pointer to them.
void forget_request(CURL* h) {
    (void)curl().easy_setopt(h, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    (void)curl().easy_setopt(h, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    (void)curl().easy_setopt(h, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
    (void)curl().easy_setopt(h, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    (void)curl().easy_setopt(h, CURLOPT_XFERINFODATA, static_cast<void*>(nullptr));
    (void)curl().easy_setopt(h, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
}

// A session lent to one send, given back to the pool when the send ends on any path.
class Lease {
  public:
    explicit Lease(std::unique_ptr<Session> session) : session_(std::move(session)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
        if (!session_) return;
        forget_request(session_->easy.get());
        // A jar's cookies stay in the jar, never in a handle the next send may get.
        if (session_->cookie_engine)
            (void)curl().easy_setopt(session_->easy.get(), CURLOPT_COOKIELIST, "ALL");
        std::unique_ptr<Session> dropped;
        Pool& p = pool();
        std::lock_guard hold(p.mutex);
        if (p.idle.size() >= POOL_SIZE) {
            dropped = std::move(p.idle.front()); // closed after the lock is released
            p.idle.erase(p.idle.begin());
        }
        p.idle.push_back(std::move(session_));
    }
    Session* operator->() const { return session_.get(); }
    explicit operator bool() const { return session_ != nullptr; }

  private:
    std::unique_ptr<Session> session_;
};

void configure_session(CURL* h);

// The idle session that last spoke to `origin`, else the most recently used one, else a new one.
Lease lease_session(const std::string& origin) {
    Pool& p = pool();
    {
        std::lock_guard hold(p.mutex);
        if (!p.idle.empty()) {
            auto it = std::find_if(p.idle.rbegin(), p.idle.rend(),
                                   [&](const std::unique_ptr<Session>& s) { return s->origin == origin; });
            const auto chosen = it == p.idle.rend() ? std::prev(p.idle.end()) : std::prev(it.base());
            std::unique_ptr<Session> session = std::move(*chosen);
            p.idle.erase(chosen);
            return Lease(std::move(session));
        }
    }
    auto session =
        std::make_unique<Session>(Session{Multi(curl().multi_init()), Easy(curl().easy_init()), {}});
    if (!session->multi || !session->easy) return Lease(nullptr);
    configure_session(session->easy.get());
    return Lease(std::move(session));
}

std::string_view strip_white(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// The temporary file of a body past SPOOL_THRESHOLD while it is written; removed with this
// unless released (the response then hands it on).
class Spool {
  public:
    Spool() = default;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    Spool(Spool&& other) noexcept { take(other); }
    Spool& operator=(Spool&& other) noexcept {
        if (this != &other) {
            discard();
            take(other);
        }
        return *this;
    }
    ~Spool() { discard(); }

    [[nodiscard]] bool is_open() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    // A unique name, created exclusively and 0600 by mkostemp; the pid in it tells a later start
    // whether the file's owner still runs (see remove_stale_spooled_bodies).
    std::string open(const std::filesystem::path& folder) {
        std::string name =
            (folder / (std::string(SPOOL_PREFIX) + std::to_string(::getpid()) + "-XXXXXX")).string();
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return std::strerror(errno);
        fd_ = fd;
        path_ = name;
        return {};
    }

    // The whole span or an error text; a short write (disk full) is retried until it fails.
    std::string write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ::ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::strerror(errno);
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }

    // Closes the file and gives up removing it. close() after written data can report a
    // deferred write error (NFS), which would leave a short file: said as an error.
    std::string release() {
        std::string error;
        if (fd_ >= 0 && ::close(fd_) != 0) error = std::strerror(errno);
        fd_ = -1;
        if (!error.empty()) discard_path();
        path_.clear();
        return error;
    }

  private:
    void take(Spool& other) {
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::exchange(other.path_, {});
    }
    void discard_path() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove(path_, ignored);
    }
    void discard() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        discard_path();
        path_.clear();
    }
    int fd_ = -1;
    std::filesystem::path path_;
};

// What the callbacks collect during one exchange.
struct Exchange {
    CURL* handle = nullptr;
    std::optional<TlsDetails> tls;  // read once the response begins, while the TLS session is at hand
    std::vector<NameValue> headers; // raw fields of the latest response, lower-case names
    std::uint64_t header_bytes = 0;
    bool header_too_big = false;
    bool headers_complete = false;
    std::string body; // all of it, or its first SPOOL_THRESHOLD bytes once spooling
    std::uint64_t received = 0;
    std::optional<std::uint64_t> limit = BODY_LIMIT;
    bool body_too_large = false;
    std::filesystem::path spool_folder; // empty: the body stays in memory
    Spool spool;
    std::string spool_error;
};

// OpenSSL's calls, used only on a session that tls_session() found, which needs them present.
const OpenSslCalls& openssl() { return *curl().openssl; }

struct BioDeleter {
    void operator()(BIO* bio) const { openssl().BIO_free(bio); }
};

std::string name_text(const X509_NAME* name) {
    std::unique_ptr<BIO, BioDeleter> bio(openssl().BIO_new(openssl().BIO_s_mem()));
    if (!bio || openssl().X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253) < 0) return {};
    char* data = nullptr;
    const long length = openssl().BIO_ctrl(bio.get(), BIO_CTRL_INFO, 0, reinterpret_cast<char*>(&data));
    return to_valid_utf8(std::string_view(data, static_cast<std::size_t>(std::max(length, 0L))));
}

std::string time_text(const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || openssl().ASN1_TIME_to_tm(time, &parts) != 1) return {};
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts));
}

// The OpenSSL session of the transfer in progress (or of a connect-only handle's connection);
// libcurl hands it out only while that lasts, so this is called from a callback.
const SSL* tls_session(CURL* handle) {
    if (!curl().openssl) return nullptr;
    curl_tlssessioninfo* info = nullptr;
    if (curl().easy_getinfo(handle, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || info == nullptr ||
        info->backend != CURLSSLBACKEND_OPENSSL || info->internals == nullptr)
        return nullptr;
    return static_cast<const SSL*>(info->internals);
}

std::optional<TlsDetails> tls_details(CURL* handle) {
    const SSL* ssl = tls_session(handle);
    if (ssl == nullptr) return std::nullopt;
    TlsDetails details;
    details.version = openssl().SSL_get_version(ssl);
    if (const char* cipher = openssl().SSL_CIPHER_get_name(openssl().SSL_get_current_cipher(ssl)))
        details.cipher = cipher;
    if (const X509* certificate = openssl().SSL_get0_peer_certificate(ssl)) {
        details.subject = name_text(openssl().X509_get_subject_name(certificate));
        details.issuer = name_text(openssl().X509_get_issuer_name(certificate));
        details.expires = time_text(openssl().X509_get0_notAfter(certificate));
    }
    return details;
}

std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    const std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        if (!exchange.tls && exchange.handle != nullptr) exchange.tls = tls_details(exchange.handle);
        // A new response (after a redirect or an interim 1xx): only the final one is kept.
        exchange.headers.clear();
        exchange.header_bytes = 0;
        exchange.headers_complete = false;
    }
    exchange.header_bytes += length;
    if (exchange.header_bytes > HEADER_BLOCK_LIMIT) {
        exchange.header_too_big = true;
        return 0;
    }
    const std::string_view content = strip_white(line);
    if (line.starts_with("HTTP/")) return length;
    if (content.empty()) {
        exchange.headers_complete = true;
        return length;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !exchange.headers.empty()) {
        // An obsolete folded continuation line belongs to the field before it.
        auto& last = exchange.headers.back().value;
        if (!last.empty()) last += ' ';
        last += to_valid_utf8(content);
        return length;
    }
    const std::size_t colon = content.find(':');
    if (colon == std::string_view::npos) return length;
    exchange.headers.push_back({ascii_lower(strip_white(content.substr(0, colon))),
                                to_valid_utf8(strip_white(content.substr(colon + 1)))});
    return length;
}

// Faulting in a fresh buffer page by page was a third of the time of a 50 MB receive; a hint
// that the kernel may back it with huge pages instead. Only a hint: refused, nothing changes.
void prefer_huge_pages(std::string& buffer) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t HUGE_PAGE = 2u << 20;
    if (buffer.capacity() < 2 * HUGE_PAGE) return;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t first = (start + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
    const std::uintptr_t end = (start + buffer.capacity()) & ~(HUGE_PAGE - 1);
    if (end > first) (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)buffer;
#endif
}

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    const std::uint64_t received = exchange.received + length;
    if (exchange.limit && received > *exchange.limit) {
        exchange.body_too_large = true;
        return 0; // stops the transfer: nothing beyond the limit is buffered
    }
    if (!exchange.spool.is_open() && !exchange.spool_folder.empty() && received > SPOOL_THRESHOLD) {
        // From here the body goes to disk; what is in memory already is its start, kept for the card.
        if (auto error = exchange.spool.open(exchange.spool_folder); !error.empty()) {
            exchange.spool_error = "could not create a temporary file for it: " + error;
            return 0;
        }
        if (auto error = exchange.spool.write(exchange.body); !error.empty()) {
            exchange.spool_error = "could not write its temporary file: " + error;
            return 0;
        }
    }
    if (exchange.spool.is_open()) {
        if (exchange.body.size() < SPOOL_THRESHOLD)
            exchange.body.append(data, std::min<std::size_t>(length, SPOOL_THRESHOLD - exchange.body.size()));
        if (auto error = exchange.spool.write({data, length}); !error.empty()) {
            exchange.spool_error = "could not write its temporary file: " + error;
            return 0;
        }
        exchange.received = received;
        return length;
    }
    if (exchange.body.empty() && exchange.handle != nullptr) {
        // The whole body at once when its length is known (for a compressed body that is the
        // compressed size, a good start); otherwise the string grows geometrically. Never more
        // than memory will hold of it: a server's claimed length is not trusted beyond that.
        const std::uint64_t cap =
            exchange.spool_folder.empty() ? exchange.limit.value_or(BODY_LIMIT) : SPOOL_THRESHOLD;
        curl_off_t expected = -1;
        if (curl().easy_getinfo(exchange.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) == CURLE_OK &&
            expected > 0)
            exchange.body.reserve(
                static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(expected), cap)));
        prefer_huge_pages(exchange.body);
    }
    exchange.body.append(data, length);
    exchange.received = received;
    return length;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    const auto* cancel = static_cast<const CancelToken*>(user);
    return cancel->requested.load(std::memory_order_relaxed) ? 1 : 0; // non-zero aborts the transfer
}

// No exception may unwind through libcurl's C frames: running out of memory aborts the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    try {
        return collect_header(data, size, count, user);
    } catch (...) {
        return 0;
    }
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    try {
        return collect_body(data, size, count, user);
    } catch (...) {
        return 0;
    }
}

// Fields of one name together, at the place of the first one, each group in arrival order.
// Linear in the number of fields: a server may send thousands of tiny header lines.
std::vector<NameValue> grouped(std::vector<NameValue> fields, bool lower_names) {
    std::unordered_map<std::string, std::size_t> group_of;
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (lower_names) fields[i].name = ascii_lower(fields[i].name);
        const auto [it, added] = group_of.try_emplace(fields[i].name, groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    std::vector<NameValue> out;
    out.reserve(fields.size());
    for (const auto& group : groups)
        for (const std::size_t i : group)
            out.push_back(std::move(fields[i]));
    return out;
}

bool has_header(const std::vector<NameValue>& headers, std::string_view name) {
    for (const auto& h : headers)
        if (h.name == name) return true;
    return false;
}

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

struct ProxySetting {
    std::string proxy; // empty: none
    std::string no_proxy;
};

// Schemes of the proxies libcurl can speak to; a proxy written without one is an HTTP proxy.
[[nodiscard]] std::expected<void, std::string> check_proxy(std::string_view proxy) {
    const std::size_t end = proxy.find("://");
    if (end == std::string_view::npos) return {};
    const std::string scheme = ascii_lower(proxy.substr(0, end));
    for (const std::string_view known : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"})
        if (scheme == known) return {};
    return std::unexpected(std::string("invalid proxy url"));
}

// Read here rather than by libcurl, which ignores the upper-case HTTP_PROXY.
[[nodiscard]] std::expected<ProxySetting, std::string> proxy_from_environment(bool https) {
    std::optional<std::string> proxy;
    if (https) {
        proxy = env("https_proxy");
        if (!proxy) proxy = env("HTTPS_PROXY");
    } else {
        proxy = env("http_proxy");
        // Under CGI a client controls HTTP_PROXY through the Proxy request header.
        if (!proxy && !env("REQUEST_METHOD")) proxy = env("HTTP_PROXY");
    }
    if (!proxy) proxy = env("all_proxy");
    if (!proxy) proxy = env("ALL_PROXY");
    if (proxy) TRY(check_proxy(*proxy));
    std::optional<std::string> no_proxy = env("no_proxy");
    if (!no_proxy) no_proxy = env("NO_PROXY");
    return ProxySetting{proxy.value_or(std::string()), no_proxy.value_or(std::string())};
}

// The proxy of one hop: the settings' proxy with its own hosts, else the environment's. The
// settings' hosts are reached directly under the environment's proxy too, beside its own list:
// a user who names a host there means it whichever proxy is in force.
[[nodiscard]] std::expected<ProxySetting, std::string> proxy_for(const TransportOptions& options, bool https) {
    if (options.proxy) {
        TRY(check_proxy(*options.proxy));
        return ProxySetting{*options.proxy, options.no_proxy};
    }
    ProxySetting proxy = TRY(proxy_from_environment(https));
    // libcurl reads "*" as every host only when it is the whole list.
    if (options.no_proxy.empty() || trim_white_space(proxy.no_proxy) == "*") return proxy;
    if (trim_white_space(options.no_proxy) == "*" || trim_white_space(proxy.no_proxy).empty())
        proxy.no_proxy = options.no_proxy;
    else
        proxy.no_proxy += "," + options.no_proxy;
    return proxy;
}

[[nodiscard]] std::expected<void, std::string> append_line(HeaderList& list, const std::string& line) {
    curl_slist* head = curl().slist_append(list.get(), line.c_str());
    if (head == nullptr) return std::unexpected(std::string("other: out of memory"));
    (void)list.release(); // the new head owns the old nodes
    list.reset(head);
    return {};
}

// One request of the exchange: the first as asked, each later one as a redirect turned it.
struct Hop {
    std::string method;
    std::string url; // checked, absolute
    std::vector<NameValue> headers;
    std::optional<std::string> body;
};

// With a jar, the hop's Cookie fields go out through libcurl's own Cookie line instead (see
// load_jar), so that the server gets one Cookie field, not two.
[[nodiscard]] std::expected<HeaderList, std::string> wire_headers(const Hop& hop, bool cookies_apart) {
    std::vector<NameValue> headers = grouped(hop.headers, true);
    if (cookies_apart) std::erase_if(headers, [](const NameValue& h) { return h.name == "cookie"; });
    if (!has_header(headers, "user-agent")) headers.push_back({"user-agent", USER_AGENT});
    if (!has_header(headers, "accept")) headers.push_back({"accept", "*/*"});
    if (!has_header(headers, "accept-encoding")) headers.push_back({"accept-encoding", "gzip"});

    HeaderList list;
    for (const auto& header : headers) {
        const std::string_view value = strip_white(header.value);
        // "name;" is libcurl's spelling of a field with an empty value ("name:" would drop it).
        TRY(append_line(list, value.empty() ? header.name + ";" : header.name + ": " + std::string(value)));
    }
    // libcurl's own additions that the request did not ask for.
    if (!has_header(headers, "expect")) TRY(append_line(list, "Expect:"));
    if (hop.body && !has_header(headers, "content-type")) TRY(append_line(list, "Content-Type:"));
    return list;
}

template <class T> void set(CURL* handle, CURLoption option, T value) {
    // Options of this libcurl's own version: a failure here is a programming error that the
    // transfer itself would then report.
    (void)curl().easy_setopt(handle, option, value);
}

std::string version_text(long version) {
    switch (version) {
    case CURL_HTTP_VERSION_1_0:
        return "HTTP/1.0";
    case CURL_HTTP_VERSION_2_0:
        return "HTTP/2.0";
    case CURL_HTTP_VERSION_3:
        return "HTTP/3.0";
    default:
        return "HTTP/1.1";
    }
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl().url_cleanup(url); }
};

// "scheme://host:port" in lower case with the scheme's default port filled in; empty when the
// URL cannot be parsed, which then matches no origin.
std::string origin_of(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl().url());
    if (!handle || curl().url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    std::string origin;
    for (const auto& [part, separator] : {std::pair{CURLUPART_SCHEME, "://"}, std::pair{CURLUPART_HOST, ":"},
                                          std::pair{CURLUPART_PORT, ""}}) {
        char* text = nullptr;
        if (curl().url_get(handle.get(), part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
        origin += ascii_lower(text);
        origin += separator;
        curl().free(text);
    }
    return origin;
}

bool is_followed_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The next request after a redirect, by the rules of RFC 9110 section 15.4. libcurl's own
// following keeps a custom method on every hop and drops only the body, so it is not used.
void turn_for_redirect(Hop& hop, std::string& origin, long status, std::string location,
                       const std::vector<std::string>& credentials) {
    const bool to_get =
        (status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST");
    if (to_get) {
        hop.method = "GET";
        if (hop.body) {
            hop.body.reset();
            // The fields that describe the dropped body go with it.
            std::erase_if(hop.headers, [](const NameValue& h) {
                return equals_ignoring_ascii_case(h.name, "content-type") ||
                       equals_ignoring_ascii_case(h.name, "content-encoding") ||
                       equals_ignoring_ascii_case(h.name, "content-language") ||
                       equals_ignoring_ascii_case(h.name, "content-location");
            });
        }
    }
    std::string next_origin = origin_of(location);
    if (next_origin != origin) {
        // Credentials and the authority of one origin are not handed to another; once dropped
        // they stay dropped, even if a later hop comes back.
        std::erase_if(hop.headers, [&](const NameValue& h) {
            if (equals_ignoring_ascii_case(h.name, "authorization") ||
                equals_ignoring_ascii_case(h.name, "cookie") || equals_ignoring_ascii_case(h.name, "host"))
                return true;
            return std::ranges::any_of(credentials, [&](const std::string& name) {
                return equals_ignoring_ascii_case(h.name, name);
            });
        });
    }
    hop.url = std::move(location);
    origin = std::move(next_origin);
}

// What every request of a session shares, set once when the session is made: setting options
// again per send (and resetting the handle) was a tenth of a small GET's time.
void configure_session(CURL* h) {
    if (pool().share != nullptr) set(h, CURLOPT_SHARE, pool().share);
    set(h, CURLOPT_NOSIGNAL, 1L);
    set(h, CURLOPT_PROTOCOLS_STR, "http,https");
    set(h, CURLOPT_FOLLOWLOCATION, 0L);
    set(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // Every encoding libcurl can decode; the header we send says gzip unless the request names one.
    set(h, CURLOPT_ACCEPT_ENCODING, "");
    // Request headers go to the server only, never into a proxy's CONNECT.
    set(h, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
    set(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(h, CURLOPT_HEADERFUNCTION, on_header);
    // Fewer, larger reads and callbacks for big bodies: measured 10-15% off a 50 MB receive.
    set(h, CURLOPT_BUFFERSIZE, RECEIVE_BUFFER);
    set(h, CURLOPT_WRITEFUNCTION, on_body);
    set(h, CURLOPT_XFERINFOFUNCTION, on_progress);
}

std::string host_of(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl().url());
    char* text = nullptr;
    if (!handle || curl().url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl().url_get(handle.get(), CURLUPART_HOST, &text, 0) != CURLUE_OK)
        return {};
    std::string host = ascii_lower(text);
    curl().free(text);
    return host;
}

std::string_view without_brackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

// The protocol and TLS settings of one request. A host the user trusts a certificate for is
// checked by that certificate's public key alone; every other host by the authorities.
[[nodiscard]] std::expected<void, std::string> configure_tls(CURL* h, const Hop& hop,
                                                             const TransportOptions& options) {
    const bool https = equals_ignoring_ascii_case(hop.url.substr(0, 8), "https://");
    long version = CURL_HTTP_VERSION_1_1;
    if (options.http_version == HttpVersion::Http2)
        version = https ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_2_PRIOR_KNOWLEDGE;
    set(h, CURLOPT_HTTP_VERSION, version);

    const std::string& ca_file =
        options.extra_ca_file.empty() ? pool().default_ca_file : options.extra_ca_file;
    // The system's authorities stay trusted through libcurl's folder of them beside the file.
    set(h, CURLOPT_CAINFO, ca_file.empty() ? static_cast<const char*>(nullptr) : ca_file.c_str());
    set(h, CURLOPT_SSLCERT,
        options.client_certificate.empty() ? static_cast<const char*>(nullptr)
                                           : options.client_certificate.c_str());
    set(h, CURLOPT_SSLKEY,
        options.client_key.empty() ? static_cast<const char*>(nullptr) : options.client_key.c_str());

    const TrustedCertificate* trusted = nullptr;
    if (https && !options.trusted_certificates.empty()) {
        const std::string host = host_of(hop.url);
        for (const auto& entry : options.trusted_certificates)
            if (equals_ignoring_ascii_case(without_brackets(entry.host), without_brackets(host)))
                trusted = &entry;
    }
    if (trusted != nullptr) {
        // libcurl would read any other text as the name of a file to load the key from.
        if (!trusted->public_key.starts_with("sha256//") || trusted->public_key.size() <= 8)
            return std::unexpected("tls: the trusted certificate of " + trusted->host +
                                   " is not a sha256// key");
        set(h, CURLOPT_SSL_VERIFYPEER, 0L);
        set(h, CURLOPT_SSL_VERIFYHOST, 0L);
        set(h, CURLOPT_PINNEDPUBLICKEY, trusted->public_key.c_str());
    } else {
        set(h, CURLOPT_SSL_VERIFYPEER, 1L);
        set(h, CURLOPT_SSL_VERIFYHOST, 2L);
        set(h, CURLOPT_PINNEDPUBLICKEY, static_cast<const char*>(nullptr));
    }
    return {};
}

// What changes from one request to the next. Every option that some request sets is set by each
// one, so nothing of an earlier request carries over.
void configure(CURL* h, const Hop& hop, curl_slist* headers, Exchange& exchange, char* error_buffer,
               std::chrono::milliseconds time_left, const CancelToken* cancel) {
    set(h, CURLOPT_NOPROGRESS, cancel != nullptr ? 0L : 1L);
    set(h, CURLOPT_XFERINFODATA, cancel);
    set(h, CURLOPT_ERRORBUFFER, error_buffer);
    set(h, CURLOPT_URL, hop.url.c_str());
    set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(time_left.count(), 1)));
    set(h, CURLOPT_HTTPHEADER, headers);
    set(h, CURLOPT_HEADERDATA, &exchange);
    set(h, CURLOPT_WRITEDATA, &exchange);

    // A plain GET first, which also clears an earlier request's method, body and HEAD.
    set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
    set(h, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
    set(h, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr));
    set(h, CURLOPT_NOBODY, 0L);
    set(h, CURLOPT_HTTPGET, 1L);
    if (hop.method == "GET" && !hop.body) return;
    if (hop.method == "HEAD") {
        // A HEAD response has no body whatever its Content-Length says, so libcurl must know the
        // method; a body given with HEAD is not sent.
        set(h, CURLOPT_NOBODY, 1L);
        return;
    }
    if (hop.body) {
        set(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body->size()));
        set(h, CURLOPT_POSTFIELDS, hop.body->data());
    }
    // POST with a body keeps libcurl's own POST; any other method is sent exactly as given.
    if (hop.method != "POST" || !hop.body) set(h, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
}

std::string failure_text(CURLcode code, const char* error_buffer, const Exchange& exchange, long redirects) {
    CurlFailure failure;
    failure.code = code;
    failure.detail =
        error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl().easy_strerror(code));
    // libcurl keeps the first message of a transfer: when a kept connection had died and it tried
    // again on a new one, the buffer still tells of the dead one, not of the certificate refused.
    const std::string_view detail = failure.detail;
    if ((detail.starts_with("Send failure: ") || detail.starts_with("Recv failure: ")) &&
        (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH))
        failure.detail = code == CURLE_SSL_PINNEDPUBKEYNOTMATCH
                             ? "SSL: public key does not match pinned public key"
                             : curl().easy_strerror(code);
    while (!failure.detail.empty() && failure.detail.back() == '\n')
        failure.detail.pop_back();
    failure.body_too_large = exchange.body_too_large;
    if (exchange.limit) failure.body_limit = *exchange.limit;
    failure.header_too_big = exchange.header_too_big;
    failure.header_bytes = exchange.header_bytes;
    failure.in_body = exchange.headers_complete;
    failure.redirects = redirects;
    for (const auto& header : exchange.headers)
        if (header.name == "content-encoding")
            failure.content_encoding = ascii_lower(strip_white(header.value));
    return curl_failure_text(failure);
}

bool cancelled(const CancelToken* cancel) {
    return cancel != nullptr && cancel->requested.load(std::memory_order_relaxed);
}

// One transfer driven through the multi interface, so that the wait for the network wakes often
// enough for the cancel token to be seen in time.
CURLcode transfer(CURLM* multi, CURL* easy, const CancelToken* cancel) {
    if (curl().multi_add_handle(multi, easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl().multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY; // the multi layer fails only on allocation or misuse
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl().multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                    result = message->data.result;
            break;
        }
        if (cancelled(cancel)) {
            // The progress check normally fires first; this covers the phases before it runs.
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl().multi_poll(multi, nullptr, 0, POLL_MS, nullptr) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    (void)curl().multi_remove_handle(multi, easy); // fails only for a handle that is not in it
    return result;
}

// libcurl's marks are times since the start of the request; a phase that did not happen (a kept
// connection has no lookup, connect or handshake) reads 0 and takes its place at the mark before.
std::optional<WireTiming> wire_timing(CURL* h, std::optional<TlsDetails> tls) {
    curl_off_t marks[6] = {};
    const CURLINFO infos[6] = {CURLINFO_NAMELOOKUP_TIME_T,    CURLINFO_CONNECT_TIME_T,
                               CURLINFO_APPCONNECT_TIME_T,    CURLINFO_PRETRANSFER_TIME_T,
                               CURLINFO_STARTTRANSFER_TIME_T, CURLINFO_TOTAL_TIME_T};
    for (int i = 0; i < 6; ++i) {
        if (curl().easy_getinfo(h, infos[i], &marks[i]) != CURLE_OK) return std::nullopt;
        if (i > 0) marks[i] = std::max(marks[i], marks[i - 1]);
    }
    using us = std::chrono::microseconds;
    WireTiming timing;
    timing.dns = us(marks[0]);
    timing.connect = us(marks[1] - marks[0]);
    timing.tls = us(marks[2] - marks[1]);
    timing.request = us(marks[3] - marks[2]);
    timing.waiting = us(marks[4] - marks[3]);
    timing.download = us(marks[5] - marks[4]);
    timing.total = us(marks[5]);
    const char* ip = nullptr;
    if (curl().easy_getinfo(h, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip != nullptr) timing.remote_ip = ip;
    long port = 0;
    if (curl().easy_getinfo(h, CURLINFO_PRIMARY_PORT, &port) == CURLE_OK)
        timing.remote_port = static_cast<std::uint16_t>(port);
    long version = 0;
    if (curl().easy_getinfo(h, CURLINFO_HTTP_VERSION, &version) == CURLE_OK)
        timing.protocol = version_text(version);
    long connects = 0;
    if (curl().easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK) timing.reused = connects == 0;
    timing.tls_details = std::move(tls);
    return timing;
}

curl_off_t total_time(CURL* h) {
    curl_off_t total = 0;
    return curl().easy_getinfo(h, CURLINFO_TOTAL_TIME_T, &total) == CURLE_OK ? total : 0;
}

// The names of the cookies a hop's own Cookie header sends.
std::vector<std::string> typed_cookie_names(const std::vector<NameValue>& headers) {
    std::vector<std::string> names;
    for (const auto& header : headers) {
        if (!equals_ignoring_ascii_case(header.name, "cookie")) continue;
        std::string_view rest = header.value;
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            const std::string_view pair = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            const std::string_view name = strip_white(pair.substr(0, pair.find('=')));
            if (!name.empty()) names.emplace_back(name);
        }
    }
    return names;
}

// The hop's Cookie fields as one value, in their order.
std::string joined_cookies(const std::vector<NameValue>& headers) {
    std::string joined;
    for (const auto& header : headers) {
        if (!equals_ignoring_ascii_case(header.name, "cookie")) continue;
        const std::string_view value = strip_white(header.value);
        if (value.empty()) continue;
        if (!joined.empty()) joined += "; ";
        joined += value;
    }
    return joined;
}

// libcurl's own cookie engine parses Set-Cookie and matches domain, path, Secure and expiry, but
// it would send a jar cookie beside a typed one of the same name in one Cookie header. So each
// hop's handle gets a private store loaded from the jar without the names the request types,
// and what the exchange changed in that store goes back to the jar afterwards.
std::vector<StoredCookie> load_jar(CURL* h, const CookieJar& jar, const std::vector<NameValue>& headers) {
    const std::vector<std::string> typed = typed_cookie_names(headers);
    std::vector<StoredCookie> loaded = jar.snapshot();
    std::erase_if(loaded, [&](const StoredCookie& c) { return std::ranges::find(typed, c.name) != typed.end(); });
    set(h, CURLOPT_COOKIEFILE, ""); // switches the engine on without reading any file
    set(h, CURLOPT_COOKIELIST, "ALL");
    for (const auto& cookie : loaded)
        set(h, CURLOPT_COOKIELIST, netscape_line(cookie).c_str());
    return loaded;
}

std::vector<StoredCookie> store_of(CURL* h) {
    std::vector<StoredCookie> cookies;
    curl_slist* list = nullptr;
    if (curl().easy_getinfo(h, CURLINFO_COOKIELIST, &list) != CURLE_OK) return cookies;
    for (const curl_slist* line = list; line != nullptr; line = line->next)
        if (auto cookie = parse_netscape_line(line->data)) cookies.push_back(*std::move(cookie));
    curl().slist_free_all(list);
    return cookies;
}

SendOutcome perform(const OutgoingRequest& request, const TransportOptions& options) {
    const std::string composed = TRY(compose_url(request.url, request.query_pairs));
    Hop hop{request.method, TRY(check_request_url(composed)), request.headers, request.body};
    for (const auto& header : request.headers)
        TRY(check_header(header.name, header.value));
    if (const auto& library = curl_library(); !library) return std::unexpected(library.error());

    const CancelToken* cancel = options.cancel.get();
    if (cancelled(cancel)) return std::unexpected(std::string("cancelled"));
    std::string origin = origin_of(hop.url);
    Lease session = lease_session(origin);
    if (!session) return std::unexpected(std::string("other: the HTTP client could not be initialised"));
    CURL* h = session->easy.get();
    Exchange exchange;
    char error_buffer[CURL_ERROR_SIZE] = {};

    const auto start = std::chrono::steady_clock::now();
    long status = 0;
    std::vector<RedirectHop> chain;
    curl_off_t redirected = 0;
    for (long redirects = 0;; ++redirects) {
        HeaderList headers = TRY(wire_headers(hop, options.cookie_jar != nullptr));
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (spent >= options.overall_limit) return std::unexpected(std::string("timeout: global"));
        exchange = Exchange{};
        exchange.handle = h;
        exchange.limit = options.body_limit;
        exchange.spool_folder = options.spool_folder;
        error_buffer[0] = '\0';
        configure(h, hop, headers.get(), exchange, error_buffer, options.overall_limit - spent, cancel);
        TRY(configure_tls(h, hop, options));
        // Each hop's scheme chooses its proxy, as libcurl's own following would.
        const ProxySetting proxy =
            TRY(proxy_for(options, equals_ignoring_ascii_case(hop.url.substr(0, 5), "https")));
        set(h, CURLOPT_PROXY, proxy.proxy.c_str());
        set(h, CURLOPT_NOPROXY, proxy.no_proxy.c_str());

        std::vector<StoredCookie> loaded;
        std::string typed_cookies;
        if (options.cookie_jar) {
            session->cookie_engine = true;
            loaded = load_jar(h, *options.cookie_jar, hop.headers);
            typed_cookies = joined_cookies(hop.headers);
        } else if (session->cookie_engine) {
            set(h, CURLOPT_COOKIELIST, "ALL");
        }
        // libcurl appends these to the jar's on its one Cookie line; it copies the text.
        set(h, CURLOPT_COOKIE, typed_cookies.empty() ? static_cast<const char*>(nullptr) : typed_cookies.c_str());

        const CURLcode code = transfer(session->multi.get(), h, cancel);
        session->origin = origin;
        // Cookies set before a failure (a redirect's, or a response cut short) are kept as well.
        if (options.cookie_jar) options.cookie_jar->merge(loaded, store_of(h));
        if (code != CURLE_OK && !exchange.spool_error.empty())
            return std::unexpected("failed to read response body: " + exchange.spool_error);
        if ((code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH) &&
            options.refusal)
            *options.refusal = {hop.url, host_of(hop.url), code == CURLE_SSL_PINNEDPUBKEYNOTMATCH};
        if (code != CURLE_OK) return std::unexpected(failure_text(code, error_buffer, exchange, redirects));
        (void)curl().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status); // a completed transfer has it
        const char* location = nullptr;
        if (!options.follow_redirects || !is_followed_redirect(status) ||
            curl().easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || location == nullptr)
            break; // a redirect status without a usable Location is the final response
        if (redirects >= options.max_redirects) return std::unexpected(std::string("too many redirects"));
        std::string next(location);
        if (!equals_ignoring_ascii_case(next.substr(0, 7), "http://") &&
            !equals_ignoring_ascii_case(next.substr(0, 8), "https://"))
            return std::unexpected(std::string("redirect failed"));
        chain.push_back({static_cast<std::uint16_t>(status), next});
        redirected += total_time(h);
        turn_for_redirect(hop, origin, status, std::move(next), request.credential_headers);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;

    ResponseData response;
    long version = 0;
    (void)curl().easy_getinfo(h, CURLINFO_HTTP_VERSION, &version);
    response.status = static_cast<std::uint16_t>(status);
    response.reason = std::string(reason_phrase(response.status));
    response.version = version_text(version);
    response.headers = grouped(std::move(exchange.headers), false);
    response.body_size = exchange.received;
    if (exchange.spool.is_open()) {
        std::filesystem::path path = exchange.spool.path();
        if (auto error = exchange.spool.release(); !error.empty())
            return std::unexpected("failed to read response body: could not write its temporary file: " + error);
        response.body_file = BodyFile{std::move(path), exchange.received};
    }
    if (is_valid_utf8(exchange.body))
        response.body = std::move(exchange.body);
    else {
        response.body = to_valid_utf8(exchange.body);
        response.raw_body = std::move(exchange.body); // for saving, byte for byte
    }
    response.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
    response.timing = wire_timing(h, std::move(exchange.tls));
    if (response.timing) {
        response.timing->redirected = std::chrono::microseconds(redirected);
        response.timing->redirects = std::move(chain);
    }
    return response;
}

} // namespace

namespace {

std::string base64(const unsigned char* bytes, std::size_t size) {
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int written = openssl().EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes,
                                                  static_cast<int>(size));
    out.resize(static_cast<std::size_t>(std::max(written, 0)));
    return out;
}

std::string colon_hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) out += ':';
        out += DIGITS[bytes[i] >> 4];
        out += DIGITS[bytes[i] & 0x0F];
    }
    return out;
}

// Read from the prerequest callback, after the handshake and before anything is sent.
struct PeerCapture {
    CURL* handle = nullptr;
    std::string host;    // the URL's, as the name check takes it (no brackets)
    std::string ca_file; // the authorities a send would trust
    std::string ca_path;
    std::optional<PeerCertificate> peer;
};

struct StoreDeleter {
    void operator()(X509_STORE* store) const { openssl().X509_STORE_free(store); }
};
struct StoreContextDeleter {
    void operator()(X509_STORE_CTX* context) const { openssl().X509_STORE_CTX_free(context); }
};

CertificateFault fault_of(int error) {
    switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return CertificateFault::SelfSigned;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return CertificateFault::UnknownIssuer;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return CertificateFault::Expired;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return CertificateFault::NotYetValid;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return CertificateFault::WrongName;
    default:
        return CertificateFault::Other;
    }
}

// The check goes on past each fault, so that the user learns all of them, not only the first;
// one line per kind of fault (a missing issuer is reported twice, at two steps).
int note_fault(int ok, X509_STORE_CTX* context) noexcept {
    if (ok == 1) return 1;
    auto* problems = static_cast<std::vector<CertificateProblem>*>(openssl().X509_STORE_CTX_get_ex_data(context, 0));
    const int error = openssl().X509_STORE_CTX_get_error(context);
    const CertificateProblem problem{fault_of(error), openssl().X509_verify_cert_error_string(error)};
    try {
        const bool known =
            problems != nullptr && std::ranges::any_of(*problems, [&](const CertificateProblem& p) {
                return p.fault == problem.fault &&
                       (p.fault != CertificateFault::Other || p.detail == problem.detail);
            });
        if (problems != nullptr && !known) problems->push_back(problem);
    } catch (...) {
        // Out of memory: fewer reasons shown; the certificate is still not trusted.
    }
    return 1;
}

// The checks a send makes with verification on, made here on the certificate shown, so that the
// reasons given are this certificate's and not a guess from an earlier failure's text.
std::vector<CertificateProblem> problems_of(const SSL* ssl, X509* certificate, const PeerCapture& capture) {
    std::vector<CertificateProblem> problems;
    std::unique_ptr<X509_STORE, StoreDeleter> store(openssl().X509_STORE_new());
    std::unique_ptr<X509_STORE_CTX, StoreContextDeleter> context(openssl().X509_STORE_CTX_new());
    if (!store || !context) return {{CertificateFault::Other, "out of memory"}};
    // A file that does not load leaves fewer authorities: more faults shown, never fewer.
    if (!capture.ca_file.empty()) (void)openssl().X509_STORE_load_file(store.get(), capture.ca_file.c_str());
    if (!capture.ca_path.empty()) (void)openssl().X509_STORE_load_path(store.get(), capture.ca_path.c_str());
    if (openssl().X509_STORE_CTX_init(context.get(), store.get(), certificate, openssl().SSL_get_peer_cert_chain(ssl)) != 1)
        return {{CertificateFault::Other, "the certificate could not be checked"}};
    (void)openssl().X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM* param = openssl().X509_STORE_CTX_get0_param(context.get());
    if (openssl().X509_VERIFY_PARAM_set1_ip_asc(param, capture.host.c_str()) != 1)
        (void)openssl().X509_VERIFY_PARAM_set1_host(param, capture.host.c_str(), capture.host.size());
    (void)openssl().X509_STORE_CTX_set_ex_data(context.get(), 0, &problems);
    openssl().X509_STORE_CTX_set_verify_cb(context.get(), note_fault);
    (void)openssl().X509_verify_cert(context.get()); // its faults are in `problems`
    return problems;
}

PeerCertificate peer_of(const SSL* ssl, const PeerCapture& capture) {
    PeerCertificate peer;
    X509* certificate = openssl().SSL_get0_peer_certificate(ssl);
    if (certificate == nullptr) return peer;
    peer.details = tls_details(capture.handle).value_or(TlsDetails{});
    peer.valid_from = time_text(openssl().X509_get0_notBefore(certificate));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (openssl().X509_digest(certificate, openssl().EVP_sha256(), digest, &length) == 1)
        peer.fingerprint = colon_hex(digest, length);
    // The pin is of the DER SubjectPublicKeyInfo, so it survives a renewed certificate with the same key.
    unsigned char* key = nullptr;
    const int key_length = openssl().i2d_PUBKEY(openssl().X509_get0_pubkey(certificate), &key);
    if (key_length > 0) {
        unsigned char key_digest[32];
        openssl().SHA256(key, static_cast<std::size_t>(key_length), key_digest);
        peer.public_key = "sha256//" + base64(key_digest, sizeof key_digest);
    }
    openssl().CRYPTO_free(key, OPENSSL_FILE, OPENSSL_LINE);
    peer.problems = problems_of(ssl, certificate, capture);
    return peer;
}

int capture_peer(void* user, char*, char*, int, int) noexcept {
    auto& capture = *static_cast<PeerCapture*>(user);
    try {
        if (const SSL* ssl = tls_session(capture.handle)) capture.peer = peer_of(ssl, capture);
    } catch (...) {
        // Out of memory: the capture stays empty and says so.
    }
    return CURL_PREREQFUNC_ABORT; // the request itself is never sent
}

// The URL's host in lower case (IPv6 in brackets) and its port, the scheme's when none is given.
std::pair<std::string, std::uint16_t> host_and_port(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl().url());
    char* port = nullptr;
    if (!handle || curl().url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl().url_get(handle.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK)
        return {host_of(url), 0};
    const long number = std::strtol(port, nullptr, 10);
    curl().free(port);
    return {host_of(url), static_cast<std::uint16_t>(number > 0 && number <= 65535 ? number : 0)};
}

std::expected<PeerCertificate, std::string> read_peer_certificate(std::string_view address,
                                                                  const TransportOptions& options) {
    const std::string composed = TRY(compose_url(address, {}));
    const std::string url = TRY(check_request_url(composed));
    if (!equals_ignoring_ascii_case(url.substr(0, 8), "https://"))
        return std::unexpected(std::string("Only an https address has a certificate."));
    if (const auto& library = curl_library(); !library) return std::unexpected(library.error());
    Easy easy(curl().easy_init());
    if (!easy) return std::unexpected(std::string("other: the HTTP client could not be initialised"));
    CURL* h = easy.get();
    char error_buffer[CURL_ERROR_SIZE] = {};
    set(h, CURLOPT_ERRORBUFFER, error_buffer);
    set(h, CURLOPT_NOSIGNAL, 1L);
    set(h, CURLOPT_URL, url.c_str());
    set(h, CURLOPT_PROTOCOLS_STR, "https");
    set(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.overall_limit.count()));
    // Only the handshake, never a request: its certificate is what is asked for, not trusted.
    auto [host, port] = host_and_port(url);
    PeerCapture capture{h, std::string(without_brackets(host)),
                        options.extra_ca_file.empty() ? pool().default_ca_file : options.extra_ca_file,
                        pool().default_ca_path, std::nullopt};
    set(h, CURLOPT_PREREQFUNCTION, capture_peer);
    set(h, CURLOPT_PREREQDATA, &capture);
    set(h, CURLOPT_SSL_VERIFYPEER, 0L);
    set(h, CURLOPT_SSL_VERIFYHOST, 0L);
    set(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    const ProxySetting proxy = TRY(proxy_for(options, true));
    set(h, CURLOPT_PROXY, proxy.proxy.c_str());
    set(h, CURLOPT_NOPROXY, proxy.no_proxy.c_str());
    const CancelToken* cancel = options.cancel.get();
    set(h, CURLOPT_NOPROGRESS, cancel != nullptr ? 0L : 1L);
    set(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    set(h, CURLOPT_XFERINFODATA, cancel);
    // Through a multi handle of its own, as a send, so that a stalled handshake stops at once.
    Multi multi(curl().multi_init());
    if (!multi) return std::unexpected(std::string("other: the HTTP client could not be initialised"));
    const CURLcode code = transfer(multi.get(), h, cancel);
    if (cancelled(cancel)) return std::unexpected(std::string("cancelled"));
    if (code != CURLE_OK && code != CURLE_ABORTED_BY_CALLBACK)
        return std::unexpected(failure_text(code, error_buffer, Exchange{}, 0));
    if (!capture.peer || capture.peer->public_key.empty() || capture.peer->fingerprint.empty())
        return std::unexpected(std::string("tls: the server's certificate could not be read"));
    PeerCertificate peer = *std::move(capture.peer);
    peer.host = std::move(host);
    peer.port = port;
    // The entry a send would go by: the host's last.
    const TrustedCertificate* trusted = nullptr;
    for (const auto& entry : options.trusted_certificates)
        if (equals_ignoring_ascii_case(without_brackets(entry.host), without_brackets(peer.host)))
            trusted = &entry;
    if (trusted != nullptr && trusted->public_key != peer.public_key)
        peer.problems.push_back(
            {CertificateFault::NotThePinnedKey, "public key does not match pinned public key"});
    return peer;
}

} // namespace

std::expected<PeerCertificate, std::string> fetch_peer_certificate(std::string_view url,
                                                                   const TransportOptions& options) {
    try {
        return read_peer_certificate(url, options);
    } catch (const std::exception& e) {
        return std::unexpected("other: " + std::string(e.what()));
    }
}

SendOutcome send_request(OutgoingRequest request, const TransportOptions& options) {
    try {
        return perform(request, options);
    } catch (const std::exception& e) {
        // A worker thread must never end in std::terminate, not even when memory runs out.
        return std::unexpected("other: " + std::string(e.what()));
    }
}

std::expected<void, std::string> check_proxy_url(std::string_view proxy) {
    return check_proxy(proxy);
}

std::size_t remove_stale_spooled_bodies(const std::filesystem::path& folder) {
    std::size_t removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(SPOOL_PREFIX)) continue;
        // "<prefix><pid>-XXXXXX": a file of a process still running is its live body.
        const std::string rest = name.substr(std::char_traits<char>::length(SPOOL_PREFIX));
        const auto dash = rest.find('-');
        const long pid = dash == std::string::npos ? 0 : std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        if (pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) continue;
        std::error_code ignored;
        if (std::filesystem::remove(it->path(), ignored)) ++removed;
    }
    return removed;
}

} // namespace larkspan
