/*
 * Keeps the requests of closed tabs in the main window's state as a stack: closing pushes at the
 * back, reopening pops there and loads a new page.
 */
#include "ui/closed_tabs.hpp"

#include <utility>

#include "platform/try.hpp"
#include "ui/editor_io.hpp"
#include "ui/main_window.hpp"

namespace larkspan::ui {

void remember_closed_tab(const RequestTab& tab) {
    auto entry = capture_request(tab);
    if (!entry) return; // a tab whose editor cannot be read is closed without a trace
    auto& closed = main_window_state().closed_tabs;
    if (closed.size() == CLOSED_TABS_KEPT) closed.erase(closed.begin());
    closed.push_back(std::move(*entry));
}

platform::Result<void> reopen_closed_tab() {
    auto& closed = main_window_state().closed_tabs;
    if (closed.empty()) return {};
    const HistoryEntry entry = std::move(closed.back());
    // Taken off before the page is made, so an entry that fails to load is not offered again.
    closed.pop_back();
    auto tab = TRY(create_request_page(nullptr));
    return load_request(*tab, entry);
}

} // namespace larkspan::ui
