// The bases of every element and what every framework element has: layout, visibility, the
// attached grid, tooltip and automation properties, and the looks of boxes and text.
#include "platform/qt/framework.hpp"
#include "platform/qt/tab_view.hpp"

#include "platform/qt/values.hpp"

#include <QWidget>

namespace larkspan::platform {

using detail::Event;
using detail::Kind;
using detail::Node;
using detail::NodePtr;
using detail::on;
using detail::sync;

namespace detail {

namespace {

constexpr EnumName<HorizontalAlignment> H_ALIGN[] = {{"Left", HorizontalAlignment::Left},
                                                     {"Center", HorizontalAlignment::Center},
                                                     {"Right", HorizontalAlignment::Right},
                                                     {"Stretch", HorizontalAlignment::Stretch}};
constexpr EnumName<VerticalAlignment> V_ALIGN[] = {{"Top", VerticalAlignment::Top},
                                                   {"Center", VerticalAlignment::Center},
                                                   {"Bottom", VerticalAlignment::Bottom},
                                                   {"Stretch", VerticalAlignment::Stretch}};
constexpr EnumName<Visibility> VISIBILITY[] = {{"Visible", Visibility::Visible},
                                               {"Collapsed", Visibility::Collapsed}};
constexpr EnumName<int> FONT_WEIGHT[] = {{"Thin", 100},      {"ExtraLight", 200}, {"Light", 300},
                                         {"SemiLight", 350}, {"Normal", 400},     {"Medium", 500},
                                         {"SemiBold", 600},  {"Bold", 700},       {"ExtraBold", 800},
                                         {"Black", 900},     {"ExtraBlack", 950}};

// Parses a whole number, then holds it to a lower bound. Rows and columns count from 0 and spans
// from 1, so "0" is accepted for Grid.Row and reported as a bad value for Grid.RowSpan. A parse
// error is returned as it is, without the range check.
Error grid_index(int& field, const MarkupValue& v, std::string_view what, int least) {
    auto e = number_into(field, v, parse_int, what);
    return !e && field < least ? bad_value(what, v) : e;
}

constexpr std::string_view FRAMEWORK_ELEMENT_SLOTS[] = {"Resources", "ContextFlyout", "KeyboardAccelerators"};
constexpr Kind STYLE_ITEMS[] = {Kind::Setter};

constexpr Property FRAMEWORK_ELEMENT_PROPERTIES[] = {
    property<&Node::margin, thickness_value>("Margin"),
    property<&Node::width, length_value>("Width"),
    property<&Node::height, length_value>("Height"),
    property<&Node::min_width, size_value>("MinWidth"),
    property<&Node::max_width, size_value>("MaxWidth"),
    property<&Node::min_height, size_value>("MinHeight"),
    property<&Node::max_height, size_value>("MaxHeight"),
    {"HorizontalAlignment",
     [](Node& n, const MarkupValue& v) {
         // Records that an alignment was given, which the stored value alone cannot tell apart
         // from an untouched default.
         n.halign_set = true;
         return enum_into(n.halign, v, H_ALIGN, "HorizontalAlignment");
     }},
    {"VerticalAlignment",
     [](Node& n, const MarkupValue& v) {
         n.valign_set = true;
         return enum_into(n.valign, v, V_ALIGN, "VerticalAlignment");
     }},
    {"Visibility",
     [](Node& n, const MarkupValue& v) {
         // The node keeps a plain bool, so the name is read into a local first and then folded
         // down: "Collapsed" becomes false.
         Visibility vis = Visibility::Visible;
         auto e = enum_into(vis, v, VISIBILITY, "Visibility");
         n.visible = vis == Visibility::Visible;
         return e;
     }},
    property<&Node::enabled, bool_value>("IsEnabled"),
    {"Grid.Row", [](Node& n, const MarkupValue& v) { return grid_index(n.row, v, "row", 0); }},
    {"Grid.Column", [](Node& n, const MarkupValue& v) { return grid_index(n.column, v, "column", 0); }},
    {"Grid.RowSpan", [](Node& n, const MarkupValue& v) { return grid_index(n.row_span, v, "span", 1); }},
    {"Grid.ColumnSpan",
     [](Node& n, const MarkupValue& v) { return grid_index(n.column_span, v, "span", 1); }},
    property<&Node::tooltip, text_value>("ToolTipService.ToolTip"),
    property<&Node::automation_name, text_value>("AutomationProperties.Name"),
};

} // namespace

// The length is part of the extern declaration in framework.hpp, so adding an entry means changing
// the number in both places. The same holds for TEXT_LOOK_PROPERTIES.
constexpr Property BOX_PROPERTIES[5] = {
    {"Padding",
     [](Node& n, const MarkupValue& v) {
         // Keeps a padding given as zero distinct from one that was not given.
         n.padding_set = true;
         return thickness_value(n.padding, v);
     }},
    property<&Node::background, brush_value>("Background"),
    property<&Node::border_brush, brush_value>("BorderBrush"),
    property<&Node::border_thickness, thickness_value>("BorderThickness"),
    {"CornerRadius",
     [](Node& n, const MarkupValue& v) {
         if (auto e = no_theme(v)) return e;
         auto t = parse_thickness(v.text);
         if (!t) return bad_value("CornerRadius", v);
         // A node has a single radius for its four corners. The text is read as a thickness and
         // only its left part is kept, so a value whose left part is 4 gives a radius of 4
         // whatever the other parts say.
         n.corner_radius = t->left;
         return Error();
     }},
};

constexpr Property TEXT_LOOK_PROPERTIES[4] = {
    property<&Node::foreground, brush_value>("Foreground"),
    property<&Node::font_family, text_value>("FontFamily"),
    {"FontSize",
     [](Node& n, const MarkupValue& v) {
         auto e = number_into(n.font_size, v, parse_double, "font size");
         // Zero parses as a number but is no usable font size, so it is refused along with
         // negative ones.
         if (!e && n.font_size <= 0) return bad_value("font size", v);
         return e;
     }},
    {"FontWeight",
     [](Node& n, const MarkupValue& v) {
         if (auto e = no_theme(v)) return e;
         // Names are tried before numbers: "SemiBold" gives 600 from the table. Text that is no
         // known name must be a whole number from 1 to 999, so "650" is taken as it is while "0"
         // and "1000" are errors.
         if (auto w = parse_enum(v.text, FONT_WEIGHT)) {
             n.font_weight = *w;
             return Error();
         }
         auto w = parse_int(v.text);
         if (!w || *w < 1 || *w > 999) return bad_value("FontWeight", v);
         n.font_weight = *w;
         return Error();
     }},
};

namespace {

// Content alignment takes the same names as the element's own alignment, through the same tables,
// but fills separate fields and raises no "set" flag.
constexpr Property CONTROL_PROPERTIES[] = {
    {"HorizontalContentAlignment",
     [](Node& n, const MarkupValue& v) {
         return enum_into(n.content_halign, v, H_ALIGN, "HorizontalAlignment");
     }},
    {"VerticalContentAlignment",
     [](Node& n, const MarkupValue& v) {
         return enum_into(n.content_valign, v, V_ALIGN, "VerticalAlignment");
     }},
};

} // namespace

// Object names itself as its base, so a walk up the base chain has to stop at Kind::Object instead
// of waiting for a missing base. These descriptors are constinit: they are ready before any
// dynamic initialisation runs, so other sources' static initialisers can use them in any order.
constinit const ElementType OBJECT_TYPE{
    .name = "Object", .kind = Kind::Object, .base = Kind::Object, .abstract = true};
constinit const ElementType UI_ELEMENT_TYPE{
    .name = "UIElement", .kind = Kind::UIElement, .base = Kind::Object, .abstract = true};
constinit const ElementType FRAMEWORK_ELEMENT_TYPE{.name = "FrameworkElement",
                                                   .kind = Kind::FrameworkElement,
                                                   .base = Kind::UIElement,
                                                   .abstract = true,
                                                   .element_slots = FRAMEWORK_ELEMENT_SLOTS,
                                                   .properties = FRAMEWORK_ELEMENT_PROPERTIES};
// The box and text tables are referred to rather than repeated, so a change to one of them reaches
// controls and whatever other type lists it.
constinit const ElementType CONTROL_TYPE{.name = "Control",
                                         .kind = Kind::Control,
                                         .base = Kind::FrameworkElement,
                                         .abstract = true,
                                         .properties = CONTROL_PROPERTIES,
                                         .shared_properties = {BOX_PROPERTIES, TEXT_LOOK_PROPERTIES}};
// An x:String: its text is its value.
constinit const ElementType PROPERTY_VALUE_TYPE{
    .name = "String", .kind = Kind::PropertyValue, .base = Kind::Object, .abstract = true};
// Styles and setters are read by the markup reader itself: their attributes name other types'
// properties.
constinit const ElementType STYLE_TYPE{
    .name = "Style",
    .kind = Kind::Style,
    .base = Kind::Object,
    .abstract = false,
    .content = ContentKind::Setters,
    .items = STYLE_ITEMS,
    .make_state = [] { return std::unique_ptr<ElementState>(new StyleState); }};
constinit const ElementType SETTER_TYPE{
    .name = "Setter", .kind = Kind::Setter, .base = Kind::Object, .abstract = false, .make_state = [] {
        return std::unique_ptr<ElementState>(new SetterState);
    }};
constinit const ElementType RESOURCE_DICTIONARY_TYPE{
    .name = "ResourceDictionary", .kind = Kind::ResourceDictionary, .base = Kind::Object, .abstract = true};

} // namespace detail

// ----- handles -----------------------------------------------------------------------------------

LARKSPAN_ACCEPTS(PropertyValue)
LARKSPAN_ACCEPTS(UIElement)
LARKSPAN_ACCEPTS(FrameworkElement)
LARKSPAN_ACCEPTS(Control)

detail::Kind Object::kind_of(const detail::NodePtr& node) {
    // The node is dereferenced unchecked, so callers must rule out an empty handle first.
    return node->kind;
}
Failure Object::no_interface() {
    return Failure{E_NOINTERFACE_CODE, "No such interface supported"};
}

// Compares identity, not content: two boxed strings with equal text are different objects. Two
// empty handles are not the same object either.
bool same_object(const Object& a, const Object& b) {
    return a.node() && b.node() && a.node() == b.node();
}

// The text is copied into the node, so the view need not outlive the call.
PropertyValue PropertyValue::create(std::string_view text) {
    auto node = std::make_shared<Node>(Kind::PropertyValue);
    node->text = std::string(text);
    return PropertyValue(node);
}
// An empty handle and a boxed empty string both read as "" and cannot be told apart here.
std::string PropertyValue::GetString() const {
    return node_ ? node_->text : std::string();
}

// An empty handle counts as visible; only a node that is hidden reports Collapsed.
Visibility UIElement::Visibility() const {
    return node_ && !node_->visible ? Visibility::Collapsed : Visibility::Visible;
}
void UIElement::SetVisibility(larkspan::platform::Visibility visibility) const {
    if (!node_) return;
    const bool visible = visibility == Visibility::Visible;
    // Setting the present value again stops here, sparing the widget update and the notice to the
    // parent.
    if (node_->visible == visible) return;
    node_->visible = visible;
    sync(*node_);
    // The parent is told last, once the node and its widget carry the new state. The link upwards
    // is weak, and a root element has no parent to tell.
    if (NodePtr parent = node_->parent.lock()) detail::children_changed(*parent);
}

// The handler is kept with the node. The key filter in keys.cpp raises this event on a key press,
// and a handler that marks the arguments as handled keeps the press from the widget itself.
EventToken UIElement::KeyDown(std::function<void(const Object&, KeyRoutedEventArgs&)> handler) const {
    return on<KeyRoutedEventArgs, Object>(node_, Event::KeyDown, std::move(handler));
}
Collection<KeyboardAccelerator> UIElement::KeyboardAccelerators() const {
    return Collection<KeyboardAccelerator>(node_, detail::Slot::Accelerators);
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
// Reads the field that the Width attribute fills, not the size the widget has on screen. An empty
// handle gives 0.
double FrameworkElement::Width() const {
    return node_ ? node_->width : 0;
}
double FrameworkElement::Height() const {
    return node_ ? node_->height : 0;
}
// Stretch is the answer for an empty handle.
HorizontalAlignment FrameworkElement::HorizontalAlignment() const {
    return node_ ? node_->halign : HorizontalAlignment::Stretch;
}
VerticalAlignment FrameworkElement::VerticalAlignment() const {
    return node_ ? node_->valign : VerticalAlignment::Stretch;
}
MenuFlyout FrameworkElement::ContextFlyout() const {
    return node_ ? MenuFlyout(node_->context_flyout) : MenuFlyout();
}
// The node shares ownership of the flyout, and the flyout gets this node as its parent. Passing an
// empty flyout clears the field, and there is then nothing to give a parent to.
void FrameworkElement::SetContextFlyout(const larkspan::platform::MenuFlyout& flyout) const {
    if (!node_) return;
    node_->context_flyout = flyout.node();
    if (flyout.node()) detail::set_parent(*flyout.node(), node_.get());
}

std::string FrameworkElement::ToolTip() const {
    return node_ ? node_->tooltip : std::string();
}
void FrameworkElement::SetToolTip(std::string_view text) const {
    if (!node_) return;
    // The node keeps the text even when there is no widget yet to show it.
    node_->tooltip = text;
    // Realization only pushes a tooltip that is set, so a cleared one is taken off here.
    if (QWidget* lw = node_->layout_widget()) lw->setToolTip(detail::qs(node_->tooltip));
}

// An empty handle counts as disabled, whereas UIElement::Visibility treats one as visible.
bool Control::IsEnabled() const {
    return node_ && node_->enabled;
}
// A real change is passed on to this node's own widget only; the parent is not told, as it is for
// visibility.
void Control::SetIsEnabled(bool enabled) const {
    if (!node_ || node_->enabled == enabled) return;
    node_->enabled = enabled;
    sync(*node_);
}
// Returns whether the request was accepted. It fails without a widget and for a disabled control.
// The requested state is ignored, since the focus is set with the same reason whatever the caller
// passes.
bool Control::Focus(larkspan::platform::FocusState) const {
    if (!node_ || !node_->widget || !node_->enabled) return false;
    QWidget* w = node_->widget;
    // Has to come before the visibility check, which would turn away a control on a page that is
    // not in front.
    if (detail::remember_focus(w)) return true; // in a tab page behind another
    // Asks whether the widget would show once its window does, so focus can be set before the
    // window is on screen. A hidden ancestor inside the window still makes this fail.
    if (!w->isVisibleTo(w->window())) return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
}
// Tells only Keyboard from Unfocused, however the focus arrived. It asks the control's own window
// for its focus widget, so a control keeps its state while another window is active.
larkspan::platform::FocusState Control::FocusState() const {
    const QWidget* w = node_ ? node_->widget.data() : nullptr;
    const QWidget* focus = w ? w->window()->focusWidget() : nullptr;
    using enum larkspan::platform::FocusState;
    // A control made of parts (a selector bar's items) has the focus when one of them has it.
    return focus && (focus == w || w->isAncestorOf(focus)) ? Keyboard : Unfocused;
}

namespace {

// Searches depth first: the node itself, then its children in order, then its content. The result
// is a plain pointer, valid only while the tree holds the node.
Node* first_focusable(Node& n) {
    QWidget* w = n.widget;
    // A hidden or disabled node rules out everything below it: an enabled button inside a disabled
    // panel is not found.
    if (!n.visible || !n.enabled) return nullptr;
    // The node must be a control, reachable with the Tab key and really on screen. A widget that
    // takes focus by click alone lacks the TabFocus bit, and isVisible is false while the window
    // is not shown, so a search before that finds nothing.
    if (w && detail::derives_from(n.kind, Kind::Control) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible())
        return &n;
    for (auto& child : n.children)
        if (Node* found = first_focusable(*child)) return found;
    if (n.content)
        if (Node* found = first_focusable(*n.content)) return found;
    return nullptr;
}

} // namespace

Control FocusManager::FindFirstFocusableElement(const UIElement& scope) {
    if (!scope.node()) return {};
    Node* found = first_focusable(*scope.node());
    // Turns the plain pointer back into an owning handle, which works because nodes are held by
    // shared pointers. An empty Control means that nothing in the scope qualifies.
    return found ? Control(found->shared_from_this()) : Control();
}

// The notice goes to this node rather than its parent, because it is the placement of what lies
// inside the control that changes. It is sent even when the alignment stays the same.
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

} // namespace larkspan::platform
