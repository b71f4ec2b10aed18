#pragma once
// The element tree behind the handles: one Node per element, owned by shared references from its
// parent and from handles. A node holds what every framework element has (layout, looks, its
// place in the tree, handlers, widgets); what only its kind has lives in its kind's state object,
// defined by that kind's family file. Widgets are realized from nodes and write user input back.
#include "platform/xaml.hpp"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace larkspan::platform::detail {

// Every element type of the layer, bases included. The type tree itself is the chain of base
// elements in the element list (elements.cpp).
enum class Kind : std::uint8_t {
    // Bases that markup cannot name.
    Object,
    UIElement,
    FrameworkElement,
    Control,
    Panel,
    ButtonBase,
    ToggleButton,
    MenuFlyoutItemBase,
    // Elements.
    PropertyValue,
    Grid,
    StackPanel,
    Border,
    ScrollViewer,
    TextBlock,
    FontIcon,
    TextBox,
    PasswordBox,
    AutoSuggestBox,
    ComboBox,
    ComboBoxItem,
    Button,
    HyperlinkButton,
    CheckBox,
    RadioButton,
    SelectorBar,
    SelectorBarItem,
    ListView,
    ProgressRing,
    Image,
    MenuBar,
    MenuBarItem,
    MenuFlyout,
    MenuFlyoutItem,
    MenuFlyoutSeparator,
    KeyboardAccelerator,
    TabView,
    TabViewItem,
    ContentDialog,
    Window,
    XamlRoot,
    RowDefinition,
    ColumnDefinition,
    Style,
    Setter,
    ResourceDictionary,
    Count
};

struct Thickness {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Thickness&) const = default;
};

// A theme brush is resolved at paint time, so that switching the palette repaints it.
struct Brush {
    enum class Type : std::uint8_t { None, Theme, Color } type = Type::None;
    int theme = -1;
    QColor color;
    bool is_set() const { return type != Type::None; }
};

enum class Event : std::uint8_t {
    Click,
    KeyDown,
    DoubleTapped,
    TextChanged,
    SelectionChanged,
    Opening,
    AddTabButtonClick,
    TabCloseRequested,
    Opened,
    PrimaryButtonClick,
    CloseButtonClick,
    Closed,
};

struct Handler {
    Event event;
    std::int64_t token;
    std::function<void(const Object& sender, void* args)> call;
};

struct Node;
struct ElementType; // elements.hpp

// The names of one loaded fragment.
struct NameScope {
    std::map<std::string, std::weak_ptr<Node>, std::less<>> names;
};

// What one kind of element keeps beyond the common fields; each family file defines its own.
struct ElementState {
    virtual ~ElementState() = default;
};

struct Node : std::enable_shared_from_this<Node> {
    explicit Node(Kind k); // creates the kind's state
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Kind kind;
    const ElementType* type;
    std::string name;
    std::weak_ptr<Node> parent;
    std::shared_ptr<NameScope> scope;
    std::string key; // x:Key

    // Element-valued slots of the tree.
    std::vector<NodePtr> children; // panel children, items, tab items, setters, resources
    std::vector<NodePtr> accelerators;
    std::vector<NodePtr> row_defs, col_defs;
    NodePtr content; // Border child, ScrollViewer/Button/ComboBoxItem/TabViewItem/dialog content
    NodePtr header;  // TabViewItem header
    NodePtr icon;    // MenuFlyoutItem icon
    NodePtr context_flyout;

    // Layout (every framework element).
    Thickness margin, padding, border_thickness;
    double width = std::numeric_limits<double>::quiet_NaN();
    double height = std::numeric_limits<double>::quiet_NaN();
    double min_width = 0, max_width = std::numeric_limits<double>::infinity();
    double min_height = 0, max_height = std::numeric_limits<double>::infinity();
    HorizontalAlignment halign = HorizontalAlignment::Stretch;
    VerticalAlignment valign = VerticalAlignment::Stretch;
    HorizontalAlignment content_halign = HorizontalAlignment::Left;
    VerticalAlignment content_valign = VerticalAlignment::Top;
    bool halign_set = false, valign_set = false, padding_set = false;
    bool visible = true;
    bool enabled = true;
    int row = 0, column = 0, row_span = 1, column_span = 1;
    double corner_radius = 0;
    std::string tooltip, automation_name;

    // Looks (boxes and text of every framework element).
    Brush background, border_brush, foreground;
    std::string font_family;
    double font_size = 0;
    int font_weight = 0; // 0 = normal; CSS-like weights otherwise
    bool accent = false;

    // The element's text: a string's value, a text block's or text box's Text, an item's text.
    std::string text;

    std::unique_ptr<ElementState> state; // the kind's own state, or null
    std::vector<Handler> handlers;

    // Realization.
    QPointer<QWidget> widget;     // the element's own widget (the editor of a text box)
    QPointer<QWidget> outer;      // the widget laid out by the parent, when it wraps `widget`
    QPointer<QWidget> tab_button; // a TabViewItem's tab in the strip (its widget is the page)
    QPointer<QAction> action;     // menu items
    QPointer<QMenu> menu;         // menu bar items and flyouts

    QWidget* layout_widget() const { return outer ? outer.data() : widget.data(); }
};

// The kind's state of a node; the caller knows the node's kind.
template <class S> S& state_of(Node& node) {
    return static_cast<S&>(*node.state);
}
template <class S> const S& state_of(const Node& node) {
    return static_cast<const S&>(*node.state);
}

// Events.
std::int64_t add_handler(Node& node, Event event, std::function<void(const Object&, void*)> call);
template <class Sender, class Args>
EventToken add_typed_handler(const NodePtr& node, Event event,
                             std::function<void(const Sender&, Args&)> handler) {
    if (!node || !handler) return {};
    return EventToken{add_handler(*node, event, [h = std::move(handler)](const Object& sender, void* args) {
        h(Sender(sender.node()), *static_cast<Args*>(args));
    })};
}
template <class Args, class Sender, class H> EventToken on(const NodePtr& node, Event e, H&& handler) {
    return add_typed_handler<Sender, Args>(
        node, e, std::function<void(const Sender&, Args&)>(std::forward<H>(handler)));
}
// Runs the node's handlers of that event in order of registration, with the node as sender.
void raise(Node& node, Event event, void* args);
bool has_handlers(const Node& node, Event event);

// Tree.
void set_parent(Node& child, Node* parent);
NodePtr find_name(const Node& node, std::string_view name);
// Replaces an object-valued slot (content, header, icon) and updates the owner's widgets.
void set_slot(Node& owner, NodePtr& slot, const NodePtr& value);

// Text of a content object: a PropertyValue's string or a TextBlock's text, else empty.
std::string content_text(const Node* content);
std::string item_text(const Node& item); // combo box items

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string us(const QString& text) {
    return text.toStdString();
}

} // namespace larkspan::platform::detail
