#include "platform/data_protection.hpp"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <libsecret/secret.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/file.h>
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
        if (n < 0) {
            const int error = errno;
            sodium_memzero(key.data(), key.size()); // no part of a key stays behind on the stack
            return std::unexpected(os_failure(error));
        }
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

// ---------------------------------------------------------------------------------------------
// The desktop's Secret Service. Asked only when a session bus is named, never with a call that may
// prompt (no unlocking; storing only into an unlocked default collection), and given a deadline:
// the work runs on its own thread, which is cancelled and left to finish when the deadline passes.

const SecretSchema KEY_SCHEMA = {
    "org.larkspan.DataProtectionKey",
    SECRET_SCHEMA_NONE,
    {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};
constexpr const char* KEY_PURPOSE = "data-protection";
constexpr auto SERVICE_DEADLINE = std::chrono::seconds(3);

// libsecret, and with it gio and gobject, is loaded on the first question to the service rather
// than at exec: the first window needs none of it, and the dynamic loader spent a large share of
// start-up mapping and relocating its chain. The declarations still come from its header, so
// every pointer has the type the header gives; glib's few calls are found through the same handle.
struct SecretApi {
    decltype(&secret_service_get_sync) service_get_sync;
    decltype(&secret_attributes_build) attributes_build;
    decltype(&secret_service_search_sync) service_search_sync;
    decltype(&secret_item_get_locked) item_get_locked;
    decltype(&secret_item_get_secret) item_get_secret;
    decltype(&secret_value_get) value_get;
    decltype(&secret_value_new) value_new;
    decltype(&secret_value_unref) value_unref;
    decltype(&secret_collection_for_alias_sync) collection_for_alias_sync;
    decltype(&secret_collection_get_locked) collection_get_locked;
    decltype(&secret_service_store_sync) service_store_sync;
    decltype(&g_object_unref) object_unref;
    decltype(&g_hash_table_unref) hash_table_unref;
    decltype(&g_list_free_full) list_free_full;
    decltype(&g_error_free) error_free;
    decltype(&g_cancellable_new) cancellable_new;
    decltype(&g_cancellable_cancel) cancellable_cancel;
};

// Null when the library or one of its calls is missing: then no service answers and the key file
// serves. The handle is kept for the life of the process.
const SecretApi* secret_api() {
    static const std::optional<SecretApi> api = []() -> std::optional<SecretApi> {
        void* library = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return std::nullopt;
        bool complete = true;
        const auto find = [&]<class F>(F& slot, const char* name) {
            slot = reinterpret_cast<F>(::dlsym(library, name));
            complete = complete && slot != nullptr;
        };
        SecretApi found{};
        find(found.service_get_sync, "secret_service_get_sync");
        find(found.attributes_build, "secret_attributes_build");
        find(found.service_search_sync, "secret_service_search_sync");
        find(found.item_get_locked, "secret_item_get_locked");
        find(found.item_get_secret, "secret_item_get_secret");
        find(found.value_get, "secret_value_get");
        find(found.value_new, "secret_value_new");
        find(found.value_unref, "secret_value_unref");
        find(found.collection_for_alias_sync, "secret_collection_for_alias_sync");
        find(found.collection_get_locked, "secret_collection_get_locked");
        find(found.service_store_sync, "secret_service_store_sync");
        find(found.object_unref, "g_object_unref");
        find(found.hash_table_unref, "g_hash_table_unref");
        find(found.list_free_full, "g_list_free_full");
        find(found.error_free, "g_error_free");
        find(found.cancellable_new, "g_cancellable_new");
        find(found.cancellable_cancel, "g_cancellable_cancel");
        if (!complete) return std::nullopt;
        return found;
    }();
    return api ? &*api : nullptr;
}

// Used only once secret_api() has answered.
const SecretApi& secret() { return *secret_api(); }

struct GObjectUnref {
    void operator()(void* object) const { secret().object_unref(object); }
};
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
struct HashTableUnref {
    void operator()(GHashTable* table) const { secret().hash_table_unref(table); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret().value_unref(value); }
};
struct ItemListFree {
    void operator()(GList* list) const { secret().list_free_full(list, secret().object_unref); }
};
struct ErrorFree {
    void operator()(GError* error) const { secret().error_free(error); }
};

// What the service said: whether it answered, whether a new key may be stored without a prompt,
// and the key it holds.
struct ServiceAnswer {
    bool answered = false;
    bool can_store = false;
    bool holds_locked_key = false;
    std::optional<Key> key;
};

std::optional<Key> key_from_text(std::string_view text) {
    Key key{};
    std::size_t size = 0;
    const char* end = nullptr;
    if (sodium_base642bin(key.data(), key.size(), text.data(), text.size(), nullptr, &size, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        size != key.size() || end != text.data() + text.size())
        return std::nullopt;
    return key;
}

std::string key_to_text(const Key& key) {
    std::string text(sodium_base64_ENCODED_LEN(key.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), key.data(), key.size(), sodium_base64_VARIANT_ORIGINAL);
    text.pop_back(); // the terminating zero
    return text;
}

// On the worker thread. `store` is a key to store when the service holds none.
ServiceAnswer ask_service(GCancellable* cancellable, const std::optional<Key>& store) {
    ServiceAnswer answer;
    GError* raw_error = nullptr;
    GObjectPtr<SecretService> service(
        secret().service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &raw_error));
    std::unique_ptr<GError, ErrorFree> error(raw_error);
    if (!service) return answer;
    std::unique_ptr<GHashTable, HashTableUnref> attributes(
        secret().attributes_build(&KEY_SCHEMA, "purpose", KEY_PURPOSE, nullptr));
    raw_error = nullptr;
    std::unique_ptr<GList, ItemListFree> items(secret().service_search_sync(
        service.get(), &KEY_SCHEMA, attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), cancellable,
        &raw_error));
    error.reset(raw_error);
    if (error) return answer;
    answer.answered = true;
    for (GList* node = items.get(); node != nullptr; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret().item_get_locked(item)) {
            answer.holds_locked_key = true;
            continue;
        }
        std::unique_ptr<SecretValue, SecretValueUnref> value(secret().item_get_secret(item));
        if (!value) continue;
        gsize length = 0;
        const gchar* text = secret().value_get(value.get(), &length);
        if (auto key = key_from_text(std::string_view(text, length))) {
            answer.key = key;
            return answer;
        }
    }
    if (answer.holds_locked_key) return answer;
    raw_error = nullptr;
    GObjectPtr<SecretCollection> collection(secret().collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &raw_error));
    error.reset(raw_error);
    answer.can_store = collection && !secret().collection_get_locked(collection.get());
    if (!answer.can_store || !store) return answer;
    std::string text = key_to_text(*store);
    std::unique_ptr<SecretValue, SecretValueUnref> value(secret().value_new(text.c_str(), -1, "text/plain"));
    sodium_memzero(text.data(), text.size());
    raw_error = nullptr;
    if (secret().service_store_sync(service.get(), &KEY_SCHEMA, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                  "Larkspan data protection key", value.get(), cancellable, &raw_error))
        answer.key = store;
    error.reset(raw_error);
    return answer;
}

