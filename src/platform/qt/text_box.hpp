#pragma once
// Text entry: TextBox (one line, many lines, or the read-only viewer of large texts), PasswordBox
// and AutoSuggestBox.
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType TEXT_BOX_TYPE, PASSWORD_BOX_TYPE, AUTO_SUGGEST_BOX_TYPE;

} // namespace larkspan::platform::detail
