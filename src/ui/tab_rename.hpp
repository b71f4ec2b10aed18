#pragma once
// Renaming a tab: the name replaces the URL in its header, is kept with the open tabs and is
// offered when the tab is saved to favorites. An empty name gives the URL back.
#include <cstdint>
#include <string_view>

#include "platform/failure.hpp"
#include "platform/xaml.hpp"

namespace larkspan::ui {

// Sets the tab's name (trimmed) and refreshes its header; nothing when the tab is gone.
[[nodiscard]] platform::Result<void> rename_tab(std::uint64_t tab_id, std::string_view name);

// The tab's context menu "Rename..." and a double click on its title: a name box filled with the
// current title, selected. The tab's page need not be built.
[[nodiscard]] platform::Result<platform::ContentDialog> open_rename_dialog(std::uint64_t tab_id);
void rename_on_double_tap(const platform::TabViewItem& item, std::uint64_t tab_id);

} // namespace larkspan::ui
