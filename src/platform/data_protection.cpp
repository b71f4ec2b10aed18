#include "platform/data_protection.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/try.hpp"

namespace larkspan::platform {
namespace {

using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

// "LK" and the format version, before the nonce; also the associated data, so a blob of another
// format never opens as this one.
constexpr std::array<unsigned char, 3> MAGIC = {'L', 'K', 1};
constexpr std::size_t NONCE_SIZE = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TAG_SIZE = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t OVERHEAD = MAGIC.size() + NONCE_SIZE + TAG_SIZE;

Failure os_failure(int error) {
    return Failure{E_FAIL_CODE,
                   std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")"};
}

struct FdDeleter {
    // A file descriptor as unique_ptr's "pointer": -1 is empty.
    struct pointer {
        int fd = -1;
        pointer() = default;
        pointer(std::nullptr_t) {}
        explicit pointer(int f) : fd(f) {}
        explicit operator bool() const { return fd >= 0; }
        bool operator==(const pointer&) const = default;
    };
    void operator()(pointer p) const { ::close(p.fd); }
};
using UniqueFd = std::unique_ptr<int, FdDeleter>;

UniqueFd open_fd(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return UniqueFd(FdDeleter::pointer(fd));
}

[[nodiscard]] Result<void> write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(os_failure(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// Reads the key file; nullopt when there is none. A file of another user or of the wrong size is a
// failure, never replaced: secrets protected under it would be lost.
[[nodiscard]] Result<std::optional<Key>> read_key_file(const std::filesystem::path& path) {
    UniqueFd fd = open_fd(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (!fd) {
        if (errno == ENOENT) return std::nullopt;
        return std::unexpected(os_failure(errno));
    }
    struct stat info {};
    if (::fstat(fd.get().fd, &info) != 0) return std::unexpected(os_failure(errno));
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return std::unexpected(
            Failure{E_FAIL_CODE, "The key file " + path.string() + " is not the user's own file"});
    if ((info.st_mode & 077) != 0) (void)::fchmod(fd.get().fd, 0600); // best effort: tighten a loosened file
    Key key{};
    std::size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd.get().fd, key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(os_failure(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    unsigned char extra = 0;
    if (got != key.size() || ::read(fd.get().fd, &extra, 1) != 0) {
        sodium_memzero(key.data(), key.size());
        return std::unexpected(Failure{E_FAIL_CODE, "The key file " + path.string() + " is damaged"});
    }
    return key;
}

// Creates a folder for the user alone, or checks and tightens an existing one.
[[nodiscard]] Result<void> ensure_private_folder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(os_failure(errno));
    UniqueFd fd = open_fd(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!fd) return std::unexpected(os_failure(errno));
    struct stat info {};
    if (::fstat(fd.get().fd, &info) != 0) return std::unexpected(os_failure(errno));
    if (info.st_uid != ::geteuid()) return std::unexpected(os_failure(EACCES));
    if ((info.st_mode & 077) != 0 && ::fchmod(fd.get().fd, 0700) != 0)
        return std::unexpected(os_failure(errno));
    return {};
}

// Makes a new key file, or takes the one another process made first: the file only ever appears
// complete (written aside, then hard-linked into place, which fails when the name exists).
[[nodiscard]] Result<Key> create_key_file(const std::filesystem::path& path, const Key& fresh) {
    const std::filesystem::path folder = path.parent_path();
    if (::mkdir(folder.parent_path().c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(os_failure(errno));
    TRY(ensure_private_folder(folder));

    std::string temp = (folder / ".key-XXXXXX").string();
    const int raw = ::mkostemp(temp.data(), O_CLOEXEC); // mode 0600
    if (raw < 0) return std::unexpected(os_failure(errno));
    UniqueFd fd(FdDeleter::pointer{raw});
    auto written = write_all(raw, fresh.data(), fresh.size());
    if (written && ::fsync(raw) != 0) written = std::unexpected(os_failure(errno));
    fd.reset();
    if (!written) {
        ::unlink(temp.c_str());
        return std::unexpected(std::move(written).error());
    }
    const int linked = ::link(temp.c_str(), path.c_str());
    const int link_error = errno;
    ::unlink(temp.c_str());
    if (linked == 0) return fresh;
    if (link_error != EEXIST && link_error != EPERM && link_error != ENOTSUP && link_error != EOPNOTSUPP)
        return std::unexpected(os_failure(link_error));

    if (link_error != EEXIST) {
        // A file system without hard links: exclusive creation. A reader racing this may see the
        // file before its bytes, so the loser below waits for them.
        UniqueFd out = open_fd(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (out) {
            TRY(write_all(out.get().fd, fresh.data(), fresh.size()));
            if (::fsync(out.get().fd) != 0) return std::unexpected(os_failure(errno));
            return fresh;
        }
        if (errno != EEXIST) return std::unexpected(os_failure(errno));
    }
    // Another process won: its key is the key.
    for (int attempt = 0;; ++attempt) {
        auto existing = read_key_file(path);
        if (existing && *existing) return **existing;
        if (attempt == 50) {
            if (!existing) return std::unexpected(std::move(existing).error());
            return std::unexpected(os_failure(ENOENT));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The key kept in the desktop's Secret Service, when one answers without a prompt.
std::optional<Key> secret_service_key(bool create, const std::filesystem::path& key_file) {
    (void)create;
    (void)key_file;
    return std::nullopt;
}

// The process keeps the key once loaded (never the secrets), keyed by where it came from so that
// a changed environment is followed.
struct KeyCache {
    std::mutex mutex;
    std::string xdg_config_home;
    std::string home;
    std::optional<Key> key;
};

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

KeyCache& key_cache() {
    static KeyCache cache;
    return cache;
}

[[nodiscard]] Result<void> ensure_sodium() {
    if (sodium_init() < 0)
        return std::unexpected(Failure{E_FAIL_CODE, "The cryptography library failed to start"});
    return {};
}

Key random_key() {
    Key key{};
    crypto_aead_xchacha20poly1305_ietf_keygen(key.data());
    return key;
}

// The user's key; with `create`, made on first use. Without it, nullopt when there is none yet.
[[nodiscard]] Result<std::optional<Key>> user_key(bool create) {
    TRY(ensure_sodium());
    KeyCache& cache = key_cache();
    std::lock_guard lock(cache.mutex);
    const std::string_view xdg = environment("XDG_CONFIG_HOME");
    const std::string_view home = environment("HOME");
    if (cache.key && cache.xdg_config_home == xdg && cache.home == home) return cache.key;
    const std::filesystem::path path = key_file_path();
    if (path.empty()) return std::unexpected(Failure{E_FAIL_CODE, "The user's home folder is not known"});

    std::optional<Key> key;
    if (auto service = secret_service_key(create, path)) key = *service;
    if (!key) key = TRY(read_key_file(path));
    if (!key && create) key = TRY(create_key_file(path, random_key()));
    if (!key) return std::nullopt;
    cache.xdg_config_home = xdg;
    cache.home = home;
    cache.key = key;
    return key;
}

} // namespace

std::filesystem::path key_file_path() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::filesystem::path(home) / ".config";
    } else if (const passwd* entry = ::getpwuid(::geteuid());
               entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        base = std::filesystem::path(entry->pw_dir) / ".config";
    } else {
        return {};
    }
    return base / "larkspan" / "data-protection.key";
}

std::size_t protection_overhead() {
    return OVERHEAD;
}

Result<std::string> protect_data(std::string_view plain) {
    const std::optional<Key> key = TRY(user_key(true));
    if (!key) return std::unexpected(Failure{E_FAIL_CODE, "No data protection key"});
    std::string sealed(OVERHEAD + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    std::memcpy(out, MAGIC.data(), MAGIC.size());
    unsigned char* nonce = out + MAGIC.size();
    randombytes_buf(nonce, NONCE_SIZE);
    unsigned long long size = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + NONCE_SIZE, &size, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
        MAGIC.data(), MAGIC.size(), nullptr, nonce, key->data());
    return sealed;
}

std::optional<std::string> unprotect_data(std::string_view sealed) {
    if (sealed.size() < OVERHEAD || std::memcmp(sealed.data(), MAGIC.data(), MAGIC.size()) != 0)
        return std::nullopt;
    auto key = user_key(false);
    if (!key || !*key) return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    const unsigned char* nonce = in + MAGIC.size();
    std::string plain(sealed.size() - OVERHEAD, '\0');
    unsigned long long size = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &size,
                                                   nullptr, nonce + NONCE_SIZE,
                                                   sealed.size() - MAGIC.size() - NONCE_SIZE, MAGIC.data(),
                                                   MAGIC.size(), nonce, (*key)->data()) != 0)
        return std::nullopt;
    return plain;
}

} // namespace larkspan::platform
