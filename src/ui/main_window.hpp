#pragma once
// The main window: its per-thread state, the menu bar and the menu actions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/failure.hpp"
#include "platform/xaml.hpp"
#include "ui/access_guard.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

enum class MenuAction : std::uint8_t {
    CloseOthers = 0,
    CloseLeft = 1,
    CloseRight = 2,
    NewTab = 3,
    DuplicateTab = 4,
    CloseTab = 5,
    Exit = 7,
    Help = 8,
    About = 9,
    ImportCurl = 10,
    CopyAsCurl = 11,
    CopyAsCurlWithSecrets = 12,
    ReopenTab = 13,
    Settings = 14,
    Cookies = 15,
    Separator = 255,
};

struct MenuEntry {
    std::string_view text;
    std::string_view glyph; // empty: no icon
    MenuAction action;
    std::string_view modifiers; // empty: no accelerator
    std::string_view key;
};

inline constexpr std::array<MenuEntry, 17> FILE_MENU{{
    {"New request", "&#xE710;", MenuAction::NewTab, "Control", "T"},
    {"Duplicate request", "&#xE8C8;", MenuAction::DuplicateTab, "Control", "D"},
    {"", "", MenuAction::Separator, "", ""},
    {"Close request", "&#xE711;", MenuAction::CloseTab, "Control", "W"},
    {"Close other requests", "", MenuAction::CloseOthers, "", ""},
    {"Close requests on the left", "", MenuAction::CloseLeft, "", ""},
    {"Close requests on the right", "", MenuAction::CloseRight, "", ""},
    {"Reopen closed request", "", MenuAction::ReopenTab, "Control,Shift", "T"},
    {"", "", MenuAction::Separator, "", ""},
    {"Import curl command...", "", MenuAction::ImportCurl, "", ""},
    {"Copy as curl", "", MenuAction::CopyAsCurl, "Control,Shift", "C"},
    {"Copy as curl with secrets...", "", MenuAction::CopyAsCurlWithSecrets, "", ""},
    {"", "", MenuAction::Separator, "", ""},
    {"Cookies...", "", MenuAction::Cookies, "", ""},
    {"Settings...", "", MenuAction::Settings, "", ""},
    {"", "", MenuAction::Separator, "", ""},
    {"Exit", "", MenuAction::Exit, "", ""},
}};

inline constexpr std::array<MenuEntry, 3> HELP_MENU{{
    {"Help", "&#xE897;", MenuAction::Help, "None", "F1"},
    {"", "", MenuAction::Separator, "", ""},
    {"About", "&#xE946;", MenuAction::About, "", ""},
}};

using MenuItems = std::vector<std::pair<MenuAction, platform::MenuFlyoutItem>>;

[[noreturn]] void fatal_error(std::string_view message);

struct MainWindowState {
    MenuItems menu_items;
    platform::Window window;
    platform::TabView tabs;
    AccessGuarded<std::vector<std::shared_ptr<RequestTab>>> open_tabs{"open tabs list"};
    std::uint64_t next_tab_id = 1;
    std::vector<HistoryEntry> closed_tabs; // newest last; see closed_tabs.hpp
};

// The state of this thread's main window; its absence is fatal ("main window not initialised").
[[nodiscard]] MainWindowState& main_window_state();
[[nodiscard]] bool main_window_exists();
// Builds the main window, its state and the first tab, and shows it.
[[nodiscard]] platform::Result<void> create_main_window();
// Closes the window (if any) and drops the state; lets tests start over.
void discard_main_window();

// The MenuBar fragment (no namespace declaration), generated from the two tables.
[[nodiscard]] std::string menu_entry_markup(const MenuEntry& entry);
[[nodiscard]] std::string menu_markup();
// The root template of the main window with the menu bar spliced in.
[[nodiscard]] std::string main_window_markup();
[[nodiscard]] platform::Result<MenuItems> wire_menu(const platform::MenuBar& menu_bar);
[[nodiscard]] platform::Result<void> dispatch_menu_action(MenuAction action);
// Whether an item is enabled for the selected tab at `index` among `count` tabs.
[[nodiscard]] bool position_rule(MenuAction action, std::size_t index, std::size_t count);
// Enables the position-dependent File items for the selected tab; changes nothing when none.
void update_menu_state();

} // namespace larkspan::ui
