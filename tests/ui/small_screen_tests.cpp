// The main window on a screen smaller than its chosen size (the test's platform has a 1024 x 640
// screen): the first size is clamped to the screen's room and Send stays reachable.
#include <QGuiApplication>
#include <QScreen>

#include "ui/main_window_support.hpp"

namespace larkspan::ui_test {
namespace {

using SmallScreenTests = MainWindowTest;

TEST_F(SmallScreenTests, TheFirstSizeFitsTheScreenAndSendIsOnIt) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(room.size(), QSize(1024, 640)) << "the test's screen was not applied";
    QWidget* top = main_window_widget();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->size(), QSize(1024, 640));
    EXPECT_EQ(state().window.Size(), (platform::SizeInt32{1024, 640}));

    auto* send = widget_of(tab_at(0)->SendButton);
    ASSERT_NE(send, nullptr);
    ASSERT_TRUE(wait_until([send] { return send->isVisible(); }));
    const QRect on_window(send->mapTo(top, QPoint(0, 0)), send->size());
    EXPECT_TRUE(top->rect().contains(on_window)) << on_window.x() << "," << on_window.y();
}

} // namespace
} // namespace larkspan::ui_test
