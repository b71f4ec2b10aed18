#pragma once
// Serves a test server's routes on 127.0.0.1 from a thread of its own until destroyed.
#include <httplib.h>

#include <optional> // its owners hold it in one, to start it after their routes
#include <string>
#include <string_view>
#include <thread>

namespace larkspan::ui_test {

// Start it once the routes are in place, and keep it as the owner's last member, so that it stops
// the server before the state its handlers use goes. One request per connection: the transport
// keeps connections for reuse, and a stop would otherwise wait out each kept connection's
// five-second keep-alive.
class LoopbackRun {
  public:
    explicit LoopbackRun(httplib::Server& server) : server_(server) {
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    LoopbackRun(const LoopbackRun&) = delete;
    LoopbackRun& operator=(const LoopbackRun&) = delete;
    ~LoopbackRun() {
        server_.stop();
        thread_.join();
    }
    std::string authority() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url(std::string_view path) const { return "http://" + authority() + std::string(path); }

  private:
    httplib::Server& server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace larkspan::ui_test
