#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the transport tests: one request per connection,
// recorded byte for byte, answered with whatever raw bytes the test's handler returns.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace larkspan::testing {

struct ReceivedRequest {
    std::string request_line;
    std::vector<std::string> header_lines; // as received, in order
    std::string body;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// A complete response with Content-Length and Connection: close added.
[[nodiscard]] std::string http_response(int status, std::string_view reason, const Fields& headers,
                                        std::string_view body);

[[nodiscard]] std::string gzip(std::string_view bytes);

class LoopbackServer {
  public:
    using Handler = std::function<std::string(const ReceivedRequest&, LoopbackServer&)>;
    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] std::string url(std::string_view path) const;
    [[nodiscard]] std::vector<ReceivedRequest> requests() const;
    [[nodiscard]] int connections() const { return connections_.load(); }

    // Waits for `time`, or less when the server is being stopped.
    void pause(std::chrono::milliseconds time);

  private:
    void accept_loop();
    void serve(int fd);

    Handler handler_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<ReceivedRequest> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

} // namespace larkspan::testing
