#pragma once
// The open tabs of the main window, kept in open_tabs.json in the data folder so that they, with
// every unsent edit, come back after a restart or a crash.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.hpp"

namespace larkspan {

struct OpenTab {
    HistoryEntry entry;               // every field of the editor; secrets protected on disk
    std::optional<std::string> title; // the name the user gave the tab; none: named after its URL
    std::uint64_t section = 0;        // the index of the request section in view
    bool operator==(const OpenTab&) const = default;
};

struct OpenTabs {
    std::vector<OpenTab> tabs;
    std::uint64_t selected = 0; // index into tabs; read back within range
    bool operator==(const OpenTabs&) const = default;
};

struct LoadedTabs {
    OpenTabs tabs;
    // Set when the file did not read and was kept aside: the message to say once.
    std::optional<std::string> set_aside;
};

// data_dir() / "open_tabs.json".
[[nodiscard]] std::filesystem::path open_tabs_path();

// The file's form: an indented object {"selected": n, "tabs": [{"title": text or null,
// "section": n, "request": the entry's compact object, as on a history line}]}. Unknown keys are
// skipped at every level; "request" is required.
[[nodiscard]] std::expected<std::string, std::string> open_tabs_to_json(const OpenTabs& tabs);
[[nodiscard]] std::expected<OpenTabs, std::string> open_tabs_from_json(std::string_view text);

// No file (or white space only): no tabs. A file that does not read is renamed to
// open_tabs.json.bad (an older one there is replaced) and gives no tabs with `set_aside` saying so;
// only when that rename fails is the load an error.
[[nodiscard]] std::expected<LoadedTabs, std::string> load_open_tabs();
// Replaces the file whole under its lock.
[[nodiscard]] std::expected<void, std::string> save_open_tabs(const OpenTabs& tabs);

} // namespace larkspan
