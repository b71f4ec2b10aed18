#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "http/loopback_server.hpp"
#include "http/transport.hpp"
#include "storage/history.hpp"
#include "support/temp_environment.hpp"
#include "ui/send_job.hpp"

using namespace larkspan;
using namespace larkspan::testing;
using larkspan::ui::PostOutcome;
using larkspan::ui::send_worker;

namespace {

using larkspan::test::TempFolder;

void clear_proxy_environment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
}

TEST(Tls, SelfSignedPeerIsRefused) {
    clear_proxy_environment();
    TempFolder folder("larkspan-http");
    ASSERT_FALSE(folder.path().empty());
    const auto key = folder.path() / "key.pem";
    const auto cert = folder.path() / "cert.pem";
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key.string() + "' -out '" + cert.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    std::mutex mutex;
    int served = 0;
    server.Get("/", [&](const httplib::Request&, httplib::Response& response) {
        std::lock_guard hold(mutex);
        ++served;
        response.set_content("secret", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listener([&] { server.listen_after_bind(); });

    const auto outcome =
        send_request({"GET", "https://127.0.0.1:" + std::to_string(port) + "/", {}, {}, std::nullopt});
    server.stop();
    listener.join();
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().starts_with("tls: ")) << outcome.error();
    EXPECT_NE(outcome.error().find("certificate"), std::string::npos) << outcome.error();
    EXPECT_EQ(served, 0);
}

class Worker : public larkspan::test::TempEnvironmentTest {
  protected:
    Worker() : TempEnvironmentTest("larkspan-http") {}
    void SetUp() override { clear_proxy_environment(); }

    struct Posted {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<std::pair<std::uint64_t, SendOutcome>> value;
    };

    // The worker shares the record, so a test that gives up waiting leaves it nothing dangling.
    static PostOutcome post_to(const std::shared_ptr<Posted>& posted) {
        return [posted](std::uint64_t tab_id, SendOutcome outcome) {
            std::lock_guard hold(posted->mutex);
            posted->value.emplace(tab_id, std::move(outcome));
            posted->arrived.notify_all();
        };
    }

    static bool wait(Posted& posted) {
        std::unique_lock hold(posted.mutex);
        return posted.arrived.wait_for(hold, std::chrono::seconds(20),
                                       [&] { return posted.value.has_value(); });
    }
};

TEST_F(Worker, CompletesTheEntryLogsItAndPostsOnADetachedThread) {
    LoopbackServer server([](const ReceivedRequest&, LoopbackServer&) {
        return http_response(404, "Not Found", {{"Content-Type", "application/json"}}, "{}");
    });
    HistoryEntry entry;
    entry.timestamp = 1'700'000'000;
    entry.method = "GET";
    entry.url = server.url("/missing");
    auto posted = std::make_shared<Posted>();
    std::thread(send_worker, OutgoingRequest{"GET", entry.url, {}, {}, std::nullopt}, entry, 7,
                post_to(posted), TransportOptions{})
        .detach();
    ASSERT_TRUE(wait(*posted));
    EXPECT_EQ(posted->value->first, 7u);
    ASSERT_TRUE(posted->value->second);
    EXPECT_EQ(posted->value->second->status, 404);

    const auto history = load_history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].status, std::optional<std::uint16_t>(404));
    ASSERT_TRUE(history[0].elapsed_ms);
    EXPECT_EQ(*history[0].elapsed_ms,
              static_cast<std::uint64_t>(posted->value->second->elapsed.count() / 1'000'000));
    EXPECT_FALSE(history[0].error);
    EXPECT_EQ(history[0].url, entry.url);
}

TEST_F(Worker, SeveralWorkersAtOnce) {
    LoopbackServer server(
        [](const ReceivedRequest&, LoopbackServer&) { return http_response(200, "OK", {}, "x"); });
    constexpr int COUNT = 8;
    struct Arrivals {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<std::uint64_t> tabs;
    };
    auto arrivals = std::make_shared<Arrivals>();
    for (int i = 1; i <= COUNT; ++i) {
        HistoryEntry entry;
        entry.method = "GET";
        entry.url = server.url("/" + std::to_string(i));
        std::thread(send_worker, OutgoingRequest{"GET", entry.url, {}, {}, std::nullopt}, entry,
                    static_cast<std::uint64_t>(i),
                    PostOutcome([arrivals](std::uint64_t tab_id, SendOutcome outcome) {
                        std::lock_guard hold(arrivals->mutex);
                        if (outcome) arrivals->tabs.push_back(tab_id);
                        arrivals->arrived.notify_all();
                    }),
                    TransportOptions{})
            .detach();
    }
    std::vector<std::uint64_t> tabs;
    {
        std::unique_lock hold(arrivals->mutex);
        ASSERT_TRUE(arrivals->arrived.wait_for(hold, std::chrono::seconds(30),
                                               [&] { return arrivals->tabs.size() == COUNT; }));
        tabs = arrivals->tabs;
    }
    std::ranges::sort(tabs);
    EXPECT_EQ(tabs, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    const auto history = load_history();
    ASSERT_EQ(history.size(), static_cast<std::size_t>(COUNT));
    for (const auto& entry : history)
        EXPECT_EQ(entry.status, std::optional<std::uint16_t>(200));
}

TEST_F(Worker, FailureIsLoggedAsErrorAndAHistoryFaultGoesToStandardError) {
    HistoryEntry entry;
    entry.method = "GET";
    entry.url = " ";
    auto posted = std::make_shared<Posted>();
    send_worker({"GET", " ", {}, {}, std::nullopt}, entry, 3, post_to(posted));
    ASSERT_TRUE(posted->value);
    ASSERT_FALSE(posted->value->second);
    EXPECT_EQ(posted->value->second.error(), "Enter a request URL.");
    const auto history = load_history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].error, std::optional<std::string>("Enter a request URL."));
    EXPECT_FALSE(history[0].status);
    EXPECT_FALSE(history[0].elapsed_ms);

    // A data folder that cannot be made: the send still posts its outcome.
    const auto blocker = environment().root() / "file";
    std::ofstream(blocker) << "x";
    ::setenv("LOCALAPPDATA", blocker.c_str(), 1);
    auto again = std::make_shared<Posted>();
    ::testing::internal::CaptureStderr();
    send_worker({"GET", " ", {}, {}, std::nullopt}, entry, 4, post_to(again));
    const std::string stderr_text = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(again->value);
    EXPECT_EQ(again->value->first, 4u);
    EXPECT_TRUE(stderr_text.starts_with("failed to save history: ")) << stderr_text;
    EXPECT_TRUE(stderr_text.ends_with("\n"));
    EXPECT_EQ(std::count(stderr_text.begin(), stderr_text.end(), '\n'), 1);
}

} // namespace
