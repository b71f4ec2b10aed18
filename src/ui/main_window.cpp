/*
 * Builds the main window, connects its menu, tabs and environment selector, and sends each menu
 * choice to the code that carries it out. FILE_MENU and HELP_MENU drive both the markup and the
 * wiring, which are matched by position. create_main_window leaves the window, its tabs and the
 * wired menu items in current_state, where main_window_state finds them until discard_main_window
 * clears it. Event handlers have no caller to return a failure to, so they write it to stderr.
 */
#include "ui/main_window.hpp"

#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/try.hpp"
#include "ui/curl_io.hpp"
#include "ui/closed_tabs.hpp"
#include "ui/cookies_dialog.hpp"
#include "ui/dialogs.hpp"
#include "ui/environments.hpp"
#include "ui/history_hooks.hpp"
#include "ui/keyboard.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/send_cancel.hpp"
#include "ui/session.hpp"
#include "ui/settings_dialog.hpp"
#include "ui/splice.hpp"
#include "ui/tabs.hpp"
#include "ui/texts.hpp"
#include "ui/window_place.hpp"

namespace larkspan::ui {

using namespace platform;

namespace {

// Each thread has its own copy, so main_window_exists is true only on the thread that built the
// window.
thread_local std::unique_ptr<MainWindowState> current_state;

// The @@ marks are filled in order by main_window_markup: the namespaces, the menu bar, then the
// environment selector.
constexpr std::string_view ROOT_TEMPLATE = R"xml(<Grid @@>
  <Grid.RowDefinitions>
    <RowDefinition Height="Auto"/>
    <RowDefinition Height="*"/>
  </Grid.RowDefinitions>
  <Grid>
    <Grid.ColumnDefinitions>
      <ColumnDefinition Width="*"/>
      <ColumnDefinition Width="Auto"/>
    </Grid.ColumnDefinitions>
    @@
    @@
  </Grid>
  <TabView x:Name="Tabs" Grid.Row="1" IsAddTabButtonVisible="True" TabWidthMode="Equal" Padding="4,4,4,0" VerticalAlignment="Stretch" HorizontalAlignment="Stretch" AutomationProperties.Name="{tr:Requests}"/>
</Grid>)xml";

// Gives one element for each entry, separators included, so that an entry's index in the table is
// also its index in the menu. wire_table depends on this.
std::string table_markup(std::span<const MenuEntry> table) {
    std::string markup;
    for (const MenuEntry& entry : table)
        markup += menu_entry_markup(entry);
    return markup;
}

// `index` is the menu's place in the bar. Items are found by their position in `table`, so it must
// be the table the menu's markup was made from.
[[nodiscard]] Result<void> wire_table(const MenuBar& menu_bar, std::uint32_t index,
                                      std::span<const MenuEntry> table, MenuItems& wired) {
    auto bar_item = menu_bar.Items().GetAt(index);
    if (!bar_item) return std::unexpected(Failure{});
    auto items = bar_item.Items();
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        const MenuAction action = table[i].action;
        // A separator keeps its index but is no MenuFlyoutItem, so the cast below would fail on
        // it.
        if (action == MenuAction::Separator) continue;
        auto item = TRY(items.GetAt(i).as<MenuFlyoutItem>());
        item.Click([action](const Object&, RoutedEventArgs&) {
            if (auto done = dispatch_menu_action(action); !done)
                report_failure("menu action failed: ", done.error());
        });
        // Kept so that update_menu_state can enable and disable the item later.
        wired.emplace_back(action, item);
    }
    return {};
}

