// Realization: generic code that reaches each element's widgets through its type. The common
// properties of every framework element (name, tooltip, enabled, visible) are pushed here.
#include "platform/qt/realize.hpp"

#include "platform/qt/appearance.hpp"
#include "platform/qt/elements.hpp"
#include "platform/qt/menus.hpp"
#include "platform/qt/text_view_accessible.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include <cmath>

namespace larkspan::platform::detail {

namespace {

// A control that loses the focus by being disabled (Send while its request runs) hands it back
// to the control before it, which is where the user was: the toolkit would pass it forward.
void keep_focus_near(QWidget* leaving) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != leaving && !leaving->isAncestorOf(focus))) return;
    for (QWidget* w = leaving->previousInFocusChain(); w && w != leaving; w = w->previousInFocusChain()) {
        if (w->window() != leaving->window() || leaving->isAncestorOf(w) || w->focusProxy()) continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible()) continue;
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
}

// What a screen reader calls the element. A name the program gives wins, as it does on the
// platform the program was written for: it is what the program means the control to be called
// ("Send", not the glyph it shows). Otherwise the shown text (a text box's text is its value, not
// its name; a panel's texts are its children's), otherwise the tooltip.
QString accessible_name(const Node& n) {
    if (!n.automation_name.empty()) return qs(n.automation_name);
    std::string shown;
    if (n.kind == Kind::TextBlock || n.kind == Kind::SelectorBarItem)
        shown = n.text;
    else if (derives_from(n.kind, Kind::ButtonBase) && n.content)
        shown = shown_texts(*n.content);
    if (!shown.empty()) return qs(shown);
    return qs(n.tooltip);
}

void apply_common(Node& n) {
    QWidget* w = n.widget;
    QWidget* lw = n.layout_widget();
    if (!w || !lw) return;
    if (!n.name.empty() && w->objectName().isEmpty()) w->setObjectName(qs(n.name));
    if (!n.tooltip.empty()) lw->setToolTip(qs(n.tooltip));
    install_accessible_factory();
    if (n.kind == Kind::TextBlock) mark_static_text(w);
    if (const QString name = accessible_name(n); w->accessibleName() != name) {
        w->setAccessibleName(name);
        // An editable box's line edit is what takes the focus and what a reader announces.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
    if (!n.accelerators.empty()) realize_accelerators(n, w);
    if (lw->isEnabled() != n.enabled) {
        if (!n.enabled) keep_focus_near(lw);
        lw->setEnabled(n.enabled);
    }
    if (lw->parentWidget() && lw->isHidden() == n.visible) lw->setVisible(n.visible);
}

} // namespace

std::vector<std::pair<QWidget*, std::weak_ptr<Node>>> realized_list(const std::vector<NodePtr>& nodes,
                                                                    QWidget* host) {
    std::vector<std::pair<QWidget*, std::weak_ptr<Node>>> list;
    for (const auto& child : nodes) {
        QWidget* w = child->layout_widget();
        // A collapsed child gets its widgets the first time it shows: the hidden pages and panels
        // of a window would otherwise cost most of its start-up. Its properties live in the node.
        if (!w && !child->visible) continue;
        if (!w) w = realize(*child, host);
        if (w) list.emplace_back(w, child);
    }
    return list;
}

void apply_font(QWidget* widget, const Node& n) {
    if (n.font_family.empty() && n.font_size <= 0 && n.font_weight == 0) return;
    QFont f = widget->font();
    if (!n.font_family.empty()) f.setFamily(resolve_font_family(n.font_family));
    if (n.font_size > 0) f.setPixelSize(text_pixels(n.font_size));
    if (n.font_weight > 0) f.setWeight(static_cast<QFont::Weight>(n.font_weight));
    widget->setFont(f);
}

void make_transparent(QWidget* w) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child)) make_transparent(cw);
}

Qt::ScrollBarPolicy scroll_policy(ScrollBar s) {
    switch (s) {
    case ScrollBar::Disabled:
    case ScrollBar::Hidden:
        return Qt::ScrollBarAlwaysOff;
    case ScrollBar::Visible:
        return Qt::ScrollBarAlwaysOn;
    case ScrollBar::Auto:
        break;
    }
    return Qt::ScrollBarAsNeeded;
}

std::string shown_texts(const Node& n) {
    std::string text = n.kind == Kind::PropertyValue || n.kind == Kind::TextBlock ? n.text : std::string();
    auto add = [&](const Node* part) {
        if (!part) return;
        std::string more = shown_texts(*part);
        if (more.empty()) return;
        if (!text.empty()) text += ' ';
        text += more;
    };
    add(n.content.get());
    for (const auto& child : n.children)
        add(child.get());
    return text;
}

QWidget* realize(Node& n, QWidget* parent) {
    if (QWidget* existing = n.layout_widget()) return existing;
    if (!n.type->create) return nullptr; // not a widget of its own: items, menus, dialogs, windows
    n.type->create(n, parent);
    if (!n.widget) return nullptr;
    sync(n);
    children_changed(n);
    return n.layout_widget();
}

void sync(Node& n) {
    const ElementType& type = *n.type;
    if (type.common_sync) {
        if (!n.widget) return;
        apply_common(n);
    }
    if (type.sync) type.sync(n);
}

void children_changed(Node& n) {
    if (n.type->children_changed) n.type->children_changed(n);
}

void forget_widgets(Node& n) {
    n.widget = nullptr;
    n.tab_button = nullptr;
    n.outer = nullptr;
    n.action = nullptr;
    for (auto& child : n.children)
        forget_widgets(*child);
    for (NodePtr* slot : {&n.content, &n.header, &n.icon})
        if (*slot) forget_widgets(**slot);
}

void unrealize(Node& n) {
    QWidget* w = n.layout_widget();
    if (n.tab_button) {
        n.tab_button->hide();
        n.tab_button->deleteLater();
    }
    if (n.menu) n.menu->deleteLater();
    n.menu = nullptr;
    if (n.kind == Kind::KeyboardAccelerator && n.action) n.action->deleteLater(); // its key stops acting
    if (w) {
        w->hide();
        w->deleteLater();
    }
    forget_widgets(n);
}

} // namespace larkspan::platform::detail
