// The element list: every element type of the layer, defined in its family's file. The reader,
// realization and the handles' type tests all go through it.
#include "platform/qt/buttons.hpp"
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

constexpr const ElementType* ELEMENTS[] = {
    // framework.cpp
    &OBJECT_TYPE,
    &UI_ELEMENT_TYPE,
    &FRAMEWORK_ELEMENT_TYPE,
    &CONTROL_TYPE,
    &PROPERTY_VALUE_TYPE,
    &STYLE_TYPE,
    &SETTER_TYPE,
    &RESOURCE_DICTIONARY_TYPE,
    // panels.cpp
    &PANEL_TYPE,
    &GRID_TYPE,
    &STACK_PANEL_TYPE,
    &BORDER_TYPE,
    &SCROLL_VIEWER_TYPE,
    &ROW_DEFINITION_TYPE,
    &COLUMN_DEFINITION_TYPE,
    // text_block.cpp
    &TEXT_BLOCK_TYPE,
    &FONT_ICON_TYPE,
    &PROGRESS_RING_TYPE,
    // image.cpp
    &IMAGE_TYPE,
    // text_box.cpp
    &TEXT_BOX_TYPE,
    &PASSWORD_BOX_TYPE,
    &AUTO_SUGGEST_BOX_TYPE,
    // buttons.cpp
    &BUTTON_BASE_TYPE,
    &BUTTON_TYPE,
    &HYPERLINK_BUTTON_TYPE,
    &TOGGLE_BUTTON_TYPE,
    &CHECK_BOX_TYPE,
    &RADIO_BUTTON_TYPE,
    // selectors.cpp
    &COMBO_BOX_TYPE,
    &COMBO_BOX_ITEM_TYPE,
    &SELECTOR_BAR_TYPE,
    &SELECTOR_BAR_ITEM_TYPE,
    // list_view.cpp
    &LIST_VIEW_TYPE,
    // menus.cpp
    &MENU_BAR_TYPE,
    &MENU_BAR_ITEM_TYPE,
    &MENU_FLYOUT_TYPE,
    &MENU_FLYOUT_ITEM_BASE_TYPE,
    &MENU_FLYOUT_ITEM_TYPE,
    &MENU_FLYOUT_SEPARATOR_TYPE,
    &KEYBOARD_ACCELERATOR_TYPE,
    // tab_view.cpp
    &TAB_VIEW_TYPE,
    &TAB_VIEW_ITEM_TYPE,
    // windows.cpp
    &WINDOW_TYPE,
    &XAML_ROOT_TYPE,
    &CONTENT_DIALOG_TYPE,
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
    return type ? *type : OBJECT_TYPE;
}

const ElementType* find_type(std::string_view name) {
    for (const ElementType* type : ELEMENTS)
        if (!type->abstract && type->name == name) return type;
    return nullptr;
}

const char* kind_name(Kind kind) {
    return type_of(kind).name.data(); // the names are literals
}

bool derives_from(Kind kind, Kind base) {
    for (int depth = 0; depth < 16; ++depth) {
        if (kind == base) return true;
        if (kind == Kind::Object) return false;
        kind = type_of(kind).base;
    }
    return false;
}

const Property* find_property(Kind kind, std::string_view name) {
    for (int depth = 0; depth < 16; ++depth) {
        const ElementType& type = type_of(kind);
        for (auto list : {type.properties, type.shared_properties[0], type.shared_properties[1]})
            for (const Property& p : list)
                if (p.name == name) return &p;
        if (kind == Kind::Object) return nullptr;
        kind = type.base;
    }
    return nullptr;
}

} // namespace larkspan::platform::detail
