// The handles: every getter reads the node, every setter writes the node and then its widget.
#include "platform/qt/node.hpp"
#include "platform/qt/text_view.hpp"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <algorithm>

namespace larkspan::platform {

using detail::Event;
using detail::Kind;
using detail::Node;
using detail::NodePtr;

// ----- type tests ------------------------------------------------------------------------------

namespace detail {
bool any_of(Kind kind, std::initializer_list<Kind> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}
bool is_button_base(Kind k) {
    return any_of(k, {Kind::Button, Kind::HyperlinkButton, Kind::CheckBox, Kind::RadioButton});
}
bool is_control(Kind k) {
    return is_button_base(k) ||
           any_of(k, {Kind::ScrollViewer, Kind::TextBox, Kind::PasswordBox, Kind::AutoSuggestBox,
                      Kind::ComboBox, Kind::ComboBoxItem, Kind::SelectorBar, Kind::ListView,
                      Kind::ProgressRing, Kind::MenuBar, Kind::MenuFlyoutItem, Kind::MenuFlyoutSeparator,
                      Kind::TabView, Kind::TabViewItem, Kind::ContentDialog});
}
bool is_framework_element(Kind k) {
    return is_control(k) || any_of(k, {Kind::Grid, Kind::StackPanel, Kind::Border, Kind::TextBlock,
                                       Kind::FontIcon, Kind::SelectorBarItem, Kind::MenuBarItem});
}
} // namespace detail
using detail::is_button_base;
using detail::is_control;
using detail::is_framework_element;

#define ACCEPTS(Type, expression)                                                                            \
    bool Type::accepts(Kind k) {                                                                             \
        return expression;                                                                                   \
    }
ACCEPTS(PropertyValue, k == Kind::PropertyValue)
ACCEPTS(UIElement, is_framework_element(k))
ACCEPTS(FrameworkElement, is_framework_element(k))
ACCEPTS(Control, is_control(k))
ACCEPTS(Panel, k == Kind::Grid || k == Kind::StackPanel)
ACCEPTS(Grid, k == Kind::Grid)
ACCEPTS(StackPanel, k == Kind::StackPanel)
ACCEPTS(Border, k == Kind::Border)
ACCEPTS(ScrollViewer, k == Kind::ScrollViewer)
ACCEPTS(TextBlock, k == Kind::TextBlock)
ACCEPTS(FontIcon, k == Kind::FontIcon)
ACCEPTS(TextBox, k == Kind::TextBox)
ACCEPTS(PasswordBox, k == Kind::PasswordBox)
ACCEPTS(AutoSuggestBox, k == Kind::AutoSuggestBox)
ACCEPTS(ComboBoxItem, k == Kind::ComboBoxItem)
ACCEPTS(ComboBox, k == Kind::ComboBox)
ACCEPTS(ButtonBase, is_button_base(k))
ACCEPTS(Button, k == Kind::Button || k == Kind::HyperlinkButton)
ACCEPTS(HyperlinkButton, k == Kind::HyperlinkButton)
ACCEPTS(ToggleButton, k == Kind::CheckBox || k == Kind::RadioButton)
ACCEPTS(CheckBox, k == Kind::CheckBox)
ACCEPTS(RadioButton, k == Kind::RadioButton)
ACCEPTS(SelectorBarItem, k == Kind::SelectorBarItem)
ACCEPTS(SelectorBar, k == Kind::SelectorBar)
ACCEPTS(ListView, k == Kind::ListView)
ACCEPTS(ProgressRing, k == Kind::ProgressRing)
ACCEPTS(KeyboardAccelerator, k == Kind::KeyboardAccelerator)
ACCEPTS(MenuFlyoutItemBase, k == Kind::MenuFlyoutItem || k == Kind::MenuFlyoutSeparator)
ACCEPTS(MenuFlyoutItem, k == Kind::MenuFlyoutItem)
ACCEPTS(MenuFlyoutSeparator, k == Kind::MenuFlyoutSeparator)
ACCEPTS(MenuFlyout, k == Kind::MenuFlyout)
ACCEPTS(MenuBarItem, k == Kind::MenuBarItem)
ACCEPTS(MenuBar, k == Kind::MenuBar)
ACCEPTS(TabViewItem, k == Kind::TabViewItem)
ACCEPTS(TabView, k == Kind::TabView)
ACCEPTS(XamlRoot, k == Kind::XamlRoot)
ACCEPTS(ContentDialog, k == Kind::ContentDialog)
ACCEPTS(Window, k == Kind::Window)
#undef ACCEPTS

detail::Kind Object::kind_of(const detail::NodePtr& node) {
    return node->kind;
}
Failure Object::no_interface() {
    return Failure{E_NOINTERFACE_CODE, "No such interface supported"};
}

bool same_object(const Object& a, const Object& b) {
    return a.node() && b.node() && a.node() == b.node();
}

// ----- tree helpers ------------------------------------------------------------------------------

namespace detail {

const char* kind_name(Kind kind) {
    static constexpr const char* NAMES[] = {"String",
                                            "Grid",
                                            "StackPanel",
                                            "Border",
                                            "ScrollViewer",
                                            "TextBlock",
                                            "FontIcon",
                                            "TextBox",
                                            "PasswordBox",
                                            "AutoSuggestBox",
                                            "ComboBox",
                                            "ComboBoxItem",
                                            "Button",
                                            "HyperlinkButton",
                                            "CheckBox",
                                            "RadioButton",
                                            "SelectorBar",
                                            "SelectorBarItem",
                                            "ListView",
                                            "ProgressRing",
                                            "MenuBar",
                                            "MenuBarItem",
                                            "MenuFlyout",
                                            "MenuFlyoutItem",
                                            "MenuFlyoutSeparator",
                                            "KeyboardAccelerator",
                                            "TabView",
                                            "TabViewItem",
                                            "ContentDialog",
                                            "Window",
                                            "XamlRoot",
                                            "RowDefinition",
                                            "ColumnDefinition",
                                            "Style",
                                            "Setter",
                                            "ResourceDictionary"};
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(NAMES) ? NAMES[index] : "Object";
}

Node::~Node() {
    // Widgets go later: the event that dropped the element may still be running in one of them.
    if (!platform_alive()) return;
    if (QWidget* w = layout_widget()) {
        w->hide();
        w->deleteLater();
    }
    if (menu) menu->deleteLater();
    if (action) action->deleteLater();
}

static std::int64_t next_token = 1;

std::int64_t add_handler(Node& node, Event event, std::function<void(const Object&, void*)> call) {
    const std::int64_t token = next_token++;
    node.handlers.push_back(Handler{event, token, std::move(call)});
    return token;
}

bool has_handlers(const Node& node, Event event) {
    return std::any_of(node.handlers.begin(), node.handlers.end(),
                       [&](const Handler& h) { return h.event == event; });
}

void raise(Node& node, Event event, void* args) {
    if (!has_handlers(node, event)) return;
    NodePtr keep = node.shared_from_this(); // a handler may drop the last other reference
    std::vector<std::function<void(const Object&, void*)>> calls;
    for (const Handler& h : node.handlers)
        if (h.event == event) calls.push_back(h.call);
    const Object sender(keep);
    for (auto& call : calls)
        call(sender, args);
}

void set_parent(Node& child, Node* parent) {
    if (parent)
        child.parent = parent->weak_from_this();
    else
        child.parent.reset();
}

NodePtr find_name(const Node& node, std::string_view name) {
    if (!node.scope) return nullptr;
    auto found = node.scope->names.find(name);
    if (found == node.scope->names.end()) return nullptr;
    return found->second.lock();
}

Node* window_node_of(Node& node) {
    Node* at = &node;
    for (int depth = 0; at && depth < 10000; ++depth) {
        if (at->kind == Kind::Window) return at;
        if (at->kind == Kind::ContentDialog) {
            NodePtr root = at->xaml_root.lock();
            if (!root) return nullptr;
            NodePtr window = root->window_of_root.lock();
            return window.get();
        }
        NodePtr parent = at->parent.lock();
        at = parent.get(); // the parent is kept alive by its own parent or a handle
    }
    return nullptr;
}

std::string content_text(const Node* content) {
    if (!content) return {};
    if (content->kind == Kind::PropertyValue) return content->text;
    if (content->kind == Kind::TextBlock) return content->text;
    return {};
}

std::string item_text(const Node& item) {
    if (item.kind == Kind::PropertyValue) return item.text;
    if (item.kind == Kind::ComboBoxItem) return content_text(item.content.get());
    return {};
}

static std::vector<NodePtr>* slot_list(Node& owner, Slot slot) {
    if (slot == Slot::Accelerators) return &owner.accelerators;
    return &owner.children;
}

std::uint32_t collection_size(const NodePtr& owner, Slot slot) {
    if (!owner) return 0;
    return static_cast<std::uint32_t>(slot_list(*owner, slot)->size());
}

NodePtr collection_get(const NodePtr& owner, Slot slot, std::uint32_t index) {
    if (!owner) return nullptr;
    auto* list = slot_list(*owner, slot);
    if (index >= list->size()) return nullptr;
    return (*list)[index];
}

static void detach_from_parent(const NodePtr& item) {
    NodePtr parent = item->parent.lock();
    if (!parent) return;
    for (auto* list : {&parent->children, &parent->accelerators}) {
        auto found = std::find(list->begin(), list->end(), item);
        if (found != list->end()) {
            unrealize(*item);
            list->erase(found);
            children_changed(*parent);
            break;
        }
    }
    if (parent->content == item) {
        unrealize(*item);
        parent->content.reset();
    }
    item->parent.reset();
}

// Keeps a TabView's or ListView's selection on an item after a change of its list.
static void select_after_change(Node& owner, const NodePtr& previously_selected, std::int32_t removed_at) {
    if (owner.kind != Kind::TabView && owner.kind != Kind::ListView) return;
    const auto size = static_cast<std::int32_t>(owner.children.size());
    std::int32_t index = -1;
    if (previously_selected) {
        auto found = std::find(owner.children.begin(), owner.children.end(), previously_selected);
        if (found != owner.children.end()) index = static_cast<std::int32_t>(found - owner.children.begin());
    }
    if (index < 0 && owner.kind == Kind::TabView && size > 0) {
        // The selected tab went (or there was none): its neighbour takes over.
        index = removed_at < 0 ? 0 : std::min(removed_at, size - 1);
    }
    const bool changed = index != owner.selected_index || (index >= 0 && !previously_selected) ||
                         (previously_selected && index < 0);
    owner.selected_index = index;
    if (owner.kind == Kind::TabView) tab_selection_changed(owner);
    sync(owner);
    if (changed) {
        SelectionChangedEventArgs args;
        raise(owner, Event::SelectionChanged, &args);
    }
}

static NodePtr selected_child(const Node& owner) {
    if (owner.selected_index < 0 || owner.selected_index >= static_cast<std::int32_t>(owner.children.size()))
        return nullptr;
    return owner.children[static_cast<std::size_t>(owner.selected_index)];
}

void collection_insert(const NodePtr& owner, Slot slot, std::uint32_t index, const NodePtr& item) {
    if (!owner || !item || item == owner) return;
    detach_from_parent(item);
    auto* list = slot_list(*owner, slot);
    index = std::min<std::uint32_t>(index, static_cast<std::uint32_t>(list->size()));
    NodePtr selected = selected_child(*owner);
    list->insert(list->begin() + index, item);
    set_parent(*item, owner.get());
    children_changed(*owner);
    if (slot == Slot::Children) select_after_change(*owner, selected, -1);
}

void collection_remove(const NodePtr& owner, Slot slot, std::uint32_t index) {
    if (!owner) return;
    auto* list = slot_list(*owner, slot);
    if (index >= list->size()) return;
    NodePtr selected = selected_child(*owner);
    NodePtr item = (*list)[index];
    unrealize(*item);
    list->erase(list->begin() + index);
    item->parent.reset();
    children_changed(*owner);
    if (slot == Slot::Children) select_after_change(*owner, selected, static_cast<std::int32_t>(index));
}

void collection_clear(const NodePtr& owner, Slot slot) {
    if (!owner) return;
    auto* list = slot_list(*owner, slot);
    if (list->empty()) return;
    NodePtr selected = selected_child(*owner);
    for (auto& item : *list) {
        unrealize(*item);
        item->parent.reset();
    }
    list->clear();
    children_changed(*owner);
    if (slot == Slot::Children) select_after_change(*owner, selected, -1);
}

bool collection_index_of(const NodePtr& owner, Slot slot, const NodePtr& item, std::uint32_t& index) {
    if (!owner || !item) return false;
    auto* list = slot_list(*owner, slot);
    auto found = std::find(list->begin(), list->end(), item);
    if (found == list->end()) return false;
    index = static_cast<std::uint32_t>(found - list->begin());
    return true;
}

// Replaces an object-valued slot (content, header, icon).
static void set_slot(Node& owner, NodePtr& slot, const NodePtr& value) {
    if (slot == value) return;
    if (slot) {
        unrealize(*slot);
        slot->parent.reset();
    }
    if (value) detach_from_parent(value);
    slot = value;
    if (value) set_parent(*value, &owner);
    children_changed(owner);
}

} // namespace detail

using detail::raise;
using detail::sync;

namespace {
template <class Args, class Sender, class H> EventToken on(const NodePtr& node, Event e, H&& handler) {
    return detail::add_typed_handler<Sender, Args>(
        node, e, std::function<void(const Sender&, Args&)>(std::forward<H>(handler)));
}
} // namespace

// ----- PropertyValue -------------------------------------------------------------------------

PropertyValue PropertyValue::create(std::string_view text) {
    auto node = std::make_shared<Node>(Kind::PropertyValue);
    node->text = std::string(text);
    return PropertyValue(node);
}
std::string PropertyValue::GetString() const {
    return node_ ? node_->text : std::string();
}

// ----- UIElement / FrameworkElement / Control --------------------------------------------------

Visibility UIElement::Visibility() const {
    return node_ && !node_->visible ? Visibility::Collapsed : Visibility::Visible;
}
void UIElement::SetVisibility(larkspan::platform::Visibility visibility) const {
    if (!node_) return;
    const bool visible = visibility == Visibility::Visible;
    if (node_->visible == visible) return;
    node_->visible = visible;
    sync(*node_);
    if (NodePtr parent = node_->parent.lock()) detail::children_changed(*parent);
}

XamlRoot UIElement::XamlRoot() const {
    if (!node_) return {};
    Node* window = detail::window_node_of(*node_);
    if (!window) return {};
    // Every window has one root object, created with it.
    for (Node* at = node_.get(); at;) {
        if (at->kind == Kind::ContentDialog) return larkspan::platform::XamlRoot(at->xaml_root.lock());
        NodePtr parent = at->parent.lock();
        if (!parent) break;
        at = parent.get();
    }
    return Window(window->shared_from_this()).XamlRoot();
}

EventToken UIElement::KeyDown(std::function<void(const Object&, KeyRoutedEventArgs&)> handler) const {
    return on<KeyRoutedEventArgs, Object>(node_, Event::KeyDown, std::move(handler));
}
EventToken
UIElement::DoubleTapped(std::function<void(const Object&, DoubleTappedRoutedEventArgs&)> handler) const {
    return on<DoubleTappedRoutedEventArgs, Object>(node_, Event::DoubleTapped, std::move(handler));
}

Object FrameworkElement::FindName(std::string_view name) const {
    if (!node_) return {};
    return Object(detail::find_name(*node_, name));
}
std::string FrameworkElement::Name() const {
    return node_ ? node_->name : std::string();
}
double FrameworkElement::Width() const {
    return node_ ? node_->width : 0;
}
double FrameworkElement::Height() const {
    return node_ ? node_->height : 0;
}
HorizontalAlignment FrameworkElement::HorizontalAlignment() const {
    return node_ ? node_->halign : HorizontalAlignment::Stretch;
}
VerticalAlignment FrameworkElement::VerticalAlignment() const {
    return node_ ? node_->valign : VerticalAlignment::Stretch;
}
MenuFlyout FrameworkElement::ContextFlyout() const {
    return node_ ? MenuFlyout(node_->context_flyout) : MenuFlyout();
}
void FrameworkElement::SetContextFlyout(const larkspan::platform::MenuFlyout& flyout) const {
    if (!node_) return;
    node_->context_flyout = flyout.node();
    if (flyout.node()) detail::set_parent(*flyout.node(), node_.get());
}

bool Control::IsEnabled() const {
    return node_ && node_->enabled;
}
void Control::SetIsEnabled(bool enabled) const {
    if (!node_ || node_->enabled == enabled) return;
    node_->enabled = enabled;
    sync(*node_);
}
bool Control::Focus(FocusState) const {
    if (!node_ || !node_->widget || !node_->enabled) return false;
    QWidget* w = node_->widget;
    if (!w->isVisibleTo(w->window())) return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
}
void Control::SetHorizontalContentAlignment(larkspan::platform::HorizontalAlignment alignment) const {
    if (!node_) return;
    node_->content_halign = alignment;
    detail::children_changed(*node_);
}
void Control::SetVerticalContentAlignment(larkspan::platform::VerticalAlignment alignment) const {
    if (!node_) return;
    node_->content_valign = alignment;
    detail::children_changed(*node_);
}

UIElementCollection Panel::Children() const {
    return UIElementCollection(node_, detail::Slot::Children);
}

UIElement Border::Child() const {
    return node_ ? UIElement(node_->content) : UIElement();
}
Object ScrollViewer::Content() const {
    return node_ ? Object(node_->content) : Object();
}
void ScrollViewer::SetContent(const Object& content) const {
    if (node_) detail::set_slot(*node_, node_->content, content.node());
}

// ----- text --------------------------------------------------------------------------------------

std::string TextBlock::Text() const {
    return node_ ? node_->text : std::string();
}
void TextBlock::SetText(std::string_view text) const {
    if (!node_ || node_->text == text) return;
    node_->text = std::string(text);
    sync(*node_);
    if (NodePtr parent = node_->parent.lock()) detail::children_changed(*parent);
}

std::string FontIcon::Glyph() const {
    return node_ ? node_->glyph : std::string();
}

std::string TextBox::Text() const {
    return node_ ? node_->text : std::string();
}
void TextBox::SetText(std::string_view text) const {
    if (!node_ || node_->text == text) return;
    node_->text = std::string(text);
    ++node_->text_revision;
    sync(*node_);
    TextChangedEventArgs args;
    raise(*node_, Event::TextChanged, &args);
}
std::string TextBox::PlaceholderText() const {
    return node_ ? node_->placeholder : std::string();
}
void TextBox::SetPlaceholderText(std::string_view text) const {
    if (!node_) return;
    node_->placeholder = std::string(text);
    sync(*node_);
}
bool TextBox::IsReadOnly() const {
    return node_ && node_->read_only;
}
void TextBox::SetIsReadOnly(bool read_only) const {
    if (!node_) return;
    node_->read_only = read_only;
    sync(*node_);
}
void TextBox::SelectAll() const {
    if (!node_ || !node_->widget) return;
    if (auto* line = dynamic_cast<QLineEdit*>(node_->widget.data())) line->selectAll();
    if (auto* plain = dynamic_cast<QPlainTextEdit*>(node_->widget.data())) plain->selectAll();
    if (auto* view = dynamic_cast<detail::TextViewWidget*>(node_->widget.data())) view->select_all();
}
std::string TextBox::SelectedText() const {
    if (!node_ || !node_->widget) return {};
    if (auto* line = dynamic_cast<QLineEdit*>(node_->widget.data())) return detail::us(line->selectedText());
    if (auto* plain = dynamic_cast<QPlainTextEdit*>(node_->widget.data()))
        return detail::us(plain->textCursor().selectedText().replace(QChar(0x2029), QChar('\n')));
    if (auto* view = dynamic_cast<detail::TextViewWidget*>(node_->widget.data()))
        return detail::us(view->selected_text());
    return {};
}
EventToken TextBox::TextChanged(std::function<void(const Object&, TextChangedEventArgs&)> handler) const {
    return on<TextChangedEventArgs, Object>(node_, Event::TextChanged, std::move(handler));
}

std::string PasswordBox::Password() const {
    return node_ ? node_->text : std::string();
}
void PasswordBox::SetPassword(std::string_view password) const {
    if (!node_ || node_->text == password) return;
    node_->text = std::string(password);
    ++node_->text_revision;
    sync(*node_);
}

std::string AutoSuggestBox::Text() const {
    return node_ ? node_->text : std::string();
}
void AutoSuggestBox::SetText(std::string_view text) const {
    if (!node_ || node_->text == text) return;
    node_->text = std::string(text);
    ++node_->text_revision;
    sync(*node_);
    AutoSuggestBoxTextChangedEventArgs args(AutoSuggestionBoxTextChangeReason::ProgrammaticChange);
    raise(*node_, Event::TextChanged, &args);
}
std::string AutoSuggestBox::PlaceholderText() const {
    return node_ ? node_->placeholder : std::string();
}
void AutoSuggestBox::SetPlaceholderText(std::string_view text) const {
    if (!node_) return;
    node_->placeholder = std::string(text);
    sync(*node_);
}
void AutoSuggestBox::SetItemsSource(std::vector<std::string> items) const {
    if (!node_) return;
    node_->items_source = std::move(items);
    // The list opens for suggestions while the box is shown (they follow the user's typing).
    node_->suggestion_open = !node_->items_source.empty() && node_->widget && node_->widget->isVisible();
    sync(*node_);
}
std::vector<std::string> AutoSuggestBox::ItemsSource() const {
    return node_ ? node_->items_source : std::vector<std::string>();
}
bool AutoSuggestBox::IsSuggestionListOpen() const {
    return node_ && node_->suggestion_open;
}
EventToken AutoSuggestBox::TextChanged(
    std::function<void(const AutoSuggestBox&, AutoSuggestBoxTextChangedEventArgs&)> handler) const {
    return on<AutoSuggestBoxTextChangedEventArgs, AutoSuggestBox>(node_, Event::TextChanged,
                                                                  std::move(handler));
}

// ----- choice ------------------------------------------------------------------------------------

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
    return node_ ? node_->selected_index : -1;
}
void ComboBox::SetSelectedIndex(std::int32_t index) const {
    if (!node_) return;
    if (index < -1 || index >= static_cast<std::int32_t>(node_->children.size())) index = -1;
    if (index == node_->selected_index) return;
    node_->selected_index = index;
    node_->text =
        index >= 0 ? detail::item_text(*node_->children[static_cast<std::size_t>(index)]) : std::string();
    node_->committed_text = node_->text;
    sync(*node_);
    SelectionChangedEventArgs args;
    raise(*node_, Event::SelectionChanged, &args);
}
std::string ComboBox::Text() const {
    return node_ ? node_->text : std::string();
}
void ComboBox::SetText(std::string_view text) const {
    if (!node_) return;
    node_->text = std::string(text);
    std::int32_t index = -1;
    for (std::size_t i = 0; i < node_->children.size(); ++i)
        if (detail::item_text(*node_->children[i]) == text) {
            index = static_cast<std::int32_t>(i);
            break;
        }
    const bool changed = index != node_->selected_index || node_->committed_text != node_->text;
    node_->selected_index = index;
    node_->committed_text = node_->text;
    sync(*node_);
    if (changed) {
        SelectionChangedEventArgs args;
        raise(*node_, Event::SelectionChanged, &args);
    }
}
bool ComboBox::IsEditable() const {
    return node_ && node_->editable;
}
EventToken
ComboBox::SelectionChanged(std::function<void(const Object&, SelectionChangedEventArgs&)> handler) const {
    return on<SelectionChangedEventArgs, Object>(node_, Event::SelectionChanged, std::move(handler));
}

