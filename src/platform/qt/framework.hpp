#pragma once
// The bases of every element (Object, UIElement, FrameworkElement, Control), boxed strings and the
// markup-only elements (styles, setters, resource dictionaries).
#include "platform/qt/elements.hpp"

namespace larkspan::platform::detail {

extern const ElementType OBJECT_TYPE, UI_ELEMENT_TYPE, FRAMEWORK_ELEMENT_TYPE, CONTROL_TYPE;
extern const ElementType PROPERTY_VALUE_TYPE, STYLE_TYPE, SETTER_TYPE, RESOURCE_DICTIONARY_TYPE;

// Background, border and padding of boxes (panels, borders, controls).
extern const Property BOX_PROPERTIES[5];
// Foreground and font of elements that show text.
extern const Property TEXT_LOOK_PROPERTIES[4];

// A style's setters as markup gave them; kept with the Style element.
struct SetterText {
    std::string property;
    std::string value;
    std::int64_t offset = 0; // where it stands in its markup
};
struct StyleState : ElementState {
    Kind target = Kind::Grid;
    std::vector<SetterText> setters;
    bool accent = false;  // the built-in accent button style
    double font_size = 0; // the built-in subtitle style
    int font_weight = 0;
};
struct SetterState : ElementState {
    SetterText setter;
};

} // namespace larkspan::platform::detail
