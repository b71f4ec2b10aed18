// The request settings reach the transport: each one changes what a send to a loopback server
// does, straight through the transport's options and through a send from the window.
#include <gtest/gtest.h>

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "storage/data_file.hpp"
#include "ui/loopback_run.hpp"
#include "ui/request_settings.hpp"
#include "ui/send_support.hpp"

namespace larkspan::ui_test {
namespace {

// Redirects of every length, and a route that holds its request until the server stops.
class SettingsServer {
  public:
    SettingsServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        // /hop/n redirects n more times, then answers.
        server_.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0) return res.set_content("arrived", "text/plain");
            res.status = 302;
            res.set_header("Location", "/hop/" + std::to_string(left - 1));
            res.set_content("moved", "text/plain");
        });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            stopping_changed_.wait_for(lock, std::chrono::seconds(20), [&] { return stopping_; });
            res.set_content("late", "text/plain");
        });
        run_.emplace(server_);
    }
    SettingsServer(const SettingsServer&) = delete;
    SettingsServer& operator=(const SettingsServer&) = delete;
    ~SettingsServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            stopping_changed_.notify_all();
        }
    }
    std::string url(std::string_view path) const {
        return run_->url(path);
    }

  private:
    httplib::Server server_;
    std::mutex mutex_;
    std::condition_variable stopping_changed_;
    bool stopping_ = false;
    std::optional<LoopbackRun> run_; // last: stops the server before the members above go
};

OutgoingRequest get(std::string url) {
    OutgoingRequest request;
    request.method = "GET";
    request.url = std::move(url);
    return request;
}

TEST(RequestSettingsOptions, EachSettingReachesItsOption) {
    EXPECT_EQ(ui::transport_options_for(RequestSettings{}).overall_limit, TransportOptions{}.overall_limit);
    EXPECT_EQ(ui::transport_options_for(RequestSettings{}).proxy, std::nullopt); // the environment's
    EXPECT_EQ(ui::transport_options_for(RequestSettings{}).body_limit, TransportOptions{}.body_limit);

    RequestSettings s;
    s.timeout_seconds = 7;
    s.follow_redirects = false;
    s.max_redirects = 3;
    s.http_version = HttpVersionSetting::Http2;
    s.proxy_url = "socks5://127.0.0.1:1080";
    s.no_proxy_hosts = {"localhost", "", ".internal.test"};
    s.ca_file = "ca.pem";
    s.client_certificate_file = "cert.pem";
    s.client_key_file = "key.pem";
    s.trusted_certificates = {{"a.test", "AB:CD", "sha256//key="}, {"b.test", "01:02", ""}};
    s.body_size_limit = std::nullopt;
    const auto o = ui::transport_options_for(s);
    EXPECT_EQ(o.overall_limit, std::chrono::milliseconds(7000));
    EXPECT_FALSE(o.follow_redirects);
    EXPECT_EQ(o.max_redirects, 3);
    EXPECT_EQ(o.http_version, HttpVersion::Http2);
    EXPECT_EQ(o.proxy, "socks5://127.0.0.1:1080");
    EXPECT_EQ(o.no_proxy, "localhost,.internal.test");
    EXPECT_EQ(o.extra_ca_file, "ca.pem");
    EXPECT_EQ(o.client_certificate, "cert.pem");
    EXPECT_EQ(o.client_key, "key.pem");
    EXPECT_EQ(o.body_limit, std::nullopt); // no limit
    // A fingerprint without its pin cannot be checked in the handshake, so it trusts nothing.
    EXPECT_EQ(o.trusted_certificates, (std::vector<TrustedCertificate>{{"a.test", "sha256//key="}}));

    s.timeout_seconds = 0; // no send without an end
    EXPECT_EQ(ui::transport_options_for(s).overall_limit, std::chrono::milliseconds(1000));
}

TEST(RequestSettingsOptions, TheTransportHonoursThem) {
    SettingsServer server;
    struct Case {
        const char* label;
        RequestSettings settings;
        std::string path;
        std::string expected; // the status, or the failure's text
    };
    RequestSettings no_follow;
    no_follow.follow_redirects = false;
    RequestSettings two_at_most;
    two_at_most.max_redirects = 2;
    RequestSettings one_second;
    one_second.timeout_seconds = 1;
    const Case cases[] = {
        {"redirects followed by default", {}, "/hop/3", "200"},
        {"redirects not followed", no_follow, "/hop/3", "302"},
        {"within the maximum", two_at_most, "/hop/2", "200"},
        {"beyond the maximum", two_at_most, "/hop/3", "too many redirects"},
        {"a server that never answers", one_second, "/stall", "timeout: global"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto outcome = send_request(get(server.url(c.path)), ui::transport_options_for(c.settings));
        EXPECT_EQ(outcome ? std::to_string(outcome->status) : outcome.error(), c.expected);
    }
}

// The window's sends go by the saved file, read once, and by what the dialog puts in force.
class RequestSettingsSendTest : public MainWindowTest {
  protected:
    std::string send_and_wait(const std::string& url) {
        auto t = ui::selected_tab();
        EXPECT_TRUE(t);
        if (!t) return "<no tab>";
        const auto before = history_count();
        auto box = t->UrlBox;
        box.SetText(url);
        click(t->SendButton);
        EXPECT_TRUE(wait_until([&] { return history_count() == before + 1 && shows(t->SendButton); }));
        // Each send has its own URL, so its history line says how it went.
        for (const auto& e : load_history())
            if (e.url == url) return e.status ? std::to_string(*e.status) : e.error.value_or("<none>");
        return "<not in the history>";
    }
    SettingsServer server;
};

TEST_F(RequestSettingsSendTest, ASendGoesByTheSavedSettingsAndTheDialogsReplacement) {
    RequestSettings saved;
    saved.follow_redirects = false;
    ASSERT_TRUE(save_settings(saved).has_value());
    EXPECT_EQ(send_and_wait(server.url("/hop/1")), "302");

    // Kept in memory: a change to the file alone does not reach the next send.
    ASSERT_TRUE(save_settings(RequestSettings{}).has_value());
    EXPECT_EQ(send_and_wait(server.url("/hop/2")), "302");

    ui::use_request_settings(RequestSettings{});
    EXPECT_EQ(send_and_wait(server.url("/hop/3")), "200");
}

TEST_F(RequestSettingsSendTest, ADamagedFileSendsWithTheDefaults) {
    ASSERT_TRUE(storage::write_data_file(settings_path(), "{\"timeout_seconds\": \"soon\"}").has_value());
    EXPECT_EQ(ui::current_request_settings(), RequestSettings{});
    EXPECT_EQ(send_and_wait(server.url("/hop/1")), "200");
}

} // namespace
} // namespace larkspan::ui_test
