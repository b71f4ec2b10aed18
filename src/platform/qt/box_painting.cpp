/*
 * Paints a node's background and border by one of three routes. Square boxes with whole-pixel
 * borders are filled directly; others are stretched from a cached tile, or drawn as antialiased
 * paths when the rectangle is too small for one. paint_box resolves the brushes to colours and
 * hands a painter to paint_from_tile, which runs it just on a cache miss. The tile map is shared
 * by its callers, so whatever changes a tile's pixels, or the corner size, has to follow from the
 * key.
 */
#include "platform/qt/box_painting.hpp"

#include "platform/qt/theme.hpp"

#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <map>

namespace larkspan::platform::detail {

namespace {

QRectF inset(const QRectF& r, double d) {
    return r.adjusted(d, d, -d, -d);
}

// The rounded box of a panel: background, then the border stroked inside the rectangle.
void draw_box(QPainter& p, const QRectF& rect, double r, const QColor& background, double bt,
              const QColor& border) {
    p.setRenderHint(QPainter::Antialiasing);
    if (background.isValid()) {
        QPainterPath path;
        path.addRoundedRect(rect, r, r);
        p.fillPath(path, background);
    }
    if (border.isValid()) {
        // A pen is centred on its path, so half the thickness is taken off the rectangle and the
        // radius. With r = 8 and bt = 2 the path has radius 7, and the stroke's outer edge is back
        // at 8.
        p.setPen(QPen(border, bt));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inset(rect, bt / 2), std::max(0.0, r - bt / 2), std::max(0.0, r - bt / 2));
    }
}

} // namespace

// A box that is the same all along each edge is drawn from a small tile of it: its corners as
// they are, its edges and middle stretched from one-pixel slices. Antialiased rounded paths on
// every panel of a window cost a noticeable part of showing it.
bool paint_from_tile(QPainter& p, const QRect& rect, int corner, const TileKey& key, const BoxPainter& draw) {
    // Two corners and a one-pixel slice between them: corner 5 gives a tile of 11 by 11.
    const int side = 2 * corner + 1;
    // Nothing has been drawn yet at this point, so the caller can still paint the whole box
    // itself.
    if (rect.width() < side || rect.height() < side || key.dpr <= 0) return false;
    static std::map<TileKey, QPixmap> tiles;
    auto found = tiles.find(key);
    if (found == tiles.end()) {
        // Emptied before the new tile goes in, so that found points at a live entry afterwards.
        if (tiles.size() > 256) tiles.clear();
        QPixmap tile(QSize(side, side) * key.dpr);
        tile.setDevicePixelRatio(key.dpr);
        tile.fill(Qt::transparent);
        QPainter tp(&tile);
        draw(tp, QRectF(0, 0, side, side));
        tp.end();
        found = tiles.emplace(key, tile).first;
    }
    const QPixmap& tile = found->second;
    const double d = key.dpr, c = corner;
    // Source cuts are in the pixmap's device pixels, target cuts in logical ones. Corner 5 at
    // ratio 2 cuts the tile at 0, 10, 12, 22; a target 100 wide from 0 is cut at 0, 5, 95, 100.
    const double xs[] = {0, c * d, (c + 1) * d, side * d};
    const double xt[] = {double(rect.left()), rect.left() + c, rect.left() + rect.width() - c,
                         double(rect.left() + rect.width())};
    const double yt[] = {double(rect.top()), rect.top() + c, rect.top() + rect.height() - c,
                         double(rect.top() + rect.height())};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawPixmap(QRectF(QPointF(xt[col], yt[row]), QPointF(xt[col + 1], yt[row + 1])), tile,
                         QRectF(QPointF(xs[col], xs[row]), QPointF(xs[col + 1], xs[row + 1])));
    return true;
}

void paint_box(QPainter& p, const QRectF& rect, const Node& n, const QWidget* w) {
    const bool has_bg = n.background.is_set();
    // The left thickness stands for the four sides.
    const double bt = n.border_thickness.left;
    const bool has_border = n.border_brush.is_set() && bt > 0;
    if (!has_bg && !has_border) return;
    const double r = n.corner_radius;
    const QColor background = has_bg ? brush_color(n.background, w) : QColor();
    const QColor border = has_border ? brush_color(n.border_brush, w) : QColor();
    if (r <= 0 && (!has_border || bt == std::floor(bt))) {
        // Square corners: plain fills.
        const QRect box = rect.toRect();
        if (has_bg) p.fillRect(box, background);
        if (has_border) {
            const int t = static_cast<int>(bt);
            p.fillRect(QRect(box.left(), box.top(), box.width(), t), border);
            p.fillRect(QRect(box.left(), box.bottom() - t + 1, box.width(), t), border);
            // The sides start below the top strip and end above the bottom one, so a translucent
            // border is not blended twice in the corners: a box 40 high with t = 2 gets sides 36
            // high.
            p.fillRect(QRect(box.left(), box.top() + t, t, box.height() - 2 * t), border);
            p.fillRect(QRect(box.right() - t + 1, box.top() + t, t, box.height() - 2 * t), border);
        }
        return;
    }
    // The corner has to hold both the curve and the border: r = 0 with bt = 1.5 gives 2.
    const int corner = static_cast<int>(std::ceil(std::max(r, bt)));
    // Kind 0 keeps these tiles apart from the buttons' kind 1. Absent parts are entered as zero,
    // so leftover values do not split the cache.
    const TileKey key{0,
                      r,
                      has_border ? bt : 0,
                      has_bg ? background.rgba() : 0u,
                      has_border ? border.rgba() : 0u,
                      w ? w->devicePixelRatioF() : 1.0};
    const BoxPainter draw = [&](QPainter& tp, const QRectF& tile) {
        draw_box(tp, tile, r, background, bt, border);
    };
    if (paint_from_tile(p, rect.toRect(), corner, key, draw)) return;
    draw_box(p, rect, r, background, bt, border);
}

} // namespace larkspan::platform::detail