[[nodiscard]] Result<void> build_main_window() {
    // The platform has no resource dictionaries to merge: its controls carry their own styles.
    auto window = Window::create();
    window.SetTitle("Larkspan");
    window.SetAppIcon();
    window.SetMicaBackdrop();
    auto root = TRY(load_xaml<Grid>(main_window_markup()));
    window.SetContent(root);
    auto tabs = TRY(find_named<TabView>(root, "Tabs"));
    auto menu_bar = TRY(find_named<MenuBar>(root, "MainMenu"));
    auto menu_items = TRY(wire_menu(menu_bar));
    // Ctrl+Q is the window's key (attach_window_keys), so the table's Exit row stays without an
    // accelerator; the menu still shows it, written as the toolkit writes the others.
    for (auto& [action, item] : menu_items)
        if (action == MenuAction::Exit) item.SetKeyboardAcceleratorTextOverride("Ctrl+Q");
    TRY(wire_environment_selector(root));

    tabs.SelectionChanged([](const Object&, SelectionChangedEventArgs&) {
        build_selected_page(); // a restored tab shown for the first time
        update_menu_state();
    });
    tabs.AddTabButtonClick([](const TabView&, const Object&) {
        if (auto opened = open_new_tab(); !opened) report_failure("failed to open tab: ", opened.error());
    });
    // A double click on the strip beside the tabs opens a new one, as in tabbed programs.
    tabs.DoubleTapped([](const Object&, DoubleTappedRoutedEventArgs&) {
        if (auto opened = open_new_tab(); !opened) report_failure("failed to open tab: ", opened.error());
    });
    tabs.TabCloseRequested([](const TabView&, TabViewTabCloseRequestedEventArgs& args) {
        const TabViewItem tab = args.Tab();
        if (!tab) return;
        if (auto closed = close_tab_and_refill(tab); !closed)
            report_failure("failed to close tab: ", closed.error());
    });
    // The state is not dropped here: main_window_state keeps working until discard_main_window is
    // called.
    window.Closed([](const Object&, WindowEventArgs&) {
        cancel_all_transfers();
        stop_session_saving();
        close_history();
    });
    TRY(attach_window_keys(root, window));

    auto state = std::make_unique<MainWindowState>();
    state->menu_items = std::move(menu_items);
    state->window = window;
    state->tabs = tabs;
    // From here on main_window_state works; before this, update_menu_state returns at once and the
    // other users of the state would end the program. A failure after this line returns with the
    // state still set.
    current_state = std::move(state);

    auto set_aside = TRY(restore_session());
    restore_window_place(window);
    window.Activate();
    // Saving starts only once the session is restored; if restore_session fails, the function has
    // returned before this, so saving never begins.
    start_session_saving();
    if (set_aside) TRY(say_set_aside(tabs, *set_aside));
    return {};
}

} // namespace

void fatal_error(std::string_view message) {
    // The length is passed along because a string_view need not end in a zero byte.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::abort();
}

