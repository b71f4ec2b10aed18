#pragma once
// One element type: its name, base element, content property, properties and how its widgets are
// made and kept in step. Each family file defines the types of its elements beside their widgets;
// element_list.hpp lists them all. The chain of bases is the type tree.
//
// A new property is a row of its type's property table (a field of the kind's state, parsed by one
// of values.hpp's parsers) and what its type's sync does with it: both in the family file. A new
// element is its type, state and widget in its family file, declared in the family header, and one
// line of element_list.hpp; its handle class (xaml.hpp) gets its type test from LARKSPAN_ACCEPTS.
#include "platform/qt/node.hpp"
#include "platform/qt/realize.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larkspan::platform::detail {

// A failure message, or none.
using Error = std::optional<std::string>;

// A markup attribute or setter value after markup extensions: a text or a theme resource name.
struct MarkupValue {
    std::string text;
    bool theme = false;
};

// A property as markup sets it: parses the value into the element. Attached properties carry
// their owner in the name ("Grid.Row").
struct Property {
    std::string_view name;
    Error (*set)(Node& node, const MarkupValue& value);
};

// How an element takes the elements and text written inside it.
enum class ContentKind : std::uint8_t {
    None,
    Children, // a list of items (`items` says which)
    Single,   // one element; with `content_property` "Content" also a text
    Setters,  // a style's setters
    Text,     // character data is its Text
};

struct VirtualRows;

struct ElementType {
    std::string_view name;
    Kind kind;
    Kind base;     // Kind::Object for the root itself
    bool abstract; // markup cannot name it: bases, strings (x:String), windows and their roots
    ContentKind content = ContentKind::None;
    // The name of the content property, as a property element may spell it ("Items").
    std::string_view content_property = {};
    std::span<const Kind> items = {}; // what list content takes (any kind deriving from one)
    // Other properties that hold elements ("RowDefinitions"), as property elements name them.
    std::span<const std::string_view> element_slots = {};
    std::span<const Property> properties = {};
    std::array<std::span<const Property>, 2> shared_properties = {}; // groups shared with other types
    std::unique_ptr<ElementState> (*make_state)() = nullptr;
    // Builds the element's widget under `parent` (sets node.widget, maybe node.outer).
    QWidget* (*create)(Node& node, QWidget* parent) = nullptr;
    // Pushes the element's own properties into its realized widget (after the common ones).
    void (*sync)(Node& node) = nullptr;
    // Updates the realized container after its children changed.
    void (*children_changed)(Node& node) = nullptr;
    // Elements whose widgets are not their own (menu items, tab items) skip the common properties.
    bool common_sync = true;
    // Checks and settles the element once markup has read all of it.
    Error (*finish_markup)(Node& node) = nullptr;
    // Lists that keep their selection on an item across changes of their items.
    std::int32_t* (*selected_index)(Node& node) = nullptr;
    void (*after_reselect)(Node& node) = nullptr; // the new selection is shown
    bool select_neighbour = false;                // a removed selected item passes it on
    // Lists whose rows are made as they are needed: when `virtual_rows` says so, the handles'
    // collections count and get the rows through it instead of the children.
    const VirtualRows* virtual_rows = nullptr;
    // Default alignments where the platform's differ from Stretch.
    HorizontalAlignment halign = HorizontalAlignment::Stretch;
    VerticalAlignment valign = VerticalAlignment::Stretch;
    VerticalAlignment (*valign_of)(const Node& node) = nullptr; // when it depends on the element
};

struct VirtualRows {
    bool (*active)(const Node& node);
    std::uint32_t (*size)(const Node& node);
    NodePtr (*get)(Node& node, std::uint32_t index); // made when it is not yet
    bool (*index_of)(const Node& node, const NodePtr& row, std::uint32_t& index);
    // A change made through the collection returns the list to plain children (none, at first).
    void (*end)(Node& node);
};

// The element list.
const ElementType& type_of(Kind kind);
const ElementType* find_type(std::string_view name); // elements markup may name; null when unknown
const char* kind_name(Kind kind);
bool derives_from(Kind kind, Kind base);
inline bool is_framework_element(Kind kind) {
    return derives_from(kind, Kind::FrameworkElement);
}
// The property of that name on the element's type or its bases; null when it has none.
const Property* find_property(Kind kind, std::string_view name);

// Typed access to a property's field, written once per property: `Member` is a pointer to a field
// of the node or of a kind's state, so the markup table, the getter and the setter share it.
template <class T> struct member_traits;
template <class S, class T> struct member_traits<T S::*> {
    using owner = S;
    using value = T;
};
template <auto Member> auto& field_of(Node& node) {
    using S = typename member_traits<decltype(Member)>::owner;
    if constexpr (std::is_same_v<S, Node>)
        return node.*Member;
    else
        return state_of<S>(node).*Member;
}
template <auto Member> const auto& field_of(const Node& node) {
    return field_of<Member>(const_cast<Node&>(node));
}

// A markup property from a value parser (values.hpp) and a field.
template <auto Member, auto Parse> Error set_from_markup(Node& node, const MarkupValue& value) {
    return Parse(field_of<Member>(node), value);
}
template <auto Member, auto Parse> constexpr Property property(std::string_view name) {
    return Property{name, &set_from_markup<Member, Parse>};
}

// The handles' getter and setter of a field: the setter stores and then syncs the widget.
template <auto Member>
auto get_field(const NodePtr& node, typename member_traits<decltype(Member)>::value fallback = {}) {
    return node ? field_of<Member>(*node) : fallback;
}
template <auto Member, class V> void set_field(const NodePtr& node, V&& value) {
    if (!node) return;
    field_of<Member>(*node) = std::forward<V>(value);
    sync(*node);
}

// Defines the type test of a handle class: the element's kind derives from the handle's.
#define LARKSPAN_ACCEPTS(Type)                                                                               \
    bool Type::accepts(detail::Kind kind) {                                                                  \
        return detail::derives_from(kind, detail::Kind::Type);                                               \
    }

} // namespace larkspan::platform::detail
