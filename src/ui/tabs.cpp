/*
 * Creates, titles, places, builds and closes the request tabs. A tab is held in two places: a
 * guarded list of open tabs, which has its data, and the tab view, which has its item and gives
 * the visual order; the two are matched by comparing items as objects. A tab joins the list before
 * its item joins the view, and the guard is released before the view changes, because selection
 * handlers read the list. A restored tab carries just its saved request at first, and gets its
 * widgets when it is selected or when waiting pages are built one at a time.
 */
#include "ui/tabs.hpp"

#include <algorithm>
#include <functional>
#include <optional>

#include "model/text.hpp"
#include "platform/try.hpp"
#include "ui/curl_io.hpp"
#include "ui/closed_tabs.hpp"
#include "ui/editor_io.hpp"
#include "ui/main_window.hpp"
#include "ui/markup.hpp"
#include "ui/report.hpp"
#include "ui/send_cancel.hpp"
#include "ui/splice.hpp"
#include "ui/tab_rename.hpp"
#include "ui/texts.hpp"

namespace larkspan::ui {

using namespace platform;

namespace {

// The @@ marks take XMLNS and CODE_FONT in that order, and create_tab finds the two text blocks by
// their x:Name.
constexpr std::string_view HEADER_TEMPLATE = R"xml(<StackPanel @@ Orientation="Horizontal" Spacing="6">
  <TextBlock x:Name="HeaderMethod" FontFamily="@@" FontWeight="SemiBold" FontSize="12" VerticalAlignment="Center" Foreground="{ThemeResource AccentTextFillColorPrimaryBrush}"/>
  <TextBlock x:Name="HeaderTitle" VerticalAlignment="Center" TextTrimming="CharacterEllipsis"/>
</StackPanel>)xml";

// The code reaches these items by index, and separators count: New is 0, Duplicate 1, Close 3, the
// position items 4 to 6, the curl items 8 and 9, Rename 11. An item added or moved here shifts the
// numbers in POSITION_ITEMS and attach_tab_context_menu.
constexpr std::string_view CONTEXT_MENU_TEMPLATE = R"xml(<MenuFlyout @@>
  <MenuFlyoutItem Text="{tr:New request}">
    <MenuFlyoutItem.Icon><FontIcon Glyph="&#xE710;"/></MenuFlyoutItem.Icon>
  </MenuFlyoutItem>
  <MenuFlyoutItem Text="{tr:Duplicate request}">
    <MenuFlyoutItem.Icon><FontIcon Glyph="&#xE8C8;"/></MenuFlyoutItem.Icon>
  </MenuFlyoutItem>
  <MenuFlyoutSeparator/>
  <MenuFlyoutItem Text="{tr:Close request}">
    <MenuFlyoutItem.Icon><FontIcon Glyph="&#xE711;"/></MenuFlyoutItem.Icon>
  </MenuFlyoutItem>
  <MenuFlyoutItem Text="{tr:Close others}"/>
  <MenuFlyoutItem Text="{tr:Close on the left}"/>
  <MenuFlyoutItem Text="{tr:Close on the right}"/>
  <MenuFlyoutSeparator/>
  <MenuFlyoutItem Text="{tr:Copy as curl}"/>
  <MenuFlyoutItem Text="{tr:Copy as curl with secrets...}"/>
  <MenuFlyoutSeparator/>
  <MenuFlyoutItem Text="{tr:Rename...}"/>
</MenuFlyout>)xml";

// Context menu items that follow the tab's position, with the menu action of the same rule.
constexpr std::pair<std::uint32_t, MenuAction> POSITION_ITEMS[] = {
    {4, MenuAction::CloseOthers}, {5, MenuAction::CloseLeft}, {6, MenuAction::CloseRight}};

// Position and count of a tab in visual order; nothing when it is not open.
std::optional<std::pair<std::size_t, std::size_t>> position_of(std::uint64_t tab_id) {
    const auto tabs = ordered_tabs();
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]->tab_id == tab_id) return std::pair{i, tabs.size()};
    return std::nullopt;
}

// Runs each time the menu opens, since the tab's position and the number of tabs change after the
// menu is attached. A tab that has been closed leaves the menu as it was.
void on_context_menu_opening(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab) return;
    auto where = position_of(tab_id);
    if (!where) return;
    auto items = tab->tab_item.ContextFlyout().Items();
    for (auto [index, action] : POSITION_ITEMS) {
        auto item = items.GetAt(index).as<MenuFlyoutItem>();
        if (!item) return; // the menu keeps its states
        item->SetIsEnabled(position_rule(action, where->first, where->second));
    }
}

