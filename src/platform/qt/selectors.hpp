#pragma once
// Choosing one of a few: ComboBox (with its items) and SelectorBar (with its items).
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType COMBO_BOX_TYPE, COMBO_BOX_ITEM_TYPE, SELECTOR_BAR_TYPE, SELECTOR_BAR_ITEM_TYPE;

} // namespace larkspan::platform::detail
