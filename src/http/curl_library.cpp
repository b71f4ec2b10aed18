/*
 * Binds libcurl, and the OpenSSL it brought along, at run time by filling tables of function
 * pointers with dlopen and dlsym. The first call of curl_library() opens the library by its
 * soname, looks up each call, then runs global_init; the outcome, success or failure text, is
 * stored in a static and handed to later callers by reference. A missing libcurl call fails the
 * whole load, while an incomplete OpenSSL only leaves the `openssl` member empty. curl() reads the
 * same static without checking it, so callers must have seen curl_library() succeed first.
 */
#include "http/curl_library.hpp"

#include <dlfcn.h>

#include <openssl/opensslv.h>

namespace larkspan {
namespace {

#define LARKSPAN_TEXT(x) #x
// The number needs this second macro: an argument placed directly under # is not expanded, so the
// text would read OPENSSL_VERSION_MAJOR. Passed on through here it is expanded first, so with a
// major of 3 "libssl" becomes "libssl.so.3".
#define LARKSPAN_SONAME(name, major) name ".so." LARKSPAN_TEXT(major)

// The one libcurl ABI there is (soname 4), and the OpenSSL whose headers the calls are typed by.
constexpr const char* CURL_FILE = "libcurl.so.4";
constexpr const char* SSL_FILE = LARKSPAN_SONAME("libssl", OPENSSL_VERSION_MAJOR);
constexpr const char* CRYPTO_FILE = LARKSPAN_SONAME("libcrypto", OPENSSL_VERSION_MAJOR);

// dlerror() reports the latest failure and clears it, so this has to run before any other dl call.
// The fallback gives, for example, "libcurl.so.4: not loaded".
std::string load_error(const char* file) {
    const char* error = ::dlerror();
    return error != nullptr ? std::string(error) : std::string(file) + ": not loaded";
}

// The OpenSSL that libcurl brought with it, or none: never loaded here on its own (RTLD_NOLOAD),
// since only libcurl's TLS sessions are ever looked at.
std::optional<OpenSslCalls> find_openssl() {
    void* ssl = ::dlopen(SSL_FILE, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    void* crypto = ::dlopen(CRYPTO_FILE, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    bool complete = ssl != nullptr && crypto != nullptr;
    // F is deduced from the slot, so each address is cast to the type in OpenSSL's header. The
    // null test matters: glibc takes a null handle as RTLD_DEFAULT, and dlsym would then search
    // the global scope instead of failing.
    const auto find = [&]<class F>(F& slot, void* library, const char* name) {
        slot = library != nullptr ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
        complete = complete && slot != nullptr;
    };
    // Starts with all pointers null. A member added to the struct needs its own line below, or it
    // stays null without `complete` noticing.
    OpenSslCalls found{};
    find(found.SSL_get_version, ssl, "SSL_get_version");
    find(found.SSL_get_current_cipher, ssl, "SSL_get_current_cipher");
    find(found.SSL_CIPHER_get_name, ssl, "SSL_CIPHER_get_name");
    find(found.SSL_get0_peer_certificate, ssl, "SSL_get0_peer_certificate");
    find(found.SSL_get_peer_cert_chain, ssl, "SSL_get_peer_cert_chain");
    find(found.X509_get_subject_name, crypto, "X509_get_subject_name");
    find(found.X509_get_issuer_name, crypto, "X509_get_issuer_name");
    find(found.X509_get0_notAfter, crypto, "X509_get0_notAfter");
    find(found.X509_get0_notBefore, crypto, "X509_get0_notBefore");
    find(found.X509_STORE_new, crypto, "X509_STORE_new");
    find(found.X509_STORE_free, crypto, "X509_STORE_free");
    find(found.X509_STORE_load_file, crypto, "X509_STORE_load_file");
    find(found.X509_STORE_load_path, crypto, "X509_STORE_load_path");
    find(found.X509_STORE_CTX_new, crypto, "X509_STORE_CTX_new");
    find(found.X509_STORE_CTX_free, crypto, "X509_STORE_CTX_free");
    find(found.X509_STORE_CTX_init, crypto, "X509_STORE_CTX_init");
    find(found.X509_STORE_CTX_set_purpose, crypto, "X509_STORE_CTX_set_purpose");
    find(found.X509_STORE_CTX_get0_param, crypto, "X509_STORE_CTX_get0_param");
    find(found.X509_STORE_CTX_set_ex_data, crypto, "X509_STORE_CTX_set_ex_data");
    find(found.X509_STORE_CTX_get_ex_data, crypto, "X509_STORE_CTX_get_ex_data");
    find(found.X509_STORE_CTX_get_error, crypto, "X509_STORE_CTX_get_error");
    find(found.X509_STORE_CTX_set_verify_cb, crypto, "X509_STORE_CTX_set_verify_cb");
    find(found.X509_VERIFY_PARAM_set1_ip_asc, crypto, "X509_VERIFY_PARAM_set1_ip_asc");
    find(found.X509_VERIFY_PARAM_set1_host, crypto, "X509_VERIFY_PARAM_set1_host");
    find(found.X509_verify_cert, crypto, "X509_verify_cert");
    find(found.X509_verify_cert_error_string, crypto, "X509_verify_cert_error_string");
    find(found.X509_get0_pubkey, crypto, "X509_get0_pubkey");
    find(found.X509_digest, crypto, "X509_digest");
    find(found.X509_NAME_print_ex, crypto, "X509_NAME_print_ex");
    find(found.ASN1_TIME_to_tm, crypto, "ASN1_TIME_to_tm");
    find(found.BIO_new, crypto, "BIO_new");
    find(found.BIO_s_mem, crypto, "BIO_s_mem");
    find(found.BIO_ctrl, crypto, "BIO_ctrl");
    find(found.BIO_free, crypto, "BIO_free");
    find(found.EVP_sha256, crypto, "EVP_sha256");
    find(found.EVP_EncodeBlock, crypto, "EVP_EncodeBlock");
    find(found.SHA256, crypto, "SHA256");
    find(found.i2d_PUBKEY, crypto, "i2d_PUBKEY");
    find(found.CRYPTO_free, crypto, "CRYPTO_free");
    // The references taken here keep them loaded with libcurl, which never unloads.
    if (!complete) {
        // Either handle may be null here, and one that is not holds a reference that must be given
        // back.
        if (ssl != nullptr) ::dlclose(ssl);
        if (crypto != nullptr) ::dlclose(crypto);
        return std::nullopt;
    }
    return found;
}

} // namespace

std::expected<CurlLibrary, std::string> open_curl_library(const char* file) {
    // RTLD_NOW makes unresolved symbols fail here, where the error can be returned, rather than at
    // the first call that needs them.
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::unexpected(load_error(file));
    const char* missing = nullptr;
    // Keeps the first name not found and goes on. The name is a literal of this program, so it is
    // still readable after the library is closed.
    const auto find = [&]<class F>(F& slot, const char* name) {
        slot = reinterpret_cast<F>(::dlsym(library, name));
        if (slot == nullptr && missing == nullptr) missing = name;
    };
    CurlLibrary found{};
    find(found.global_init, "curl_global_init");
    find(found.easy_init, "curl_easy_init");
    find(found.easy_cleanup, "curl_easy_cleanup");
    find(found.easy_setopt, "curl_easy_setopt");
    find(found.easy_getinfo, "curl_easy_getinfo");
    find(found.easy_perform, "curl_easy_perform");
    find(found.easy_strerror, "curl_easy_strerror");
    find(found.multi_init, "curl_multi_init");
    find(found.multi_cleanup, "curl_multi_cleanup");
    find(found.multi_add_handle, "curl_multi_add_handle");
    find(found.multi_remove_handle, "curl_multi_remove_handle");
    find(found.multi_perform, "curl_multi_perform");
    find(found.multi_poll, "curl_multi_poll");
    find(found.multi_info_read, "curl_multi_info_read");
    find(found.share_init, "curl_share_init");
    find(found.share_setopt, "curl_share_setopt");
    find(found.slist_append, "curl_slist_append");
    find(found.slist_free_all, "curl_slist_free_all");
    find(found.url, "curl_url");
    find(found.url_cleanup, "curl_url_cleanup");
    find(found.url_set, "curl_url_set");
    find(found.url_get, "curl_url_get");
    find(found.free, "curl_free");
    if (missing != nullptr) {
        ::dlclose(library);
        return std::unexpected(std::string(file) + " has no " + missing);
    }
    // Has to follow the dlopen of libcurl, since RTLD_NOLOAD finds only what is already in the
    // process.
    found.openssl = find_openssl();
    return found;
}

const std::expected<CurlLibrary, std::string>& curl_library() {
    // Initialised once, by the first send on any thread while the others wait: libcurl's global
    // set-up is not safe to race.
    static const std::expected<CurlLibrary, std::string> library =
        []() -> std::expected<CurlLibrary, std::string> {
        auto opened = open_curl_library(CURL_FILE);
        if (!opened)
            return std::unexpected("other: the HTTP client library could not be loaded: " + opened.error());
        // A failure here is final for the process: the static keeps the error, so no later call
        // tries again, and the opened library stays mapped.
        if (opened->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return std::unexpected(std::string("other: the HTTP client could not be initialised"));
        return opened;
    }();
    return library;
}

// Dereferencing an expected that holds an error is undefined behaviour, and nothing here tests for
// it.
const CurlLibrary& curl() { return *curl_library(); }

} // namespace larkspan
