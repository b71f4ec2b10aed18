#pragma once
// Windows, their content root (XamlRoot) and content dialogs shown over a window's content. The
// states are shared with the test hooks.
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType WINDOW_TYPE, XAML_ROOT_TYPE, CONTENT_DIALOG_TYPE;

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

enum class DefaultButton : std::uint8_t { None, Primary, Secondary, Close };

struct DialogState : ElementState {
    std::string title, primary_text, close_text;
    DefaultButton default_button = DefaultButton::None;
    std::weak_ptr<Node> xaml_root;
    // While open.
    QPointer<QWidget> overlay;
    bool open = false;
    NodePtr primary, close; // the dialog's own buttons
};

inline WindowState& window_state(Node& window) {
    return state_of<WindowState>(window);
}
inline DialogState& dialog_state(Node& dialog) {
    return state_of<DialogState>(dialog);
}

// The Window node a node is shown in, or null.
Node* window_node_of(Node& node);

} // namespace larkspan::platform::detail
