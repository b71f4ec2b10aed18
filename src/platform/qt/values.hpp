#pragma once
// The parsers of markup values: numbers, thicknesses, lengths, brushes, enumerations. Each
// property of an element parses its value with one of these.
#include "platform/qt/elements.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace larkspan::platform::detail {

enum class ScrollBar : std::uint8_t { Disabled, Auto, Hidden, Visible };

struct GridLength {
    enum class Unit : std::uint8_t { Auto, Pixel, Star } unit = Unit::Star;
    double value = 1;
};

std::string_view trim_xml_space(std::string_view s);
std::optional<double> parse_double(std::string_view s);
std::optional<int> parse_int(std::string_view s);
std::optional<bool> parse_bool(std::string_view s);
std::optional<Thickness> parse_thickness(std::string_view s);
std::optional<GridLength> parse_grid_length(std::string_view s);
std::optional<VirtualKey> parse_key(std::string_view s);
// Parts separated by commas or spaces.
std::vector<std::string_view> split_list(std::string_view s);

template <class E> struct EnumName {
    std::string_view name;
    E value;
};
bool equals_name(std::string_view a, std::string_view b); // ASCII case-insensitive
template <class E, std::size_t N>
std::optional<E> parse_enum(std::string_view s, const EnumName<E> (&names)[N]) {
    s = trim_xml_space(s);
    for (const auto& entry : names)
        if (equals_name(entry.name, s)) return entry.value;
    return std::nullopt;
}

// "The text '...' is not a valid <what>."
Error bad_value(std::string_view what, const MarkupValue& v);
// Refuses a theme resource for a property that is not a brush.
Error no_theme(const MarkupValue& v);

template <class T, class P>
Error number_into(T& field, const MarkupValue& v, P parse, std::string_view what) {
    if (auto e = no_theme(v)) return e;
    auto parsed = parse(v.text);
    if (!parsed) return bad_value(what, v);
    field = static_cast<T>(*parsed);
    return std::nullopt;
}
template <class E, std::size_t N, class T>
Error enum_into(T& field, const MarkupValue& v, const EnumName<E> (&names)[N], std::string_view what) {
    if (auto e = no_theme(v)) return e;
    auto parsed = parse_enum(v.text, names);
    if (!parsed) return bad_value(what, v);
    field = static_cast<T>(*parsed);
    return std::nullopt;
}
// A non-negative length; with `allow_auto` also "Auto" (NaN).
Error size_into(double& field, const MarkupValue& v, bool allow_auto);

// Value parsers for `property<Member, Parse>`.
Error text_value(std::string& field, const MarkupValue& v);
Error bool_value(bool& field, const MarkupValue& v);
Error brush_value(Brush& field, const MarkupValue& v);
Error thickness_value(Thickness& field, const MarkupValue& v);
Error length_value(double& field, const MarkupValue& v); // a size or Auto
Error size_value(double& field, const MarkupValue& v);   // a size
// SelectedIndex: -1 or more.
Error index_value(std::int32_t& field, const MarkupValue& v);
Error wrapping_value(bool& field, const MarkupValue& v); // TextWrapping
Error scroll_bar_value(ScrollBar& field, const MarkupValue& v);
// A text as the element's content (a string element in its Content slot).
Error content_value(Node& node, const MarkupValue& v);

} // namespace larkspan::platform::detail
