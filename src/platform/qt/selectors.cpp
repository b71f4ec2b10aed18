// Choosing one of a few. A combo box shows the texts of its items; an editable one commits its
// text when editing finishes. A selector bar's items are our own painted tabs.
#include "platform/qt/selectors.hpp"

#include "platform/qt/framework.hpp"
#include "platform/qt/keys.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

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

// Keeps what is chosen on the elements' nodes and brings the Qt widgets into step with it. User
// input and the public setters both write the node's state first and raise SelectionChanged after
// it, so a handler reads the new state. Setters then push the state through sync, which blocks the
// combo's signals. A combo box is a QComboBox filled with its items' texts, while a selector bar
// is a row of painted buttons that read their node at each paint. The type tables tie these
// functions to the element framework, and the public classes at the end are handles over a node.
struct ComboBoxState : ElementState {
    std::string placeholder, header;
    // Read when the widget is made, where it decides whether the typing handlers are connected at
    // all.
    bool editable = false;
    // An index into the node's children, or -1 when the text belongs to no item.
    std::int32_t selected_index = -1;
    // Leaving the editor compares the node's text with this one, so an edit that ends where it
    // began raises nothing. Picks and the setters store it too.
    std::string committed_text; // an editable box: the text at the last commit
};

// ComboBoxItem and SelectorBarItem.
struct ItemState : ElementState {
    // For a bar's items, select_bar_item clears this on the siblings of the item it sets.
    bool selected = false;
};

ComboBoxState& combo_state(Node& n) {
    return state_of<ComboBoxState>(n);
}

// One tab of a selector bar. It copies neither text nor selection, so after a change of the node a
// new layout and a repaint bring it up to date.
class SelectorItemWidget : public QAbstractButton {
  public:
    SelectorItemWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Weak, so that the widget does not keep its node alive. Each use locks it first and copes
    // with a node that is gone.
    std::weak_ptr<Node> node_;
};

SelectorItemWidget::SelectorItemWidget(QWidget* parent, const NodePtr& node)
    : QAbstractButton(parent), node_(node) {
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the item from the keyboard, while a click leaves the focus in the control that
    // had it.
    setFocusPolicy(Qt::TabFocus);
}

QSize SelectorItemWidget::sizeHint() const {
    NodePtr n = node_.lock();
    QFont f = font();
    // Measured in the weight of the selected state even when not selected. Otherwise choosing a
    // tab would widen it and shift its neighbours.
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    // The 24 is room around the text, 12 on each side once it is centred: a text 50 wide asks for
    // 74 by 40.
    return QSize(fm.horizontalAdvance(n ? qs(n->text) : QString()) + 24, 40);
}

void SelectorItemWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        QPainterPath hover;
        // The hover shape is inset, so tabs that touch keep a gap between their shapes: a tab of
        // 74 by 40 gets one of 70 by 32.
        hover.addRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 4, 4);
        p.fillPath(hover, dark_theme() ? QColor(255, 255, 255, 15) : QColor(0, 0, 0, 10));
    }
    QFont f = font();
    // The flag is read from the node at each paint, which is why a change of selection needs no
    // more than a repaint.
    if (state_of<ItemState>(*n).selected) f.setWeight(QFont::DemiBold);
    p.setFont(f);
    QColor text = palette().color(QPalette::WindowText);
    if (!state_of<ItemState>(*n).selected) text.setAlphaF(0.75);
    p.setPen(text);
    // Ending the text's rectangle 4 short of the bottom lifts the centred text by 2, towards the
    // free side of the pill below it.
    p.drawText(rect().adjusted(0, 0, 0, -4), Qt::AlignCenter, qs(n->text));
    if (state_of<ItemState>(*n).selected) {
        const QFontMetrics fm(f);
        // The pill is 16 wide but keeps 4 free on each side of a narrow tab. In a tab of 74 by 40
        // it runs from x 29 to 45 and from y 34 to 37.
        const int w = std::min(16, width() - 8);
        QPainterPath pill;
        pill.addRoundedRect(QRectF((width() - w) / 2.0, height() - 6, w, 3), 1.5, 1.5);
        p.fillPath(pill, accent_color());
    }
}

