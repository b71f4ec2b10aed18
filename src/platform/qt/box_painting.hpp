#pragma once
// Painting of rounded boxes (backgrounds and borders of panels and buttons), from cached tiles.
#include "platform/qt/node.hpp"

#include <QPainter>
#include <QRectF>

#include <functional>

namespace larkspan::platform::detail {

// Draws a box into the tile's rectangle.
using BoxPainter = std::function<void(QPainter&, const QRectF&)>;
// What makes two tiles the same.
struct TileKey {
    int kind;
    double radius, border_width;
    QRgb background, border;
    qreal dpr;
    auto operator<=>(const TileKey&) const = default;
};

// Paints a box that is the same all along each edge from a cached tile of its corners; false
// when the rectangle is too small for the tile (the caller then draws it directly).
bool paint_from_tile(QPainter& p, const QRect& rect, int corner, const TileKey& key, const BoxPainter& draw);
// The node's background and border (Background, BorderBrush, BorderThickness, CornerRadius).
void paint_box(QPainter& p, const QRectF& rect, const Node& node, const QWidget* widget);

} // namespace larkspan::platform::detail
