#pragma once
// The state of windows and dialogs, shared with the test hooks.
#include "platform/qt/node.hpp"

namespace larkspan::platform::detail {

struct WindowState {
    QPointer<QWidget> widget;
    NodePtr root;        // the window's XamlRoot object
    NodePtr open_dialog; // kept alive while it is open
    bool closed = false;
};

struct DialogState {
    QPointer<QWidget> overlay;
    bool open = false;
    NodePtr primary, close; // the dialog's own buttons
};

} // namespace larkspan::platform::detail
