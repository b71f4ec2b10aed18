// Buttons. Button and HyperlinkButton are painted as Fluent-like buttons, with text or an element
// as content; toggles are the toolkit's check boxes and radio buttons, grouped by our nodes.
#include "platform/qt/buttons.hpp"

#include "platform/qt/box_painting.hpp"
#include "platform/qt/framework.hpp"
#include "platform/qt/keys.hpp"
#include "platform/qt/layout.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"

#include <QCheckBox>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>

namespace larkspan::platform {

using detail::Event;
using detail::Kind;
using detail::Node;
using detail::NodePtr;
using detail::on;
using detail::raise;
using detail::sync;

namespace detail {

namespace {

// The checked state lives in the node, not in the widget: set_checked writes it and sync_toggle
// copies it to the Qt button.
struct ToggleState : ElementState {
    bool checked = false;
};

QMargins button_padding(const Node& n) {
    if (n.padding_set)
        return QMargins(static_cast<int>(n.padding.left), static_cast<int>(n.padding.top),
                        static_cast<int>(n.padding.right), static_cast<int>(n.padding.bottom));
    if (n.kind == Kind::HyperlinkButton) return QMargins(11, 5, 11, 6);
    return QMargins(11, 5, 11, 6);
}

// Button and HyperlinkButton: Fluent-like painting, text or element content.
class ButtonWidget : public QPushButton {
  public:
    ButtonWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    XamlLayout* xaml_layout() const { return layout_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Weak, so the widget does not keep its node alive; sizeHint and paintEvent each cope with a
    // node that is gone.
    std::weak_ptr<Node> node_;
    XamlLayout* layout_;
};

// The insets given to the layout are the padding plus one pixel a side for the outline, the same
// sum that sizeHint uses for text. Element content therefore keeps clear of the painted edge.
ButtonWidget::ButtonWidget(QWidget* parent, const NodePtr& node)
    : QPushButton(parent), node_(node), layout_(new XamlLayout(this, node, XamlLayout::Mode::Single)) {
    layout_->set_use_padding(false);
    layout_->set_center_content(true);
    layout_->set_extra_insets(button_padding(*node) + QMargins(1, 1, 1, 1));
    setCursor(node->kind == Kind::HyperlinkButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Text is measured here, while element content is measured by the layout, which already carries
// the insets. With the default padding, a text 40 wide and 17 high needs 40 + 12 + 12 = 64 by 17 +
// 6 + 7 = 30, and the height is then raised to 32. That minimum does not apply to element content.
QSize ButtonWidget::sizeHint() const {
    NodePtr n = node_.lock();
    if (!n) return QPushButton::sizeHint();
    const QMargins pad = button_padding(*n) + QMargins(1, 1, 1, 1);
    QSize inner;
    if (n->content && n->content->kind != Kind::PropertyValue) {
        return layout_->sizeHint().expandedTo(QSize(0, 0));
    }
    const QFontMetrics fm(font());
    inner = QSize(fm.horizontalAdvance(text()), fm.height());
    return QSize(inner.width() + pad.left() + pad.right(),
                 std::max(32, inner.height() + pad.top() + pad.bottom()));
}

// Replaces QPushButton's painting entirely, so the style draws nothing. The order matters: the
// fill goes first, then the focus ring and the text on top of it. Element content consists of
// child widgets, which Qt paints after this.
void ButtonWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hyperlink = n->kind == Kind::HyperlinkButton;
    // A hyperlink, or a background set to a colour with alpha 0, shows no box at rest and no
    // outline. It still gets a faint tint when hovered or pressed.
    const bool transparent =
        hyperlink || (n->background.is_set() && n->background.type == Brush::Type::Color &&
                      n->background.color.alpha() == 0);
    const bool hover = underMouse() && isEnabled();
    QColor fill, text = palette().color(QPalette::ButtonText);
    // The accent is tested first, so it wins over a background set on the node.
    if (n->accent) {
        fill = accent_color();
        text = on_accent_color();
        // Pressed is tested before hover, because the pointer is normally over a button that is
        // being pressed.
        if (isDown())
            fill = fill.lighter(115);
        else if (hover)
            fill = fill.lighter(108);
        // Comes after the shade is chosen, since it changes just the alpha: 90 of 255 lets about
        // two thirds of what is behind show through.
        if (!isEnabled()) fill.setAlpha(90);
    } else if (transparent) {
        fill = QColor(0, 0, 0, 0);
        if (isDown())
            fill = dark_theme() ? QColor(255, 255, 255, 12) : QColor(0, 0, 0, 10);
        else if (hover)
            fill = dark_theme() ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 14);
    } else {
        // darker(104) divides the colour's brightness by 1.04, so 200 becomes about 192; hover
        // takes half that step.
        fill = n->background.is_set() ? brush_color(n->background, this) : palette().color(QPalette::Button);
        if (isDown())
            fill = fill.darker(104);
        else if (hover)
            fill = fill.darker(102);
    }
    // These two lines override the colour chosen above, and their order counts: a disabled
    // hyperlink takes the disabled colour, not the link colour.
    if (hyperlink) text = palette().color(QPalette::Link);
    if (!isEnabled()) text = palette().color(QPalette::Disabled, QPalette::ButtonText);
    const double border = n->border_thickness.left;
    // A thickness of zero does not remove the outline by itself. It takes a background set as
    // well, or both a padding and a border brush. A transparent or accent button has no outline
    // whatever its thickness.
    const bool outlined = !transparent && !n->accent &&
                          !(n->padding_set && border == 0 && n->border_brush.is_set()) &&
                          !(border == 0 && n->background.is_set());
    // An invalid colour tells the painter below to leave the outline out.
    const QColor outline = outlined ? palette().color(QPalette::Mid) : QColor();
    if (fill.alpha() > 0 || outlined) {
        // Captures by reference, which works because paint_from_tile calls it before returning and
        // does not store it. It may use nothing that the key below leaves out, or a cached tile
        // would show another button's look.
        const BoxPainter draw = [&](QPainter& tp, const QRectF& tile) {
            tp.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            // The half-pixel inset puts the one-pixel pen on pixel centres, so the straight edges
            // stay sharp.
            path.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            tp.fillPath(path, fill);
            if (outline.isValid()) {
                tp.setPen(QPen(outline, 1));
                tp.drawPath(path);
            }
        };
        // Hover, pressed and disabled need no entries of their own, as they show up in the fill
        // colour. The radius is fixed at 4, matching the path above.
        const TileKey key{
            1, 4, outlined ? 1.0 : 0.0, fill.rgba(), outlined ? outline.rgba() : 0u, devicePixelRatioF()};
        // The inset of 0.5 plus the radius of 4 ends the curve at 4.5, hence a corner of 5. A
        // button under 11 pixels either way is drawn directly.
        if (!paint_from_tile(p, rect(), 5, key, draw)) draw(p, QRectF(rect()));
    }
    // Drawn straight onto the widget rather than into the tile, so focus plays no part in the key.
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
    }
    if (!text.isValid()) return;
    // Qualified because the local text is the colour. The string is empty when the content is an
    // element, which then stands alone.
    if (!QPushButton::text().isEmpty()) {
        p.setPen(text);
        const QMargins pad = button_padding(*n);
        // Without the mnemonic flag, drawText shows an ampersand as it is.
        p.drawText(rect().marginsRemoved(pad), Qt::AlignCenter, QPushButton::text());
    }
}

// Serves both Button and HyperlinkButton; the widget itself looks at the node's kind. Qt's clicked
// signal becomes the node's Click event. The connection holds the node weakly, so a widget waiting
// to be deleted does not keep it alive.
QWidget* create_button(Node& n, QWidget* parent) {
    NodePtr self = n.shared_from_this();
    auto* button = new ButtonWidget(parent, self);
    std::weak_ptr<Node> weak = self;
    QObject::connect(button, &QPushButton::clicked, button, [weak] {
        // The locked pointer keeps the node alive while handlers run, even if one of them drops
        // the last other reference.
        if (NodePtr node = weak.lock()) {
            RoutedEventArgs args;
            raise(*node, Event::Click, &args);
        }
    });
    // In a QDialog an auto-default button would react to Enter when it has the focus.
    button->setAutoDefault(false);
    n.widget = button;
    install_key_filter(button, self);
    return button;
}

// Needs a widget made by create_button, as the cast is unchecked. Element content gives an empty
// text, which also clears what an earlier text content left behind.
void sync_button(Node& n) {
    auto* button = static_cast<ButtonWidget*>(n.widget.data());
    apply_font(button, n);
    const QString text =
        n.content && n.content->kind == Kind::PropertyValue ? qs(n.content->text) : QString();
    if (button->text() != text) button->setText(text);
    // A new font or padding changes the size hint even when the text stays the same, so a new
    // layout is requested regardless.
    button->updateGeometry();
    button->update();
}

// New content shows at once: a text is the button's own, an element is laid out inside it.
void button_children_changed(Node& n) {
    // Content set before the widget exists just stays in the node.
    if (!n.widget) return;
    sync_button(n);
    auto* button = static_cast<ButtonWidget*>(n.widget.data());
    if (n.content && n.content->kind != Kind::PropertyValue) {
        auto list = realized_list({n.content}, button);
        for (auto& [child, node] : list)
            make_transparent(child);
        button->xaml_layout()->set_children(list);
    } else {
        // Text content needs no child widgets, so an element laid out earlier is taken out of the
        // layout.
        button->xaml_layout()->set_children({});
    }
    // sync_button asked for a new layout while the old children were still in place; the hint has
    // changed since.
    button->updateGeometry();
}

// A click runs from Qt's clicked signal through SetIsChecked to set_checked, which stores the
// state and syncs the widget, and then raises Click. Changes made by the program enter at
// SetIsChecked and raise no Click, because Qt does not emit clicked for setChecked.
QWidget* create_toggle(Node& n, QWidget* parent) {
    std::weak_ptr<Node> weak = n.shared_from_this();
    QAbstractButton* button = n.kind == Kind::CheckBox
                                  ? static_cast<QAbstractButton*>(new QCheckBox(parent))
                                  : static_cast<QAbstractButton*>(new QRadioButton(parent));
    // Our nodes keep the radio group; Qt's own exclusivity would fight programmatic changes.
    button->setAutoExclusive(false);
    QObject::connect(button, &QAbstractButton::clicked, button, [weak, button](bool checked) {
        NodePtr node = weak.lock();
        if (!node) return;
        // With exclusivity off, Qt has already unchecked the button by now. The node still says
        // checked, so restoring the widget is enough, and no Click is raised.
        if (node->kind == Kind::RadioButton && !checked) {
            // Clicking a checked radio button keeps it checked.
            QSignalBlocker block(button);
            button->setChecked(true);
            return;
        }
        // The state is stored before Click is raised, so a handler that asks IsChecked gets the
        // new value.
        ToggleButton(node).SetIsChecked(checked);
        RoutedEventArgs args;
        raise(*node, Event::Click, &args);
    });
    n.widget = button;
    install_key_filter(button, n.shared_from_this());
    return button;
}

// Copies the node to the widget, never the other way. Signals are blocked so that setChecked does
// not announce a change that came from the node.
void sync_toggle(Node& n) {
    auto* button = static_cast<QAbstractButton*>(n.widget.data());
    apply_font(button, n);
    const QSignalBlocker block(button);
    button->setText(qs(content_text(n.content.get())));
    button->setChecked(state_of<ToggleState>(n).checked);
}

// A toggle's content is its text.
void toggle_children_changed(Node& n) {
    if (n.widget) sync_toggle(n);
}

// Checking a radio button unchecks the others of its parent.
void set_checked(Node& node, bool checked) {
    // The early return for an unchanged state spares a needless sync. The state is stored before
    // sync because sync_toggle reads it back.
    auto& s = state_of<ToggleState>(node);
    if (s.checked == checked) return;
    s.checked = checked;
    sync(node);
    if (checked && node.kind == Kind::RadioButton) {
        // The group is the radio buttons directly under the same parent; without a parent there is
        // none. If A is checked and B becomes checked, A is called with false, which skips this
        // block, so the recursion goes one level deep. Siblings already unchecked return at once.
        if (NodePtr parent = node.parent.lock())
            for (auto& sibling : parent->children)
                if (sibling.get() != &node && sibling->kind == Kind::RadioButton)
                    set_checked(*sibling, false);
    }
}

// Content and IsChecked are declared once, on the two abstract base types; the concrete types
// below list no properties of their own.
constexpr Property BUTTON_BASE_PROPERTIES[] = {{"Content", content_value}};
constexpr Property TOGGLE_BUTTON_PROPERTIES[] = {property<&ToggleState::checked, bool_value>("IsChecked")};

// state_of<ToggleState> relies on this: a concrete type that uses the toggle functions has to name
// it as its make_state.
std::unique_ptr<ElementState> make_toggle_state() {
    return std::make_unique<ToggleState>();
}

} // namespace

// constinit has the table built at compile time, so code running during static initialization
// elsewhere can already read it. The abstract types have no create function.
constinit const ElementType BUTTON_BASE_TYPE{.name = "ButtonBase",
                                             .kind = Kind::ButtonBase,
                                             .base = Kind::Control,
                                             .abstract = true,
                                             .properties = BUTTON_BASE_PROPERTIES};
constinit const ElementType BUTTON_TYPE{.name = "Button",
                                        .kind = Kind::Button,
                                        .base = Kind::ButtonBase,
                                        .abstract = false,
                                        .content = ContentKind::Single,
                                        .content_property = "Content",
                                        .create = create_button,
                                        .sync = sync_button,
                                        .children_changed = button_children_changed,
                                        .halign = HorizontalAlignment::Left,
                                        .valign = VerticalAlignment::Center};
// Names the same three functions as Button, so its widget is a ButtonWidget too and the cast in
// sync_button holds.
constinit const ElementType HYPERLINK_BUTTON_TYPE{.name = "HyperlinkButton",
                                                  .kind = Kind::HyperlinkButton,
                                                  .base = Kind::Button,
                                                  .abstract = false,
                                                  .content = ContentKind::Single,
                                                  .content_property = "Content",
                                                  .create = create_button,
                                                  .sync = sync_button,
                                                  .children_changed = button_children_changed,
                                                  .halign = HorizontalAlignment::Left,
                                                  .valign = VerticalAlignment::Center};
constinit const ElementType TOGGLE_BUTTON_TYPE{.name = "ToggleButton",
                                               .kind = Kind::ToggleButton,
                                               .base = Kind::ButtonBase,
                                               .abstract = true,
                                               .properties = TOGGLE_BUTTON_PROPERTIES};
constinit const ElementType CHECK_BOX_TYPE{.name = "CheckBox",
                                           .kind = Kind::CheckBox,
                                           .base = Kind::ToggleButton,
                                           .abstract = false,
                                           .content = ContentKind::Single,
                                           .content_property = "Content",
                                           .make_state = make_toggle_state,
                                           .create = create_toggle,
                                           .sync = sync_toggle,
                                           .children_changed = toggle_children_changed,
                                           .halign = HorizontalAlignment::Left,
                                           .valign = VerticalAlignment::Center};
// Shares its functions with CheckBox; create_toggle and set_checked tell the two apart by kind.
constinit const ElementType RADIO_BUTTON_TYPE{.name = "RadioButton",
                                              .kind = Kind::RadioButton,
                                              .base = Kind::ToggleButton,
                                              .abstract = false,
                                              .content = ContentKind::Single,
                                              .content_property = "Content",
                                              .make_state = make_toggle_state,
                                              .create = create_toggle,
                                              .sync = sync_toggle,
                                              .children_changed = toggle_children_changed,
                                              .halign = HorizontalAlignment::Left,
                                              .valign = VerticalAlignment::Center};

} // namespace detail

LARKSPAN_ACCEPTS(ButtonBase)
LARKSPAN_ACCEPTS(Button)
LARKSPAN_ACCEPTS(HyperlinkButton)
LARKSPAN_ACCEPTS(ToggleButton)
LARKSPAN_ACCEPTS(CheckBox)
LARKSPAN_ACCEPTS(RadioButton)

Object ButtonBase::Content() const {
    // A null handle gives an empty object rather than failing.
    return node_ ? Object(node_->content) : Object();
}
void ButtonBase::SetContent(const Object& content) const {
    if (node_) detail::set_slot(*node_, node_->content, content.node());
}
// For check boxes and radio buttons too, this reports clicks by the user, not changes made through
// SetIsChecked.
EventToken ButtonBase::Click(std::function<void(const Object&, RoutedEventArgs&)> handler) const {
    return on<RoutedEventArgs, Object>(node_, Event::Click, std::move(handler));
}

// Read from the node, so the answer does not depend on a widget having been created.
bool ToggleButton::IsChecked() const {
    return detail::get_field<&detail::ToggleState::checked>(node_);
}
// Takes the same path as a click, so checking a radio button from the program also unchecks its
// siblings.
void ToggleButton::SetIsChecked(bool checked) const {
    if (node_) detail::set_checked(*node_, checked);
}

} // namespace larkspan::platform
