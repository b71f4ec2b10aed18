/*
 * Turns the main window's tabs into JSON text and back, and moves that text to and from the data
 * folder. Saving builds the complete text first and only then hands it to the file writer. Loading
 * and parsing from a string share read_open_tabs, so both apply the same key tables and the same
 * limit on the selected index. A load that fails to parse moves the file aside and still succeeds,
 * with a message.
 */
#include "storage/open_tabs.hpp"

#include <algorithm>
#include <array>

#include "model/json.hpp"
#include "platform/try.hpp"
#include "storage/data_file.hpp"
#include "storage/file_io.hpp"
#include "storage/record_file.hpp"

namespace larkspan {
namespace {

constexpr std::array<std::string_view, 2> FILE_KEYS = {"tabs", "selected"};
// The position of a key here is the index that the switch in read_tab receives, so reordering the
// names means reordering the cases. "request" stands first, as the required key.
constexpr std::array<std::string_view, 3> TAB_KEYS = {"request", "title", "section"};

[[nodiscard]] JsonResult<void> read_tab(JsonReader& r, OpenTab& tab) {
    return read_json_object(r, TAB_KEYS, 1, "OpenTab", [&](int index) -> JsonResult<void> {
        switch (index) {
        case 0:
            return read_history_entry_json(r, tab.entry);
        case 1:
            // A null title clears the optional, which keeps "no name given" distinct from an empty
            // name.
            if (r.peek() == 'n') {
                TRY(r.read_literal());
                tab.title.reset();
                return {};
            }
            TRY(read_json_text(r, tab.title.emplace()));
            return {};
        default:
            return read_json_u64(r, tab.section);
        }
    });
}

[[nodiscard]] JsonResult<void> read_open_tabs(JsonReader& r, OpenTabs& out) {
    TRY(read_json_object(r, FILE_KEYS, 0, "OpenTabs", [&](int index) -> JsonResult<void> {
        if (index == 1) return read_json_u64(r, out.selected);
        return storage::read_json_array(r, [&]() -> JsonResult<void> {
            OpenTab tab;
            TRY(read_tab(r, tab));
            out.tabs.push_back(std::move(tab));
            return {};
        });
    }));
    // Limited only after the whole object is read, because "selected" may precede "tabs", as it
    // does in our own output. With three tabs a stored 7 becomes 2; no tabs gives 0, tested first
    // since size() - 1 would wrap.
    out.selected = out.tabs.empty() ? 0 : std::min<std::uint64_t>(out.selected, out.tabs.size() - 1);
    return {};
}

} // namespace

std::filesystem::path open_tabs_path() {
    return storage::data_file_path("open_tabs.json");
}

std::expected<std::string, std::string> open_tabs_to_json(const OpenTabs& tabs) {
    std::string out = "{";
    storage::new_line(out, 1);
    out += "\"selected\": " + std::to_string(tabs.selected) + ",";
    storage::new_line(out, 1);
    out += "\"tabs\": [";
    for (std::size_t i = 0; i < tabs.tabs.size(); ++i) {
        const OpenTab& tab = tabs.tabs[i];
        if (i > 0) out += ',';
        storage::new_line(out, 2);
        out += "{\"title\": ";
        if (tab.title)
            append_json_string(out, *tab.title);
        else
            out += "null";
        out += ", \"section\": " + std::to_string(tab.section) + ", \"request\": ";
        TRY(append_history_entry_json(out, tab.entry));
        out += '}';
    }
    // Skipped without tabs, so that an empty list is written as [].
    if (!tabs.tabs.empty()) storage::new_line(out, 1);
    out += ']';
    storage::new_line(out, 0);
    out += '}';
    return out;
}

std::expected<OpenTabs, std::string> open_tabs_from_json(std::string_view text) {
    JsonReader r(text);
    OpenTabs tabs;
    auto read = read_open_tabs(r, tabs);
    if (read) read = r.expect_end();
    if (!read) return std::unexpected(r.error_text(read.error()));
    return tabs;
}

std::expected<LoadedTabs, std::string> load_open_tabs() {
    const auto path = open_tabs_path();
    LoadedTabs loaded;
    const auto text = TRY(storage::read_data_file(path));
    auto read =
        storage::read_record_file(path, text, [&](JsonReader& r) { return read_open_tabs(r, loaded.tabs); });
    // Tests for an error, not the bool inside: false, for a missing or blank file, also returns
    // here with no tabs.
    if (read) return loaded;
    // Kept for the user to look at or send to us; the window starts with one empty tab instead.
    const auto aside = TRY(storage::set_aside_data_file(path));
    // Starts from a new value, since loaded.tabs may hold the tabs read before the error.
    return LoadedTabs{{},
                      "The open tabs could not be restored and were kept as " + storage::display_path(aside) +
                          ": " + read.error()};
}

std::expected<void, std::string> save_open_tabs(const OpenTabs& tabs) {
    // An entry that fails to convert returns here before write_data_file is called.
    return storage::write_data_file(open_tabs_path(), TRY(open_tabs_to_json(tabs)));
}

} // namespace larkspan
