#pragma once
// The tabs closed in this window, for File > Reopen closed request (Ctrl+Shift+T): the last
// ones closed, newest last, each as its editor held it when it went.
#include <cstddef>

#include "platform/failure.hpp"
#include "ui/request_page.hpp"

namespace larkspan::ui {

inline constexpr std::size_t CLOSED_TABS_KEPT = 20;

// Called as the tab closes; the oldest remembered one goes once the list is full.
void remember_closed_tab(const RequestTab& tab);
// Opens the most recently closed tab again at the end of the strip and selects it; does nothing
// when none is left.
[[nodiscard]] platform::Result<void> reopen_closed_tab();

} // namespace larkspan::ui