// Asks the service with a deadline; an unnamed session bus, a silent or a cancelled service is no
// answer.
ServiceAnswer service_answer(const std::optional<Key>& store) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || bus[0] == '\0') return {};
    if (secret_api() == nullptr) return {};
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        ServiceAnswer answer;
        GObjectPtr<GCancellable> cancellable{secret().cancellable_new()};
    };
    auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, store] {
            ServiceAnswer answer = ask_service(shared->cancellable.get(), store);
            std::lock_guard lock(shared->mutex);
            shared->answer = std::move(answer);
            shared->finished = true;
            shared->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return {}; // no thread to ask from: the key file serves
    }
    std::unique_lock lock(shared->mutex);
    if (!shared->done.wait_for(lock, SERVICE_DEADLINE, [&] { return shared->finished; })) {
        secret().cancellable_cancel(shared->cancellable.get());
        return {};
    }
    return shared->answer;
}

// ---------------------------------------------------------------------------------------------
// The keys of this process: the first protects, every one is tried when opening (a key file left
// from a session without the service still opens what was written then). Kept once loaded (never
// the secrets), for as long as the environment that located them stays the same.

// At most two keys: the service's and a key file's.
struct KeyRing {
    std::array<Key, 2> keys{};
    std::size_t count = 0;
    void add(const Key& key) {
        if (count < keys.size() && (count == 0 || keys[0] != key)) keys[count++] = key;
    }
    bool empty() const { return count == 0; }
    const Key* begin() const { return keys.data(); }
    const Key* end() const { return keys.data() + count; }
};

// The environment that locates the keys: when it changes, they are looked up again.
constexpr std::array<const char*, 3> LOCATING_VARIABLES = {"XDG_CONFIG_HOME", "HOME",
                                                           "DBUS_SESSION_BUS_ADDRESS"};

