// The first send of a fresh process against the second one, to see what the first use of the
// HTTP client adds (libcurl opened and set up on the first send). Prints
//   first_us <n> second_us <n>
// Each send is a small GET on a new loopback connection to a server thread of this process
// (first_send_server.hpp). Run many fresh processes and take medians (first_send.sh).
#include <chrono>
#include <cstdio>
#include <string>

#include "first_send_server.hpp"
#include "http/transport.hpp"

namespace {

long long send_us(const std::string& url) {
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = larkspan::send_request({.method = "GET", .url = url, .query_pairs = {}, .headers = {},
                                                 .body = std::nullopt});
    const auto spent = std::chrono::steady_clock::now() - start;
    if (!outcome || outcome->status != 200) {
        std::fprintf(stderr, "send failed: %s\n", outcome ? "unexpected status" : outcome.error().c_str());
        return -1;
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(spent).count();
}

} // namespace

int main() {
    larkspan::bench::FirstSendServer server(2);
    if (!server.ok()) return 1;
    const long long first = send_us(server.url());
    const long long second = send_us(server.url());
    if (first < 0 || second < 0) return 1;
    std::printf("first_us %lld second_us %lld\n", first, second);
    return 0;
}