Object ButtonBase::Content() const {
    return node_ ? Object(node_->content) : Object();
}
void ButtonBase::SetContent(const Object& content) const {
    if (node_) detail::set_slot(*node_, node_->content, content.node());
}
EventToken ButtonBase::Click(std::function<void(const Object&, RoutedEventArgs&)> handler) const {
    return on<RoutedEventArgs, Object>(node_, Event::Click, std::move(handler));
}

namespace detail {
// Checking a radio button unchecks the others of its parent.
void set_checked(Node& node, bool checked) {
    if (node.checked == checked) return;
    node.checked = checked;
    sync(node);
    if (checked && node.kind == Kind::RadioButton) {
        if (NodePtr parent = node.parent.lock())
            for (auto& sibling : parent->children)
                if (sibling.get() != &node && sibling->kind == Kind::RadioButton)
                    set_checked(*sibling, false);
    }
}

void select_bar_item(Node& item) {
    NodePtr bar = item.parent.lock();
    bool changed = !item.selected;
    item.selected = true;
    sync(item);
    if (bar) {
        for (auto& sibling : bar->children)
            if (sibling.get() != &item && sibling->selected) {
                sibling->selected = false;
                sync(*sibling);
                changed = true;
            }
        if (changed) {
            SelectorBarSelectionChangedEventArgs args;
            raise(*bar, Event::SelectionChanged, &args);
        }
    }
}
} // namespace detail

