#include "ui/main_window.hpp"

#include <cstdio>
#include <cstdlib>

namespace larkspan::ui {

namespace {
thread_local std::unique_ptr<MainWindowState> state;
} // namespace

void fatal_error(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::abort();
}

MainWindowState& main_window_state() {
    if (!state) fatal_error("main window not initialised");
    return *state;
}

bool main_window_exists() { return state != nullptr; }

platform::Result<void> create_main_window() {
    return std::unexpected(platform::Failure{platform::E_FAIL_CODE, "not built yet"});
}

void discard_main_window() { state.reset(); }

std::string menu_entry_markup(const MenuEntry&) { return {}; }
std::string menu_markup() { return {}; }
std::string main_window_markup() { return {}; }
platform::Result<MenuItems> wire_menu(const platform::MenuBar&) { return MenuItems{}; }
platform::Result<void> dispatch_menu_action(MenuAction) { return {}; }
bool position_rule(MenuAction, std::size_t, std::size_t) { return true; }
void update_menu_state() {}

} // namespace larkspan::ui
