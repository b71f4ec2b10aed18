#pragma once
// The request tabs of the main window: ids, headers, context menus, the registry of open tabs
// and the operations new, duplicate and close.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.hpp"
#include "platform/xaml.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

enum class CloseKind : std::uint8_t { Others = 0, Left = 1, Right = 2 };

[[nodiscard]] std::shared_ptr<RequestTab> find_tab(std::uint64_t tab_id);
// The open tab whose item is the tab view's selected item; null when none.
[[nodiscard]] std::shared_ptr<RequestTab> selected_tab();
// The open tabs in the tab view's visual order.
[[nodiscard]] std::vector<std::shared_ptr<RequestTab>> ordered_tabs();

// The title a tab header shows for a URL box text: the trimmed URL without a lower-case
// "https://" or "http://" prefix, or "New request" when nothing remains.
[[nodiscard]] std::string header_title(std::string_view url_text);
// The method text of a tab header: the selected fixed entry, or the typed text trimmed.
[[nodiscard]] std::string header_method_text(const RequestTab& tab);
[[nodiscard]] platform::Result<void> refresh_tab_header(const RequestTab& tab);

// A tab under a new id: its item with the header, the context menu and rename on a double click;
// no page yet, not yet open. The id is used up even when a later step fails.
[[nodiscard]] platform::Result<std::shared_ptr<RequestTab>> create_tab();
[[nodiscard]] platform::Result<void> attach_tab_context_menu(const RequestTab& tab);
// Registers the tab as open, then places its item (after `source` when given) and selects it.
void insert_tab(std::shared_ptr<RequestTab> tab, const RequestTab* source);

// Opens a tab whose page waits (restored tabs): its header, title and context menu work at once,
// and every reader of its request gets the saved one. Placed at `index` (the end when past it)
// without changing the selected tab, unless none was selected, in which case it is selected and
// built at once.
[[nodiscard]] platform::Result<std::shared_ptr<RequestTab>> open_unbuilt_tab(UnbuiltPage page, std::string title,
                                                                            std::uint32_t index);
// Builds the tab's page from what it holds, if it is not built yet; on failure it stays unbuilt.
[[nodiscard]] platform::Result<void> build_tab_page(RequestTab& tab);
// The tab view's selection changed: the shown tab gets its page.
void build_selected_page();
// Builds the first unbuilt page in visual order; false when none is left (or building failed,
// which was reported).
bool build_next_unbuilt_page();

// Opens a new empty tab at the end and selects it.
[[nodiscard]] platform::Result<void> open_new_tab();
// Closes the tab with this item; returns whether no tab remains.
[[nodiscard]] bool close_tab(const platform::TabViewItem& item);
// Closes a tab, opens a new one when none remains, and updates the menus.
[[nodiscard]] platform::Result<void> close_tab_and_refill(const platform::TabViewItem& item);
void close_tab_by_id(std::uint64_t tab_id);
[[nodiscard]] platform::Result<void> close_relative(std::uint64_t tab_id, CloseKind kind);
[[nodiscard]] platform::Result<void> duplicate_tab(std::uint64_t tab_id);

} // namespace larkspan::ui