bool ToggleButton::IsChecked() const {
    return node_ && node_->checked;
}
void ToggleButton::SetIsChecked(bool checked) const {
    if (node_) detail::set_checked(*node_, checked);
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
    return node_ && node_->selected;
}
void SelectorBarItem::SetIsSelected(bool selected) const {
    if (!node_ || node_->selected == selected) return;
    if (selected) {
        detail::select_bar_item(*node_);
        return;
    }
    node_->selected = false;
    sync(*node_);
    if (NodePtr bar = node_->parent.lock()) {
        SelectorBarSelectionChangedEventArgs args;
        raise(*bar, Event::SelectionChanged, &args);
    }
}

Collection<SelectorBarItem> SelectorBar::Items() const {
    return Collection<SelectorBarItem>(node_, detail::Slot::Children);
}
SelectorBarItem SelectorBar::SelectedItem() const {
    if (!node_) return {};
    for (auto& item : node_->children)
        if (item->selected) return SelectorBarItem(item);
    return {};
}
void SelectorBar::SetSelectedItem(const SelectorBarItem& item) const {
    if (item.node() && item.node()->parent.lock() == node_) detail::select_bar_item(*item.node());
}
EventToken SelectorBar::SelectionChanged(
    std::function<void(const SelectorBar&, SelectorBarSelectionChangedEventArgs&)> handler) const {
    return on<SelectorBarSelectionChangedEventArgs, SelectorBar>(node_, Event::SelectionChanged,
                                                                 std::move(handler));
}

