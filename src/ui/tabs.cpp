#include "ui/tabs.hpp"

namespace larkspan::ui {

namespace {
platform::Failure not_built() { return {platform::E_FAIL_CODE, "not built yet"}; }
} // namespace

std::shared_ptr<RequestTab> find_tab(std::uint64_t) { return nullptr; }
std::shared_ptr<RequestTab> selected_tab() { return nullptr; }
std::vector<std::shared_ptr<RequestTab>> ordered_tabs() { return {}; }
std::string header_title(std::string_view) { return "New request"; }
std::string header_method_text(const RequestTab&) { return {}; }
platform::Result<void> refresh_tab_header(const RequestTab&) { return {}; }
platform::Result<TabFrame> build_tab_frame(const platform::UIElement&) { return std::unexpected(not_built()); }
platform::Result<void> attach_tab_context_menu(const RequestTab&) { return {}; }
void insert_tab(std::shared_ptr<RequestTab>, const RequestTab*) {}
platform::Result<void> open_new_tab() { return std::unexpected(not_built()); }
platform::Result<bool> close_tab(const platform::TabViewItem&) { return std::unexpected(not_built()); }
platform::Result<void> close_tab_and_refill(const platform::TabViewItem&) { return std::unexpected(not_built()); }
void close_tab_by_id(std::uint64_t) {}
platform::Result<void> close_relative(std::uint64_t, CloseKind) { return std::unexpected(not_built()); }
platform::Result<void> duplicate_tab(std::uint64_t) { return std::unexpected(not_built()); }

} // namespace larkspan::ui
