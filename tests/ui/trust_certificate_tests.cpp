// Trusting a refused certificate in the real window: a send to an HTTPS server on 127.0.0.1 with a
// self-signed certificate made here is refused, the card offers to trust it, the dialog shows what
// the user decides on, Trust keeps it in settings.json and the next send goes through; Cancel keeps
// nothing; another key on the same host and port is refused again.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QAbstractButton>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/testing.hpp"

#include "storage/data_file.hpp"
#include "storage/settings.hpp"
#include "ui/request_settings.hpp"
#include "ui/response_view.hpp"
#include "ui/send_support.hpp"
#include "ui/trust_certificate.hpp"

namespace larkspan::ui_test {
namespace {

// Runs the command through the shell and returns what it wrote to standard output. An empty string
// comes back when the pipe can't be opened. The exit status isn't passed on, so callers judge by
// the text alone.
std::string command_output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        // A line longer than 255 characters arrives in several pieces, and appending joins them
        // again.
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    // The tools end their output with a line break, and the results are compared for equality with
    // texts from the dialog and the settings.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// A self-signed certificate for 127.0.0.1 with a key of its own.
struct Certificate {
    // Set by make(); the other methods pass cert to openssl on each call, so the file has to exist
    // by then.
    std::filesystem::path cert, key;
    // Each call generates a new key. Two certificates made here therefore share subject and
    // address but differ in fingerprint and pin, which is what the changed-key steps depend on.
    bool make(const std::filesystem::path& folder, const std::string& name) {
        cert = folder / (name + ".pem");
        key = folder / (name + "-key.pem");
        // The address goes into subjectAltName because an IP host is matched there; with it, being
        // self-signed is the only reason the dialog should list. -nodes leaves the key unencrypted
        // so that the server can load it without a passphrase.
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key.string() + "' -out '" + cert.string() + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
    std::string fingerprint() const { // "AB:CD:..."
        const std::string printed =
            command_output("openssl x509 -in '" + cert.string() + "' -noout -fingerprint -sha256");
        // Keeps what follows the equals sign of "...Fingerprint=AB:CD:...". Without one, npos + 1
        // wraps to 0 and the whole output is returned.
        return printed.substr(printed.find('=') + 1);
    }
    // Hashes the public key in DER form, not the whole certificate, so the pin depends on the key
    // alone. It is worked out with openssl to give the tests an expected value independent of the
    // application's.
    std::string pin() const {
        return "sha256//" + command_output("openssl x509 -in '" + cert.string() +
                                           "' -pubkey -noout | openssl pkey -pubin -outform der | "
                                           "openssl dgst -sha256 -binary | base64");
    }
};

// An HTTPS server that can be started again on the same port with another certificate.
class TlsServer {
  public:
    TlsServer() = default;
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;
    ~TlsServer() { stop(); }

    // Returns false when the certificate or key can't be loaded or the port can't be bound. Port 0
    // takes any free one. Call stop() before starting again: assigning to a std::thread that is
    // still joinable ends the program.
    bool start(const Certificate& certificate, int port = 0) {
        server_ = std::make_unique<httplib::SSLServer>(certificate.cert.c_str(), certificate.key.c_str());
        if (!server_->is_valid()) return false;
        server_->set_keep_alive_timeout(1); // stopping waits for kept connections this long
        server_->Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secret", "text/plain");
        });
        // Binding happens on the caller's thread, so port() and url() are already right when
        // start() returns, even if the listening thread hasn't run yet.
        if (port == 0)
            port_ = server_->bind_to_any_port("127.0.0.1");
        else if (server_->bind_to_port("127.0.0.1", port))
            port_ = port;
        else
            return false;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        return port_ > 0;
    }
    // The order matters: stopping makes the listening call return, the join waits for that, and
    // only then may the server object used by the thread go. A second call finds nothing left to
    // do, so TearDown and the destructor can both call it.
    void stop() {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }
    int port() const { return port_; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};

class TrustCertificateTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A proxy taken from the developer's environment could divert the requests meant for the
        // local server.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(name);
        ASSERT_TRUE(first.make(certificates.path(), "first"));
        ASSERT_TRUE(second.make(certificates.path(), "second"));
        ASSERT_TRUE(server.start(first));
    }
    void TearDown() override {
        server.stop();
        MainWindowTest::TearDown();
    }

