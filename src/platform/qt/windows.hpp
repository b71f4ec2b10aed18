#pragma once
// Windows and their content root (XamlRoot). The states are shared with dialogs and the test hooks.
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType WINDOW_TYPE, XAML_ROOT_TYPE;

struct WindowState : ElementState {
    QPointer<QWidget> widget;
    NodePtr root;        // the window's XamlRoot object
    NodePtr open_dialog; // kept alive while it is open
    bool closed = false;
    std::string title;
};

struct XamlRootState : ElementState {
    std::weak_ptr<Node> window;
};

inline WindowState& window_state(Node& window) {
    return state_of<WindowState>(window);
}

// The Window node a node is shown in, or null.
Node* window_node_of(Node& node);
// The windows that are open (each kept alive until it closes).
std::vector<NodePtr>& open_windows();

} // namespace larkspan::platform::detail