UIElementCollection ListView::Items() const {
    return UIElementCollection(node_, detail::Slot::Children);
}
std::int32_t ListView::SelectedIndex() const {
    return node_ ? node_->selected_index : -1;
}
void ListView::SetSelectedIndex(std::int32_t index) const {
    if (!node_) return;
    if (index < -1 || index >= static_cast<std::int32_t>(node_->children.size())) index = -1;
    if (index == node_->selected_index) return;
    node_->selected_index = index;
    sync(*node_);
    SelectionChangedEventArgs args;
    raise(*node_, Event::SelectionChanged, &args);
}
UIElement ListView::SelectedItem() const {
    if (!node_ || node_->selected_index < 0 ||
        node_->selected_index >= static_cast<std::int32_t>(node_->children.size()))
        return {};
    return UIElement(node_->children[static_cast<std::size_t>(node_->selected_index)]);
}
EventToken
ListView::SelectionChanged(std::function<void(const Object&, SelectionChangedEventArgs&)> handler) const {
    return on<SelectionChangedEventArgs, Object>(node_, Event::SelectionChanged, std::move(handler));
}

bool ProgressRing::IsActive() const {
    return node_ && node_->active;
}
void ProgressRing::SetIsActive(bool active) const {
    if (!node_) return;
    node_->active = active;
    sync(*node_);
}

