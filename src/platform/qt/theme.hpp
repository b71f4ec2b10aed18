#pragma once
// Palettes, theme brushes, icons and fonts.
#include "platform/qt/node.hpp"

#include <QIcon>

namespace larkspan::platform::detail {

void apply_theme(bool dark);
void choose_theme_from_desktop();
QColor accent_color();
QColor on_accent_color();
QIcon glyph_icon(std::string_view glyph);
QIcon app_icon();
// The style's own standard icons that start-up meets, drawn (the toolkit's would load image plugins).
QIcon extension_icon(bool horizontal);
const char* app_icon_svg();

} // namespace larkspan::platform::detail
