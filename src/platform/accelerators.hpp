#pragma once
// Keys that act while the keyboard focus is inside an element (its own widget or any below it), as
// an element's KeyboardAccelerators do. They are checked before the focused control sees the key,
// so Enter in a text box can mean "next match" there.
#include <functional>

#include "platform/xaml.hpp"

namespace larkspan::platform {

// `invoked` runs on the UI thread for `key` with exactly `modifiers` held. The registration lasts
// as long as the element; a scope that is not shown never matches. Several registrations of one
// key: the innermost scope wins.
void add_scoped_accelerator(const UIElement& scope, VirtualKeyModifiers modifiers, VirtualKey key,
                            std::function<void()> invoked);

} // namespace larkspan::platform
