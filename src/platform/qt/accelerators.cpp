/*
 * Runs keyboard shortcuts that apply only while the widget receiving the key lies inside a given
 * element. add_scoped_accelerator appends to a list held by one event filter, created on first
 * use, so the QApplication must already exist. For a key press, the filter picks the visible
 * matching scope nearest the target, calls its handler and consumes the event; otherwise the press
 * travels on.
 */
#include "platform/accelerators.hpp"

#include "platform/qt/keys.hpp"
#include "platform/qt/node.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <vector>

namespace larkspan::platform {

namespace {

struct Registration {
    // Weak, so a shortcut does not keep its element alive; expired entries are dropped during a
    // later key press.
    std::weak_ptr<detail::Node> scope;
    Qt::KeyboardModifiers modifiers;
    VirtualKey key;
    std::function<void()> invoked;
};

// One filter on the application sees every key press before its target does.
class AcceleratorFilter : public QObject {
  public:
    std::vector<Registration> registrations;

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !target->isWidgetType()) return false;
        auto* key_event = static_cast<QKeyEvent*>(event);
        const VirtualKey key = detail::virtual_key_of(key_event->key());
        if (key == VirtualKey::None) return false;
        // Other bits, such as the keypad's, are masked off because the comparison below is exact:
        // Ctrl+Shift+F does not fire a Ctrl+F entry.
        const Qt::KeyboardModifiers held = key_event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier |
                                                                     Qt::AltModifier | Qt::MetaModifier);
        auto* focused = static_cast<QWidget*>(target);
        const Registration* best = nullptr;
        QWidget* best_scope = nullptr;
        // Must precede the loop, since best points into this vector and erasing would invalidate
        // it.
        std::erase_if(registrations, [](const Registration& r) { return r.scope.expired(); });
        for (const Registration& r : registrations) {
            if (r.key != key || r.modifiers != held) continue;
            const detail::NodePtr node = r.scope.lock();
            QWidget* scope = node ? node->layout_widget() : nullptr;
            if (!scope || !scope->isVisible() || (scope != focused && !scope->isAncestorOf(focused)))
                continue;
            // Matching scopes all contain the target, so they are nested. A panel replaces its
            // page whichever was registered first; for the same widget twice, the earlier entry
            // stays.
            if (best_scope && !best_scope->isAncestorOf(scope)) continue; // the innermost wins
            best = &r;
            best_scope = scope;
        }
        if (!best) return false;
        // A copy: the handler may add registrations.
        const std::function<void()> invoked = best->invoked;
        invoked();
        return true;
    }
};

AcceleratorFilter& filter() {
    static AcceleratorFilter* instance = [] {
        auto* made = new AcceleratorFilter;
        made->setParent(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    return *instance;
}

Qt::KeyboardModifiers qt_modifiers(VirtualKeyModifiers modifiers) {
    const auto bits = static_cast<std::uint32_t>(modifiers);
    Qt::KeyboardModifiers qt;
    if (bits & static_cast<std::uint32_t>(VirtualKeyModifiers::Control)) qt |= Qt::ControlModifier;
    if (bits & static_cast<std::uint32_t>(VirtualKeyModifiers::Shift)) qt |= Qt::ShiftModifier;
    if (bits & static_cast<std::uint32_t>(VirtualKeyModifiers::Menu)) qt |= Qt::AltModifier;
    if (bits & static_cast<std::uint32_t>(VirtualKeyModifiers::Windows)) qt |= Qt::MetaModifier;
    return qt;
}

} // namespace

void add_scoped_accelerator(const UIElement& scope, VirtualKeyModifiers modifiers, VirtualKey key,
                            std::function<void()> invoked) {
    // Calling an empty function would throw at the key press, so it is refused here.
    if (!scope.node() || !invoked) return;
    filter().registrations.push_back({scope.node(), qt_modifiers(modifiers), key, std::move(invoked)});
}

} // namespace larkspan::platform