// ----- menus -------------------------------------------------------------------------------------

VirtualKey KeyboardAccelerator::Key() const {
    return node_ ? node_->vkey : VirtualKey::None;
}
VirtualKeyModifiers KeyboardAccelerator::Modifiers() const {
    return node_ ? static_cast<VirtualKeyModifiers>(node_->modifiers) : VirtualKeyModifiers::None;
}

std::string MenuFlyoutItem::Text() const {
    return node_ ? node_->text : std::string();
}
void MenuFlyoutItem::SetText(std::string_view text) const {
    if (!node_) return;
    node_->text = std::string(text);
    sync(*node_);
}
Collection<KeyboardAccelerator> MenuFlyoutItem::KeyboardAccelerators() const {
    return Collection<KeyboardAccelerator>(node_, detail::Slot::Accelerators);
}
EventToken MenuFlyoutItem::Click(std::function<void(const Object&, RoutedEventArgs&)> handler) const {
    return on<RoutedEventArgs, Object>(node_, Event::Click, std::move(handler));
}

Collection<MenuFlyoutItemBase> MenuFlyout::Items() const {
    return Collection<MenuFlyoutItemBase>(node_, detail::Slot::Children);
}
EventToken MenuFlyout::Opening(std::function<void(const Object&, const Object&)> handler) const {
    if (!node_ || !handler) return {};
    return EventToken{
        detail::add_handler(*node_, Event::Opening,
                            [h = std::move(handler)](const Object& sender, void*) { h(sender, Object()); })};
}