// Makes the widget and connects the user's input to the node. Typing changes the node's text at
// once, but the event waits until editing finishes; a pick from the list commits straight away.
// The list itself is filled by sync_combo_box.
QWidget* create_combo_box(Node& n, QWidget* parent) {
    // The handlers live as long as the widget, and a strong pointer in them would keep the node
    // alive for that long.
    std::weak_ptr<Node> weak = n.shared_from_this();
    auto* combo = new QComboBox(parent);
    combo->setMinimumHeight(32);
    combo->setEditable(combo_state(n).editable);
    if (combo_state(n).editable) {
        // By default Enter adds the typed text to the list, which would then differ from the
        // node's children.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // An editable combo box completes typed text from its items by default. Without the
        // completer the text stays as it was typed.
        combo->setCompleter(nullptr);
        QLineEdit* line = combo->lineEdit();
        // textEdited reports the user's edits but not setText, so a text written by sync_combo_box
        // does not come back through here.
        QObject::connect(line, &QLineEdit::textEdited, combo, [weak](const QString& value) {
            NodePtr node = weak.lock();
            if (!node) return;
            node->text = us(value);
            // No match leaves -1. With the items 10 and 12, typing 1 gives -1 and going on to 12
            // gives 1.
            combo_state(*node).selected_index = -1;
            for (std::size_t i = 0; i < node->children.size(); ++i)
                if (item_text(*node->children[i]) == node->text)
                    combo_state(*node).selected_index = static_cast<std::int32_t>(i);
        });
        // Fires on Enter and again when the focus leaves. The comparison with the committed text
        // makes the second one do nothing.
        QObject::connect(line, &QLineEdit::editingFinished, combo, [weak] {
            NodePtr node = weak.lock();
            if (!node || combo_state(*node).committed_text == node->text) return;
            // Stored before the event, so a handler that takes the focus away, which finishes
            // editing once more, does not raise a second event for the same text.
            combo_state(*node).committed_text = node->text;
            SelectionChangedEventArgs args;
            raise(*node, Event::SelectionChanged, &args);
        });
        install_key_filter(line, n.shared_from_this());
    }
    // activated reports the user's picks, not setCurrentIndex, and it also comes when the current
    // item is picked again.
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [weak, combo](int index) {
        NodePtr node = weak.lock();
        if (!node) return;
        const std::string text = index >= 0 && index < static_cast<int>(node->children.size())
                                     ? item_text(*node->children[static_cast<std::size_t>(index)])
                                     : std::string();
        // The index alone is not enough. If 10 was committed and 12 typed since, the index already
        // names 12, and picking 12 must still raise the event because the committed text is 10.
        const bool changed =
            combo_state(*node).selected_index != index || combo_state(*node).committed_text != text;
        combo_state(*node).selected_index = index;
        node->text = text;
        combo_state(*node).committed_text = text;
        // Writing an equal text would still move the cursor and drop the editor's undo history.
        if (combo->isEditable() && combo->lineEdit()->text() != qs(text))
            combo->lineEdit()->setText(qs(text));
        if (changed) {
            SelectionChangedEventArgs args;
            raise(*node, Event::SelectionChanged, &args);
        }
    });
    n.widget = combo;
    install_key_filter(combo, n.shared_from_this());
    return combo;
}

// Pushes one way, from the node to the widget, and relies on the widget being there. The order is
// list, index, text, because each step can overwrite what the next one sets.
void sync_combo_box(Node& n) {
    QWidget* w = n.widget;
    auto* combo = static_cast<QComboBox*>(w);
    apply_font(combo, n);
    const QSignalBlocker block(combo);
    QStringList items;
    for (const auto& item : n.children)
        items << qs(item_text(*item));
    QStringList current;
    for (int i = 0; i < combo->count(); ++i)
        current << combo->itemText(i);
    // Refilling resets the current index and empties the editor, so it happens just when the texts
    // differ. The steps below put index and text back.
    if (current != items) {
        combo->clear();
        combo->addItems(items);
    }
    if (combo->currentIndex() != combo_state(n).selected_index)
        combo->setCurrentIndex(combo_state(n).selected_index);
    // Comes after the index, since setting an index writes that item's text into the editor. The
    // comparison keeps the cursor in place when the text is already right.
    if (combo->isEditable() && combo->lineEdit()->text() != qs(n.text)) {
        // The editor is an object of its own, so blocking the combo's signals does not cover it.
        const QSignalBlocker block_line(combo->lineEdit());
        combo->lineEdit()->setText(qs(n.text));
    }
}

