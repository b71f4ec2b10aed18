// The AppStream screenshot, made from the real window: an address from the command line, sent to a
// loopback server, the response in the card. Written to screenshots/main-window.png in the build
// folder, where the metadata's screenshot address expects it to be published from.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "ui/app.hpp"
#include "ui/main_window_support.hpp"
#include "ui/send_flow.hpp"
#include "ui/send_server.hpp"

namespace larkspan::ui_test {
namespace {

using ScreenshotTest = MainWindowTest;

TEST_F(ScreenshotTest, TheMainWindowWithAResponseIsWritten) {
    SendServer server;
    ui::open_start_address(server.url("/json"));
    const auto first = tab_at(0);
    ASSERT_NE(first, nullptr);
    ui::start_send(first->tab_id);
    ASSERT_TRUE(wait_until([&] { return first->StatusHost.Children().Size() > 0; }));
    ASSERT_TRUE(wait_until([&] { return first->SendButton.IsEnabled(); }));

    const std::filesystem::path folder = std::filesystem::path(LARKSPAN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(save_main_window_screenshot("screenshots/main-window.png"));

    const QImage shot(QString::fromStdString((folder / "main-window.png").string()));
    ASSERT_FALSE(shot.isNull());
    // Large enough for a software centre (620 by 350 at least) and the whole window.
    EXPECT_GE(shot.width(), 1000);
    EXPECT_GE(shot.height(), 700);
    EXPECT_EQ(shot.size(), main_window_widget()->size() * main_window_widget()->devicePixelRatioF());
}

} // namespace
} // namespace larkspan::ui_test
