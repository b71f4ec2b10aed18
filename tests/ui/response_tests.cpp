// The response card's status classes, badges and the texts of an outcome.
#include <gtest/gtest.h>

#include "ui/response_view.hpp"
#include "ui/send_support.hpp"
#include "ui/timing_page.hpp"

namespace larkspan::ui {
namespace {

// The table probes both ends of the success, attention and caution ranges, so a bound that is off
// by one shows up: 299 is success, 300 and 399 are attention, 400 is caution. The other samples,
// from 0 up to 65535, the largest value a status can hold, expect the critical pair.
TEST(StatusClass, RangesPickTheirBrushes) {
    const StatusBrushes success{"SystemFillColorSuccessBrush", "SystemFillColorSuccessBackgroundBrush"};
    const StatusBrushes attention{"SystemFillColorAttentionBrush", "SystemFillColorAttentionBackgroundBrush"};
    const StatusBrushes caution{"SystemFillColorCautionBrush", "SystemFillColorCautionBackgroundBrush"};
    const StatusBrushes critical{"SystemFillColorCriticalBrush", "SystemFillColorCriticalBackgroundBrush"};
    const std::pair<std::uint16_t, StatusBrushes> cases[] = {
        {0, critical},    {100, critical},  {199, critical},  {200, success},  {299, success},
        {300, attention}, {304, attention}, {399, attention}, {400, caution},  {404, caution},
        {499, caution},   {500, critical},  {503, critical},  {999, critical}, {65535, critical},
    };
    for (const auto& [status, brushes] : cases)
        EXPECT_EQ(status_class_brushes(status), brushes) << status;
    // A send that got no status has to look the same as a 500, so the failure pair is pinned to
    // the critical one.
    EXPECT_EQ(failure_brushes(), critical);
}

TEST(Badges, TextsWithMarkupCharactersLoadUnchanged) {
    ui_test::ensure_platform();
    // Apostrophes, quotes, angle brackets, ampersands and braces can all mean something in XAML.
    // An unescaped one would either fail the load or change the text. The trailing space in the
    // last sample must survive parsing too.
    for (std::string_view text : {"418 I'm a teapot", "a \"quoted\" <b> & {brace}", "299 "}) {
        // The status 418 only picks the brushes; the shown text comes from the first argument
        // alone. This badge loads as a Border around a TextBlock, while the plain one below is a
        // bare TextBlock.
        auto badge = load_xaml<platform::Border>(status_badge_markup(text, status_class_brushes(418)));
        ASSERT_TRUE(badge) << platform::to_text(badge.error());
        auto block = badge->Child().as<platform::TextBlock>();
        ASSERT_TRUE(block);
        EXPECT_EQ(block->Text(), text);

        auto plain = load_xaml<platform::TextBlock>(plain_badge_markup(text));
        ASSERT_TRUE(plain) << platform::to_text(plain.error());
        EXPECT_EQ(plain->Text(), text);
    }
}

TEST(OutcomeTexts, FailureAndResponse) {
    // A failure is the unexpected arm of the outcome. Its message follows a fixed sentence and a
    // blank line, and the headers text stays empty.
    const auto failed = outcome_texts(SendOutcome(std::unexpected(std::string("host not found"))));
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.status, "Error");
    EXPECT_EQ(failed.brushes, failure_brushes());
    EXPECT_EQ(failed.body, "Could not send request:\n\nhost not found");
    EXPECT_EQ(failed.headers, "");

