#pragma once
// TabView: a strip of tabs with headers of any element over the selected tab's page.
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType TAB_VIEW_TYPE, TAB_VIEW_ITEM_TYPE;

// Makes `control` the one its tab page gives the focus to when shown; true when that page is
// hidden now (the control takes the focus later).
bool remember_focus(QWidget* control);

} // namespace larkspan::platform::detail
