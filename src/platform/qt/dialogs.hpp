#pragma once
// Content dialogs shown over a window's content. The state is shared with windows and the test hooks.
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType CONTENT_DIALOG_TYPE;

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

inline DialogState& dialog_state(Node& dialog) {
    return state_of<DialogState>(dialog);
}

// Closes an open dialog (no-op when it is not open) and raises its Closed.
void close_dialog(Node& dialog, ContentDialogResult result);

} // namespace larkspan::platform::detail