struct KeyCache {
    std::mutex mutex;
    std::array<std::optional<std::string>, LOCATING_VARIABLES.size()> environment;
    bool service_asked = false;
    ServiceAnswer service;
    KeyRing keys;
};

KeyCache& key_cache() {
    static KeyCache cache;
    return cache;
}

// Compares the locating environment with the cached one and takes it over when it differs.
bool same_environment(KeyCache& cache) {
    bool same = true;
    for (std::size_t i = 0; i < LOCATING_VARIABLES.size(); ++i) {
        const char* value = std::getenv(LOCATING_VARIABLES[i]);
        std::optional<std::string>& cached = cache.environment[i];
        if (value == nullptr ? !cached : cached && *cached == value) continue;
        same = false;
        if (value == nullptr)
            cached.reset();
        else
            cached = value;
    }
    return same;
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

// Holds an advisory lock on a file for the lifetime of the object.
struct LockedFile {
    UniqueFd fd;
};

[[nodiscard]] Result<LockedFile> lock_file(const std::filesystem::path& path) {
    UniqueFd fd = open_fd(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (!fd) return std::unexpected(os_failure(errno));
    int locked;
    do
        locked = ::flock(fd.get().fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) return std::unexpected(os_failure(errno));
    return LockedFile{std::move(fd)};
}

// The user's keys; with `create`, one is made when there is none. Without it, the list may be empty.
[[nodiscard]] Result<KeyRing> user_keys(bool create) {
    TRY(ensure_sodium());
    KeyCache& cache = key_cache();
    std::lock_guard lock(cache.mutex);
    if (!same_environment(cache)) {
        cache.service_asked = false;
        cache.keys = {};
    }
    if (!cache.keys.empty()) return cache.keys;
    const std::filesystem::path path = key_file_path();
    if (path.empty()) return std::unexpected(Failure{E_FAIL_CODE, "The user's home folder is not known"});

    if (!cache.service_asked) {
        cache.service = service_answer(std::nullopt);
        cache.service_asked = true;
    }
    KeyRing keys;
    if (cache.service.key) keys.add(*cache.service.key);
    auto from_file = read_key_file(path);
    if (from_file && *from_file) keys.add(**from_file);
    if (!keys.empty() || !create) {
        if (!from_file && keys.empty()) return std::unexpected(std::move(from_file).error());
        cache.keys = keys;
        return keys;
    }
    if (!from_file) return std::unexpected(std::move(from_file).error());

    // First use: one process at a time makes the key, and a later one takes it.
    if (::mkdir(path.parent_path().parent_path().c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(os_failure(errno));
    TRY(ensure_private_folder(path.parent_path()));
    const LockedFile creating = TRY(lock_file(path.parent_path() / "key.lock"));
    (void)creating; // held until the key is in place
    if (cache.service.can_store) {
        ServiceAnswer stored = service_answer(random_key());
        if (stored.key) keys.add(*stored.key);
    }
    if (keys.empty()) keys.add(TRY(create_key_file(path, random_key())));
    cache.keys = keys;
    return keys;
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
    const KeyRing keys = TRY(user_keys(true));
    if (keys.empty()) return std::unexpected(Failure{E_FAIL_CODE, "No data protection key"});
    const Key& key = *keys.begin();
    std::string sealed(OVERHEAD + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    std::memcpy(out, MAGIC.data(), MAGIC.size());
    unsigned char* nonce = out + MAGIC.size();
    randombytes_buf(nonce, NONCE_SIZE);
    unsigned long long size = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + NONCE_SIZE, &size, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
        MAGIC.data(), MAGIC.size(), nullptr, nonce, key.data());
    return sealed;
}

std::optional<std::string> unprotect_data(std::string_view sealed) {
    if (sealed.size() < OVERHEAD || std::memcmp(sealed.data(), MAGIC.data(), MAGIC.size()) != 0)
        return std::nullopt;
    auto keys = user_keys(false);
    if (!keys) return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    const unsigned char* nonce = in + MAGIC.size();
    std::string plain(sealed.size() - OVERHEAD, '\0');
    for (const Key& key : *keys) {
        unsigned long long size = 0;
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &size,
                                                       nullptr, nonce + NONCE_SIZE,
                                                       sealed.size() - MAGIC.size() - NONCE_SIZE,
                                                       MAGIC.data(), MAGIC.size(), nonce, key.data()) == 0)
            return plain;
    }
    return std::nullopt;
}

} // namespace larkspan::platform