// Makes an empty row. The items' buttons are added by rebuild_selector_bar, which relies on the
// layout being a QHBoxLayout.
QWidget* create_selector_bar(Node& n, QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    n.widget = bar;
    return bar;
}

// Empties the row and fills it again in the order of the children, so adding, moving and removing
// need no separate cases. Buttons that exist are used again.
void rebuild_selector_bar(Node& n) {
    if (!n.widget) return;
    auto* row = static_cast<QHBoxLayout*>(n.widget->layout());
    // takeAt hands over the layout item, which must be deleted here. The button it stood for is
    // not deleted with it.
    while (row->count() > 0)
        delete row->takeAt(0);
    for (auto& item : n.children) {
        // An item that has its button is connected already; connecting it again would handle each
        // click twice.
        if (!item->widget) {
            auto* w = new SelectorItemWidget(n.widget, item);
            item->widget = w;
            std::weak_ptr<Node> weak = item;
            QObject::connect(w, &QAbstractButton::clicked, w, [weak] {
                // A click on the selected tab ends in SetIsSelected without effect, so clicking
                // cannot clear the selection.
                if (NodePtr node = weak.lock()) SelectorBarItem(node).SetIsSelected(true);
            });
            sync(*item);
        }
        row->addWidget(item->widget);
    }
    // The stretch at the end takes the spare width, which keeps the tabs together at the start of
    // the row.
    row->addStretch(1);
}

// Selects one item, clears its siblings and raises at most one event, on the bar. An item outside
// a bar just gets its flag.
void select_bar_item(Node& item) {
    NodePtr bar = item.parent.lock();
    auto& s = state_of<ItemState>(item);
    // Choosing B while A is selected starts as changed. Choosing B again, with no other item
    // selected, stays unchanged and raises nothing.
    bool changed = !s.selected;
    s.selected = true;
    sync(item);
    if (bar) {
        for (auto& sibling : bar->children) {
            // The kind is checked before the sibling's state is read as an ItemState.
            if (sibling.get() == &item || sibling->kind != Kind::SelectorBarItem) continue;
            auto& other = state_of<ItemState>(*sibling);
            if (other.selected) {
                other.selected = false;
                sync(*sibling);
                changed = true;
            }
        }
        // Raised after the loop, so a handler finds the siblings cleared already.
        if (changed) {
            SelectorBarSelectionChangedEventArgs args;
            raise(*bar, Event::SelectionChanged, &args);
        }
    }
}

// A markup's SelectedIndex is within the items; the text is the selected item's.
Error finish_combo_box(Node& n) {
    auto& s = combo_state(n);
    // The size is cast to a signed type, or -1 would compare as a huge number and be refused. With
    // three items 2 passes and 3 is an error; with none, 0 is an error too.
    if (s.selected_index >= static_cast<std::int32_t>(n.children.size()))
        return "The SelectedIndex " + std::to_string(s.selected_index) + " is out of range.";
    if (s.selected_index >= 0) {
        n.text = item_text(*n.children[static_cast<std::size_t>(s.selected_index)]);
        // Counts as committed, so leaving an editor nobody typed in raises no event.
        s.committed_text = n.text;
    }
    return std::nullopt;
}

constexpr Property COMBO_BOX_PROPERTIES[] = {
    property<&ComboBoxState::placeholder, text_value>("PlaceholderText"),
    property<&ComboBoxState::header, text_value>("Header"),
    property<&ComboBoxState::editable, bool_value>("IsEditable"),
    property<&ComboBoxState::selected_index, index_value>("SelectedIndex"),
};
constexpr Property COMBO_BOX_ITEM_PROPERTIES[] = {
    {"Content", content_value},
    property<&ItemState::selected, bool_value>("IsSelected"),
};
constexpr Property SELECTOR_BAR_ITEM_PROPERTIES[] = {
    property<&Node::text, text_value>("Text"),
    property<&ItemState::selected, bool_value>("IsSelected"),
};
// Children come in two kinds, so the code here asks item_text for a child's text instead of
// reading a field itself.
constexpr Kind COMBO_BOX_ITEMS[] = {Kind::PropertyValue, Kind::ComboBoxItem};
constexpr Kind SELECTOR_BAR_ITEMS[] = {Kind::SelectorBarItem};