    std::shared_ptr<ui::RequestTab> tab() { return ui::selected_tab(); }
    // Looks the selected tab up on every call, so it follows the selection and needs a tab with a
    // card.
    ui::ResponseCard& card() { return *tab()->card; }

    // Sends the tab's URL with a button (Send or Send again) and waits for the outcome.
    void send_with(const platform::UIElement& button) {
        // Counted before the click, so that only this send can satisfy the wait: with 2 entries
        // before, it waits for exactly 3. Refused sends have to add an entry too, or the wait
        // would time out.
        const auto before = history_count();
        click(button);
        ASSERT_TRUE(wait_until([&] { return history_count() == before + 1 && shows(tab()->SendButton); }));
        ASSERT_TRUE(wait_until([&] { return tab()->SendButton.IsEnabled(); }));
    }
    void send() {
        tab()->UrlBox.SetText(server.url());
        send_with(tab()->SendButton);
    }
    std::string button_text(const platform::Button& button) {
        auto* widget = widget_of<QAbstractButton>(button);
        return widget ? widget->text().toStdString() : "<no widget>";
    }
    // Takes a bare widget, for buttons found inside the dialog. A null widget gives "<no button>"
    // as well, because qobject_cast passes null through.
    static std::string button_text_of(QWidget* widget) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        return button ? button->text().toStdString() : "<no button>";
    }
    std::string dialog_text(std::string_view name) {
        auto block = ui::find_named<platform::TextBlock>(card().trust_dialog, name);
        return block ? block->Text() : "<none>";
    }
    // Clicks the offer and waits for the dialog the worker's answer opens.
    void open_dialog() {
        ASSERT_TRUE(shows(card().TrustButton));
        click(card().TrustButton);
        // The dialog is tested for existence first, since it may not have been created yet while
        // the answer is pending.
        ASSERT_TRUE(wait_until([&] { return card().trust_dialog && card().trust_dialog.IsOpen(); }));
    }
    QWidget* dialog_widget(const char* name) {
        auto* overlay = static_cast<QWidget*>(platform::testing::dialog_widget(card().trust_dialog));
        return overlay ? overlay->findChild<QWidget*>(name) : nullptr;
    }
    // "PrimaryButton" (Trust) or "CloseButton" (Cancel).
    void press_dialog_button(const char* name) {
        auto* button = dialog_widget(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(wait_until([&] { return !card().trust_dialog.IsOpen(); }));
    }
    // Reads the settings afresh through load_settings(), so it shows what was saved rather than
    // what is in memory. If loading fails, the list is empty.
    static std::vector<TrustedCertificateSetting> trusted_on_disk() {
        auto settings = load_settings();
        return settings ? settings->trusted_certificates : std::vector<TrustedCertificateSetting>{};
    }

    // Declared before the server, so the folder with its certificate files is destroyed after it.
    TempFolder certificates{"larkspan-trust"};
    Certificate first, second;
    TlsServer server;
};

