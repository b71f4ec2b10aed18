#pragma once
// libcurl, opened on the first send instead of at exec. Its chain (OpenSSL, GnuTLS through
// librtmp, Kerberos, LDAP, libssh2, p11-kit, ...) cost the first window about 5.5 MiB and a large
// share of the dynamic loader's start-up work, and no window needs it before a request goes out.
// Every pointer has the type of the declaration in libcurl's (or OpenSSL's) own header, so a call
// through it is checked as a direct call would be.
#include <expected>
#include <optional>
#include <string>

#include <curl/curl.h>
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace larkspan {

// OpenSSL's calls on the TLS session that libcurl hands out, named as OpenSSL names them.
struct OpenSslCalls {
    decltype(&::SSL_get_version) SSL_get_version;
    decltype(&::SSL_get_current_cipher) SSL_get_current_cipher;
    decltype(&::SSL_CIPHER_get_name) SSL_CIPHER_get_name;
    decltype(&::SSL_get0_peer_certificate) SSL_get0_peer_certificate;
    decltype(&::SSL_get_peer_cert_chain) SSL_get_peer_cert_chain;
    decltype(&::X509_get_subject_name) X509_get_subject_name;
    decltype(&::X509_get_issuer_name) X509_get_issuer_name;
    decltype(&::X509_get0_notAfter) X509_get0_notAfter;
    decltype(&::X509_get0_notBefore) X509_get0_notBefore;
    decltype(&::X509_STORE_new) X509_STORE_new;
    decltype(&::X509_STORE_free) X509_STORE_free;
    decltype(&::X509_STORE_load_file) X509_STORE_load_file;
    decltype(&::X509_STORE_load_path) X509_STORE_load_path;
    decltype(&::X509_STORE_CTX_new) X509_STORE_CTX_new;
    decltype(&::X509_STORE_CTX_free) X509_STORE_CTX_free;
    decltype(&::X509_STORE_CTX_init) X509_STORE_CTX_init;
    decltype(&::X509_STORE_CTX_set_purpose) X509_STORE_CTX_set_purpose;
    decltype(&::X509_STORE_CTX_get0_param) X509_STORE_CTX_get0_param;
    decltype(&::X509_STORE_CTX_set_ex_data) X509_STORE_CTX_set_ex_data;
    decltype(&::X509_STORE_CTX_get_ex_data) X509_STORE_CTX_get_ex_data;
    decltype(&::X509_STORE_CTX_get_error) X509_STORE_CTX_get_error;
    decltype(&::X509_STORE_CTX_set_verify_cb) X509_STORE_CTX_set_verify_cb;
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc;
    decltype(&::X509_VERIFY_PARAM_set1_host) X509_VERIFY_PARAM_set1_host;
    decltype(&::X509_verify_cert) X509_verify_cert;
    decltype(&::X509_verify_cert_error_string) X509_verify_cert_error_string;
    decltype(&::X509_get0_pubkey) X509_get0_pubkey;
    decltype(&::X509_digest) X509_digest;
    decltype(&::X509_NAME_print_ex) X509_NAME_print_ex;
    decltype(&::ASN1_TIME_to_tm) ASN1_TIME_to_tm;
    decltype(&::BIO_new) BIO_new;
    decltype(&::BIO_s_mem) BIO_s_mem;
    decltype(&::BIO_ctrl) BIO_ctrl; // BIO_get_mem_data is a macro over it
    decltype(&::BIO_free) BIO_free;
    decltype(&::EVP_sha256) EVP_sha256;
    decltype(&::EVP_EncodeBlock) EVP_EncodeBlock;
    decltype(&::SHA256) SHA256;
    decltype(&::i2d_PUBKEY) i2d_PUBKEY;
    decltype(&::CRYPTO_free) CRYPTO_free; // OPENSSL_free is a macro over it
};

// libcurl's calls, each named as libcurl names it without its "curl_" (three of them are
// type-checking macros in its header, which a member of the same name would set off).
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_share_init) share_init;
    decltype(&curl_share_setopt) share_setopt;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_url) url;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_free) free;
    // Present when libcurl itself brought OpenSSL in (its TLS backend), else absent: then a
    // response has no TLS details and no certificate can be read, and sends work as before.
    std::optional<OpenSslCalls> openssl;
};

// Opens `file` and finds every call in it, without setting libcurl up; a missing library or call is
// the failure's text. The library stays loaded for the life of the process when it opened.
[[nodiscard]] std::expected<CurlLibrary, std::string> open_curl_library(const char* file);

// libcurl opened and set up (curl_global_init) by the first caller on any thread; every later call
// gets the same answer. The failure reads as a send's failure text.
[[nodiscard]] const std::expected<CurlLibrary, std::string>& curl_library();

// The library, for code that runs only after curl_library() succeeded (on a handle it made).
[[nodiscard]] const CurlLibrary& curl();

} // namespace larkspan