// Gives the type tables a plain function that makes a node's state. The type named there must be
// the one that state_of asks for.
template <class S> std::unique_ptr<ElementState> make() {
    return std::make_unique<S>();
}

} // namespace

// constinit has the table ready before any code runs, so other files may refer to it whatever the
// order of their initialization.
constinit const ElementType COMBO_BOX_TYPE{.name = "ComboBox",
                                           .kind = Kind::ComboBox,
                                           .base = Kind::Control,
                                           .abstract = false,
                                           .content = ContentKind::Children,
                                           .content_property = "Items",
                                           .items = COMBO_BOX_ITEMS,
                                           .properties = COMBO_BOX_PROPERTIES,
                                           .make_state = make<ComboBoxState>,
                                           .create = create_combo_box,
                                           .sync = sync_combo_box,
                                           .children_changed =
                                               [](Node& n) {
                                                   // Children can arrive before the box has a widget,
                                                   // and sync_combo_box needs one.
                                                   if (n.widget) sync(n);
                                               },
                                           .finish_markup = finish_combo_box,
                                           .halign = HorizontalAlignment::Left,
                                           .valign = VerticalAlignment::Center};
// Has no create, since an item gets no widget of its own; a change of its content is shown by
// updating the box around it.
constinit const ElementType COMBO_BOX_ITEM_TYPE{.name = "ComboBoxItem",
                                                .kind = Kind::ComboBoxItem,
                                                .base = Kind::Control,
                                                .abstract = false,
                                                .content = ContentKind::Single,
                                                .content_property = "Content",
                                                .properties = COMBO_BOX_ITEM_PROPERTIES,
                                                .make_state = make<ItemState>,
                                                // The box shows its items' texts.
                                                .children_changed = [](Node& n) {
                                                    if (NodePtr box = n.parent.lock())
                                                        if (box->kind == Kind::ComboBox && box->widget)
                                                            sync(*box);
                                                }};
// Needs no state and no sync: which tab is selected is kept on the items, and each item's own sync
// repaints it.
constinit const ElementType SELECTOR_BAR_TYPE{.name = "SelectorBar",
                                              .kind = Kind::SelectorBar,
                                              .base = Kind::Control,
                                              .abstract = false,
                                              .content = ContentKind::Children,
                                              .content_property = "Items",
                                              .items = SELECTOR_BAR_ITEMS,
                                              .create = create_selector_bar,
                                              .children_changed = rebuild_selector_bar};
// Has no create because the bar makes the buttons. Its sync uses the widget unchecked and so
// counts on the general sync skipping items that have none yet.
constinit const ElementType SELECTOR_BAR_ITEM_TYPE{.name = "SelectorBarItem",
                                                   .kind = Kind::SelectorBarItem,
                                                   .base = Kind::FrameworkElement,
                                                   .abstract = false,
                                                   .properties = SELECTOR_BAR_ITEM_PROPERTIES,
                                                   .make_state = make<ItemState>,
                                                   .sync = [](Node& n) {
                                                       n.widget->updateGeometry(); // its text sets its width
                                                       n.widget->update();
                                                   }};

} // namespace detail

LARKSPAN_ACCEPTS(ComboBoxItem)
LARKSPAN_ACCEPTS(ComboBox)
LARKSPAN_ACCEPTS(SelectorBarItem)
LARKSPAN_ACCEPTS(SelectorBar)

using detail::ComboBoxState;
using detail::ItemState;
using detail::state_of;

// A handle may be without a node. Reading then gives an empty value and writing does nothing, as
// in the other classes below.
Object ComboBoxItem::Content() const {
    return node_ ? Object(node_->content) : Object();
}
void ComboBoxItem::SetContent(const Object& content) const {
    if (node_) detail::set_slot(*node_, node_->content, content.node());
}

