/*
 * Turns the result code of a failed libcurl transfer into one line of text with a single switch.
 * Some codes get a fixed text, others a prefix in front of libcurl's detail. Where one code covers
 * several causes, the flags and counters that travel in the same CurlFailure decide between them,
 * so the order of the tests inside such a case matters. A code without a case of its own is
 * reported as "other: " with the detail.
 */
#include "http/curl_failure.hpp"

#include <string_view>

#include "http/transport.hpp"

namespace larkspan {

std::string curl_failure_text(const CurlFailure& f) {
    const std::string& detail = f.detail;
    switch (f.code) {
    case CURLE_ABORTED_BY_CALLBACK: // only the cancel token's check aborts
        return "cancelled";
    case CURLE_OPERATION_TIMEDOUT:
        return "timeout: global";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "host not found";
    case CURLE_COULDNT_CONNECT:
        return "connection failed";
    case CURLE_TOO_MANY_REDIRECTS:
        return "too many redirects";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "invalid proxy url";
    case CURLE_PROXY:
        return "CONNECT proxy failed: " + detail;
    case CURLE_URL_MALFORMAT:
        return "bad uri: " + detail;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Our own check admits only HTTP URLs, so after a redirect this is a Location we refuse.
        return f.redirects > 0 ? std::string("redirect failed") : "protocol: " + detail;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return "tls: " + detail;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_RANGE_ERROR:
        return "protocol: " + detail;
    case CURLE_BAD_CONTENT_ENCODING:
        // Without a recorded encoding the text falls back to "gzip".
        return (f.content_encoding.empty() ? std::string("gzip") : f.content_encoding) +
               " decompression failed: " + detail;
    // libcurl reports a write error when a callback takes fewer bytes than it was offered, so the
    // flags tell which callback stopped. With neither flag set, only the detail is left to show.
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        if (f.body_too_large || f.code == CURLE_FILESIZE_EXCEEDED)
            return "failed to read response body: the response body is larger than request limit: " +
                   std::to_string(f.body_limit);
        if (f.header_too_big)
            return "response header is too big: " + std::to_string(f.header_bytes) + " > " +
                   std::to_string(HEADER_BLOCK_LIMIT);
        return "other: " + detail;
    // With 1000 header bytes counted and libcurl's cap of 102400, the text reports 103400. Before
    // the first header byte, or once the body has begun, the code keeps its plain meaning.
    case CURLE_OUT_OF_MEMORY:
        // libcurl refuses a header line longer than its own cap before our callback sees it, and
        // says no more than "Out of memory": the line it gave up on held at least the cap.
        if (f.header_bytes > 0 && !f.in_body)
            return "response header is too big: " + std::to_string(f.header_bytes + CURL_MAX_HTTP_HEADER) +
                   " > " + std::to_string(HEADER_BLOCK_LIMIT);
        return "other: " + detail;
    case CURLE_PARTIAL_FILE:
        return "failed to read response body: " + detail;
    case CURLE_RECV_ERROR:
        // Tested before in_body, so that a refused tunnel gets the same prefix as CURLE_PROXY.
        if (std::string_view(detail).starts_with("CONNECT tunnel failed"))
            return "CONNECT proxy failed: " + detail;
        if (f.in_body) return "failed to read response body: " + detail;
        return "io: " + detail;
    case CURLE_SEND_ERROR:
        return "io: " + detail;
    default:
        return "other: " + detail;
    }
}

} // namespace larkspan
