#pragma once
// Buttons: Button and HyperlinkButton (text or element content), CheckBox and RadioButton.
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType BUTTON_BASE_TYPE, BUTTON_TYPE, HYPERLINK_BUTTON_TYPE;
extern const ElementType TOGGLE_BUTTON_TYPE, CHECK_BOX_TYPE, RADIO_BUTTON_TYPE;

} // namespace larkspan::platform::detail
