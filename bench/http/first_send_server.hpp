#pragma once
// The loopback server of the first-send benchmarks: plain sockets on a thread of the benchmark's
// own process, so that nothing of the HTTP client's chain is mapped before the first send.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace larkspan::bench {

class FirstSendServer {
  public:
    // Answers `count` connections, one request each, each with a body of its own (a card skips a
    // text equal to the one it shows), then stops.
    explicit FirstSendServer(int count) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, count] { serve(count); });
    }
    FirstSendServer(const FirstSendServer&) = delete;
    FirstSendServer& operator=(const FirstSendServer&) = delete;
    ~FirstSendServer() {
        if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR); // a send that failed leaves accept waiting
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    bool ok() const { return port_ != 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/small"; }

  private:
    void serve(int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            const std::string body = "{\"ok\":true,\"n\":" + std::to_string(i) + "}";
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            (void)!::write(fd, answer.data(), answer.size());
            ::close(fd);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace larkspan::bench
