// Stopping sends: the Cancel button in Send's place, Escape in the tab, closing the tab and the
// window, against a loopback server that accepts and never answers.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "storage/history.hpp"
#include "ui/send_cancel.hpp"
#include "ui/send_flow.hpp"
#include "ui/send_support.hpp"

namespace larkspan::ui_test {
namespace {

// A listening socket that nobody accepts from: the kernel completes the handshake and takes the
// request into its buffer, and no answer ever comes. Closing the socket ends it.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "the silent server could not listen";
        port_ = ntohs(address.sin_port);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/never"; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

class CancelTest : public MainWindowTest {
  protected:
    std::shared_ptr<ui::RequestTab> start_stalled_send() {
        auto t = ui::selected_tab();
        EXPECT_TRUE(t);
        if (!t) return nullptr;
        auto url = t->UrlBox;
        url.SetText(server.url());
        click(t->SendButton);
        EXPECT_TRUE(wait_until([&] { return ui::transfer_in_flight(t->tab_id); }));
        return t;
    }
    static bool shows_cancelled(const ui::RequestTab& t) {
        return t.StatusHost.Children().Size() > 0 && t.ResponseBody.Text().ends_with("cancelled");
    }
    static bool history_says_cancelled(std::size_t count) {
        const auto entries = load_history();
        return entries.size() == count &&
               std::ranges::all_of(entries, [](const HistoryEntry& e) { return e.error == "cancelled"; });
    }

    SilentServer server;
};

TEST_F(CancelTest, TheCancelButtonTakesSendsPlaceAndStopsTheSend) {
    auto t = start_stalled_send();
    ASSERT_TRUE(t);
    EXPECT_FALSE(shows(t->SendButton));
    EXPECT_TRUE(shows(t->CancelButton));
    EXPECT_TRUE(shows(t->Busy));
    auto* cancel = widget_of(t->CancelButton);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->accessibleName(), "Cancel");
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(cancel->isEnabled());
    save_main_window_screenshot("cancel_in_flight.png");

    click(t->CancelButton);
    ASSERT_TRUE(wait_until([&] { return shows_cancelled(*t); })) << t->ResponseBody.Text();
    EXPECT_EQ(badge_texts(*t), std::vector<std::string>{"Error"});
    EXPECT_TRUE(shows(t->SendButton));
    EXPECT_TRUE(t->SendButton.IsEnabled());
    EXPECT_FALSE(shows(t->CancelButton));
    EXPECT_FALSE(shows(t->Busy));
    EXPECT_FALSE(ui::transfer_in_flight(t->tab_id));
    ASSERT_TRUE(wait_until([] { return history_says_cancelled(1); }));
}

// Escape reaches the page from whichever control has focus, as long as that control leaves it
// unhandled; with nothing in flight it is left to others (a dialog, the text box itself).
TEST_F(CancelTest, EscapeAnywhereInTheTabCancels) {
    auto t = ui::selected_tab();
    ASSERT_TRUE(t);
    const std::pair<const char*, platform::UIElement> targets[] = {
        {"URL box", t->UrlBox}, {"method box", t->MethodBox}, {"Cancel button", t->CancelButton}};
    std::size_t sent = 0;
    for (const auto& [label, target] : targets) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(start_stalled_send());
        ++sent;
        auto* widget = widget_of(target);
        ASSERT_NE(widget, nullptr);
        QTest::keyClick(widget, Qt::Key_Escape);
        // The card still says "cancelled" from the round before, and the history line is written
        // before the outcome is posted: Send coming back is what marks this round's outcome.
        ASSERT_TRUE(wait_until([&] { return shows(t->SendButton) && history_says_cancelled(sent); }));
        EXPECT_TRUE(shows_cancelled(*t)) << t->ResponseBody.Text();
        EXPECT_FALSE(shows(t->CancelButton));
    }

    platform::KeyRoutedEventArgs idle(platform::VirtualKey::Escape);
    ui::on_page_key_down(t->tab_id, idle);
    EXPECT_FALSE(idle.Handled());
}

TEST_F(CancelTest, TwoSendsFromOneTabBothStopAndCancelStaysUntilTheLast) {
    auto t = start_stalled_send();
    ASSERT_TRUE(t);
    press_enter(t->UrlBox); // Enter still sends while one is in flight
    ASSERT_TRUE(wait_until([&] { return history_count() == 0 && ui::transfer_in_flight(t->tab_id); }));
    click(t->CancelButton);
    ASSERT_TRUE(wait_until([] { return history_says_cancelled(2); }));
    ASSERT_TRUE(wait_until([&] { return shows(t->SendButton) && !shows(t->CancelButton); }));
}

TEST_F(CancelTest, ClosingTheTabCancelsItsSendOnly) {
    auto first = start_stalled_send();
    ASSERT_TRUE(first);
    ASSERT_TRUE(ui::open_new_tab());
    auto second = start_stalled_send();
    ASSERT_TRUE(second);
    ASSERT_NE(first->tab_id, second->tab_id);

    const auto closed_id = second->tab_id;
    ui::close_tab_by_id(closed_id);
    second.reset();
    ASSERT_TRUE(wait_until([] { return history_says_cancelled(1); }));
    EXPECT_FALSE(ui::transfer_in_flight(closed_id));
    EXPECT_TRUE(ui::transfer_in_flight(first->tab_id));
    EXPECT_TRUE(shows(first->CancelButton));

    click(first->CancelButton);
    ASSERT_TRUE(wait_until([] { return history_says_cancelled(2); }));
}

// What the exit does after the loop: the window's close has cancelled every send, and the
// workers are out of the network well within the bound, stalled server or not.
TEST_F(CancelTest, ClosingTheWindowCancelsEverySendAndTheWorkersLeave) {
    ASSERT_TRUE(start_stalled_send());
    ASSERT_TRUE(ui::open_new_tab());
    ASSERT_TRUE(start_stalled_send());
    state().window.Close();
    EXPECT_TRUE(ui::finish_transfers(std::chrono::milliseconds(DEADLINE_MS)));
    ASSERT_TRUE(wait_until([] { return history_says_cancelled(2); }));
}

} // namespace
} // namespace larkspan::ui_test