// The line is put together first and written in one call, so that its parts are not separated by
// other output, and flushed so that it is out even if the program ends abruptly.
void report_failure(std::string_view prefix, const Failure& failure) {
    std::string line(prefix);
    line += to_text(failure);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void report_tab_failure(std::uint64_t tab_id, const Failure& failure) {
    report_failure("tab " + std::to_string(tab_id) + ": ", failure);
}

// Ends the program when there is no window. Code that may run without one asks main_window_exists
// first, as update_menu_state does.
MainWindowState& main_window_state() {
    if (!current_state) fatal_error("main window not initialised");
    return *current_state;
}

bool main_window_exists() {
    return current_state != nullptr;
}

// The failure is both reported and returned, so a caller need not report it again.
Result<void> create_main_window() {
    auto built = build_main_window();
    if (!built) report_failure("failed to create main window: ", built.error());
    return built;
}

void discard_main_window() {
    if (!current_state) return;
    stop_session_saving();
    // A copy of the window is closed while the state is still there, because the Closed handler
    // may run during Close. That handler stops the session saving too, so stop_session_saving must
    // accept being called twice.
    Window window = current_state->window;
    if (window.IsVisible()) window.Close();
    current_state.reset();
}

// The glyph, modifiers and key go into the markup as they stand, so the tables must hold them as
// XML spells them. Without modifiers no accelerator is written, even if the entry has a key.
std::string menu_entry_markup(const MenuEntry& entry) {
    if (entry.action == MenuAction::Separator) return "<MenuFlyoutSeparator/>";
    std::string markup = "<MenuFlyoutItem Text=\"";
    markup.append(tr(entry.text)).append("\">");
    if (!entry.glyph.empty())
        markup.append("<MenuFlyoutItem.Icon><FontIcon Glyph=\"")
            .append(entry.glyph)
            .append("\"/></MenuFlyoutItem.Icon>");
    if (!entry.modifiers.empty())
        markup.append("<MenuFlyoutItem.KeyboardAccelerators><KeyboardAccelerator Modifiers=\"")
            .append(entry.modifiers)
            .append("\" Key=\"")
            .append(entry.key)
            .append("\"/></MenuFlyoutItem.KeyboardAccelerators>");
    markup.append("</MenuFlyoutItem>");
    return markup;
}

// The order of the menus here fixes the indexes 0 and 1 that wire_menu uses.
std::string menu_markup() {
    return "<MenuBar x:Name=\"MainMenu\"><MenuBarItem Title=\"" + tr("File") + "\">" + table_markup(FILE_MENU) +
           "</MenuBarItem><MenuBarItem Title=\"" + tr("Help") + "\">" + table_markup(HELP_MENU) +
           "</MenuBarItem></MenuBar>";
}

std::string main_window_markup() {
    // The texts are filled in before splicing, so the spliced fragments must arrive with their own
    // texts already done, as menu_markup does with tr.
    return splice(with_texts(ROOT_TEMPLATE), {XMLNS, menu_markup(), environment_selector_markup()});
}

Result<MenuItems> wire_menu(const MenuBar& menu_bar) {
    MenuItems wired;
    TRY(wire_table(menu_bar, 0, FILE_MENU, wired));
    TRY(wire_table(menu_bar, 1, HELP_MENU, wired));
    return wired;
}

Result<void> dispatch_menu_action(MenuAction action) {
    MainWindowState& state = main_window_state();
    // May be empty. The actions on a tab then do nothing and count as done.
    const auto tab = selected_tab();
    switch (action) {
    case MenuAction::CloseOthers:
    case MenuAction::CloseLeft:
    case MenuAction::CloseRight:
        // The action's number is reused as the CloseKind, so these three must have the same values
        // in both enums.
        if (tab) TRY(close_relative(tab->tab_id, static_cast<CloseKind>(static_cast<std::uint8_t>(action))));
        return {};
    case MenuAction::NewTab:
        return open_new_tab();
    case MenuAction::DuplicateTab:
        if (tab) TRY(duplicate_tab(tab->tab_id));
        return {};
    case MenuAction::CloseTab:
        if (tab) TRY(close_tab_and_refill(tab->tab_item));
        return {};
    case MenuAction::ReopenTab:
        return reopen_closed_tab();
    case MenuAction::Exit:
        state.window.Close();
        return {};
    case MenuAction::Help:
        return open_website();
    case MenuAction::About:
        return show_about_dialog(state.tabs);
    case MenuAction::ImportCurl:
        // TRY passes on a failure and drops any value, since this function returns none.
        TRY(open_curl_import_dialog(state.tabs));
        return {};
    case MenuAction::CopyAsCurl:
        return tab ? copy_as_curl(tab->tab_id) : Result<void>{};
    case MenuAction::CopyAsCurlWithSecrets:
        return tab ? copy_as_curl_with_secrets(tab->tab_id) : Result<void>{};
    case MenuAction::Settings:
        TRY(open_settings_dialog(state.tabs));
        return {};
    case MenuAction::Cookies:
        TRY(open_cookies_dialog(state.tabs));
        return {};
    // wire_table gives separators no handler, so this case only completes the switch.
    case MenuAction::Separator:
        return {};
    }
    return {};
}

// `index` is the selected tab's place among `count` tabs. With 4 tabs and index 3, CloseLeft is on
// (3 > 0) and CloseRight off (3 + 1 < 4 is false). Adding to index instead of taking 1 from count
// avoids an unsigned wrap when count is 0.
bool position_rule(MenuAction action, std::size_t index, std::size_t count) {
    switch (action) {
    case MenuAction::CloseOthers:
        return count > 1;
    case MenuAction::CloseLeft:
        return index > 0;
    case MenuAction::CloseRight:
        return index + 1 < count;
    default:
        return true;
    }
}

void update_menu_state() {
    if (!main_window_exists()) return;
    const auto tab = selected_tab();
    // With no selected tab the items keep the state they had.
    if (!tab) return;
    const auto tabs = ordered_tabs();
    auto found = std::find(tabs.begin(), tabs.end(), tab);
    if (found == tabs.end()) return;
    const auto index = static_cast<std::size_t>(found - tabs.begin());
    // Runs over the wired items of both menus; those without a position rule are set to enabled
    // each time.
    for (auto& [action, item] : main_window_state().menu_items)
        item.SetIsEnabled(position_rule(action, index, tabs.size()));
}

} // namespace larkspan::ui
