// The markup reader: XML through our tokenizer into a tree of nodes, driven by one explicit
// table of elements and one of properties. Anything it does not know is a failure with a position.
#include "platform/qt/node.hpp"

#include "platform/qt/xml.hpp"
#include "platform/text_basics.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <span>
#include <variant>

namespace larkspan::platform {

using detail::Kind;
using detail::Node;
using detail::NodePtr;

namespace {

constexpr std::string_view PRESENTATION_NS = "http://schemas.microsoft.com/winfx/2006/xaml/presentation";
constexpr std::string_view LANGUAGE_NS = "http://schemas.microsoft.com/winfx/2006/xaml";
// Deeper markup is refused rather than risking the stack of the realizing code.
constexpr int MAX_DEPTH = 200;

using Error = std::optional<std::string>;

// An attribute value after markup extensions: a plain text or a theme resource name.
struct Value {
    std::string text;
    bool theme = false;
    NodePtr style; // a {StaticResource} that names a style
};

struct Frame {
    NodePtr node;         // the element, or the owner of a property element
    std::string property; // set for a property element ("RowDefinitions")
    std::vector<NodePtr> resources;
    std::string text; // character data inside the element
    bool has_text_property = false;
    std::int64_t offset = 0;
};

struct Reader {
    explicit Reader(std::string_view input) : xml(input) {}
    detail::XmlTokenizer xml;
    const detail::XmlToken* token = nullptr;
    std::vector<Frame> frames;
    std::shared_ptr<detail::NameScope> scope = std::make_shared<detail::NameScope>();
    std::int64_t at = 0; // where the tag being read begins

    std::pair<int, int> position(std::int64_t offset) const {
        return xml.position(static_cast<std::size_t>(offset));
    }
};

// ----- value parsers ---------------------------------------------------------------------------

bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_xml_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_xml_space(s.back()))
        s.remove_suffix(1);
    return s;
}


