/*
 * Puts the stored geometry back on the main window at start and writes it out again when it has
 * changed. Both functions share one remembered place: restoring fills it with what was applied,
 * and keeping compares the live window with it, so an unchanged window costs no write. Restoring
 * has to come before the first keep, because it clears that memory. A failed load or save is only
 * reported on stderr.
 */
#include "ui/window_place.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "storage/window_place.hpp"
#include "ui/main_window.hpp"

namespace larkspan::ui {

namespace {

constexpr std::int32_t FIRST_WIDTH = 1200;
constexpr std::int32_t FIRST_HEIGHT = 900;

// UI thread only: what window.json holds, as far as this process knows.
std::optional<WindowPlace>& known_place() {
    static std::optional<WindowPlace> place;
    return place;
}

// Clamps where a plain cast would wrap: 5,000,000,000 becomes 2,147,483,647, not 705,032,704.
std::int32_t narrow(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void say(const std::string& line) {
    const std::string text = line + "\n";
    (void)std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace

void restore_window_place(const platform::Window& window) {
    window.Resize(FIRST_WIDTH, FIRST_HEIGHT);
    known_place().reset();
    auto loaded = load_window_place();
    if (!loaded) {
        say("the window's place is not restored: " + loaded.error()); // the next save replaces it
        return;
    }
    // The first-start size stays, and known_place() stays empty, so the next keep writes.
    if (!*loaded || (*loaded)->width <= 0 || (*loaded)->height <= 0) return;
    const WindowPlace& place = **loaded;
    window.SetBounds({narrow(place.x), narrow(place.y), narrow(place.width), narrow(place.height)});
    window.SetMaximized(place.maximized);
    known_place() = place;
}

void keep_window_place() {
    if (!main_window_exists()) return;
    const platform::Window window = main_window_state().window;
    if (!window.IsVisible()) return; // not yet shown, or already gone: its geometry is not the user's
    const platform::RectInt32 bounds = window.Bounds();
    const WindowPlace place{bounds.X, bounds.Y, bounds.Width, bounds.Height, window.IsMaximized()};
    if (known_place() == place) return;
    if (auto saved = save_window_place(place); !saved) {
        say("failed to save the window's place: " + saved.error()); // the next look tries again
        return;
    }
    known_place() = place;
}

} // namespace larkspan::ui
