// Panels: their box painting, their layouts (layout.cpp) and the scroll viewer around content.
#include "platform/qt/panels.hpp"

#include "platform/qt/box_painting.hpp"
#include "platform/qt/framework.hpp"
#include "platform/qt/keys.hpp"
#include "platform/qt/layout.hpp"
#include "platform/qt/realize.hpp"

#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace larkspan::platform {

using detail::Kind;
using detail::Node;
using detail::NodePtr;

namespace detail {

namespace {

// Grid, StackPanel and Border: paints its background and border, lays out its children.
class PanelWidget : public QWidget {
  public:
    // The node is held weakly, so the widget never keeps its element alive.
    PanelWidget(QWidget* parent, const NodePtr& node, XamlLayout::Mode mode)
        : QWidget(parent), node_(node), layout_(new XamlLayout(this, node, mode)) {}
    XamlLayout* xaml_layout() const { return layout_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        NodePtr n = node_.lock();
        // The widget can outlive its node for a while, because the node's destructor only
        // schedules the deletion. A paint in between then draws nothing.
        if (!n) return;
        QPainter p(this);
        paint_box(p, QRectF(rect()), *n, this);
    }

  private:
    std::weak_ptr<Node> node_;
    XamlLayout* layout_;
};

// By default content cannot scroll sideways and gets a vertical bar only when it needs one.
struct ScrollViewerState : ElementState {
    ScrollBar hscroll = ScrollBar::Disabled, vscroll = ScrollBar::Auto;
};

constexpr EnumName<Orientation> ORIENTATION[] = {{"Vertical", Orientation::Vertical},
                                                 {"Horizontal", Orientation::Horizontal}};

// Each entry ties a markup name to a state member and its converter at compile time. Grid and
// StackPanel share PanelState, but each table offers only the members that its own layout mode is
// meant to use.
constexpr Property GRID_PROPERTIES[] = {
    property<&PanelState::row_spacing, size_value>("RowSpacing"),
    property<&PanelState::column_spacing, size_value>("ColumnSpacing"),
};
constexpr Property STACK_PANEL_PROPERTIES[] = {
    {"Orientation",
     [](Node& n, const MarkupValue& v) {
         // Written out as a lambda because the conversion also needs the table of names, which the
         // property template is not given here.
         return enum_into(state_of<PanelState>(n).orientation, v, ORIENTATION, "Orientation");
     }},
    property<&PanelState::spacing, size_value>("Spacing"),
};
// Rows and columns share TrackState. Its length, min and max mean heights here and widths in the
// column table below, so a change to the struct affects both.
constexpr Property ROW_DEFINITION_PROPERTIES[] = {
    {"Height",
     [](Node& n, const MarkupValue& v) {
         return number_into(state_of<TrackState>(n).length, v, parse_grid_length, "GridLength");
     }},
    property<&TrackState::min, size_value>("MinHeight"),
    property<&TrackState::max, size_value>("MaxHeight"),
};
constexpr Property COLUMN_DEFINITION_PROPERTIES[] = {
    {"Width",
     [](Node& n, const MarkupValue& v) {
         return number_into(state_of<TrackState>(n).length, v, parse_grid_length, "GridLength");
     }},
    property<&TrackState::min, size_value>("MinWidth"),
    property<&TrackState::max, size_value>("MaxWidth"),
};
// The plain names and the dotted, attached-property names write the same two fields, so either
// spelling has the same effect on the viewer.
constexpr Property SCROLL_VIEWER_PROPERTIES[] = {
    {"Content", content_value},
    property<&ScrollViewerState::hscroll, scroll_bar_value>("HorizontalScrollBarVisibility"),
    property<&ScrollViewerState::vscroll, scroll_bar_value>("VerticalScrollBarVisibility"),
    property<&ScrollViewerState::hscroll, scroll_bar_value>("ScrollViewer.HorizontalScrollBarVisibility"),
    property<&ScrollViewerState::vscroll, scroll_bar_value>("ScrollViewer.VerticalScrollBarVisibility"),
};

constexpr Kind ANY_ELEMENT[] = {Kind::FrameworkElement};
constexpr std::string_view GRID_SLOTS[] = {"RowDefinitions", "ColumnDefinitions"};

// The mode is a template argument rather than a parameter, so that each instance is a plain
// function that fits the create entry of a type table. n.widget is set before the key filter is
// installed on it.
template <XamlLayout::Mode mode> QWidget* create_panel(Node& n, QWidget* parent) {
    n.widget = new PanelWidget(parent, n.shared_from_this(), mode);
    // A key that no child handled reaches its panels on the way up, as a routed KeyDown would.
    install_key_filter(n.widget, n.shared_from_this());
    return n.widget;
}

// Needs a realized node, as n.widget is not checked here. The cast holds only for types whose
// create is create_panel. A changed property can affect both the arrangement and the painted box,
// hence the new layout and the repaint.
void sync_panel(Node& n) {
    static_cast<PanelWidget*>(n.widget.data())->xaml_layout()->invalidate();
    n.widget->update();
}

// Collection changes also arrive before the panel has a widget, and then there is nothing to
// update. Otherwise the layout gets the complete list again instead of a single change, so it
// follows insertions, removals and new order alike.
void panel_children_changed(Node& n) {
    if (!n.widget) return;
    static_cast<PanelWidget*>(n.widget.data())
        ->xaml_layout()
        ->set_children(realized_list(n.children, n.widget));
}

// A Border keeps its child in content, not in children, so it needs its own version of the hook.
// Without a child the layout is given an empty list, which makes it let go of the previous one.
// The type is spelled out because a bare {} cannot be an operand of the conditional.
void border_children_changed(Node& n) {
    if (!n.widget) return;
    static_cast<PanelWidget*>(n.widget.data())
        ->xaml_layout()
        ->set_children(n.content ? realized_list({n.content}, n.widget)
                                 : std::vector<std::pair<QWidget*, std::weak_ptr<Node>>>());
}

QWidget* create_scroll_viewer(Node& n, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // Lets the area resize its content with the viewport. Without it the content would keep its
    // own size and not follow the window.
    area->setWidgetResizable(true);
    // Leaves the viewport unpainted, so that whatever lies behind the scroll viewer shows through.
    area->viewport()->setAutoFillBackground(false);
    n.widget = area;
    return area;
}

void sync_scroll_viewer(Node& n) {
    auto* area = static_cast<QScrollArea*>(n.widget.data());
    const auto& s = state_of<ScrollViewerState>(n);
    area->setHorizontalScrollBarPolicy(scroll_policy(s.hscroll));
    area->setVerticalScrollBarPolicy(scroll_policy(s.vscroll));
}

void scroll_viewer_children_changed(Node& n) {
    if (!n.widget) return;
    auto* area = static_cast<QScrollArea*>(n.widget.data());
    // Content that is hidden and has no widget yet is not realized. Once it has one it goes on
    // through here even while hidden, so its width limit and alignment stay current.
    QWidget* content =
        n.content && (n.content->visible || n.content->layout_widget()) ? realize(*n.content, area) : nullptr;
    // Content that is already in place is left alone, so repeated calls only refresh the settings
    // below.
    if (content && area->widget() != content) {
        // setWidget deletes the widget that the area held before. Taking it out first hands
        // ownership back, so a widget that belongs to another node is not destroyed behind that
        // node's back.
        if (area->widget()) area->takeWidget();
        area->setWidget(content);
        // The area fills its content with the window colour; a scroll viewer is see-through, so
        // a form in a card shows the card (the content paints its own Background).
        content->setAutoFillBackground(false);
    }
    const auto& s = state_of<ScrollViewerState>(n);
    if (content) {
        // The area sizes its content to the viewport; the content's own width limit and horizontal
        // alignment say how much of it the content takes and where (a form keeps its readable width).
        const Node& c = *n.content;
        // The default max_width is infinity, which must not be cast to int. QWIDGETSIZE_MAX is
        // Qt's value for no limit, and setting it also lifts a limit from an earlier call. A
        // finite 640.5 becomes 640.
        content->setMaximumWidth(std::isfinite(c.max_width) ? static_cast<int>(c.max_width)
                                                            : QWIDGETSIZE_MAX);
        const auto ha = effective_halign(c);
        // Alignment shows only where the content is narrower than the viewport: a form limited to
        // 600 in a viewport of 1000 sits at 200 when centred. Stretch and Center both end in the
        // last branch, so a stretched form with a width limit is centred too.
        area->setAlignment(Qt::AlignTop | (ha == HorizontalAlignment::Left    ? Qt::AlignLeft
                                           : ha == HorizontalAlignment::Right ? Qt::AlignRight
                                                                              : Qt::AlignHCenter));
    }
    // Only a PanelWidget has a XamlLayout to tell about the scrolling axes, so other content, such
    // as a text block, fails the cast and is skipped. With the default state the call passes false
    // for horizontal and true for vertical.
    if (content)
        if (auto* panel = dynamic_cast<PanelWidget*>(content))
            panel->xaml_layout()->set_minimum_axes(s.hscroll != ScrollBar::Disabled,
                                                   s.vscroll != ScrollBar::Disabled);
}

// Gives each state struct a plain function for the make_state entry. The result is held through
// the base class, whose virtual destructor lets the node delete it correctly.
template <class S> std::unique_ptr<ElementState> make() {
    return std::make_unique<S>();
}

} // namespace

// Panel is abstract and has no create, so it only describes what its derived types have in common.
// constinit guarantees that the table is filled in at compile time, so code in other files can use
// it during static initialization whatever the order.
constinit const ElementType PANEL_TYPE{.name = "Panel",
                                       .kind = Kind::Panel,
                                       .base = Kind::FrameworkElement,
                                       .abstract = true,
                                       .content = ContentKind::Children,
                                       .content_property = "Children",
                                       .items = ANY_ELEMENT,
                                       .shared_properties = {BOX_PROPERTIES}};
// create, sync and children_changed belong together: the last two cast the widget to the
// PanelWidget that create_panel makes. Replacing create alone would make those casts invalid.
// Designated initializers must also stay in the order in which ElementType declares its members.
constinit const ElementType GRID_TYPE{.name = "Grid",
                                      .kind = Kind::Grid,
                                      .base = Kind::Panel,
                                      .abstract = false,
                                      .content = ContentKind::Children,
                                      .content_property = "Children",
                                      .items = ANY_ELEMENT,
                                      .element_slots = GRID_SLOTS,
                                      .properties = GRID_PROPERTIES,
                                      .make_state = make<PanelState>,
                                      .create = create_panel<XamlLayout::Mode::Grid>,
                                      .sync = sync_panel,
                                      .children_changed = panel_children_changed};
// Differs from Grid in its properties and layout mode and in having no definition slots; the state
// type and the other hooks are the same.
constinit const ElementType STACK_PANEL_TYPE{.name = "StackPanel",
                                             .kind = Kind::StackPanel,
                                             .base = Kind::Panel,
                                             .abstract = false,
                                             .content = ContentKind::Children,
                                             .content_property = "Children",
                                             .items = ANY_ELEMENT,
                                             .properties = STACK_PANEL_PROPERTIES,
                                             .make_state = make<PanelState>,
                                             .create = create_panel<XamlLayout::Mode::Stack>,
                                             .sync = sync_panel,
                                             .children_changed = panel_children_changed};
// Border derives from FrameworkElement, not Panel, so it lists the box properties itself. It
// reuses the panel widget in Single mode but has no make_state, so code shared with Grid and
// StackPanel must not read a PanelState from it.
constinit const ElementType BORDER_TYPE{.name = "Border",
                                        .kind = Kind::Border,
                                        .base = Kind::FrameworkElement,
                                        .abstract = false,
                                        .content = ContentKind::Single,
                                        .content_property = "Child",
                                        .shared_properties = {BOX_PROPERTIES},
                                        .create = create_panel<XamlLayout::Mode::Single>,
                                        .sync = sync_panel,
                                        .children_changed = border_children_changed};
// The widget here is a QScrollArea, so none of the panel hooks may be used for this type.
constinit const ElementType SCROLL_VIEWER_TYPE{.name = "ScrollViewer",
                                               .kind = Kind::ScrollViewer,
                                               .base = Kind::Control,
                                               .abstract = false,
                                               .content = ContentKind::Single,
                                               .content_property = "Content",
                                               .properties = SCROLL_VIEWER_PROPERTIES,
                                               .make_state = make<ScrollViewerState>,
                                               .create = create_scroll_viewer,
                                               .sync = sync_scroll_viewer,
                                               .children_changed = scroll_viewer_children_changed};
// A definition has no create and so never gets a widget. It is a node only to carry its
// TrackState.
constinit const ElementType ROW_DEFINITION_TYPE{.name = "RowDefinition",
                                                .kind = Kind::RowDefinition,
                                                .base = Kind::Object,
                                                .abstract = false,
                                                .properties = ROW_DEFINITION_PROPERTIES,
                                                .make_state = make<TrackState>};
constinit const ElementType COLUMN_DEFINITION_TYPE{.name = "ColumnDefinition",
                                                   .kind = Kind::ColumnDefinition,
                                                   .base = Kind::Object,
                                                   .abstract = false,
                                                   .properties = COLUMN_DEFINITION_PROPERTIES,
                                                   .make_state = make<TrackState>};

} // namespace detail

LARKSPAN_ACCEPTS(Panel)
LARKSPAN_ACCEPTS(Grid)
LARKSPAN_ACCEPTS(StackPanel)
LARKSPAN_ACCEPTS(Border)
LARKSPAN_ACCEPTS(ScrollViewer)

UIElementCollection Panel::Children() const {
    // node_ is passed on without a check, since the collection functions treat a null owner as an
    // empty collection.
    return UIElementCollection(node_, detail::Slot::Children);
}

UIElement Border::Child() const {
    // A handle without a node gives an empty element instead of failing, and so does a Border
    // without a child.
    return node_ ? UIElement(node_->content) : UIElement();
}

Object ScrollViewer::Content() const {
    return node_ ? Object(node_->content) : Object();
}
void ScrollViewer::SetContent(const Object& content) const {
    // set_slot also takes the new content out of its previous parent and removes the widgets of
    // the old content. An empty object clears the slot.
    if (node_) detail::set_slot(*node_, node_->content, content.node());
}

} // namespace larkspan::platform
