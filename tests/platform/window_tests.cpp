// A window's place: its rectangle and maximized state, clamped to the screens present (the tests'
// one screen is 1920 x 1200 at the origin).
#include "gallery.hpp"

namespace larkspan::platform_test {
namespace {

// The rows pin the least overlap that counts as being on a screen: 64 columns across and 32 rows
// down. Each limit is tested on both sides, so a change of one pixel fails a row.
TEST(WindowPlace, RectanglesLieOnAScreenWhenEnoughOfThemShows) {
    struct Case {
        const char* name;
        RectInt32 bounds;
        bool on_screen;
    };
    // At x 1856 the screen shows 1920 - 1856 = 64 columns, at 1857 only 63. At y -568 a height of
    // 600 leaves 32 rows below the top edge, at -569 only 31. The 20 x 10 rectangle can never
    // reach 64 x 32, yet passes because it lies wholly inside.
    const Case cases[] = {
        {"inside", {100, 80, 1200, 900}, true},
        {"past the right edge, 64 left", {1856, 100, 800, 600}, true},
        {"past the right edge, 63 left", {1857, 100, 800, 600}, false},
        {"above the top, 32 left", {100, -568, 800, 600}, true},
        {"above the top, 31 left", {100, -569, 800, 600}, false},
        {"on a screen to the left that is gone", {-1700, 100, 1200, 900}, false},
        {"far away", {40000, 30000, 800, 600}, false},
        {"smaller than the grip, inside", {10, 10, 20, 10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Window::LiesOnScreen(c.bounds), c.on_screen);
    }
}

TEST(WindowPlace, BoundsAreClampedIntoTheScreenTheyLieOn) {
    struct Case {
        const char* name;
        RectInt32 asked;
        RectInt32 placed;
    };
    // Size is limited to the screen, then the position is moved until the far edge fits: 1920 -
    // 800 gives x 1120. In the last row the width 3000 becomes 1920, which forces x to 0, while
    // the height 500 stays and y becomes 1200 - 500 = 700.
    const Case cases[] = {
        {"inside stays", {100, 80, 1200, 900}, {100, 80, 1200, 900}},
        {"past the right edge moves in", {1800, 100, 800, 600}, {1120, 100, 800, 600}},
        {"past the bottom moves up", {100, 1000, 800, 600}, {100, 600, 800, 600}},
        {"bigger than the screen shrinks", {-50, -50, 2500, 1600}, {0, 0, 1920, 1200}},
        {"on no screen comes to the primary one", {-1700, -900, 1200, 900}, {0, 0, 1200, 900}},
        {"far away and too big", {40000, 30000, 3000, 500}, {0, 700, 1920, 500}},
    };
    Window window = Window::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One window takes all the rows in turn, so a result must not depend on the bounds set
        // before it.
        window.SetBounds(c.asked);
        EXPECT_EQ(window.Bounds(), c.placed);
    }
    window.Close();
    testing::process_events();
}

TEST(WindowPlace, MaximizedBeforeShowingKeepsTheRectangleItReturnsTo) {
    Window window = Window::create();
    window.SetBounds({200, 150, 900, 700});
    window.SetMaximized(true);
    window.Activate();
    auto* widget = static_cast<QWidget*>(testing::window_widget(window));
    ASSERT_TRUE(testing::wait_until([&] { return widget->isVisible(); }, 5000));
    EXPECT_TRUE(window.IsMaximized());
    // While maximized, Bounds still reports the rectangle to return to, not the 1920 x 1200 the
    // window fills.
    EXPECT_EQ(window.Bounds(), (RectInt32{200, 150, 900, 700}));
    window.SetMaximized(false);
    // Leaving the maximized state may take effect later, so the test polls for it before it
    // compares the rectangle.
    ASSERT_TRUE(testing::wait_until([&] { return !window.IsMaximized(); }, 5000));
    EXPECT_EQ(window.Bounds(), (RectInt32{200, 150, 900, 700}));
    window.Close();
    testing::process_events();
}

} // namespace
} // namespace larkspan::platform_test
