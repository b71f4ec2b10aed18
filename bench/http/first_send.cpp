// The first send of a fresh process against the second one, to see what the first use of the
// HTTP client adds (libcurl opened and set up on the first send). Prints
//   first_us <n> second_us <n>
// Each send is a small GET on a new loopback connection to a server thread of this process; the
// server is plain sockets, so that nothing of the HTTP client's chain is mapped before the first
// send. Run many fresh processes and take medians (first_send.sh).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "http/transport.hpp"

namespace {

// Answers `count` connections, one request each, then returns.
void serve(int listener, int count) {
    static constexpr std::string_view ANSWER =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\nConnection: close\r\n\r\n"
        "{\"ok\":true}";
    for (int i = 0; i < count; ++i) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) return;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        (void)!::write(fd, ANSWER.data(), ANSWER.size());
        ::close(fd);
    }
}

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
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    std::thread server(serve, listener, 2);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/small";
    const long long first = send_us(url);
    const long long second = send_us(url);
    server.join();
    ::close(listener);
    if (first < 0 || second < 0) return 1;
    std::printf("first_us %lld second_us %lld\n", first, second);
    return 0;
}
