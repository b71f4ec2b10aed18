// The two ends of the streamed-body benchmark (bench/http/stream_memory.sh), each its own process
// so that /usr/bin/time measures the receiver alone:
//   bench_http_stream_once serve BYTES          listens on 127.0.0.1, prints the port, answers one
//                                               GET with BYTES bytes, then ends (or after 120 s
//                                               without a client)
//   bench_http_stream_once fetch URL FOLDER     sends through the transport with no body limit and
//                                               FOLDER as the spool folder; prints the size and
//                                               seconds, and removes the file
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "http/transport.hpp"

namespace {

bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

int serve(unsigned long long bytes) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 1;
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 120'000) != 1) return 1; // bounded: nobody came
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0) return 1;
    char request[8192];
    (void)::recv(client, request, sizeof request, 0); // one small GET; its content does not matter
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(bytes) + "\r\nConnection: close\r\n\r\n";
    std::string block(1 << 20, 'x');
    for (std::size_t i = 0; i < block.size(); i += 64)
        block[i] = '\n';
    if (!send_all(client, head)) return 1;
    for (unsigned long long left = bytes; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<unsigned long long>(left, block.size()));
        if (!send_all(client, std::string_view(block).substr(0, n))) return 1;
        left -= n;
    }
    ::close(client);
    ::close(listener);
    return 0;
}

int fetch(const char* url, const char* folder) {
    larkspan::TransportOptions options;
    options.body_limit = std::nullopt;
    options.spool_folder = folder;
    options.overall_limit = std::chrono::minutes(5);
    const auto start = std::chrono::steady_clock::now();
    auto outcome = larkspan::send_request({"GET", url, {}, {}, std::nullopt}, options);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (!outcome) {
        std::fprintf(stderr, "%s\n", outcome.error().c_str());
        return 1;
    }
    std::printf("%llu bytes in %.2f s, on disk: %s\n", static_cast<unsigned long long>(outcome->body_size),
                seconds.count(), outcome->body_file ? "yes" : "no");
    if (outcome->body_file) std::filesystem::remove(outcome->body_file->path);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 3) return serve(std::strtoull(argv[2], nullptr, 10));
    if (mode == "fetch" && argc == 4) return fetch(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s serve BYTES | fetch URL FOLDER\n", argv[0]);
    return 2;
}