    ResponseData response;
    response.status = 404;
    response.reason = "Not Found";
    response.version = "HTTP/1.1";
    response.headers = {{"content-type", "application/json"}};
    // The keys are out of order on purpose: the expected body lists a before z and indents by two
    // spaces, so the display text is reformatted and not just copied.
    response.body = R"({"z":0,"a":1})";
    // The size badge reports this number, the 13 bytes received, and not the 22 characters of the
    // reformatted body.
    response.body_size = response.body.size();
    // From this value the card shows seconds with two decimals, 1234 ms becoming 1.23 s.
    response.elapsed = std::chrono::milliseconds(1234);
    const auto shown = outcome_texts(response);
    EXPECT_FALSE(shown.failed);
    EXPECT_EQ(shown.status, "404 Not Found");
    EXPECT_EQ(shown.brushes, status_class_brushes(404));
    EXPECT_EQ(shown.elapsed, "1.23 s");
    EXPECT_EQ(shown.size, "13 B");
    EXPECT_EQ(shown.body, "{\n  \"a\": 1,\n  \"z\": 0\n}");
    EXPECT_EQ(shown.headers, "HTTP/1.1 404 Not Found\n\ncontent-type: application/json\n");
}

TEST(TimingPage, FormatsMillisecondsAndAddresses) {
    using std::chrono::microseconds;
    // Figures stay in milliseconds with two decimals however long the phase is, so a minute reads
    // 60000.00 ms. The 4 and 5 microsecond rows pin the rounding: 0.004 goes down to 0.00 and
    // 0.005 goes up to 0.01.
    const std::pair<microseconds, const char*> durations[] = {
        {microseconds(0), "0.00 ms"},
        {microseconds(4), "0.00 ms"},
        {microseconds(5), "0.01 ms"},
        {microseconds(1'234), "1.23 ms"},
        {microseconds(60'000'000), "60000.00 ms"},
    };
    for (const auto& [duration, text] : durations)
        EXPECT_EQ(format_phase_ms(duration), text) << duration.count();
    EXPECT_EQ(format_remote_address("127.0.0.1", 8080), "127.0.0.1:8080");
    // An IPv6 address needs brackets, or its own colons would run into the port. In the next two
    // lines a port of 0 is left off, and an empty address gives an empty text even with a port.
    EXPECT_EQ(format_remote_address("::1", 443), "[::1]:443");
    EXPECT_EQ(format_remote_address("10.0.0.1", 0), "10.0.0.1");
    EXPECT_EQ(format_remote_address("", 80), "");
}

// The page loads for whatever the transport reports: TLS details, texts with markup characters,
// a zero total, and no figures at all.
TEST(TimingPage, LoadsEveryKindOfFigures) {
    ui_test::ensure_platform();
    using std::chrono::microseconds;
    WireTiming tls;
    // The phases add up to the total, 1 + 2 + 5 + 10 = 18 ms. The 3 ms spent on redirects is kept
    // outside that sum.
    tls.dns = microseconds(1'000);
    tls.connect = microseconds(2'000);
    tls.tls = microseconds(5'000);
    tls.waiting = microseconds(10'000);
    tls.total = microseconds(18'000);
    tls.remote_ip = "::1";
    tls.remote_port = 8443;
    tls.protocol = "HTTP/2.0";
    tls.reused = true;
    tls.tls_details = TlsDetails{"TLSv1.3", "TLS_AES_256_GCM_SHA384", "CN=a&b <test>,O=\"X\"", "CN=Root",
                                 "2027-03-01T12:00:00Z"};
    tls.redirects = {{301, "https://a.example/?q=1&r=<2>"}};
    tls.redirected = microseconds(3'000);
    auto page = load_xaml<platform::UIElement>(timing_page_markup(tls, false));
    ASSERT_TRUE(page) << platform::to_text(page.error());
    // A missing element is reported with EXPECT because ASSERT cannot be used in a lambda that
    // returns a value. The empty string returned then lets the remaining checks run.
    auto text = [&](std::string_view name) {
        auto block = find_named<platform::TextBlock>(*page, name);
        EXPECT_TRUE(block) << name;
        return block ? block->Text() : std::string();
    };
    EXPECT_EQ(text("PhaseTls"), "5.00 ms");
    EXPECT_EQ(text("PhaseTotal"), "18.00 ms");
    EXPECT_EQ(text("TimingRemote"), "[::1]:8443");
    EXPECT_EQ(text("TimingProtocol"), "HTTP/2.0");
    EXPECT_EQ(text("TimingReused"), "Reused an open connection");
    EXPECT_EQ(text("TimingTlsVersion"), "TLSv1.3");
    EXPECT_EQ(text("TimingCipher"), "TLS_AES_256_GCM_SHA384");
    EXPECT_EQ(text("TimingSubject"), "CN=a&b <test>,O=\"X\"");
    EXPECT_EQ(text("TimingIssuer"), "CN=Root");
    EXPECT_EQ(text("TimingExpires"), "2027-03-01T12:00:00Z");
    // Element names for redirects end in the hop's index, counted from 0.
    EXPECT_EQ(text("RedirectStatus0"), "301");
    EXPECT_EQ(text("RedirectLocation0"), "https://a.example/?q=1&r=<2>");
    const std::string summary = timing_summary_text(tls);
    EXPECT_NE(summary.find("TLS handshake: 5.00 ms\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Redirects: 1 hop, 3.00 ms before the final request\n301 https://a.example/"),
              std::string::npos)
        << summary;

    EXPECT_TRUE(load_xaml<platform::UIElement>(timing_page_markup(WireTiming{}, false))); // all zero
    // Without figures the page is a single TextBlock, and the flag picks which note it holds.
    const std::pair<bool, const char*> notes[] = {
        {true, "No timing: the request got no response."},
        {false, "No timing figures for this response."},
    };
    for (const auto& [failed, note] : notes) {
        auto shown = load_xaml<platform::TextBlock>(timing_page_markup(std::nullopt, failed));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->Text(), note);
    }
}

} // namespace
} // namespace larkspan::ui
