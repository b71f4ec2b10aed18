// The response card's status classes, badges and the texts of an outcome.
#include <gtest/gtest.h>

#include "ui/response_view.hpp"
#include "ui/send_support.hpp"

namespace larkspan::ui {
namespace {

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
    EXPECT_EQ(failure_brushes(), critical);
}

TEST(Badges, TextsWithMarkupCharactersLoadUnchanged) {
    ui_test::ensure_platform();
    for (std::string_view text : {"418 I'm a teapot", "a \"quoted\" <b> & {brace}", "299 "}) {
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
    response.body = R"({"z":0,"a":1})";
    response.body_size = response.body.size();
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

} // namespace
} // namespace larkspan::ui