[[nodiscard]] Result<void> on_click(const Collection<MenuFlyoutItemBase>& items, std::uint32_t index,
                                    std::function<void()> action) {
    // An index that lands on a separator fails this cast, and the error goes back to the caller
    // that sets up the menu.
    auto item = TRY(items.GetAt(index).as<MenuFlyoutItem>());
    item.Click([action = std::move(action)](const Object&, RoutedEventArgs&) { action(); });
    return {};
}

} // namespace

std::shared_ptr<RequestTab> find_tab(std::uint64_t tab_id) {
    if (!main_window_exists()) return nullptr;
    // The read guard lasts through the search; the shared pointer returned keeps the tab alive
    // after the guard is gone.
    auto open = main_window_state().open_tabs.read();
    for (const auto& tab : *open)
        if (tab->tab_id == tab_id) return tab;
    return nullptr;
}

std::shared_ptr<RequestTab> selected_tab() {
    if (!main_window_exists()) return nullptr;
    MainWindowState& state = main_window_state();
    const Object selected = state.tabs.SelectedItem();
    if (!selected) return nullptr;
    auto open = state.open_tabs.read();
    for (const auto& tab : *open)
        if (same_object(tab->tab_item, selected)) return tab;
    return nullptr;
}

std::vector<std::shared_ptr<RequestTab>> ordered_tabs() {
    MainWindowState& state = main_window_state();
    std::vector<std::shared_ptr<RequestTab>> open;
    {
        // The list is copied under the guard, which ends with this block, so the tab view is
        // walked without holding it.
        auto guarded = state.open_tabs.read();
        open = *guarded;
    }
    std::vector<std::shared_ptr<RequestTab>> ordered;
    ordered.reserve(open.size());
    auto items = state.tabs.TabItems();
    for (std::uint32_t i = 0; i < items.Size(); ++i) {
        const Object item = items.GetAt(i);
        auto match = std::find_if(open.begin(), open.end(),
                                  [&item](const auto& tab) { return same_object(tab->tab_item, item); });
        // An item without an entry in the list is skipped, and so is a tab whose item is not in
        // the view yet. Positions and counts taken from the result cover tabs present in both.
        if (match != open.end()) ordered.push_back(*match);
    }
    return ordered;
}

std::string header_title(std::string_view url_text) {
    std::string_view url = trim_white_space(url_text);
    if (url.size() > 7 && url.starts_with("https://")) {
        url.remove_prefix(8);
    } else if (url.size() >= 7 && url.starts_with("http://")) {
        url.remove_prefix(7);
    }
    return url.empty() ? tr_plain("New request") : std::string(url);
}

std::string header_method_text(const RequestTab& tab) {
    // An unbuilt tab has no filled method box yet, so its saved entry answers instead.
    if (tab.unbuilt) return std::string(trim_white_space(tab.unbuilt->entry.method));
    const std::int32_t index = tab.MethodBox.SelectedIndex();
    // An index outside METHODS, such as -1 for a typed method, falls through to the text of the
    // box.
    if (index >= 0 && index < static_cast<std::int32_t>(METHODS.size()))
        return std::string(METHODS[static_cast<std::size_t>(index)]);
    return std::string(trim_white_space(tab.MethodBox.Text()));
}

Result<void> refresh_tab_header(const RequestTab& tab) {
    const std::string url = tab.unbuilt ? tab.unbuilt->entry.url : tab.UrlBox.Text();
    // A name given by the user wins over the URL; an empty title means that the tab has none.
    const std::string title = tab.title.empty() ? header_title(url) : tab.title;
    const std::string method = header_method_text(tab);
    // The tab is const here, but these copied handles refer to the same text blocks, so the header
    // on screen changes.
    TextBlock header_method = tab.HeaderMethod;
    TextBlock header_title_block = tab.HeaderTitle;
    header_method.SetText(method);
    header_title_block.SetText(title);
    return {};
}

Result<std::shared_ptr<RequestTab>> create_tab() {
    auto tab = std::make_shared<RequestTab>();
    tab->tab_id = main_window_state().next_tab_id++;
    auto header = TRY(load_xaml<Panel>(splice(HEADER_TEMPLATE, {XMLNS, CODE_FONT})));
    tab->tab_item = TabViewItem::create();
    tab->tab_item.SetHeader(header);
    tab->tab_item.SetHorizontalContentAlignment(HorizontalAlignment::Stretch);
    tab->tab_item.SetVerticalContentAlignment(VerticalAlignment::Stretch);
    tab->HeaderMethod = TRY(find_named<TextBlock>(header, "HeaderMethod"));
    tab->HeaderTitle = TRY(find_named<TextBlock>(header, "HeaderTitle"));
    // The menu and the double tap use tab_item and tab_id, so both must be set by now.
    TRY(attach_tab_context_menu(*tab));
    rename_on_double_tap(tab->tab_item, tab->tab_id);
    return tab;
}

