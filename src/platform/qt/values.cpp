/*
 * Turns the text of markup attributes into typed values and stores them in the fields of elements.
 * The lower layer parses bare text and answers nullopt when it does not fit; the setters below it
 * take a MarkupValue, call a parser and turn a nullopt into a message naming the bad text. An
 * empty Error means success. A value marked as a theme resource is accepted for brushes alone,
 * where its text is a resource name and not a colour. The functions keep no state between calls.
 */
#include "platform/qt/values.hpp"

#include "platform/qt/theme.hpp"
#include "platform/text_basics.hpp"

#include <algorithm>
#include <charconv>

namespace larkspan::platform::detail {

namespace {
// Just these four characters count, whatever the locale; std::isspace would also take vertical tab
// and form feed.
bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr EnumName<ScrollBar> SCROLL_BAR[] = {{"Disabled", ScrollBar::Disabled},
                                              {"Auto", ScrollBar::Auto},
                                              {"Hidden", ScrollBar::Hidden},
                                              {"Visible", ScrollBar::Visible}};
constexpr EnumName<bool> TEXT_WRAPPING[] = {{"NoWrap", false}, {"Wrap", true}, {"WrapWholeWords", true}};
} // namespace

// The result is a view into the caller's text, so that text must outlive it. Text of nothing but
// spaces gives an empty view.
std::string_view trim_xml_space(std::string_view s) {
    while (!s.empty() && is_xml_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_xml_space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool equals_name(std::string_view a, std::string_view b) {
    return equals_ignoring_ascii_case(a, b);
}

// The whole text must be one number: "12px" fails because parsing stops before its end. from_chars
// ignores the locale, so the decimal sign is a point everywhere.
std::optional<double> parse_double(std::string_view s) {
    s = trim_xml_space(s);
    if (s.empty() || s.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars also reads "inf" and "nan", which the isfinite test turns away. This matters
    // because size_into uses NaN to mean Auto.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Fractions fail, since "3.5" stops at the point, and so do numbers too large for an int.
std::optional<int> parse_int(std::string_view s) {
    s = trim_xml_space(s);
    if (s.empty() || s.front() == '+') return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// The parts are views into the given text. For "1, 2" the comma closes "1", the space adds nothing
// and the end closes "2".
std::vector<std::string_view> split_list(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Runs one step past the last character so that the end closes the final part; the size test
    // comes first and keeps s[i] in range.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ',' || is_xml_space(s[i])) {
            if (i > start || (i < s.size() && s[i] == ',')) parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    // Separators of spaces around commas leave empty parts; drop those that came from spaces.
    std::vector<std::string_view> cleaned;
    // Empty parts between commas go too, so "1,,2" gives the same two parts as "1,2".
    for (auto part : parts)
        if (!part.empty()) cleaned.push_back(part);
    return cleaned;
}

std::optional<Thickness> parse_thickness(std::string_view s) {
    auto parts = split_list(trim_xml_space(s));
    std::vector<double> v;
    for (auto part : parts) {
        auto d = parse_double(part);
        if (!d) return std::nullopt;
        v.push_back(*d);
    }
    // One number serves all four sides, and two repeat in order: "4,8" becomes 4, 8, 4, 8. None,
    // three or more than four are refused; negative numbers pass.
    if (v.size() == 1) return Thickness{v[0], v[0], v[0], v[0]};
    if (v.size() == 2) return Thickness{v[0], v[1], v[0], v[1]};
    if (v.size() == 4) return Thickness{v[0], v[1], v[2], v[3]};
    return std::nullopt;
}

std::optional<bool> parse_bool(std::string_view s) {
    s = trim_xml_space(s);
    if (equals_ignoring_ascii_case(s, "True")) return true;
    if (equals_ignoring_ascii_case(s, "False")) return false;
    return std::nullopt;
}

// "*" alone weighs 1, "2*" gives a Star of 2 and "120" gives 120 pixels. Negative numbers are
// refused, zero is not.
std::optional<GridLength> parse_grid_length(std::string_view s) {
    s = trim_xml_space(s);
    if (equals_ignoring_ascii_case(s, "Auto")) return GridLength{GridLength::Unit::Auto, 0};
    if (!s.empty() && s.back() == '*') {
        if (s.size() == 1) return GridLength{GridLength::Unit::Star, 1};
        auto d = parse_double(s.substr(0, s.size() - 1));
        if (!d || *d < 0) return std::nullopt;
        return GridLength{GridLength::Unit::Star, *d};
    }
    auto d = parse_double(s);
    if (!d || *d < 0) return std::nullopt;
    return GridLength{GridLength::Unit::Pixel, *d};
}

// Unlike the enumerations read by parse_enum, key names must match in case: "Enter" is found,
// "enter" is not.
std::optional<VirtualKey> parse_key(std::string_view s) {
    s = trim_xml_space(s);
    // A capital letter's character code is used directly as its key value, and the digits below
    // work the same way: "Number5" gives 53.
    if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z') return static_cast<VirtualKey>(s[0]);
    if (s.size() == 7 && s.substr(0, 6) == "Number" && s[6] >= '0' && s[6] <= '9')
        return static_cast<VirtualKey>('0' + (s[6] - '0'));
    // F1 becomes 112 and F24 becomes 135. The length test leaves a lone "F" to the letter case
    // above.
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

namespace {
std::optional<QColor> parse_color(std::string_view s) {
    s = trim_xml_space(s);
    if (!s.empty() && s[0] == '#') {
        auto hex = s.substr(1);
        // Three or four digits are the short forms, six or eight the full ones; with four or
        // eight, alpha comes first.
        if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Checking every digit first means the conversion below cannot stop early, and eight hex
        // digits fit in 32 bits. The cast is needed because isxdigit is undefined for negative
        // char values.
        if (!std::all_of(hex.begin(), hex.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        unsigned value = 0;
        std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
        // Repeats a hex digit: 8 becomes 0x88, or 136, so "#F80" is 255, 136, 0.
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
            // QColor takes alpha last, so the top byte moves to the end: "#80FF0000" is red with
            // alpha 128.
            return QColor(static_cast<int>(value >> 16 & 255), static_cast<int>(value >> 8 & 255),
                          static_cast<int>(value & 255), static_cast<int>(value >> 24 & 255));
        }
    }
    // Stored as alpha, red, green, blue from the top byte down. Names match in any case, through
    // parse_enum.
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
} // namespace

Error bad_value(std::string_view what, const MarkupValue& v) {
    return "The text '" + v.text + "' is not a valid " + std::string(what) + ".";
}

Error no_theme(const MarkupValue& v) {
    if (v.theme) return std::string("A theme resource cannot be used for this property.");
    return std::nullopt;
}

// Auto is stored as NaN, which compares unequal even to itself, so readers must test with isnan.
// On an error the field keeps its old value.
Error size_into(double& field, const MarkupValue& v, bool allow_auto) {
    if (auto e = no_theme(v)) return e;
    if (allow_auto && equals_ignoring_ascii_case(trim_xml_space(v.text), "Auto")) {
        field = std::numeric_limits<double>::quiet_NaN();
        return std::nullopt;
    }
    auto d = parse_double(v.text);
    if (!d || *d < 0) return bad_value("length", v);
    field = *d;
    return std::nullopt;
}

// The text is stored as written, with its outer spaces, and may be empty.
Error text_value(std::string& field, const MarkupValue& v) {
    if (auto e = no_theme(v)) return e;
    field = v.text;
    return std::nullopt;
}

Error bool_value(bool& field, const MarkupValue& v) {
    return number_into(field, v, parse_bool, "Boolean");
}

Error brush_value(Brush& field, const MarkupValue& v) {
    if (v.theme) {
        const int index = theme_brush_index(v.text);
        if (index < 0) return "Cannot find a theme resource with the name '" + v.text + "'.";
        // Stores the index of the theme brush, not a colour; a plain colour carries -1 in that
        // place.
        field = Brush{Brush::Type::Theme, index, {}};
        return std::nullopt;
    }
    auto color = parse_color(v.text);
    if (!color) return bad_value("brush", v);
    field = Brush{Brush::Type::Color, -1, *color};
    return std::nullopt;
}

Error thickness_value(Thickness& field, const MarkupValue& v) {
    return number_into(field, v, parse_thickness, "Thickness");
}

Error length_value(double& field, const MarkupValue& v) {
    return size_into(field, v, true);
}

Error size_value(double& field, const MarkupValue& v) {
    return size_into(field, v, false);
}

// -1 is the lowest index accepted; "-2" parses as a number but gives an error.
Error index_value(std::int32_t& field, const MarkupValue& v) {
    auto e = number_into(field, v, parse_int, "index");
    if (!e && field < -1) return bad_value("index", v);
    return e;
}

// Wrap and WrapWholeWords both end up as true, so the field cannot tell them apart.
Error wrapping_value(bool& field, const MarkupValue& v) {
    return enum_into(field, v, TEXT_WRAPPING, "TextWrapping");
}

Error scroll_bar_value(ScrollBar& field, const MarkupValue& v) {
    return enum_into(field, v, SCROLL_BAR, "ScrollBarVisibility");
}

// Wraps the text in a new PropertyValue node, which takes the place of the earlier content and
// gets this element as its parent.
Error content_value(Node& node, const MarkupValue& v) {
    if (auto e = no_theme(v)) return e;
    auto value = std::make_shared<Node>(Kind::PropertyValue);
    value->text = v.text;
    node.content = value;
    set_parent(*value, &node);
    return std::nullopt;
}

} // namespace larkspan::platform::detail
