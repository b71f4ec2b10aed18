#pragma once
// The element tree behind the handles: one Node per element, owned by shared references from its
// parent and from handles. Widgets are realized from nodes and write user input back into them.
#include "platform/xaml.hpp"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <any>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QPainter;

namespace larkspan::platform::detail {

enum class Kind : std::uint8_t {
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
};

const char* kind_name(Kind kind);
bool platform_alive();                // false before start-up and after shutdown: widgets are left alone
bool is_framework_element(Kind kind); // every UIElement
bool is_control(Kind kind);
bool is_button_base(Kind kind);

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

struct GridLength {
    enum class Unit : std::uint8_t { Auto, Pixel, Star } unit = Unit::Star;
    double value = 1;
};

enum class TextAlign : std::uint8_t { Left, Center, Right, Justify };
enum class ScrollBar : std::uint8_t { Disabled, Auto, Hidden, Visible };
enum class DefaultButton : std::uint8_t { None, Primary, Secondary, Close };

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

// The names of one loaded fragment.
struct NameScope {
    std::map<std::string, std::weak_ptr<Node>, std::less<>> names;
};

struct Setter {
    std::string property;
    std::string value;
    std::int64_t offset = 0; // where it stands in its markup
};

struct StyleData {
    Kind target = Kind::Grid;
    std::vector<Setter> setters;
    bool accent = false;  // the built-in accent button style
    double font_size = 0; // the built-in subtitle style
    int font_weight = 0;
};

struct WindowState; // windows.cpp
struct DialogState; // windows.cpp

struct Node : std::enable_shared_from_this<Node> {
    explicit Node(Kind k) : kind(k) {}
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Kind kind;
    std::string name;
    std::weak_ptr<Node> parent;
    std::shared_ptr<NameScope> scope;

    std::vector<NodePtr> children; // panel children, items, tab items, setters, resources
    std::vector<NodePtr> accelerators;
    std::vector<NodePtr> row_defs, col_defs;
    NodePtr content; // Border child, ScrollViewer/Button/ComboBoxItem/TabViewItem/dialog content
    NodePtr header;  // TabViewItem header
    NodePtr icon;    // MenuFlyoutItem icon
    NodePtr context_flyout;
    std::shared_ptr<StyleData> style; // a Style node's data
    std::string key;                  // x:Key
    std::int64_t source_offset = 0;   // a setter's place in its markup, for failures

    // Layout.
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
    GridLength length; // a row or column definition
    double track_min = 0, track_max = std::numeric_limits<double>::infinity();
    double row_spacing = 0, column_spacing = 0;
    Orientation orientation = Orientation::Vertical;
    double spacing = 0;
    double corner_radius = 0;
    std::string tooltip, automation_name;

    // Looks.
    Brush background, border_brush, foreground;
    std::string font_family;
    double font_size = 0;
    int font_weight = 0; // 0 = normal; CSS-like weights otherwise
    TextAlign text_align = TextAlign::Left;
    bool wrap = false, trim = false;
    bool accent = false;

    // Content and state.
    std::string text, placeholder, header_text, glyph, title, primary_text, close_text;
    bool read_only = false, accepts_return = false, spell_check = true;
    ScrollBar hscroll = ScrollBar::Auto, vscroll = ScrollBar::Auto;
    bool has_scroll_setting = false;
    bool checked = false, selected = false, active = false, editable = false;
    bool peek = false, update_text_on_select = false;
    std::int32_t selected_index = -1;
    std::vector<std::string> items_source;
    bool suggestion_open = false;
    bool add_tab_visible = true, equal_tabs = false;
    bool single_selection = true;
    DefaultButton default_button = DefaultButton::None;
    VirtualKey vkey = VirtualKey::None;
    std::uint32_t modifiers = 0;
    std::string committed_text; // editable combo box: the text at the last commit
    // Text boxes: `text` changes bump its revision; the widget holds the text of `shown_revision`,
    // so that a sync need not read a large text back from the widget to compare it.
    std::uint64_t text_revision = 1, shown_revision = 0;

    // Handlers.
    std::vector<Handler> handlers;

    // Realization.
    QPointer<QWidget> widget;     // the element's own widget (the editor of a text box)
    QPointer<QWidget> outer;      // the widget laid out by the parent, when it wraps `widget`
    QPointer<QWidget> tab_button; // a TabViewItem's tab in the strip (its widget is the page)
    QPointer<QAction> action;     // menu items
    QPointer<QMenu> menu;         // menu bar items and flyouts

    std::shared_ptr<WindowState> window; // a Window node
    std::shared_ptr<DialogState> dialog; // a ContentDialog node
    std::weak_ptr<Node> xaml_root;       // a dialog's root (a XamlRoot node)
    std::weak_ptr<Node> window_of_root;  // a XamlRoot node's window

    QWidget* layout_widget() const { return outer ? outer.data() : widget.data(); }
};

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
// Runs the node's handlers of that event in order of registration, with the node as sender.
void raise(Node& node, Event event, void* args);
bool has_handlers(const Node& node, Event event);

// Tree.
void set_parent(Node& child, Node* parent);
NodePtr find_name(const Node& node, std::string_view name);
Node* window_node_of(Node& node); // the Window node a node is shown in, or null

// Realization (realize.cpp): creates the node's widget tree under `parent`.
QWidget* realize(Node& node, QWidget* parent);
// Pushes the node's properties into its realized widget (no-op when not realized).
void sync(Node& node);
// Removes a child's widget from its parent's widget (hidden, deleted later).
void unrealize(Node& node);
// After a change of children: updates the realized container.
void children_changed(Node& node);
// A window's or dialog's content changed (windows.cpp).
void content_changed(Node& node);
// Selection of a TabView changed: shows the page (windows.cpp).
void tab_selection_changed(Node& tabview);

// Text of a content object: a PropertyValue's string, else empty.
std::string content_text(const Node* content);
std::string item_text(const Node& item); // combo box items

// Theme (theme.cpp).
QColor brush_color(const Brush& brush, const QWidget* widget);
int theme_brush_index(std::string_view name); // -1 when unknown
bool dark_theme();
QString resolve_font_family(const std::string& family_list);
void paint_glyph(QPainter& painter, const QRectF& rect, std::string_view glyph, const QColor& color);
bool known_glyph(std::string_view glyph);

inline QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string us(const QString& text) {
    return text.toStdString();
}

} // namespace larkspan::platform::detail
