#pragma once
// A loopback HTTP server for the send tests, running in the test process.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace larkspan::ui_test {

inline constexpr std::string_view SMALL_JSON = R"({"b":1,"a":[true,null]})";

class SendServer {
  public:
    SendServer() {
        server_.Get("/json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(SMALL_JSON), "application/json");
        });
        server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            if (res.status != 304) res.set_content("status body", "text/plain");
        });
        // Held until the test releases it; the n-th arrival answers "reply n".
        server_.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            const int ticket = ++arrived_;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(20), [&] { return released_ >= ticket; });
            res.set_content("reply " + std::to_string(ticket), "text/plain");
        });
        // One request per connection: the transport keeps connections for reuse, and the server's
        // stop would otherwise wait out each kept connection's five-second keep-alive.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    SendServer(const SendServer&) = delete;
    SendServer& operator=(const SendServer&) = delete;
    ~SendServer() {
        release(1000);
        server_.stop();
        thread_.join();
    }

    std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    int arrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    // Lets the held requests up to the n-th one answer.
    void release(int count) {
        std::lock_guard lock(mutex_);
        released_ = count;
        changed_.notify_all();
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    int released_ = 0;
};

} // namespace larkspan::ui_test
