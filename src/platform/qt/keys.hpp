#pragma once
// Keys between the toolkit and the platform's virtual keys, and the KeyDown event of elements.
#include "platform/qt/node.hpp"

namespace larkspan::platform::detail {

VirtualKey virtual_key_of(int qt_key);
int qt_key_of(VirtualKey key); // 0 when the toolkit has none
// Raises the node's KeyDown for key presses in the widget; a handled key goes no further.
void install_key_filter(QWidget* widget, const NodePtr& node);

} // namespace larkspan::platform::detail
