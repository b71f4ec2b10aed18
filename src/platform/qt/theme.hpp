#pragma once
// Palettes, theme brushes, icons and fonts.
#include "platform/qt/node.hpp"

#include <QIcon>
#include <QRectF>

class QPainter;

namespace larkspan::platform::detail {

QColor brush_color(const Brush& brush, const QWidget* widget);
int theme_brush_index(std::string_view name); // -1 when unknown
bool dark_theme();
QString resolve_font_family(const std::string& family_list);
void paint_glyph(QPainter& painter, const QRectF& rect, std::string_view glyph, const QColor& color);
bool known_glyph(std::string_view glyph);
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