ItemCollection ComboBox::Items() const {
    return ItemCollection(node_, detail::Slot::Children);
}
std::int32_t ComboBox::SelectedIndex() const {
    return node_ ? state_of<ComboBoxState>(*node_).selected_index : -1;
}
void ComboBox::SetSelectedIndex(std::int32_t index) const {
    if (!node_) return;
    // An index outside the items clears the selection instead of failing as it does in markup:
    // with three items, 5 becomes -1.
    if (index < -1 || index >= static_cast<std::int32_t>(node_->children.size())) index = -1;
    // Setting the present index again leaves the text alone and raises nothing.
    if (index == state_of<ComboBoxState>(*node_).selected_index) return;
    state_of<ComboBoxState>(*node_).selected_index = index;
    node_->text =
        index >= 0 ? detail::item_text(*node_->children[static_cast<std::size_t>(index)]) : std::string();
    state_of<ComboBoxState>(*node_).committed_text = node_->text;
    // Before the event, so that a handler finds the widget showing the new choice.
    sync(*node_);
    SelectionChangedEventArgs args;
    raise(*node_, Event::SelectionChanged, &args);
}
std::string ComboBox::Text() const {
    return node_ ? node_->text : std::string();
}
// Accepts a text that no item has. With the items 10 and 12, setting 12 selects index 1, while 11
// is kept as the text with index -1. Of equal items the first is chosen.
void ComboBox::SetText(std::string_view text) const {
    if (!node_) return;
    node_->text = std::string(text);
    std::int32_t index = -1;
    for (std::size_t i = 0; i < node_->children.size(); ++i)
        if (detail::item_text(*node_->children[i]) == text) {
            index = static_cast<std::int32_t>(i);
            break;
        }
    // Worked out before the state is overwritten just below.
    const bool changed = index != state_of<ComboBoxState>(*node_).selected_index ||
                         state_of<ComboBoxState>(*node_).committed_text != node_->text;
    state_of<ComboBoxState>(*node_).selected_index = index;
    state_of<ComboBoxState>(*node_).committed_text = node_->text;
    // Needed even when nothing counts as changed. With 11 committed, no item of that text and 1
    // typed since, setting 11 raises no event but must still put 11 back into the editor.
    sync(*node_);
    if (changed) {
        SelectionChangedEventArgs args;
        raise(*node_, Event::SelectionChanged, &args);
    }
}
bool ComboBox::IsEditable() const {
    return node_ && state_of<ComboBoxState>(*node_).editable;
}
EventToken
ComboBox::SelectionChanged(std::function<void(const Object&, SelectionChangedEventArgs&)> handler) const {
    return on<SelectionChangedEventArgs, Object>(node_, Event::SelectionChanged, std::move(handler));
}

std::string SelectorBarItem::Text() const {
    return node_ ? node_->text : std::string();
}
void SelectorBarItem::SetText(std::string_view text) const {
    if (!node_) return;
    node_->text = std::string(text);
    sync(*node_);
}
bool SelectorBarItem::IsSelected() const {
    return node_ && state_of<ItemState>(*node_).selected;
}
// Selecting goes through select_bar_item, which clears the siblings. Clearing touches this item
// alone, can leave the bar with no selected item, and still raises the bar's event.
void SelectorBarItem::SetIsSelected(bool selected) const {
    if (!node_ || state_of<ItemState>(*node_).selected == selected) return;
    if (selected) {
        detail::select_bar_item(*node_);
        return;
    }
    state_of<ItemState>(*node_).selected = false;
    sync(*node_);
    if (NodePtr bar = node_->parent.lock()) {
        SelectorBarSelectionChangedEventArgs args;
        raise(*bar, Event::SelectionChanged, &args);
    }
}

Collection<SelectorBarItem> SelectorBar::Items() const {
    return Collection<SelectorBarItem>(node_, detail::Slot::Children);
}
// Found by searching the items' flags, as the bar stores no selection; an empty handle means none
// is selected.
SelectorBarItem SelectorBar::SelectedItem() const {
    if (!node_) return {};
    for (auto& item : node_->children)
        if (item->kind == Kind::SelectorBarItem && state_of<ItemState>(*item).selected)
            return SelectorBarItem(item);
    return {};
}
// An item of another bar is ignored, and so is an empty handle, which therefore does not clear the
// selection. Clearing goes through the item's SetIsSelected.
void SelectorBar::SetSelectedItem(const SelectorBarItem& item) const {
    if (item.node() && item.node()->parent.lock() == node_) detail::select_bar_item(*item.node());
}
EventToken SelectorBar::SelectionChanged(
    std::function<void(const SelectorBar&, SelectorBarSelectionChangedEventArgs&)> handler) const {
    return on<SelectorBarSelectionChangedEventArgs, SelectorBar>(node_, Event::SelectionChanged,
                                                                 std::move(handler));
}

} // namespace larkspan::platform
