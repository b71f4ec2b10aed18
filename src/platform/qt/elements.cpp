// The table of element types from the element list (element_list.hpp): the reader, realization and
// the handles' type tests all go through it.
#include "platform/qt/buttons.hpp"
#include "platform/qt/dialogs.hpp"
#include "platform/qt/framework.hpp"
#include "platform/qt/image.hpp"
#include "platform/qt/list_view.hpp"
#include "platform/qt/menus.hpp"
#include "platform/qt/panels.hpp"
#include "platform/qt/selectors.hpp"
#include "platform/qt/tab_view.hpp"
#include "platform/qt/text_block.hpp"
#include "platform/qt/text_box.hpp"
#include "platform/qt/windows.hpp"

#include <array>

namespace larkspan::platform::detail {

namespace {

// Turns the element list into an array of type addresses and answers lookups from it by kind, by
// name and along the chain of bases. Name lookup scans the array in list order, while kind lookup
// uses a table indexed by each type's own kind and built on first use. The base and property walks
// climb through that table one type at a time.
constexpr const ElementType* ELEMENTS[] = {
#define LARKSPAN_TYPE(kind, type) &type,
    LARKSPAN_ELEMENT_LIST(LARKSPAN_TYPE)
#undef LARKSPAN_TYPE
};

// The types by kind, from the list.
const std::array<const ElementType*, static_cast<std::size_t>(Kind::Count)>& by_kind() {
    static const auto table = [] {
        std::array<const ElementType*, static_cast<std::size_t>(Kind::Count)> t{};
        for (const ElementType* type : ELEMENTS)
            t[static_cast<std::size_t>(type->kind)] = type;
        return t;
    }();
    return table;
}

} // namespace

const ElementType& type_of(Kind kind) {
    const ElementType* type = by_kind()[static_cast<std::size_t>(kind)];
    // A slot stays null when no listed type has that kind, and such a kind then acts as Object.
    return type ? *type : OBJECT_TYPE;
}

const ElementType* find_type(std::string_view name) {
    // Abstract types are skipped, so naming one gives null just like an unknown name.
    for (const ElementType* type : ELEMENTS)
        if (!type->abstract && type->name == name) return type;
    return nullptr;
}

const char* kind_name(Kind kind) {
    return type_of(kind).name.data(); // the names are literals
}

bool derives_from(Kind kind, Kind base) {
    for (int depth = 0; depth < 16; ++depth) {
        // Tested before the Object stop, so every kind derives from itself, Object included.
        if (kind == base) return true;
        if (kind == Kind::Object) return false;
        kind = type_of(kind).base;
    }
    return false;
}

const Property* find_property(Kind kind, std::string_view name) {
    for (int depth = 0; depth < 16; ++depth) {
        const ElementType& type = type_of(kind);
        // Own tables come before the base's, so a type's property hides a same-named one further
        // up.
        for (auto list : {type.properties, type.shared_properties[0], type.shared_properties[1]})
            for (const Property& p : list)
                if (p.name == name) return &p;
        if (kind == Kind::Object) return nullptr;
        kind = type.base;
    }
    return nullptr;
}

} // namespace larkspan::platform::detail
