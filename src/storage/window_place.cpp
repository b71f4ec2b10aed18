#include "storage/window_place.hpp"

#include <array>

#include "model/json.hpp"
#include "platform/try.hpp"
#include "storage/data_file.hpp"
#include "storage/record_file.hpp"

namespace larkspan {
namespace {

constexpr std::array<std::string_view, 5> PLACE_KEYS = {"x", "y", "width", "height", "maximized"};

[[nodiscard]] JsonResult<void> read_place(JsonReader& r, WindowPlace& p) {
    return read_json_object(r, PLACE_KEYS, 0, "WindowPlace", [&](int index) -> JsonResult<void> {
        switch (index) {
        case 0:
            return read_json_i64(r, p.x);
        case 1:
            return read_json_i64(r, p.y);
        case 2:
            return read_json_i64(r, p.width);
        case 3:
            return read_json_i64(r, p.height);
        default:
            return read_json_bool(r, p.maximized);
        }
    });
}

} // namespace

std::filesystem::path window_place_path() {
    return storage::data_file_path("window.json");
}

std::string window_place_to_json(const WindowPlace& p) {
    std::string out = "{";
    storage::new_line(out, 1);
    out += "\"x\": " + std::to_string(p.x) + ",";
    storage::new_line(out, 1);
    out += "\"y\": " + std::to_string(p.y) + ",";
    storage::new_line(out, 1);
    out += "\"width\": " + std::to_string(p.width) + ",";
    storage::new_line(out, 1);
    out += "\"height\": " + std::to_string(p.height) + ",";
    storage::new_line(out, 1);
    out += p.maximized ? "\"maximized\": true" : "\"maximized\": false";
    storage::new_line(out, 0);
    out += '}';
    return out;
}

std::expected<WindowPlace, std::string> window_place_from_json(std::string_view text) {
    JsonReader r(text);
    WindowPlace place;
    auto read = read_place(r, place);
    if (read) read = r.expect_end();
    if (!read) return std::unexpected(r.error_text(read.error()));
    return place;
}

std::expected<std::optional<WindowPlace>, std::string> load_window_place() {
    const auto text = TRY(storage::read_data_file(window_place_path()));
    WindowPlace place;
    if (!TRY(storage::read_record_file(window_place_path(), text, [&](JsonReader& r) { return read_place(r, place); })))
        return std::nullopt;
    return place;
}

std::expected<void, std::string> save_window_place(const WindowPlace& place) {
    return storage::write_data_file(window_place_path(), window_place_to_json(place));
}

} // namespace larkspan
