// One GET in a process of its own, for the tests of when libcurl is opened:
//   http_send_once <url>
// prints whether libcurl is loaded before the send, the status or the failure text, and whether it
// is loaded after; exits with 0 when the send got a response.
#include <dlfcn.h>

#include <cstdio>

#include "http/transport.hpp"

namespace {

const char* loaded() {
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (library == nullptr) return "no";
    ::dlclose(library); // the reference RTLD_NOLOAD took
    return "yes";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::printf("before: %s\n", loaded());
    const auto outcome = larkspan::send_request({.method = "GET", .url = argv[1], .query_pairs = {}, .headers = {},
                                                 .body = std::nullopt});
    if (outcome)
        std::printf("status: %u\n", static_cast<unsigned>(outcome->status));
    else
        std::printf("failure: %s\n", outcome.error().c_str());
    std::printf("after: %s\n", loaded());
    return outcome ? 0 : 1;
}