std::string MenuBarItem::Title() const {
    return node_ ? node_->title : std::string();
}
Collection<MenuFlyoutItemBase> MenuBarItem::Items() const {
    return Collection<MenuFlyoutItemBase>(node_, detail::Slot::Children);
}
Collection<MenuBarItem> MenuBar::Items() const {
    return Collection<MenuBarItem>(node_, detail::Slot::Children);
}

// ----- tabs --------------------------------------------------------------------------------------

TabViewItem TabViewItem::create() {
    return TabViewItem(std::make_shared<Node>(Kind::TabViewItem));
}
Object TabViewItem::Header() const {
    return node_ ? Object(node_->header) : Object();
}
void TabViewItem::SetHeader(const Object& header) const {
    if (node_) detail::set_slot(*node_, node_->header, header.node());
}
Object TabViewItem::Content() const {
    return node_ ? Object(node_->content) : Object();
}
void TabViewItem::SetContent(const Object& content) const {
    if (node_) detail::set_slot(*node_, node_->content, content.node());
}

ItemCollection TabView::TabItems() const {
    return ItemCollection(node_, detail::Slot::Children);
}
Object TabView::SelectedItem() const {
    if (!node_ || node_->selected_index < 0 ||
        node_->selected_index >= static_cast<std::int32_t>(node_->children.size()))
        return {};
    return Object(node_->children[static_cast<std::size_t>(node_->selected_index)]);
}
void TabView::SetSelectedItem(const Object& item) const {
    if (!node_) return;
    std::uint32_t index = 0;
    if (!item) {
        SetSelectedIndex(-1);
        return;
    }
    if (detail::collection_index_of(node_, detail::Slot::Children, item.node(), index))
        SetSelectedIndex(static_cast<std::int32_t>(index));
}
std::int32_t TabView::SelectedIndex() const {
    return node_ ? node_->selected_index : -1;
}
void TabView::SetSelectedIndex(std::int32_t index) const {
    if (!node_) return;
    if (index < -1 || index >= static_cast<std::int32_t>(node_->children.size())) return;
    if (index == node_->selected_index) return;
    node_->selected_index = index;
    detail::tab_selection_changed(*node_);
    sync(*node_);
    SelectionChangedEventArgs args;
    raise(*node_, Event::SelectionChanged, &args);
}
EventToken
TabView::SelectionChanged(std::function<void(const Object&, SelectionChangedEventArgs&)> handler) const {
    return on<SelectionChangedEventArgs, Object>(node_, Event::SelectionChanged, std::move(handler));
}
EventToken TabView::AddTabButtonClick(std::function<void(const TabView&, const Object&)> handler) const {
    if (!node_ || !handler) return {};
    return EventToken{detail::add_handler(
        *node_, Event::AddTabButtonClick,
        [h = std::move(handler)](const Object& sender, void*) { h(TabView(sender.node()), Object()); })};
}
EventToken TabView::TabCloseRequested(
    std::function<void(const TabView&, TabViewTabCloseRequestedEventArgs&)> handler) const {
    return on<TabViewTabCloseRequestedEventArgs, TabView>(node_, Event::TabCloseRequested,
                                                          std::move(handler));
}

} // namespace larkspan::platform
