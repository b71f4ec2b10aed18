// Several sends from one tab at once, each on its own worker as the send flow starts them: the
// server holds every request until all have arrived, so the exchanges, the history appends and the
// posts really overlap.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "http/transport.hpp"
#include "storage/history.hpp"
#include "support/temp_environment.hpp"
#include "ui/send_job.hpp"

namespace larkspan {
namespace {

using ui::PostOutcome;
using ui::send_worker;

// Eight threads each run send_worker against a local server whose handler blocks until all eight
// requests are in. The outcomes come back through a callback into one locked list, and the test
// then compares that list and the history log with what was sent. The number n ties a send
// together: it is in the URL, comes back in the body and sets the entry's timestamp.
constexpr int SENDS = 8;
constexpr std::uint64_t TAB_ID = 3;

class TogetherServer {
  public:
    TogetherServer() {
        // A held request occupies one of the server's threads, so the server needs at least SENDS
        // of them for the last request to get in.
        server_.Get("/together", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            ++arrived_;
            // Requests now inside the handler. When nobody is answered before the eighth arrives,
            // the peak is 8 - 0 = 8.
            most_at_once_ = std::max(most_at_once_, arrived_ - answered_);
            changed_.notify_all();
            // Waiting gives up the mutex, which lets the next request be counted. After 20 seconds
            // a request is answered anyway, so a missing one lowers the peak instead of hanging
            // the test.
            changed_.wait_for(lock, std::chrono::seconds(20), [&] { return arrived_ >= SENDS; });
            ++answered_;
            response.set_content("{\"n\":" + request.get_param_value("n") + ",\"tab\":\"" +
                                     request.get_header_value("X-Tab") + "\"}",
                                 "application/json");
        });
        // Bound before the thread starts, so url() has the real port once the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    TogetherServer(const TogetherServer&) = delete;
    TogetherServer& operator=(const TogetherServer&) = delete;
    ~TogetherServer() {
        // Ends listen_after_bind, which the join depends on.
        server_.stop();
        thread_.join();
    }

    std::string url(int n) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/together?n=" + std::to_string(n);
    }
    int most_at_once() {
        std::lock_guard lock(mutex_);
        return most_at_once_;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    int answered_ = 0;
    int most_at_once_ = 0;
};

struct Delivered {
    std::uint64_t tab_id = 0;
    SendOutcome outcome;
};

class SendConcurrency : public test::TempEnvironmentTest {
  protected:
    SendConcurrency() : TempEnvironmentTest("larkspan-concurrency") {}
    void SetUp() override {
        // A proxy set in the caller's environment could divert the loopback requests. This happens
        // before the workers start, as the environment must not change while other threads read
        // it.
        for (const char* name :
             {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"})
            ::unsetenv(name);
    }
};

TEST_F(SendConcurrency, SendsFromOneTabOverlapAndEachOneIsLoggedAndPostedOnce) {
    TogetherServer server;
    std::mutex delivered_mutex;
    std::vector<Delivered> delivered;
    // Called on the workers' threads, hence the lock.
    const PostOutcome post = [&](std::uint64_t tab_id, SendOutcome outcome) {
        std::lock_guard lock(delivered_mutex);
        delivered.push_back({tab_id, std::move(outcome)});
    };

    std::vector<std::thread> workers;
    for (int n = 0; n < SENDS; ++n) {
        OutgoingRequest request;
        request.method = "GET";
        request.url = server.url(n);
        request.headers = {{"X-Tab", std::to_string(TAB_ID)}};
        HistoryEntry entry;
        entry.timestamp = 1734739200 + n;
        entry.method = request.method;
        entry.url = request.url;
        entry.body_type = "None";
        TransportOptions options;
        // Longer than the server's 20 second hold, so the server gives up first.
        options.overall_limit = std::chrono::seconds(30);
        workers.emplace_back(send_worker, std::move(request), std::move(entry), TAB_ID, post, options);
    }
    // Once all workers have ended, the list can be read without its mutex.
    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ(server.most_at_once(), SENDS);
    ASSERT_EQ(delivered.size(), std::size_t{SENDS});
    std::set<std::string> bodies;
    for (const auto& d : delivered) {
        EXPECT_EQ(d.tab_id, TAB_ID);
        ASSERT_TRUE(d.outcome.has_value()) << d.outcome.error();
        EXPECT_EQ(d.outcome->status, 200);
        bodies.insert(d.outcome->body);
    }
    // Sends finish in no fixed order, so the bodies are compared as sets. With eight outcomes,
    // equal sets mean that none is missing or doubled.
    std::set<std::string> expected;
    for (int n = 0; n < SENDS; ++n)
        expected.insert("{\"n\":" + std::to_string(n) + ",\"tab\":\"3\"}");
    EXPECT_EQ(bodies, expected);

    const auto history = load_history();
    ASSERT_EQ(history.size(), std::size_t{SENDS});
    std::set<std::int64_t> logged;
    for (const auto& e : history) {
        // The entry was handed over with no status or elapsed time set, so the worker must have
        // filled them in.
        EXPECT_EQ(e.status, std::optional<std::uint16_t>(200));
        EXPECT_TRUE(e.elapsed_ms.has_value());
        EXPECT_FALSE(e.error.has_value()) << *e.error;
        // Takes n back out of the timestamp, which shows that the entry kept its own URL.
        EXPECT_EQ(e.url, server.url(static_cast<int>(e.timestamp - 1734739200)));
        logged.insert(e.timestamp);
    }
    EXPECT_EQ(logged.size(), std::size_t{SENDS});
}

} // namespace
} // namespace larkspan