// One tab goes through refusal, trust, a successful resend and a changed key. The steps build on
// each other: the last refusal needs the entry saved by the first dialog.
TEST_F(TrustCertificateTest, ARefusedCertificateIsTrustedAfterTheDialogAndAnotherKeyIsRefusedAgain) {
    send();
    EXPECT_EQ(badge_texts(*tab()), std::vector<std::string>{"Error"});
    EXPECT_NE(tab()->ResponseBody.Text().find("self-signed certificate"), std::string::npos);
    ASSERT_TRUE(shows(card().TrustBar));
    EXPECT_EQ(card().TrustMessage.Text(), "The certificate of 127.0.0.1 was refused.");
    EXPECT_EQ(button_text(card().TrustButton), "Trust this certificate for 127.0.0.1\u2026");
    EXPECT_FALSE(shows(card().TrustResend));

    open_dialog();
    EXPECT_EQ(card().trust_dialog.Title(), "Trust this certificate?");
    EXPECT_EQ(dialog_text("TrustServer"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(dialog_text("TrustSubject"), "CN=127.0.0.1");
    EXPECT_EQ(dialog_text("TrustIssuer"), "CN=127.0.0.1");
    EXPECT_EQ(dialog_text("TrustValidFrom").size(), 20u) << dialog_text("TrustValidFrom");
    EXPECT_EQ(dialog_text("TrustValidUntil").size(), 20u) << dialog_text("TrustValidUntil");
    // Compared as text, which relies on a fixed-width form with the largest unit first.
    EXPECT_LT(dialog_text("TrustValidFrom"), dialog_text("TrustValidUntil"));
    EXPECT_EQ(dialog_text("TrustFingerprint"), first.fingerprint());
    EXPECT_EQ(dialog_text("TrustReasons"), "It is self-signed: no authority vouches for it.");
    EXPECT_TRUE(
        dialog_text("TrustNote").starts_with("From now on this certificate's key is accepted for 127.0.0.1"))
        << dialog_text("TrustNote");
    EXPECT_EQ(card().trust_dialog.CloseButtonText(), "Cancel");
    save_main_window_screenshot("trust_certificate_dialog.png");

    press_dialog_button("PrimaryButton");
    // Kept with the fingerprint shown and the pin of that same certificate.
    EXPECT_EQ(trusted_on_disk(),
              (std::vector<TrustedCertificateSetting>{{"127.0.0.1", first.fingerprint(), first.pin()}}));
    // The settings in memory must agree with the file, as the resend follows without a restart.
    EXPECT_EQ(ui::current_request_settings().trusted_certificates, trusted_on_disk());
    EXPECT_EQ(card().TrustMessage.Text(),
              "The certificate of 127.0.0.1 is trusted now. Send the request again to use it.");
    EXPECT_FALSE(shows(card().TrustButton));
    ASSERT_TRUE(shows(card().TrustResend));
    EXPECT_EQ(button_text(card().TrustResend), "Send again");
    save_main_window_screenshot("trust_certificate_trusted.png");

    send_with(card().TrustResend);
    EXPECT_EQ(badge_texts(*tab()).front(), "200 OK");
    EXPECT_EQ(tab()->ResponseBody.Text(), "secret");
    EXPECT_FALSE(shows(card().TrustBar));

    // Another key on the same host and port: refused, and said so.
    const int port = server.port();
    // The old server has to release the port first. Reusing it keeps the URL the same, so the key
    // is the only thing that changes.
    server.stop();
    ASSERT_TRUE(server.start(second, port));
    send();
    EXPECT_EQ(badge_texts(*tab()), std::vector<std::string>{"Error"});
    // The error now names the pin instead of the self-signed certificate, which shows that the
    // saved entry was applied to this request.
    EXPECT_NE(tab()->ResponseBody.Text().find("public key does not match pinned public key"),
              std::string::npos)
        << tab()->ResponseBody.Text();
    ASSERT_TRUE(shows(card().TrustBar));
    EXPECT_EQ(card().TrustMessage.Text(),
              "The certificate of 127.0.0.1 is not the one you trusted: its key has changed.");
    save_main_window_screenshot("trust_certificate_changed.png");
    open_dialog();
    EXPECT_EQ(dialog_text("TrustFingerprint"), second.fingerprint());
    EXPECT_EQ(
        dialog_text("TrustReasons"),
        "It is self-signed: no authority vouches for it.\nIts key is not the one you trusted for 127.0.0.1.");
    EXPECT_TRUE(
        dialog_text("TrustNote").starts_with("It replaces the certificate trusted for 127.0.0.1 until now."))
        << dialog_text("TrustNote");
    press_dialog_button("CloseButton");
    // The note announced a replacement, but after Cancel the first certificate's entry must still
    // be there unchanged.
    EXPECT_EQ(trusted_on_disk(),
              (std::vector<TrustedCertificateSetting>{{"127.0.0.1", first.fingerprint(), first.pin()}}));
    EXPECT_TRUE(shows(card().TrustButton)); // still offered
}

TEST_F(TrustCertificateTest, CancelKeepsNothingAndTheNextSendIsRefusedAgain) {
    // "later" stands for a key the application doesn't know; the end of this test checks that
    // saving leaves it in place.
    ASSERT_TRUE(storage::write_data_file(settings_path(), "{\"timeout_seconds\": 30, \"later\": [1]}\n"));
    send();
    open_dialog();
    press_dialog_button("CloseButton");
    EXPECT_EQ(trusted_on_disk(), std::vector<TrustedCertificateSetting>{});
    EXPECT_TRUE(shows(card().TrustButton));
    EXPECT_EQ(card().TrustMessage.Text(), "The certificate of 127.0.0.1 was refused.");

    // Sending again shows that Cancel left no trust in memory either, not just none on disk.
    send();
    EXPECT_EQ(badge_texts(*tab()), std::vector<std::string>{"Error"});
    EXPECT_TRUE(shows(card().TrustBar));

    // Enter answers Cancel, the safe default: nothing is trusted by a stray key press.
    open_dialog();
    EXPECT_EQ(button_text_of(dialog_widget("PrimaryButton")), "Trust");
    EXPECT_EQ(button_text_of(dialog_widget("CloseButton")), "Cancel");
    auto* inside = dialog_widget("TrustFingerprint");
    ASSERT_NE(inside, nullptr);
    // The key goes to the fingerprint text rather than to a button, so the outcome depends on how
    // the dialog itself handles Return.
    QTest::keyClick(inside, Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return !card().trust_dialog.IsOpen(); }));
    EXPECT_EQ(trusted_on_disk(), std::vector<TrustedCertificateSetting>{});

    // Trusting then keeps the file's other keys, known and unknown.
    open_dialog();
    press_dialog_button("PrimaryButton");
    const auto text = storage::read_data_file(settings_path());
    // Two layers are checked: that the read succeeded and that it returned content.
    ASSERT_TRUE(text && *text);
    // The raw text is compared because parsing would hide a rewrite. The original must survive up
    // to its closing brace, with the new key added after it: "[1]}" becomes "[1]," followed by
    // "trusted_certificates" on the next line.
    EXPECT_TRUE(
        (*text)->starts_with("{\"timeout_seconds\": 30, \"later\": [1],\n  \"trusted_certificates\": ["))
        << **text;
}

// An outcome that is not a certificate refusal takes the offer away.
TEST_F(TrustCertificateTest, TheOfferGoesWithTheRefusal) {
    send();
    ASSERT_TRUE(shows(card().TrustBar));
    // Plain HTTP to a port where no listener is expected, so the send fails before any certificate
    // could play a part.
    tab()->UrlBox.SetText("http://127.0.0.1:1/");
    send_with(tab()->SendButton); // a refused connection: no certificate involved
    EXPECT_NE(tab()->ResponseBody.Text().find("connection failed"), std::string::npos)
        << tab()->ResponseBody.Text();
    EXPECT_FALSE(shows(card().TrustBar));
    // The stored refusal must be cleared as well, not merely the bar hidden.
    EXPECT_EQ(card().refusal, std::nullopt);
}

} // namespace
} // namespace larkspan::ui_test