Result<void> attach_tab_context_menu(const RequestTab& tab) {
    auto menu = TRY(load_xaml<MenuFlyout>(splice(with_texts(CONTEXT_MENU_TEMPLATE), {XMLNS})));
    auto items = menu.Items();
    // The handlers capture the id by value, because the tab reference need not outlive this call.
    const std::uint64_t id = tab.tab_id;
    TRY(on_click(items, 0, [] {
        if (auto opened = open_new_tab(); !opened) report_failure("failed to open tab: ", opened.error());
    }));
    TRY(on_click(items, 1, [id] {
        if (auto duplicated = duplicate_tab(id); !duplicated)
            report_failure("failed to duplicate tab " + std::to_string(id) + ": ", duplicated.error());
    }));
    TRY(on_click(items, 3, [id] { close_tab_by_id(id); }));
    for (auto kind : {CloseKind::Others, CloseKind::Left, CloseKind::Right}) {
        // The numbering of CloseKind matches the menu: Others is 0 and gives item 4, Left gives 5
        // and Right gives 6. Changing either order alone would wire an item to the wrong action.
        TRY(on_click(items, 4 + static_cast<std::uint32_t>(kind), [id, kind] {
            if (auto closed = close_relative(id, kind); !closed)
                report_failure("failed to close tabs: ", closed.error());
        }));
    }
    TRY(on_click(items, 8, [id] {
        if (auto copied = copy_as_curl(id); !copied) report_tab_failure(id, copied.error());
    }));
    TRY(on_click(items, 9, [id] {
        if (auto copied = copy_as_curl_with_secrets(id); !copied) report_tab_failure(id, copied.error());
    }));
    TRY(on_click(items, 11, [id] {
        if (auto shown = open_rename_dialog(id); !shown) report_tab_failure(id, shown.error());
    }));
    menu.Opening([id](const Object&, const Object&) { on_context_menu_opening(id); });
    TabViewItem item = tab.tab_item;
    item.SetContextFlyout(menu);
    return {};
}

void insert_tab(std::shared_ptr<RequestTab> tab, const RequestTab* source) {
    MainWindowState& state = main_window_state();
    // Taken before the tab pointer is moved into the list, since `tab` is empty after that.
    const TabViewItem item = tab->tab_item;
    {
        auto open = state.open_tabs.write();
        open->push_back(std::move(tab));
    }
    // The list is released: the tab view raises SelectionChanged synchronously, and its handler reads it.
    auto items = state.tabs.TabItems();
    std::uint32_t source_index = 0;
    // IndexOf writes the place of the source into source_index: a source at 2 puts the new tab at
    // 3. Without a source, or with one that is not in the view, the tab goes to the end.
    if (source && source->tab_item && items.IndexOf(source->tab_item, source_index)) {
        items.InsertAt(source_index + 1, item);
    } else {
        items.Append(item);
    }
    state.tabs.SetSelectedItem(item);
}

Result<std::shared_ptr<RequestTab>> open_unbuilt_tab(UnbuiltPage page, std::string title,
                                                     std::uint32_t index) {
    auto tab = TRY(create_tab());
    tab->unbuilt = std::move(page);
    tab->title = std::move(title);
    // Must follow the two assignments above: with `unbuilt` set the header is made from the saved
    // entry, not from a URL box that has not been built.
    TRY(refresh_tab_header(*tab));
    MainWindowState& state = main_window_state();
    {
        auto open = state.open_tabs.write();
        open->push_back(tab);
    }
    // Released: placing the first item selects it, and the selection's handlers read the list.
    auto items = state.tabs.TabItems();
    // The index is checked against the items present now, so with three tabs an index of 3 or more
    // appends.
    if (index < items.Size()) {
        items.InsertAt(index, tab->tab_item);
    } else {
        items.Append(tab->tab_item);
    }
    return tab;
}

