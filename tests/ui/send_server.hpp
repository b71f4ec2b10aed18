#pragma once
// A loopback HTTP server for the send tests, running in the test process.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "ui/loopback_run.hpp"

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
        run_.emplace(server_);
    }
    SendServer(const SendServer&) = delete;
    SendServer& operator=(const SendServer&) = delete;
    ~SendServer() {
        release(1000);
    }

    std::string url(std::string_view path) const {
        return run_->url(path);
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
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    int released_ = 0;
    std::optional<LoopbackRun> run_; // last: stops the server before the members above go
};

} // namespace larkspan::ui_test