std::optional<double> parse_double(std::string_view s) {
    s = trim(s);
    if (s.empty() || s.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> parse_int(std::string_view s) {
    s = trim(s);
    if (s.empty() || s.front() == '+') return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> split_list(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ',' || is_xml_space(s[i])) {
            if (i > start || (i < s.size() && s[i] == ',')) parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    // Separators of spaces around commas leave empty parts; drop those that came from spaces.
    std::vector<std::string_view> cleaned;
    for (auto part : parts)
        if (!part.empty()) cleaned.push_back(part);
    return cleaned;
}

std::optional<detail::Thickness> parse_thickness(std::string_view s) {
    auto parts = split_list(trim(s));
    std::vector<double> v;
    for (auto part : parts) {
        auto d = parse_double(part);
        if (!d) return std::nullopt;
        v.push_back(*d);
    }
    if (v.size() == 1) return detail::Thickness{v[0], v[0], v[0], v[0]};
    if (v.size() == 2) return detail::Thickness{v[0], v[1], v[0], v[1]};
    if (v.size() == 4) return detail::Thickness{v[0], v[1], v[2], v[3]};
    return std::nullopt;
}

std::optional<bool> parse_bool(std::string_view s) {
    s = trim(s);
    if (equals_ignoring_ascii_case(s, "True")) return true;
    if (equals_ignoring_ascii_case(s, "False")) return false;
    return std::nullopt;
}

std::optional<detail::GridLength> parse_grid_length(std::string_view s) {
    s = trim(s);
    if (equals_ignoring_ascii_case(s, "Auto")) return detail::GridLength{detail::GridLength::Unit::Auto, 0};
    if (!s.empty() && s.back() == '*') {
        if (s.size() == 1) return detail::GridLength{detail::GridLength::Unit::Star, 1};
        auto d = parse_double(s.substr(0, s.size() - 1));
        if (!d || *d < 0) return std::nullopt;
        return detail::GridLength{detail::GridLength::Unit::Star, *d};
    }
    auto d = parse_double(s);
    if (!d || *d < 0) return std::nullopt;
    return detail::GridLength{detail::GridLength::Unit::Pixel, *d};
}

template <class E> struct EnumName {
    std::string_view name;
    E value;
};

template <class E, std::size_t N>
std::optional<E> parse_enum(std::string_view s, const EnumName<E> (&names)[N]) {
    s = trim(s);
    for (const auto& entry : names)
        if (equals_ignoring_ascii_case(entry.name, s)) return entry.value;
    return std::nullopt;
}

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
constexpr EnumName<Orientation> ORIENTATION[] = {{"Vertical", Orientation::Vertical},
                                                 {"Horizontal", Orientation::Horizontal}};
constexpr EnumName<detail::TextAlign> TEXT_ALIGN[] = {{"Left", detail::TextAlign::Left},
                                                      {"Start", detail::TextAlign::Left},
                                                      {"Center", detail::TextAlign::Center},
                                                      {"Right", detail::TextAlign::Right},
                                                      {"End", detail::TextAlign::Right},
                                                      {"Justify", detail::TextAlign::Justify},
                                                      {"DetectFromContent", detail::TextAlign::Left}};
constexpr EnumName<bool> TEXT_WRAPPING[] = {{"NoWrap", false}, {"Wrap", true}, {"WrapWholeWords", true}};
constexpr EnumName<bool> TEXT_TRIMMING[] = {
    {"None", false}, {"CharacterEllipsis", true}, {"WordEllipsis", true}, {"Clip", false}};
constexpr EnumName<detail::ScrollBar> SCROLL_BAR[] = {{"Disabled", detail::ScrollBar::Disabled},
                                                      {"Auto", detail::ScrollBar::Auto},
                                                      {"Hidden", detail::ScrollBar::Hidden},
                                                      {"Visible", detail::ScrollBar::Visible}};
constexpr EnumName<int> FONT_WEIGHT[] = {{"Thin", 100},      {"ExtraLight", 200}, {"Light", 300},
                                         {"SemiLight", 350}, {"Normal", 400},     {"Medium", 500},
                                         {"SemiBold", 600},  {"Bold", 700},       {"ExtraBold", 800},
                                         {"Black", 900},     {"ExtraBlack", 950}};
constexpr EnumName<bool> SELECTION_MODE[] = {{"None", false}, {"Single", true}};
constexpr EnumName<bool> TAB_WIDTH_MODE[] = {{"Equal", true}, {"SizeToContent", false}, {"Compact", false}};
constexpr EnumName<bool> REVEAL_MODE[] = {{"Peek", true}, {"Hidden", false}};
constexpr EnumName<detail::DefaultButton> DEFAULT_BUTTON[] = {{"None", detail::DefaultButton::None},
                                                              {"Primary", detail::DefaultButton::Primary},
                                                              {"Secondary", detail::DefaultButton::Secondary},
                                                              {"Close", detail::DefaultButton::Close}};
constexpr EnumName<std::uint32_t> MODIFIER[] = {
    {"None", 0}, {"Control", 1}, {"Menu", 2}, {"Shift", 4}, {"Windows", 8}};

std::optional<VirtualKey> parse_key(std::string_view s) {
    s = trim(s);
    if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z') return static_cast<VirtualKey>(s[0]);
    if (s.size() == 7 && s.substr(0, 6) == "Number" && s[6] >= '0' && s[6] <= '9')
        return static_cast<VirtualKey>('0' + (s[6] - '0'));
    if (s.size() >= 2 && s[0] == 'F') {
        auto n = parse_int(s.substr(1));
        if (n && *n >= 1 && *n <= 24) return static_cast<VirtualKey>(111 + *n);
    }
    static constexpr EnumName<VirtualKey> KEYS[] = {
        {"None", VirtualKey::None},     {"Back", VirtualKey::Back},         {"Tab", VirtualKey::Tab},
        {"Enter", VirtualKey::Enter},   {"Escape", VirtualKey::Escape},     {"Space", VirtualKey::Space},
        {"PageUp", VirtualKey::PageUp}, {"PageDown", VirtualKey::PageDown}, {"End", VirtualKey::End},
        {"Home", VirtualKey::Home},     {"Left", VirtualKey::Left},         {"Up", VirtualKey::Up},
        {"Right", VirtualKey::Right},   {"Down", VirtualKey::Down},         {"Insert", VirtualKey::Insert},
        {"Delete", VirtualKey::Delete}};
    for (const auto& entry : KEYS)
        if (entry.name == s) return entry.value;
    return std::nullopt;
}

std::optional<QColor> parse_color(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s[0] == '#') {
        auto hex = s.substr(1);
        if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
        if (!std::all_of(hex.begin(), hex.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        unsigned value = 0;
        std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
        auto expand = [](unsigned nibble) { return static_cast<int>(nibble * 17); };
        switch (hex.size()) {
        case 3:
            return QColor(expand(value >> 8 & 15), expand(value >> 4 & 15), expand(value & 15));
        case 4:
            return QColor(expand(value >> 8 & 15), expand(value >> 4 & 15), expand(value & 15),
                          expand(value >> 12 & 15));
        case 6:
            return QColor(static_cast<int>(value >> 16 & 255), static_cast<int>(value >> 8 & 255),
                          static_cast<int>(value & 255));
        default:
            return QColor(static_cast<int>(value >> 16 & 255), static_cast<int>(value >> 8 & 255),
                          static_cast<int>(value & 255), static_cast<int>(value >> 24 & 255));
        }
    }
    static constexpr EnumName<unsigned> NAMED[] = {
        {"Transparent", 0x00FFFFFF}, {"White", 0xFFFFFFFF},  {"Black", 0xFF000000}, {"Red", 0xFFFF0000},
        {"Green", 0xFF008000},       {"Blue", 0xFF0000FF},   {"Gray", 0xFF808080},  {"LightGray", 0xFFD3D3D3},
        {"DarkGray", 0xFFA9A9A9},    {"Yellow", 0xFFFFFF00}, {"Orange", 0xFFFFA500}};
    if (auto argb = parse_enum(s, NAMED)) {
        return QColor(static_cast<int>(*argb >> 16 & 255), static_cast<int>(*argb >> 8 & 255),
                      static_cast<int>(*argb & 255), static_cast<int>(*argb >> 24 & 255));
    }
    return std::nullopt;
}

// ----- the property table ----------------------------------------------------------------------

using Setter = Error (*)(Node&, const Value&);

Error bad(std::string_view what, const Value& v) {
    return "The text '" + v.text + "' is not a valid " + std::string(what) + ".";
}

#define NO_THEME                                                                                             \
    if (v.theme) return Error(std::string("A theme resource cannot be used for this property."));

template <class T, class P> Error number_into(T& field, const Value& v, P parse, std::string_view what) {
    NO_THEME
    auto parsed = parse(v.text);
    if (!parsed) return bad(what, v);
    field = static_cast<T>(*parsed);
    return std::nullopt;
}

Error size_into(double& field, const Value& v, bool allow_auto) {
    NO_THEME
    if (allow_auto && equals_ignoring_ascii_case(trim(v.text), "Auto")) {
        field = std::numeric_limits<double>::quiet_NaN();
        return std::nullopt;
    }
    auto d = parse_double(v.text);
    if (!d || *d < 0) return bad("length", v);
    field = *d;
    return std::nullopt;
}

Error brush_into(detail::Brush& field, const Value& v) {
    if (v.theme) {
        const int index = detail::theme_brush_index(v.text);
        if (index < 0) return "Cannot find a theme resource with the name '" + v.text + "'.";
        field = detail::Brush{detail::Brush::Type::Theme, index, {}};
        return std::nullopt;
    }
    auto color = parse_color(v.text);
    if (!color) return bad("brush", v);
    field = detail::Brush{detail::Brush::Type::Color, -1, *color};
    return std::nullopt;
}

template <class E, std::size_t N, class T>
Error enum_into(T& field, const Value& v, const EnumName<E> (&names)[N], std::string_view what) {
    NO_THEME
    auto parsed = parse_enum(v.text, names);
    if (!parsed) return bad(what, v);
    field = static_cast<T>(*parsed);
    return std::nullopt;
}

Error text_into(std::string& field, const Value& v) {
    NO_THEME
    field = v.text;
    return std::nullopt;
}

Error bool_into(bool& field, const Value& v) {
    return number_into(field, v, parse_bool, "Boolean");
}

Error content_into(Node& n, const Value& v) {
    NO_THEME
    auto value = std::make_shared<Node>(Kind::PropertyValue);
    value->text = v.text;
    n.content = value;
    detail::set_parent(*value, &n);
    return std::nullopt;
}

bool fe(Kind k) {
    return detail::is_framework_element(k);
}
bool control(Kind k) {
    return detail::is_control(k);
}
bool k_panel(Kind k) {
    return k == Kind::Grid || k == Kind::StackPanel;
}
bool k_grid(Kind k) {
    return k == Kind::Grid;
}
bool k_stack(Kind k) {
    return k == Kind::StackPanel;
}
bool k_border_like(Kind k) {
    return k == Kind::Border || k_panel(k) || control(k);
}
bool k_text(Kind k) {
    return k == Kind::TextBlock || k == Kind::FontIcon || control(k);
}
bool k_textblock(Kind k) {
    return k == Kind::TextBlock;
}
bool k_textbox(Kind k) {
    return k == Kind::TextBox;
}
bool k_wrapping(Kind k) {
    return k == Kind::TextBlock || k == Kind::TextBox;
}
bool k_texted(Kind k) {
    return k == Kind::TextBlock || k == Kind::TextBox || k == Kind::AutoSuggestBox ||
           k == Kind::SelectorBarItem || k == Kind::MenuFlyoutItem;
}
bool k_content(Kind k) {
    return detail::is_button_base(k) || k == Kind::ComboBoxItem || k == Kind::ScrollViewer ||
           k == Kind::TabViewItem || k == Kind::ContentDialog;
}
bool k_toggle(Kind k) {
    return k == Kind::CheckBox || k == Kind::RadioButton;
}
bool k_selected(Kind k) {
    return k == Kind::SelectorBarItem || k == Kind::ComboBoxItem || k == Kind::TabViewItem;
}
bool k_index(Kind k) {
    return k == Kind::ComboBox || k == Kind::ListView || k == Kind::TabView;
}
bool k_def_row(Kind k) {
    return k == Kind::RowDefinition;
}
bool k_def_column(Kind k) {
    return k == Kind::ColumnDefinition;
}
bool k_dialog(Kind k) {
    return k == Kind::ContentDialog;
}
bool k_accel(Kind k) {
    return k == Kind::KeyboardAccelerator;
}
bool k_scroll_owner(Kind k) {
    return k == Kind::ScrollViewer;
}
bool k_headered(Kind k) {
    return k == Kind::TextBox || k == Kind::PasswordBox || k == Kind::AutoSuggestBox || k == Kind::ComboBox;
}
bool k_placeholder(Kind k) {
    return k == Kind::TextBox || k == Kind::PasswordBox || k == Kind::AutoSuggestBox || k == Kind::ComboBox;
}
bool k_title(Kind k) {
    return k == Kind::MenuBarItem || k == Kind::ContentDialog;
}

struct PropertyEntry {
    std::string_view name;
    bool (*applies)(Kind);
    Setter set;
};

// Every property the reader knows, and what it sets. Attached properties carry their owner.
const PropertyEntry PROPERTIES[] = {
    {"Margin", fe,
     [](Node& n, const Value& v) { return number_into(n.margin, v, parse_thickness, "Thickness"); }},
    {"Padding", k_border_like,
     [](Node& n, const Value& v) {
         n.padding_set = true;
         return number_into(n.padding, v, parse_thickness, "Thickness");
     }},
    {"Width", fe, [](Node& n, const Value& v) { return size_into(n.width, v, true); }},
    {"Height", fe, [](Node& n, const Value& v) { return size_into(n.height, v, true); }},
    {"MinWidth", fe, [](Node& n, const Value& v) { return size_into(n.min_width, v, false); }},
    {"MaxWidth", fe, [](Node& n, const Value& v) { return size_into(n.max_width, v, false); }},
    {"MinHeight", fe, [](Node& n, const Value& v) { return size_into(n.min_height, v, false); }},
    {"MaxHeight", fe, [](Node& n, const Value& v) { return size_into(n.max_height, v, false); }},
    {"HorizontalAlignment", fe,
     [](Node& n, const Value& v) {
         n.halign_set = true;
         return enum_into(n.halign, v, H_ALIGN, "HorizontalAlignment");
     }},
    {"VerticalAlignment", fe,
     [](Node& n, const Value& v) {
         n.valign_set = true;
         return enum_into(n.valign, v, V_ALIGN, "VerticalAlignment");
     }},
    {"HorizontalContentAlignment", control,
     [](Node& n, const Value& v) { return enum_into(n.content_halign, v, H_ALIGN, "HorizontalAlignment"); }},
    {"VerticalContentAlignment", control,
     [](Node& n, const Value& v) { return enum_into(n.content_valign, v, V_ALIGN, "VerticalAlignment"); }},
    {"Visibility", fe,
     [](Node& n, const Value& v) {
         Visibility vis = Visibility::Visible;
         auto e = enum_into(vis, v, VISIBILITY, "Visibility");
         n.visible = vis == Visibility::Visible;
         return e;
     }},
    {"IsEnabled", fe, [](Node& n, const Value& v) { return bool_into(n.enabled, v); }},
    {"Name", fe, nullptr}, // handled with x:Name
    {"Background", k_border_like, [](Node& n, const Value& v) { return brush_into(n.background, v); }},
    {"BorderBrush", k_border_like, [](Node& n, const Value& v) { return brush_into(n.border_brush, v); }},
    {"BorderThickness", k_border_like,
     [](Node& n, const Value& v) {
         return number_into(n.border_thickness, v, parse_thickness, "Thickness");
     }},
    {"CornerRadius", k_border_like,
     [](Node& n, const Value& v) {
         NO_THEME
         auto t = parse_thickness(v.text);
         if (!t) return bad("CornerRadius", v);
         n.corner_radius = t->left;
         return Error();
     }},
    {"Foreground", k_text, [](Node& n, const Value& v) { return brush_into(n.foreground, v); }},
    {"FontFamily", k_text, [](Node& n, const Value& v) { return text_into(n.font_family, v); }},
    {"FontSize", k_text,
     [](Node& n, const Value& v) {
         auto e = number_into(n.font_size, v, parse_double, "font size");
         if (!e && n.font_size <= 0) return bad("font size", v);
         return e;
     }},
    {"FontWeight", k_text,
     [](Node& n, const Value& v) {
         NO_THEME
         if (auto w = parse_enum(v.text, FONT_WEIGHT)) {
             n.font_weight = *w;
             return Error();
         }
         auto w = parse_int(v.text);
         if (!w || *w < 1 || *w > 999) return bad("FontWeight", v);
         n.font_weight = *w;
         return Error();
     }},
    // Panels.
    {"RowSpacing", k_grid, [](Node& n, const Value& v) { return size_into(n.row_spacing, v, false); }},
    {"ColumnSpacing", k_grid, [](Node& n, const Value& v) { return size_into(n.column_spacing, v, false); }},
    {"Orientation", k_stack,
     [](Node& n, const Value& v) { return enum_into(n.orientation, v, ORIENTATION, "Orientation"); }},
    {"Spacing", k_stack, [](Node& n, const Value& v) { return size_into(n.spacing, v, false); }},
    {"Height", k_def_row,
     [](Node& n, const Value& v) { return number_into(n.length, v, parse_grid_length, "GridLength"); }},
    {"MinHeight", k_def_row, [](Node& n, const Value& v) { return size_into(n.track_min, v, false); }},
    {"MaxHeight", k_def_row, [](Node& n, const Value& v) { return size_into(n.track_max, v, false); }},
    {"Width", k_def_column,
     [](Node& n, const Value& v) { return number_into(n.length, v, parse_grid_length, "GridLength"); }},
    {"MinWidth", k_def_column, [](Node& n, const Value& v) { return size_into(n.track_min, v, false); }},
    {"MaxWidth", k_def_column, [](Node& n, const Value& v) { return size_into(n.track_max, v, false); }},
    // Text.
    {"Text", k_texted, [](Node& n, const Value& v) { return text_into(n.text, v); }},
    {"TextAlignment", k_textblock,
     [](Node& n, const Value& v) { return enum_into(n.text_align, v, TEXT_ALIGN, "TextAlignment"); }},
    {"TextWrapping", k_wrapping,
     [](Node& n, const Value& v) { return enum_into(n.wrap, v, TEXT_WRAPPING, "TextWrapping"); }},
    {"TextTrimming", k_textblock,
     [](Node& n, const Value& v) { return enum_into(n.trim, v, TEXT_TRIMMING, "TextTrimming"); }},
    {"IsTextSelectionEnabled", k_textblock,
     [](Node&, const Value& v) {
         bool ignored = false;
         return bool_into(ignored, v);
     }},
    {"Glyph", [](Kind k) { return k == Kind::FontIcon; },
     [](Node& n, const Value& v) {
         NO_THEME
         if (!detail::known_glyph(v.text)) return bad("glyph of the icon set", v);
         n.glyph = v.text;
         return Error();
     }},
    {"PlaceholderText", k_placeholder, [](Node& n, const Value& v) { return text_into(n.placeholder, v); }},
    {"Header", k_headered, [](Node& n, const Value& v) { return text_into(n.header_text, v); }},
    {"IsReadOnly", k_textbox, [](Node& n, const Value& v) { return bool_into(n.read_only, v); }},
    {"AcceptsReturn", k_textbox, [](Node& n, const Value& v) { return bool_into(n.accepts_return, v); }},
    {"IsSpellCheckEnabled", k_textbox, [](Node& n, const Value& v) { return bool_into(n.spell_check, v); }},
    {"Password", [](Kind k) { return k == Kind::PasswordBox; },
     [](Node& n, const Value& v) { return text_into(n.text, v); }},
    {"PasswordRevealMode", [](Kind k) { return k == Kind::PasswordBox; },
     [](Node& n, const Value& v) { return enum_into(n.peek, v, REVEAL_MODE, "PasswordRevealMode"); }},
    {"UpdateTextOnSelect", [](Kind k) { return k == Kind::AutoSuggestBox; },
     [](Node& n, const Value& v) { return bool_into(n.update_text_on_select, v); }},
    // Choice and commands.
    {"Content", k_content, content_into},
    {"IsChecked", k_toggle, [](Node& n, const Value& v) { return bool_into(n.checked, v); }},
    {"IsSelected", k_selected, [](Node& n, const Value& v) { return bool_into(n.selected, v); }},
    {"SelectedIndex", k_index,
     [](Node& n, const Value& v) {
         auto e = number_into(n.selected_index, v, parse_int, "index");
         if (!e && n.selected_index < -1) return bad("index", v);
         return e;
     }},
    {"IsEditable", [](Kind k) { return k == Kind::ComboBox; },
     [](Node& n, const Value& v) { return bool_into(n.editable, v); }},
    {"SelectionMode", [](Kind k) { return k == Kind::ListView; },
     [](Node& n, const Value& v) {
         return enum_into(n.single_selection, v, SELECTION_MODE, "SelectionMode");
     }},
    {"IsActive", [](Kind k) { return k == Kind::ProgressRing; },
     [](Node& n, const Value& v) { return bool_into(n.active, v); }},
    {"Title", k_title, [](Node& n, const Value& v) { return text_into(n.title, v); }},
    {"Key", k_accel, [](Node& n, const Value& v) { return number_into(n.vkey, v, parse_key, "VirtualKey"); }},
    {"Modifiers", k_accel,
     [](Node& n, const Value& v) {
         NO_THEME
         std::uint32_t mask = 0;
         auto parts = split_list(v.text);
         if (parts.empty()) return bad("VirtualKeyModifiers", v);
         for (auto part : parts) {
             auto m = parse_enum(part, MODIFIER);
             if (!m) return bad("VirtualKeyModifiers", v);
             mask |= *m;
         }
         n.modifiers = mask;
         return Error();
     }},
    {"IsAddTabButtonVisible", [](Kind k) { return k == Kind::TabView; },
     [](Node& n, const Value& v) { return bool_into(n.add_tab_visible, v); }},
    {"TabWidthMode", [](Kind k) { return k == Kind::TabView; },
     [](Node& n, const Value& v) { return enum_into(n.equal_tabs, v, TAB_WIDTH_MODE, "TabWidthMode"); }},
    {"PrimaryButtonText", k_dialog, [](Node& n, const Value& v) { return text_into(n.primary_text, v); }},
    {"CloseButtonText", k_dialog, [](Node& n, const Value& v) { return text_into(n.close_text, v); }},
    {"DefaultButton", k_dialog,
     [](Node& n, const Value& v) {
         return enum_into(n.default_button, v, DEFAULT_BUTTON, "ContentDialogButton");
     }},
    {"HorizontalScrollBarVisibility", k_scroll_owner,
     [](Node& n, const Value& v) {
         n.has_scroll_setting = true;
         return enum_into(n.hscroll, v, SCROLL_BAR, "ScrollBarVisibility");
     }},
    {"VerticalScrollBarVisibility", k_scroll_owner,
     [](Node& n, const Value& v) {
         n.has_scroll_setting = true;
         return enum_into(n.vscroll, v, SCROLL_BAR, "ScrollBarVisibility");
     }},
};

const PropertyEntry ATTACHED[] = {
    {"Grid.Row", fe,
     [](Node& n, const Value& v) {
         auto e = number_into(n.row, v, parse_int, "row");
         return !e && n.row < 0 ? bad("row", v) : e;
     }},
    {"Grid.Column", fe,
     [](Node& n, const Value& v) {
         auto e = number_into(n.column, v, parse_int, "column");
         return !e && n.column < 0 ? bad("column", v) : e;
     }},
    {"Grid.RowSpan", fe,
     [](Node& n, const Value& v) {
         auto e = number_into(n.row_span, v, parse_int, "span");
         return !e && n.row_span < 1 ? bad("span", v) : e;
     }},
    {"Grid.ColumnSpan", fe,
     [](Node& n, const Value& v) {
         auto e = number_into(n.column_span, v, parse_int, "span");
         return !e && n.column_span < 1 ? bad("span", v) : e;
     }},
    {"ToolTipService.ToolTip", fe, [](Node& n, const Value& v) { return text_into(n.tooltip, v); }},
    {"AutomationProperties.Name", fe,
     [](Node& n, const Value& v) { return text_into(n.automation_name, v); }},
    {"ScrollViewer.HorizontalScrollBarVisibility",
     [](Kind k) { return k == Kind::TextBox || k == Kind::ScrollViewer || k == Kind::ListView; },
     [](Node& n, const Value& v) {
         n.has_scroll_setting = true;
         return enum_into(n.hscroll, v, SCROLL_BAR, "ScrollBarVisibility");
     }},
    {"ScrollViewer.VerticalScrollBarVisibility",
     [](Kind k) { return k == Kind::TextBox || k == Kind::ScrollViewer || k == Kind::ListView; },
     [](Node& n, const Value& v) {
         n.has_scroll_setting = true;
         return enum_into(n.vscroll, v, SCROLL_BAR, "ScrollBarVisibility");
     }},
};

// ----- the element table -----------------------------------------------------------------------

enum class ContentSlot : std::uint8_t { None, Children, Single, Setters, Text };

struct ElementEntry {
    std::string_view name;
    Kind kind;
    ContentSlot content;
};

const ElementEntry ELEMENTS[] = {
    {"Grid", Kind::Grid, ContentSlot::Children},
    {"StackPanel", Kind::StackPanel, ContentSlot::Children},
    {"Border", Kind::Border, ContentSlot::Single},
    {"ScrollViewer", Kind::ScrollViewer, ContentSlot::Single},
    {"TextBlock", Kind::TextBlock, ContentSlot::Text},
    {"FontIcon", Kind::FontIcon, ContentSlot::None},
    {"TextBox", Kind::TextBox, ContentSlot::None},
    {"PasswordBox", Kind::PasswordBox, ContentSlot::None},
    {"AutoSuggestBox", Kind::AutoSuggestBox, ContentSlot::None},
    {"ComboBox", Kind::ComboBox, ContentSlot::Children},
    {"ComboBoxItem", Kind::ComboBoxItem, ContentSlot::Single},
    {"Button", Kind::Button, ContentSlot::Single},
    {"HyperlinkButton", Kind::HyperlinkButton, ContentSlot::Single},
    {"CheckBox", Kind::CheckBox, ContentSlot::Single},
    {"RadioButton", Kind::RadioButton, ContentSlot::Single},
    {"SelectorBar", Kind::SelectorBar, ContentSlot::Children},
    {"SelectorBarItem", Kind::SelectorBarItem, ContentSlot::None},
    {"ListView", Kind::ListView, ContentSlot::Children},
    {"ProgressRing", Kind::ProgressRing, ContentSlot::None},
    {"MenuBar", Kind::MenuBar, ContentSlot::Children},
    {"MenuBarItem", Kind::MenuBarItem, ContentSlot::Children},
    {"MenuFlyout", Kind::MenuFlyout, ContentSlot::Children},
    {"MenuFlyoutItem", Kind::MenuFlyoutItem, ContentSlot::None},
    {"MenuFlyoutSeparator", Kind::MenuFlyoutSeparator, ContentSlot::None},
    {"KeyboardAccelerator", Kind::KeyboardAccelerator, ContentSlot::None},
    {"TabView", Kind::TabView, ContentSlot::Children},
    {"TabViewItem", Kind::TabViewItem, ContentSlot::Single},
    {"ContentDialog", Kind::ContentDialog, ContentSlot::Single},
    {"RowDefinition", Kind::RowDefinition, ContentSlot::None},
    {"ColumnDefinition", Kind::ColumnDefinition, ContentSlot::None},
    {"Style", Kind::Style, ContentSlot::Setters},
    {"Setter", Kind::Setter, ContentSlot::None},
};

const ElementEntry* find_element(std::string_view name) {
    for (const auto& entry : ELEMENTS)
        if (entry.name == name) return &entry;
    return nullptr;
}

const ElementEntry* entry_of(Kind kind) {
    for (const auto& entry : ELEMENTS)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

// Which items a container takes as content.
bool accepts_child(Kind owner, Kind child) {
    switch (owner) {
    case Kind::Grid:
    case Kind::StackPanel:
        return detail::is_framework_element(child);
    case Kind::ComboBox:
        return child == Kind::PropertyValue || child == Kind::ComboBoxItem;
    case Kind::SelectorBar:
        return child == Kind::SelectorBarItem;
    case Kind::ListView:
        return detail::is_framework_element(child);
    case Kind::MenuBar:
        return child == Kind::MenuBarItem;
    case Kind::MenuBarItem:
    case Kind::MenuFlyout:
        return child == Kind::MenuFlyoutItem || child == Kind::MenuFlyoutSeparator;
    case Kind::TabView:
        return child == Kind::TabViewItem;
    case Kind::Style:
        return child == Kind::Setter;
    default:
        return false;
    }
}

// ----- the reader ------------------------------------------------------------------------------

Failure failure_at(int line, int column, const std::string& message) {
    return Failure{XAML_PARSE_CODE, message + " [Line: " + std::to_string(line) +
                                        " Position: " + std::to_string(column) + "]"};
}

// Finds a keyed resource through the enclosing Resources, innermost first, then the built-ins.
NodePtr find_resource(const Reader& r, std::string_view key);

NodePtr builtin_style(std::string_view key) {
    auto make = [](Kind target) {
        auto node = std::make_shared<Node>(Kind::Style);
        node->style = std::make_shared<detail::StyleData>();
        node->style->target = target;
        return node;
    };
    if (key == "AccentButtonStyle") {
        auto s = make(Kind::Button);
        s->style->accent = true;
        return s;
    }
    if (key == "DefaultContentDialogStyle") return make(Kind::ContentDialog);
    if (key == "SubtitleTextBlockStyle") {
        auto s = make(Kind::TextBlock);
        s->style->font_size = 20;
        s->style->font_weight = 600;
        return s;
    }
    return nullptr;
}

NodePtr find_resource(const Reader& r, std::string_view key) {
    for (auto frame = r.frames.rbegin(); frame != r.frames.rend(); ++frame)
        for (auto& resource : frame->resources)
            if (resource->key == key) return resource;
    return builtin_style(key);
}

// Resolves a markup extension in an attribute value.
std::variant<Value, std::string> resolve_value(const Reader& r, std::string_view raw) {
    Value v;
    if (raw.substr(0, 2) == "{}") {
        v.text = std::string(raw.substr(2));
        return v;
    }
    if (raw.empty() || raw.front() != '{') {
        v.text = std::string(raw);
        return v;
    }
    if (raw.back() != '}')
        return std::string("The markup extension '") + std::string(raw) + "' is not closed.";
    std::string_view inner = trim(raw.substr(1, raw.size() - 2));
    const auto space = inner.find_first_of(" \t\r\n");
    const std::string_view extension = inner.substr(0, space);
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view() : trim(inner.substr(space));
    if (argument.empty() || argument.find_first_of(" \t\r\n,={}") != std::string_view::npos)
        return "The markup extension '" + std::string(raw) + "' is not supported.";
    if (extension == "ThemeResource") {
        v.theme = true;
        v.text = std::string(argument);
        return v;
    }
    if (extension == "StaticResource") {
        NodePtr resource = find_resource(r, argument);
        if (!resource) return "Cannot find a resource with the name '" + std::string(argument) + "'.";
        if (resource->kind == Kind::Style)
            v.style = resource;
        else
            v.text = resource->text;
        return v;
    }
    return "The markup extension '" + std::string(extension) + "' is not supported.";
}

Error apply_value(Node& node, std::string_view property, const Value& v);

Error apply_style(Node& node, const NodePtr& style) {
    const detail::StyleData& data = *style->style;
    const bool fits =
        data.target == node.kind || (data.target == Kind::Button && node.kind == Kind::HyperlinkButton);
    if (!fits)
        return std::string("The style's target type '") + detail::kind_name(data.target) +
               "' does not match the element '" + detail::kind_name(node.kind) + "'.";
    if (data.accent) node.accent = true;
    if (data.font_size > 0) node.font_size = data.font_size;
    if (data.font_weight > 0) node.font_weight = data.font_weight;
    for (const auto& setter : data.setters) {
        Value v;
        if (setter.value.substr(0, 2) == "{}")
            v.text = setter.value.substr(2);
        else if (setter.value.rfind("{ThemeResource ", 0) == 0 && setter.value.back() == '}') {
            v.theme = true;
            v.text = std::string(trim(std::string_view(setter.value).substr(15, setter.value.size() - 16)));
        } else
            v.text = setter.value;
        if (auto e = apply_value(node, setter.property, v)) return e;
    }
    return std::nullopt;
}

Error apply_value(Node& node, std::string_view property, const Value& v) {
    if (property == "Style") {
        if (!v.style) return std::string("The Style property takes a {StaticResource} of a style.");
        return apply_style(node, v.style);
    }
    if (v.style) return "A style cannot be set as the property '" + std::string(property) + "'.";
    const bool attached = property.find('.') != std::string_view::npos;
    for (const auto& entry :
         attached ? std::span<const PropertyEntry>(ATTACHED) : std::span<const PropertyEntry>(PROPERTIES)) {
        if (entry.name == property && entry.applies(node.kind) && entry.set) return entry.set(node, v);
    }
    return "The property '" + std::string(property) + "' was not found in type '" +
           detail::kind_name(node.kind) + "'.";
}

Error register_name(Reader& r, Node& node, std::string_view name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return "The name '" + std::string(name) + "' is not a valid name.";
    if (!node.name.empty()) return std::string("The element already has a name.");
    if (r.scope->names.count(name))
        return "The name '" + std::string(name) + "' already exists in this scope.";
    node.name = std::string(name);
    r.scope->names.emplace(std::string(name), node.weak_from_this());
    return std::nullopt;
}

Error read_attribute(Reader& r, Node& node, const detail::XmlAttribute& attribute) {
    const std::string_view ns = attribute.ns;
    if (ns == LANGUAGE_NS) {
        const std::string name(attribute.name);
        const std::string& value = attribute.value;
        if (name == "Name") return register_name(r, node, value);
        if (name == "Key") {
            node.key = value;
            return std::nullopt;
        }
        return "The attribute 'x:" + name + "' is not supported.";
    }
    const std::string name(attribute.name);
    if (!ns.empty()) return "The attribute '" + name + "' is in an unknown namespace.";
    const std::string& value = attribute.value;
    if (node.kind == Kind::Style) {
        if (name != "TargetType") return "The property '" + name + "' was not found in type 'Style'.";
        const ElementEntry* target = find_element(value);
        if (!target || !detail::is_framework_element(target->kind))
            return "The type '" + value + "' of TargetType was not found.";
        node.style->target = target->kind;
        return std::nullopt;
    }
    if (node.kind == Kind::Setter) {
        if (name == "Property")
            node.title = value;
        else if (name == "Value")
            node.text = value;
        else
            return "The property '" + name + "' was not found in type 'Setter'.";
        return std::nullopt;
    }
    if (name == "Name" && detail::is_framework_element(node.kind)) return register_name(r, node, value);
    auto resolved = resolve_value(r, value);
    if (auto* message = std::get_if<std::string>(&resolved)) return *message;
    return apply_value(node, name, std::get<Value>(resolved));
}

Error read_attributes(Reader& r, Node& node) {
    const auto& attributes = r.token->attributes;
    // A style comes first, so that the element's own attributes win over its setters.
    std::size_t style = attributes.size();
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].ns.empty() && attributes[i].name == "Style") style = i;
    if (style < attributes.size())
        if (auto e = read_attribute(r, node, attributes[style])) return e;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        if (i == style) continue;
        if (auto e = read_attribute(r, node, attributes[i])) return e;
    }
    return std::nullopt;
}

// Checks every setter of a finished style against its target type.
Error check_style(Node& style_node, std::int64_t& offset) {
    auto& data = *style_node.style;
    for (auto& child : style_node.children) {
        data.setters.push_back(detail::Setter{child->title, child->text, child->source_offset});
    }
    style_node.children.clear();
    Node probe(data.target);
    for (const auto& setter : data.setters) {
        if (setter.property.empty()) {
            offset = setter.offset;
            return std::string("A setter needs a Property.");
        }
        Value v;
        if (setter.value.rfind("{ThemeResource ", 0) == 0 && setter.value.back() == '}') {
            v.theme = true;
            v.text = std::string(trim(std::string_view(setter.value).substr(15, setter.value.size() - 16)));
        } else if (setter.value.substr(0, 2) == "{}") {
            v.text = setter.value.substr(2);
        } else if (!setter.value.empty() && setter.value.front() == '{') {
            offset = setter.offset;
            return "The markup extension in the setter value '" + setter.value + "' is not supported.";
        } else {
            v.text = setter.value;
        }
        if (setter.property == "Style" || setter.property.find('.') != std::string::npos) {
            offset = setter.offset;
            return "The setter property '" + setter.property + "' is not supported.";
        }
        if (auto e = apply_value(probe, setter.property, v)) {
            offset = setter.offset;
            return e;
        }
    }
    return std::nullopt;
}

// Adds a finished element to the frame that holds it.
Error attach(Reader& r, Frame& holder, const NodePtr& child) {
    Node& owner = *holder.node;
    const std::string& property = holder.property;
    if (!property.empty()) {
        if (property == "Resources") {
            if (child->key.empty()) return std::string("A resource needs an x:Key.");
            if (child->kind != Kind::Style && child->kind != Kind::PropertyValue)
                return std::string("Only styles and strings can be resources.");
            for (auto& existing : holder.resources)
                if (existing->key == child->key) return "The key '" + child->key + "' is already used.";
            // Resources of the owner serve its descendants: keep them in the owner's frame.
            Frame* owner_frame = &r.frames[r.frames.size() - 2];
            owner_frame->resources.push_back(child);
            holder.resources.push_back(child);
            return std::nullopt;
        }
        if (!child->key.empty()) return std::string("x:Key is only allowed on resources.");
        if (property == "RowDefinitions" || property == "ColumnDefinitions") {
            const Kind wanted = property == "RowDefinitions" ? Kind::RowDefinition : Kind::ColumnDefinition;
            if (child->kind != wanted)
                return "The property '" + property + "' takes " + detail::kind_name(wanted) + " elements.";
            (property == "RowDefinitions" ? owner.row_defs : owner.col_defs).push_back(child);
            return std::nullopt;
        }
        if (property == "KeyboardAccelerators") {
            if (child->kind != Kind::KeyboardAccelerator)
                return std::string("KeyboardAccelerators takes KeyboardAccelerator elements.");
            owner.accelerators.push_back(child);
            detail::set_parent(*child, &owner);
            return std::nullopt;
        }
        NodePtr* slot = nullptr;
        if (property == "Icon") slot = &owner.icon;
        if (property == "Header") slot = &owner.header;
        if (property == "ContextFlyout") slot = &owner.context_flyout;
        if (property == "Content" || property == "Child") slot = &owner.content;
        if (property == "Items" || property == "TabItems" || property == "Children") {
            if (!accepts_child(owner.kind, child->kind))
                return std::string("The element '") + detail::kind_name(child->kind) +
                       "' cannot be an item of '" + detail::kind_name(owner.kind) + "'.";
            owner.children.push_back(child);
            detail::set_parent(*child, &owner);
            return std::nullopt;
        }
        if (!slot) return "The property '" + property + "' cannot hold elements.";
        if (*slot) return "The property '" + property + "' is set more than once.";
        if (property == "Icon" && child->kind != Kind::FontIcon) return std::string("Icon takes a FontIcon.");
        if (property == "ContextFlyout" && child->kind != Kind::MenuFlyout)
            return std::string("ContextFlyout takes a MenuFlyout.");
        if (property != "ContextFlyout" && !detail::is_framework_element(child->kind) &&
            child->kind != Kind::PropertyValue)
            return "The property '" + property + "' cannot hold this element.";
        *slot = child;
        detail::set_parent(*child, &owner);
        return std::nullopt;
    }
    if (!child->key.empty()) return std::string("x:Key is only allowed on resources.");
    const ElementEntry* entry = entry_of(owner.kind);
    const ContentSlot content = entry ? entry->content : ContentSlot::None;
    if (content == ContentSlot::Children || content == ContentSlot::Setters) {
        if (!accepts_child(owner.kind, child->kind))
            return std::string("The element '") + detail::kind_name(child->kind) +
                   "' cannot be a child of '" + detail::kind_name(owner.kind) + "'.";
        owner.children.push_back(child);
        detail::set_parent(*child, &owner);
        return std::nullopt;
    }
    if (content == ContentSlot::Single) {
        if (owner.content)
            return std::string("The element '") + detail::kind_name(owner.kind) +
                   "' takes one content element.";
        if (!detail::is_framework_element(child->kind))
            return std::string("The element '") + detail::kind_name(child->kind) +
                   "' cannot be the content of '" + detail::kind_name(owner.kind) + "'.";
        owner.content = child;
        detail::set_parent(*child, &owner);
        return std::nullopt;
    }
    return std::string("The element '") + detail::kind_name(owner.kind) + "' cannot hold '" +
           detail::kind_name(child->kind) + "'.";
}

// Text content of a finished element.
Error take_text(Frame& frame) {
    Node& node = *frame.node;
    if (!frame.property.empty()) {
        if (trim(frame.text).empty()) return std::nullopt;
        Value v;
        v.text = frame.text;
        return apply_value(node, frame.property, v);
    }
    if (node.kind == Kind::PropertyValue) {
        node.text = frame.text;
        return std::nullopt;
    }
    const std::string_view text = trim(frame.text);
    if (text.empty()) return std::nullopt;
    const ElementEntry* entry = entry_of(node.kind);
    if (entry && entry->content == ContentSlot::Text) {
        node.text = std::string(text);
        return std::nullopt;
    }
    if (entry && entry->content == ContentSlot::Single && k_content(node.kind)) {
        if (node.content) return std::string("The content is set more than once.");
        Value v;
        v.text = std::string(text);
        return content_into(node, v);
    }
    return std::string("The element '") + detail::kind_name(node.kind) + "' does not take text content.";
}

} // namespace

Result<Object> XamlReader::Load(std::string_view xaml) {
    Reader r(xaml);
    NodePtr root;
    auto fail_at = [&](std::int64_t offset, const std::string& message) {
        const auto [line, column] = r.position(offset);
        return std::unexpected(failure_at(line, column, message));
    };
    auto fail = [&](const std::string& message) { return fail_at(r.at, message); };

    while (true) {
        const detail::XmlToken& token = r.xml.next();
        r.token = &token;
        r.at = static_cast<std::int64_t>(token.offset);
        if (token.type == detail::XmlToken::Type::Error) {
            const std::string message = token.text == "The markup is empty."
                                            ? token.text
                                            : "The markup is not well-formed: " + token.text;
            return fail(message);
        }
        if (token.type == detail::XmlToken::Type::Done) break;
        switch (token.type) {
        case detail::XmlToken::Type::Text:
            // White space between elements matters only inside an x:String.
            if (!r.frames.empty() && (!token.whitespace || r.frames.back().node->kind == Kind::PropertyValue))
                r.frames.back().text += token.text;
            break;
        case detail::XmlToken::Type::Start: {
            if (static_cast<int>(r.frames.size()) >= MAX_DEPTH)
                return fail("The markup is nested too deeply.");
            if (!r.frames.empty() && !trim(r.frames.back().text).empty() &&
                r.frames.back().node->kind != Kind::PropertyValue && entry_of(r.frames.back().node->kind) &&
                entry_of(r.frames.back().node->kind)->content != ContentSlot::Text &&
                !k_content(r.frames.back().node->kind))
                return fail(std::string("The element '") + detail::kind_name(r.frames.back().node->kind) +
                            "' does not take text content.");
            const std::string_view ns = token.ns;
            const std::string name(token.name);
            Frame frame;
            frame.offset = r.at;
            if (ns == LANGUAGE_NS) {
                if (name != "String") return fail("The element 'x:" + name + "' is not supported.");
                frame.node = std::make_shared<Node>(Kind::PropertyValue);
                frame.node->scope = r.scope;
                for (const auto& attribute : token.attributes) {
                    if (attribute.ns == LANGUAGE_NS && attribute.name == "Key")
                        frame.node->key = attribute.value;
                    else
                        return fail("The attribute '" + std::string(attribute.name) +
                                    "' is not supported on x:String.");
                }
            } else if (ns != PRESENTATION_NS) {
                return fail(ns.empty() ? "The element '" + name +
                                             "' has no namespace: declare the presentation namespace."
                                       : "The element '" + name + "' is in an unknown namespace.");
            } else if (const auto dot = name.find('.'); dot != std::string::npos) {
                if (r.frames.empty() || !r.frames.back().property.empty())
                    return fail("The property element '" + name + "' has no owner element.");
                const std::string owner = name.substr(0, dot);
                const std::string property = name.substr(dot + 1);
                const Node& owner_node = *r.frames.back().node;
                if (owner != detail::kind_name(owner_node.kind))
                    return fail("The property element '" + name + "' does not belong to '" +
                                detail::kind_name(owner_node.kind) + "'.");
                static constexpr std::string_view ELEMENT_PROPERTIES[] = {"RowDefinitions",
                                                                          "ColumnDefinitions",
                                                                          "Resources",
                                                                          "Icon",
                                                                          "KeyboardAccelerators",
                                                                          "Content",
                                                                          "Header",
                                                                          "Items",
                                                                          "TabItems",
                                                                          "ContextFlyout",
                                                                          "Child",
                                                                          "Children"};
                bool known = std::find(std::begin(ELEMENT_PROPERTIES), std::end(ELEMENT_PROPERTIES),
                                       property) != std::end(ELEMENT_PROPERTIES);
                if (!known) {
                    // A plain property written as an element: its text is the value.
                    Node probe(owner_node.kind);
                    Value v;
                    v.text = "";
                    bool exists = false;
                    for (const auto& entry : PROPERTIES)
                        if (entry.name == property && entry.applies(owner_node.kind) && entry.set)
                            exists = true;
                    if (!exists)
                        return fail("The property '" + property + "' was not found in type '" +
                                    detail::kind_name(owner_node.kind) + "'.");
                }
                const bool fits =
                    ((property == "RowDefinitions" || property == "ColumnDefinitions") &&
                     owner_node.kind == Kind::Grid) ||
                    (property == "Resources" && detail::is_framework_element(owner_node.kind)) ||
                    ((property == "Icon" || property == "KeyboardAccelerators") &&
                     owner_node.kind == Kind::MenuFlyoutItem) ||
                    (property == "Content" && k_content(owner_node.kind)) ||
                    (property == "Header" && owner_node.kind == Kind::TabViewItem) ||
                    (property == "Items" && accepts_child(owner_node.kind, Kind::MenuFlyoutItem)) ||
                    (property == "Items" &&
                     (owner_node.kind == Kind::ComboBox || owner_node.kind == Kind::SelectorBar ||
                      owner_node.kind == Kind::ListView || owner_node.kind == Kind::MenuBar)) ||
                    (property == "TabItems" && owner_node.kind == Kind::TabView) ||
                    (property == "ContextFlyout" && detail::is_framework_element(owner_node.kind)) ||
                    (property == "Child" && owner_node.kind == Kind::Border) ||
                    (property == "Children" && k_panel(owner_node.kind)) || !known;
                if (!fits)
                    return fail("The property '" + property + "' was not found in type '" +
                                detail::kind_name(owner_node.kind) + "'.");
                if (!token.attributes.empty()) return fail("A property element takes no attributes.");
                frame.node = r.frames.back().node;
                frame.property = property;
            } else {
                const ElementEntry* entry = find_element(name);
                if (!entry) return fail("The type '" + name + "' was not found.");
                frame.node = std::make_shared<Node>(entry->kind);
                frame.node->scope = r.scope;
                if (entry->kind == Kind::ScrollViewer) frame.node->hscroll = detail::ScrollBar::Disabled;
                if (entry->kind == Kind::Style) frame.node->style = std::make_shared<detail::StyleData>();
                if (entry->kind == Kind::Setter) {
                    frame.node->source_offset = r.at;
                }
                r.frames.push_back(std::move(frame));
                if (auto e = read_attributes(r, *r.frames.back().node)) return fail(*e);
                if (entry->kind == Kind::Style &&
                    std::none_of(token.attributes.begin(), token.attributes.end(), [](const auto& a) {
                        return a.ns.empty() && a.name == "TargetType" && !a.value.empty();
                    }))
                    return fail("A style needs a TargetType.");
                break;
            }
            r.frames.push_back(std::move(frame));
            break;
        }
        case detail::XmlToken::Type::End: {
            Frame frame = std::move(r.frames.back());
            r.at = frame.offset;
            if (auto e = take_text(frame)) return fail(*e);
            if (frame.property.empty() &&
                (frame.node->kind == Kind::ComboBox || frame.node->kind == Kind::ListView ||
                 frame.node->kind == Kind::TabView)) {
                Node& list = *frame.node;
                if (list.selected_index >= static_cast<std::int32_t>(list.children.size()))
                    return fail("The SelectedIndex " + std::to_string(list.selected_index) +
                                " is out of range.");
                if (list.kind == Kind::ComboBox && list.selected_index >= 0) {
                    list.text =
                        detail::item_text(*list.children[static_cast<std::size_t>(list.selected_index)]);
                    list.committed_text = list.text;
                }
                if (list.kind == Kind::TabView && list.selected_index < 0 && !list.children.empty())
                    list.selected_index = 0;
            }
            if (frame.node->kind == Kind::Style && frame.property.empty()) {
                std::int64_t offset = frame.offset;
                if (auto e = check_style(*frame.node, offset)) return fail_at(offset, *e);
            }
            if (!frame.property.empty()) {
                r.frames.pop_back();
                break;
            }
            // Pop before attaching, but keep the holder's resources visible to the checks.
            if (r.frames.size() == 1) {
                r.frames.pop_back();
                if (!frame.node->key.empty()) return fail("x:Key is only allowed on resources.");
                root = frame.node;
                break;
            }
            // The holder is the frame below; the popped frame's resources die with it.
            r.frames.pop_back();
            if (auto e = attach(r, r.frames.back(), frame.node)) return fail(*e);
            break;
        }
        default:
            break;
        }
    }
    if (!root) return fail("The markup is empty.");
    if (root->kind == Kind::Setter) return fail("A Setter cannot be the root.");
    return Object(root);
}

} // namespace larkspan::platform
