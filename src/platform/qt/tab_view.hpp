#pragma once
// TabView: a strip of tabs with headers of any element over the selected tab's page.
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType TAB_VIEW_TYPE, TAB_VIEW_ITEM_TYPE;

} // namespace larkspan::platform::detail
