/*
 * Turns Qt key presses into KeyDown events on nodes and translates key codes between Qt and
 * VirtualKey. A filter on the widget finds its node at each press, raises the event if someone
 * listens, and swallows the press when a handler marks it handled. The two translations are not
 * exact opposites, because some Qt keys share one VirtualKey.
 */
#include "platform/qt/keys.hpp"

#include <QKeyEvent>

namespace larkspan::platform::detail {

namespace {

class KeyFilter : public QObject {
  public:
    // The node is held weakly, so a filter living on in its widget does not keep the node alive.
    KeyFilter(QObject* parent, std::weak_ptr<Node> node) : QObject(parent), node_(std::move(node)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Releases pass through untouched. Auto-repeat arrives as further presses, so holding a
        // key raises the event again and again.
        if (event->type() != QEvent::KeyPress) return false;
        NodePtr n = node_.lock();
        if (!n || !has_handlers(*n, Event::KeyDown)) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        KeyRoutedEventArgs args(virtual_key_of(key->key()));
        raise(*n, Event::KeyDown, &args);
        // True ends the event here, before the widget sees it.
        return args.Handled();
    }

  private:
    std::weak_ptr<Node> node_;
};

} // namespace

VirtualKey virtual_key_of(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<VirtualKey>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<VirtualKey>('0' + (k - Qt::Key_0));
    // VirtualKey numbers the function keys from 112, so F5 becomes 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<VirtualKey>(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VirtualKey::Enter;
    case Qt::Key_Escape:
        return VirtualKey::Escape;
    case Qt::Key_Delete:
        return VirtualKey::Delete;
    case Qt::Key_Backspace:
        return VirtualKey::Back;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is plain Tab, and the shift has to be
    // learned elsewhere.
    case Qt::Key_Backtab:
        return VirtualKey::Tab;
    case Qt::Key_Space:
        return VirtualKey::Space;
    case Qt::Key_PageUp:
        return VirtualKey::PageUp;
    case Qt::Key_PageDown:
        return VirtualKey::PageDown;
    case Qt::Key_Home:
        return VirtualKey::Home;
    case Qt::Key_End:
        return VirtualKey::End;
    case Qt::Key_Left:
        return VirtualKey::Left;
    case Qt::Key_Up:
        return VirtualKey::Up;
    case Qt::Key_Right:
        return VirtualKey::Right;
    case Qt::Key_Down:
        return VirtualKey::Down;
    case Qt::Key_Insert:
        return VirtualKey::Insert;
    case Qt::Key_Shift:
        return VirtualKey::Shift;
    case Qt::Key_Control:
        return VirtualKey::Control;
    case Qt::Key_Alt:
        return VirtualKey::Menu;
    default:
        return VirtualKey::None;
    }
}

// Gives 0 for a key with no case here, which includes Shift, Control and Menu although
// virtual_key_of produces them.
int qt_key_of(VirtualKey key) {
    const int v = static_cast<int>(key);
    if (v >= 'A' && v <= 'Z') return Qt::Key_A + (v - 'A');
    if (v >= '0' && v <= '9') return Qt::Key_0 + (v - '0');
    if (v >= 112 && v <= 135) return Qt::Key_F1 + (v - 112);
    switch (key) {
    case VirtualKey::Enter:
        // The keypad's Enter also maps to VirtualKey::Enter, but the way back yields only the main
        // Return key.
        return Qt::Key_Return;
    case VirtualKey::Escape:
        return Qt::Key_Escape;
    case VirtualKey::Delete:
        return Qt::Key_Delete;
    case VirtualKey::Back:
        return Qt::Key_Backspace;
    case VirtualKey::Tab:
        return Qt::Key_Tab;
    case VirtualKey::Space:
        return Qt::Key_Space;
    case VirtualKey::PageUp:
        return Qt::Key_PageUp;
    case VirtualKey::PageDown:
        return Qt::Key_PageDown;
    case VirtualKey::Home:
        return Qt::Key_Home;
    case VirtualKey::End:
        return Qt::Key_End;
    case VirtualKey::Left:
        return Qt::Key_Left;
    case VirtualKey::Up:
        return Qt::Key_Up;
    case VirtualKey::Right:
        return Qt::Key_Right;
    case VirtualKey::Down:
        return Qt::Key_Down;
    case VirtualKey::Insert:
        return Qt::Key_Insert;
    default:
        return 0;
    }
}

void install_key_filter(QWidget* widget, const NodePtr& node) {
    // The widget owns the filter and deletes it. Each call adds another one, so a second call for
    // the same widget would raise unhandled presses twice.
    widget->installEventFilter(new KeyFilter(widget, node));
}

} // namespace larkspan::platform::detail
