// The main window's place across restarts: it comes back as it was, a place on a screen that is
// gone comes back on the present one, and a damaged file leaves the first start's size.
#include <fstream>

#include "platform/testing.hpp"
#include "storage/window_place.hpp"
#include "ui/main_window_support.hpp"

namespace larkspan::ui_test {
namespace {

constexpr int FRAME = 8;

class WindowPlaceTests : public MainWindowTest {
  protected:
    // Another window over the same data folder, as the next start of the program would build it.
    static void restart() {
        ui::discard_main_window();
        platform::testing::process_events();
        auto created = ui::create_main_window();
        ASSERT_TRUE(created.has_value()) << platform::to_text(created.error());
        ASSERT_TRUE(wait_until([] { return window().IsVisible(); }));
    }
    static platform::Window window() { return ui::main_window_state().window; }
};

TEST_F(WindowPlaceTests, SizePositionAndMaximizedComeBack) {
    window().SetBounds({140, 110, 1000, 720});
    // Written by the looks on their own, within a deadline.
    const WindowPlace moved{140, 110, 1000, 720, false};
    ASSERT_TRUE(wait_until([&] {
        auto loaded = load_window_place();
        return loaded && *loaded == moved;
    }));
    restart();
    EXPECT_EQ(window().Bounds(), (platform::RectInt32{140, 110, 1000, 720}));
    EXPECT_FALSE(window().IsMaximized());

    // Maximized at exit: written by the close, and shown maximized over the same rectangle.
    window().SetMaximized(true);
    ASSERT_TRUE(wait_until([] { return window().IsMaximized(); }));
    restart();
    EXPECT_TRUE(window().IsMaximized());
    EXPECT_EQ(window().Bounds(), (platform::RectInt32{140, 110, 1000, 720}));
    auto loaded = load_window_place();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, (WindowPlace{140, 110, 1000, 720, true}));
}

TEST_F(WindowPlaceTests, APlaceOnNoPresentScreenComesBackOnThePrimaryOne) {
    struct Case {
        const char* name;
        WindowPlace saved;
        platform::RectInt32 placed;
    };
    // The tests' screen is 1920 x 1200 at the origin.
    const Case cases[] = {
        {"a screen to the left, gone", {-2500, 200, 1400, 1000, false}, {0, 200, 1400, 1000}},
        {"a bigger screen below, gone", {300, 1500, 2560, 1440, false}, {0, 0, 1920, 1200}},
        {"past the right edge", {1700, 50, 1200, 900, false}, {720, 50, 1200, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::discard_main_window();
        platform::testing::process_events();
        ASSERT_TRUE(save_window_place(c.saved).has_value());
        auto created = ui::create_main_window();
        ASSERT_TRUE(created.has_value());
        ASSERT_TRUE(wait_until([] { return window().IsVisible(); }));
        // At a screen's edge the system may move the content in by its frame's width.
        const platform::RectInt32 shown = window().Bounds();
        EXPECT_EQ(shown.Width, c.placed.Width);
        EXPECT_EQ(shown.Height, c.placed.Height);
        EXPECT_NEAR(shown.X, c.placed.X, FRAME);
        EXPECT_NEAR(shown.Y, c.placed.Y, FRAME);
        EXPECT_TRUE(platform::Window::LiesOnScreen(shown));
    }
}

TEST_F(WindowPlaceTests, ADamagedOrEmptyPlaceLeavesTheFirstSize) {
    const char* texts[] = {"{\"x\": 10, \"width\": \"wide\"}", "not json", "{}", "{\"width\": 0, \"height\": 0}"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ui::discard_main_window();
        platform::testing::process_events();
        std::ofstream(window_place_path()) << text;
        auto created = ui::create_main_window();
        ASSERT_TRUE(created.has_value());
        ASSERT_TRUE(wait_until([] { return window().IsVisible(); }));
        EXPECT_EQ(window().Size(), (platform::SizeInt32{1200, 900}));
    }
}

} // namespace
} // namespace larkspan::ui_test