Result<void> build_tab_page(RequestTab& tab) {
    if (!tab.unbuilt) return {};
    UnbuiltPage page = std::move(*tab.unbuilt);
    tab.unbuilt.reset(); // from here on the handles are the truth: loading goes into them
    // The lambda gives the TRY steps one place to return to, so that a failure in any of them
    // reaches the restore below.
    auto built = [&]() -> Result<Grid> {
        auto root = TRY(build_request_page(tab));
        TRY(load_request(tab, page.entry));
        auto sections = TRY(find_named<SelectorBar>(root, "RequestTabs")).Items();
        // A saved section past the last one is ignored, and the page keeps the section it starts
        // with.
        if (page.section < sections.Size())
            sections.GetAt(static_cast<std::uint32_t>(page.section)).SetIsSelected(true);
        return root;
    }();
    if (!built) {
        // With the saved page back in place the tab counts as unbuilt again: its request is still
        // readable and a later selection tries again.
        tab.unbuilt = std::move(page);
        return std::unexpected(built.error());
    }
    // Filled before it goes in, so that its widgets are made once, with their final texts.
    tab.tab_item.SetContent(*built);
    (void)tab.UrlBox.Focus(FocusState::Programmatic); // a page never focused starts at its URL
    return {};
}

void build_selected_page() {
    auto tab = selected_tab();
    if (!tab || !tab->unbuilt) return;
    if (auto built = build_tab_page(*tab); !built) report_tab_failure(tab->tab_id, built.error());
}

bool build_next_unbuilt_page() {
    if (!main_window_exists()) return false;
    // Builds at most one page per call, so a caller can spread the work over several calls.
    for (const auto& tab : ordered_tabs()) {
        if (!tab->unbuilt) continue;
        if (auto built = build_tab_page(*tab); !built) {
            report_tab_failure(tab->tab_id, built.error());
            // The failed page stays first among the unbuilt ones, so returning false keeps a
            // caller that repeats while true from trying it without end.
            return false;
        }
        return true;
    }
    return false;
}

Result<void> open_new_tab() {
    TRY(create_request_page(nullptr));
    return {};
}

bool close_tab(const TabViewItem& item) {
    MainWindowState& state = main_window_state();
    bool none_left = false;
    {
        auto open = state.open_tabs.write();
        std::erase_if(*open, [&item](const auto& tab) {
            if (!same_object(tab->tab_item, item)) return false;
            (void)cancel_transfers(tab->tab_id); // nobody is left to show its outcome
            // Done while the entry is still in the list and its data is complete.
            remember_closed_tab(*tab);
            return true;
        });
        none_left = open->empty();
    }
    // The guard is gone by now: removing the selected item changes the selection, and that leads
    // back to reading the list.
    auto items = state.tabs.TabItems();
    std::uint32_t index = 0;
    if (items.IndexOf(item, index)) items.RemoveAt(index);
    return none_left;
}

Result<void> close_tab_and_refill(const TabViewItem& item) {
    // The new tab comes after the old one is removed, so the window does not stay without a tab.
    if (close_tab(item)) TRY(open_new_tab());
    update_menu_state();
    return {};
}

void close_tab_by_id(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab) return;
    if (auto closed = close_tab_and_refill(tab->tab_item); !closed)
        report_tab_failure(tab_id, closed.error());
}

Result<void> close_relative(std::uint64_t tab_id, CloseKind kind) {
    // A snapshot, so closing tabs in the loop does not shift the positions being compared.
    const auto tabs = ordered_tabs();
    auto reference =
        std::find_if(tabs.begin(), tabs.end(), [tab_id](const auto& tab) { return tab->tab_id == tab_id; });
    if (reference == tabs.end()) return {};
    const auto k = static_cast<std::size_t>(reference - tabs.begin());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // With five tabs and the reference at 2, Left closes 0 and 1, Right closes 3 and 4, and
        // Others closes all four. The reference itself stays open, so no refill is needed.
        const bool closes = kind == CloseKind::Others ? i != k : kind == CloseKind::Left ? i < k : i > k;
        if (closes) TRY(close_tab_and_refill(tabs[i]->tab_item));
    }
    // The selected tab may have been among the closed ones, so the selection is set to the
    // reference.
    main_window_state().tabs.SetSelectedItem((*reference)->tab_item);
    update_menu_state();
    return {};
}

Result<void> duplicate_tab(std::uint64_t tab_id) {
    auto tab = find_tab(tab_id);
    if (!tab) return {};
    // Captured before the copy is created, so a failed capture leaves no empty tab behind.
    const HistoryEntry entry = TRY(capture_request(*tab));
    auto copy = TRY(create_request_page(tab.get()));
    return load_request(*copy, entry);
}

} // namespace larkspan::ui
