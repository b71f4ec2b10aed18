#pragma once
// Where the main window was: kept in window.json in the data folder, beside the open tabs rather
// than in their file, so that moving the window never rewrites the tabs and a damaged place never
// costs the user their tabs. Every key is optional; a file that does not read is no place.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace larkspan {

// The window's rectangle when not maximized, in logical pixels of the desktop.
struct WindowPlace {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool maximized = false;
    bool operator==(const WindowPlace&) const = default;
};

// data_dir() / "window.json".
[[nodiscard]] std::filesystem::path window_place_path();

// One indented object with the keys "x", "y", "width", "height" and "maximized"; unknown keys are
// skipped.
[[nodiscard]] std::string window_place_to_json(const WindowPlace& place);
[[nodiscard]] std::expected<WindowPlace, std::string> window_place_from_json(std::string_view text);

// nullopt when there is no file; a damaged file is an error with its path.
[[nodiscard]] std::expected<std::optional<WindowPlace>, std::string> load_window_place();
// Replaces the file whole under its lock.
[[nodiscard]] std::expected<void, std::string> save_window_place(const WindowPlace& place);

} // namespace larkspan
