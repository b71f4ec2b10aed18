// Looks: the light and dark palettes, the theme brushes, our icons and font resolution.
#include "platform/qt/theme.hpp"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace larkspan::platform::detail {

namespace {

// One process-wide flag, light or dark, decides the colours given out here: the brushes, the
// accent pair and the palette handed to Qt. A switch sets the flag, replaces the palette and
// repaints the widgets, and a brush is resolved at the time of the call, so it follows. Icons are
// drawn from vector shapes on demand and cached by an icon engine; a glyph icon keeps the text
// colour of the moment it was made, so it has to be made again after a switch. Font resolution
// stands apart: it turns a comma-separated list into one installed family.
struct ThemeBrush {
    std::string_view name;
    // The top byte is the opacity: 0x9E000000 is black at 158/255, about 62 percent, and lets the
    // surface below show through.
    QRgb light;
    QRgb dark;
};

// Fluent colour values, ARGB.
constexpr ThemeBrush BRUSHES[] = {
    {"TextFillColorPrimaryBrush", 0xE4000000, 0xFFFFFFFF},
    {"TextFillColorSecondaryBrush", 0x9E000000, 0xC5FFFFFF},
    {"TextFillColorTertiaryBrush", 0x72000000, 0x87FFFFFF},
    {"TextFillColorDisabledBrush", 0x5C000000, 0x5DFFFFFF},
    {"AccentTextFillColorPrimaryBrush", 0xFF003E92, 0xFF99EBFF},
    {"AccentFillColorDefaultBrush", 0xFF005FB8, 0xFF60CDFF},
    {"CardBackgroundFillColorDefaultBrush", 0xB3FFFFFF, 0x0DFFFFFF},
    {"CardStrokeColorDefaultBrush", 0x0F000000, 0x19000000},
    {"ControlFillColorDefaultBrush", 0xB3FFFFFF, 0x0FFFFFFF},
    {"SolidBackgroundFillColorBaseBrush", 0xFFF3F3F3, 0xFF202020},
    {"LayerFillColorDefaultBrush", 0x80FFFFFF, 0x4C3A3A3A},
    {"SystemFillColorSuccessBrush", 0xFF0F7B0F, 0xFF6CCB5F},
    {"SystemFillColorSuccessBackgroundBrush", 0xFFDFF6DD, 0xFF393D1B},
    {"SystemFillColorAttentionBrush", 0xFF005FB7, 0xFF60CDFF},
    {"SystemFillColorAttentionBackgroundBrush", 0x80F6F6F6, 0x08FFFFFF},
    {"SystemFillColorCautionBrush", 0xFF9D5D00, 0xFFFCE100},
    {"SystemFillColorCautionBackgroundBrush", 0xFFFFF4CE, 0xFF433519},
    {"SystemFillColorCriticalBrush", 0xFFC42B1C, 0xFFFF99A4},
    {"SystemFillColorCriticalBackgroundBrush", 0xFFFDE7E9, 0xFF442726},
    {"SystemFillColorNeutralBrush", 0x72000000, 0x8BFFFFFF},
    {"SystemFillColorNeutralBackgroundBrush", 0x06000000, 0x08FFFFFF},
};

// Light until apply_theme() says otherwise, which is the only place that writes it.
bool g_dark = false;

// Our own icon drawings on a 16 x 16 grid, stroked in the text colour.
struct Glyph {
    // One UTF-16 unit, matched against a glyph string of exactly that length.
    char16_t code;
    // Only the inner shapes: glyph_svg() adds the root element, whose stroke and empty fill they
    // inherit. A shape to be filled, such as the dot of a question mark, asks for currentColor
    // itself.
    const char* body;
};

constexpr Glyph GLYPHS[] = {
    {0xE710, R"svg(<path d="M8 2.5v11M2.5 8h11"/>)svg"}, // add
    {0xE8C8,
     R"svg(<rect x="5.5" y="5.5" width="8" height="8" rx="1.5"/><path d="M3.5 10.5h-0.5a1 1 0 0 1-1-1v-6.5a1 1 0 0 1 1-1h6.5a1 1 0 0 1 1 1v0.5"/>)svg"}, // copy
    {0xE711, R"svg(<path d="M3.5 3.5l9 9M12.5 3.5l-9 9"/>)svg"}, // cancel
    {0xE897,
     R"svg(<circle cx="8" cy="8" r="6"/><path d="M6.2 6.4a1.9 1.9 0 1 1 2.6 1.7c-0.5 0.2-0.8 0.6-0.8 1.1v0.5"/><circle cx="8" cy="11.6" r="0.4" fill="currentColor"/>)svg"}, // help
    {0xE946,
     R"svg(<circle cx="8" cy="8" r="6"/><path d="M8 7.2v4"/><circle cx="8" cy="5" r="0.4" fill="currentColor"/>)svg"}, // info
    {0xE724, R"svg(<path d="M2.5 8l11-5.5-3.5 11-2.5-4.5z M8 9l5.5-6.5"/>)svg"}, // send
    {0xE734,
     R"svg(<path d="M8 2l1.8 3.9 4.2 0.5-3.1 2.9 0.8 4.2-3.7-2.1-3.7 2.1 0.8-4.2-3.1-2.9 4.2-0.5z"/>)svg"}, // star
    {0xE81C, R"svg(<path d="M2.8 8a5.2 5.2 0 1 0 1.5-3.7M2.5 2.5v2.3h2.3M8 5v3.2l2.2 1.4"/>)svg"}, // history
    {0xE7B3,
     R"svg(<path d="M1.5 8s2.4-4.5 6.5-4.5 6.5 4.5 6.5 4.5-2.4 4.5-6.5 4.5-6.5-4.5-6.5-4.5z"/><circle cx="8" cy="8" r="2"/>)svg"}, // reveal
    {0xE70F, R"svg(<path d="M10.5 2.8l2.7 2.7-7.7 7.7-3.3 0.6 0.6-3.3z M9.2 4.1l2.7 2.7"/>)svg"}, // edit
    {0xE74D,
     R"svg(<path d="M3 4.5h10M6.5 4.5v-1.5h3v1.5M4.5 4.5l0.6 8.5a1 1 0 0 0 1 0.9h3.8a1 1 0 0 0 1-0.9l0.6-8.5M7 7v4.5M9 7v4.5"/>)svg"}, // delete
};

std::optional<char16_t> glyph_code(std::string_view glyph) {
    const QString text = qs(glyph);
    // Counts UTF-16 units, so an empty string, a longer one and a single character outside the
    // basic plane, which takes two, all give no code.
    if (text.size() != 1) return std::nullopt;
    return text.at(0).unicode();
}

// The result points into the static table and stays valid for the whole run; null means there is
// no drawing for it.
const Glyph* find_glyph(std::string_view glyph) {
    auto code = glyph_code(glyph);
    if (!code) return nullptr;
    for (const auto& g : GLYPHS)
        if (g.code == *code) return &g;
    return nullptr;
}

QByteArray glyph_svg(const Glyph& glyph, const QColor& color) {
    QByteArray svg =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" fill="none" stroke="currentColor" stroke-width="1.25" stroke-linecap="round" stroke-linejoin="round">)svg";
    svg += glyph.body;
    svg += "</svg>";
    // Done after the body is added, so that the root's stroke and the fills inside the body both
    // get the colour. The #rrggbb form has no alpha: the glyph is drawn opaque whatever the
    // colour's opacity.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    return svg;
}

QPalette make_palette(bool dark) {
    QPalette p;
    // Writes the active, inactive and disabled groups at once, so the disabled colours have to be
    // set after these calls or they would be overwritten.
    auto set = [&p](QPalette::ColorRole role, QColor color) { p.setColor(QPalette::All, role, color); };
    if (!dark) {
        set(QPalette::Window, QColor(0xF3, 0xF3, 0xF3));
        set(QPalette::WindowText, QColor(0x1B, 0x1B, 0x1B));
        set(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
        set(QPalette::AlternateBase, QColor(0xF9, 0xF9, 0xF9));
        set(QPalette::Text, QColor(0x1B, 0x1B, 0x1B));
        set(QPalette::Button, QColor(0xFB, 0xFB, 0xFB));
        set(QPalette::ButtonText, QColor(0x1B, 0x1B, 0x1B));
        set(QPalette::Highlight, QColor(0x00, 0x5F, 0xB8));
        set(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
        set(QPalette::PlaceholderText, QColor(0x8D, 0x8D, 0x8D));
        set(QPalette::Link, QColor(0x00, 0x3E, 0x92));
        set(QPalette::Light, QColor(0xFF, 0xFF, 0xFF));
        set(QPalette::Midlight, QColor(0xEA, 0xEA, 0xEA));
        set(QPalette::Mid, QColor(0xD0, 0xD0, 0xD0));
        set(QPalette::Dark, QColor(0xA8, 0xA8, 0xA8));
        set(QPalette::Shadow, QColor(0x80, 0x80, 0x80));
        set(QPalette::ToolTipBase, QColor(0xF9, 0xF9, 0xF9));
        set(QPalette::ToolTipText, QColor(0x1B, 0x1B, 0x1B));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0xA0, 0xA0, 0xA0));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xA0, 0xA0, 0xA0));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xA0, 0xA0, 0xA0));
        // A disabled field sinks into the window instead of keeping the white of one that takes
        // input (the Fluent disabled control fill over the base layer).
        p.setColor(QPalette::Disabled, QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
        // Paler than disabled text, so that a hint and a real value can still be told apart in a
        // disabled field.
        p.setColor(QPalette::Disabled, QPalette::PlaceholderText, QColor(0xB8, 0xB8, 0xB8));
    } else {
        set(QPalette::Window, QColor(0x20, 0x20, 0x20));
        set(QPalette::WindowText, QColor(0xFF, 0xFF, 0xFF));
        set(QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
        set(QPalette::AlternateBase, QColor(0x2B, 0x2B, 0x2B));
        set(QPalette::Text, QColor(0xFF, 0xFF, 0xFF));
        set(QPalette::Button, QColor(0x37, 0x37, 0x37));
        set(QPalette::ButtonText, QColor(0xFF, 0xFF, 0xFF));
        set(QPalette::Highlight, QColor(0x60, 0xCD, 0xFF));
        set(QPalette::HighlightedText, QColor(0x00, 0x00, 0x00));
        set(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
        set(QPalette::Link, QColor(0x99, 0xEB, 0xFF));
        set(QPalette::Light, QColor(0x48, 0x48, 0x48));
        set(QPalette::Midlight, QColor(0x3A, 0x3A, 0x3A));
        set(QPalette::Mid, QColor(0x30, 0x30, 0x30));
        set(QPalette::Dark, QColor(0x1A, 0x1A, 0x1A));
        set(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
        set(QPalette::ToolTipBase, QColor(0x2B, 0x2B, 0x2B));
        set(QPalette::ToolTipText, QColor(0xFF, 0xFF, 0xFF));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x78, 0x78, 0x78));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x78, 0x78, 0x78));
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x78, 0x78, 0x78));
        // Between the window's 0x20 and the enabled field's 0x2D, so a disabled field sinks back
        // here as well.
        p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x25, 0x25, 0x25));
        p.setColor(QPalette::Disabled, QPalette::PlaceholderText, QColor(0x60, 0x60, 0x60));
    }
    return p;
}

// The application icon: a rounded tile with three flower spikes over a request arrow.
const char* const APP_ICON_SVG = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256">
<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#6B5BD6"/><stop offset="1" stop-color="#2E6FD8"/></linearGradient></defs>
<rect x="12" y="12" width="232" height="232" rx="52" fill="url(#g)"/>
<g fill="#FFFFFF">
<ellipse cx="92" cy="92" rx="18" ry="40" transform="rotate(-18 92 92)" opacity="0.85"/>
<ellipse cx="128" cy="76" rx="20" ry="46"/>
<ellipse cx="164" cy="92" rx="18" ry="40" transform="rotate(18 164 92)" opacity="0.85"/>
</g>
<path d="M64 170h104l-26-26M168 170l-26 26" fill="none" stroke="#FFFFFF" stroke-width="18" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

} // namespace

// The index is a row of the table, meant to be kept in a brush and resolved later by
// brush_color(). An unknown name gives -1, which must not get into a theme brush.
int theme_brush_index(std::string_view name) {
    for (std::size_t i = 0; i < std::size(BRUSHES); ++i)
        if (BRUSHES[i].name == name) return static_cast<int>(i);
    return -1;
}

// A theme brush changes with the theme, a plain colour is the same in both, and no brush means the
// widget's own text colour, or black when there is no widget to ask.
QColor brush_color(const Brush& brush, const QWidget* widget) {
    switch (brush.type) {
    case Brush::Type::Theme: {
        // There is no range check: the index must be one that theme_brush_index() found.
        const auto& b = BRUSHES[static_cast<std::size_t>(brush.theme)];
        return QColor::fromRgba(g_dark ? b.dark : b.light);
    }
    case Brush::Type::Color:
        return brush.color;
    case Brush::Type::None:
        break;
    }
    return widget ? widget->palette().color(QPalette::WindowText) : QColor(Qt::black);
}

bool dark_theme() {
    return g_dark;
}

// The flag goes first because setting the palette notifies widgets, and one that asks for a brush
// in response must already get the new colours.
void apply_theme(bool dark) {
    g_dark = dark;
    // Before there is an application only the flag is kept; the palette needs a later call.
    if (!qApp) return;
    QApplication::setPalette(make_palette(dark));
    // Colours taken from brushes do not come from the palette, so widgets painted with them are
    // asked to repaint explicitly.
    for (QWidget* w : QApplication::allWidgets())
        w->update();
}

// Takes a window colour darker than the middle, lightness below 128, for a dark desktop. It has to
// run before the first apply_theme(): after that the palette read here is our own, 0xF3 or 0x20,
// and the answer is just the theme already set.
void choose_theme_from_desktop() {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    apply_theme(window.lightness() < 128);
}

// The same pair as AccentFillColorDefaultBrush and the palette's highlight; change them together.
QColor accent_color() {
    return g_dark ? QColor(0x60, 0xCD, 0xFF) : QColor(0x00, 0x5F, 0xB8);
}
// For text and marks on top of the accent: the dark theme's accent is a light blue, so it takes
// black. Matches the palette's highlighted text.
QColor on_accent_color() {
    return g_dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

bool known_glyph(std::string_view glyph) {
    return find_glyph(glyph) != nullptr;
}

// Draws nothing for an unknown glyph. The SVG is parsed once for each glyph and colour; size is no
// part of the key because the renderer scales the shapes to the rectangle. Entries stay for the
// whole run.
void paint_glyph(QPainter& painter, const QRectF& rect, std::string_view glyph, const QColor& color) {
    const Glyph* g = find_glyph(glyph);
    if (!g) return;
    static std::map<std::pair<char16_t, QRgb>, std::unique_ptr<QSvgRenderer>> cache;
    // Looking up a missing key inserts an empty pointer, which the next line fills.
    auto& renderer = cache[{g->code, color.rgba()}];
    if (!renderer) renderer = std::make_unique<QSvgRenderer>(glyph_svg(*g, color));
    renderer->render(&painter, rect);
}

namespace {

// An icon drawn at the size it is asked for, the first time it is asked: start-up need not
// render every size of every icon, most of which are never shown.
class DrawnIconEngine : public QIconEngine {
  public:
    using Draw = std::function<void(QPainter&, const QRectF&)>;
    // The sizes are only what the icon advertises; any other size is drawn just the same.
    DrawnIconEngine(Draw draw, QList<QSize> sizes) : draw_(std::move(draw)), sizes_(std::move(sizes)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // The size is in logical pixels and the drawing in device pixels: 16 x 16 at a scale of
        // 1.5 gives a pixmap of 24 x 24.
        const QSize device = (QSizeF(size) * scale).toSize();
        // A painter cannot open an empty pixmap, so a null one is returned instead.
        if (device.isEmpty()) return {};
        // Width in the upper half, height in the lower, and bit 31, which a positive height never
        // reaches, for the disabled look: 24 x 24 is 0x1800000018, disabled 0x1880000018. The
        // other modes share the normal drawing.
        const quint64 key = (static_cast<quint64>(device.width()) << 32) |
                            static_cast<quint64>(device.height()) |
                            (mode == QIcon::Disabled ? (1ULL << 31) : 0);
        auto found = cache_.find(key);
        if (found != cache_.end()) return *found;
        QPixmap pixmap(device);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before drawing, so one drawing function serves both looks.
        if (mode == QIcon::Disabled) painter.setOpacity(0.4);
        draw_(painter, QRectF(QPointF(0, 0), QSizeF(device)));
        painter.end();
        // Set only after drawing: with the ratio already in place the painter would work in
        // logical units, and a rectangle given in device pixels would overshoot the pixmap.
        pixmap.setDevicePixelRatio(scale);
        cache_.insert(key, pixmap);
        return pixmap;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Takes the scale of the device painted on, so the icon stays sharp on a high-density
        // screen; 1 when the painter has no device.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }
    // Any size can be drawn exactly, so the answer is the size asked for and not the nearest one
    // advertised.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
    // The copy shares the drawing function's captures as far as they are shared pointers, but
    // starts with an empty cache. Whoever asked for it owns it.
    QIconEngine* clone() const override { return new DrawnIconEngine(draw_, sizes_); }
    QString key() const override { return QStringLiteral("larkspan-drawn"); }

  private:
    Draw draw_;
    QList<QSize> sizes_;
    QHash<quint64, QPixmap> cache_;
};

QList<QSize> square_sizes(std::initializer_list<int> sides) {
    QList<QSize> sizes;
    for (int side : sides)
        sizes.append(QSize(side, side));
    return sizes;
}

} // namespace

// An unknown glyph gives a null icon, which a caller can test for. The glyph is copied into a
// string because drawing happens later, when the view passed in may be gone; the colour is fixed
// here for the same icon's whole life.
QIcon glyph_icon(std::string_view glyph) {
    if (!find_glyph(glyph)) return QIcon();
    const QColor color = QApplication::palette().color(QPalette::WindowText);
    return QIcon(new DrawnIconEngine(
        [glyph = std::string(glyph), color](QPainter& painter, const QRectF& rect) {
            paint_glyph(painter, rect, glyph, color);
        },
        square_sizes({16, 20, 32})));
}

QIcon app_icon() {
    // Made on the first call and kept, so later callers share one engine and its drawn pixmaps.
    static QIcon icon;
    if (!icon.isNull()) return icon;
    // Shared because std::function needs a callable that can be copied, and because the renderer
    // has to live as long as any clone of the engine.
    auto renderer = std::make_shared<QSvgRenderer>(QByteArray(APP_ICON_SVG));
    // The sizes offered to the window system, which draws each one into every new window's icon
    // property before the window shows (X11): ten sizes up to 256 px cost 6 ms of the UI thread
    // before the first paint, measured. Launchers and switchers take the installed icons of the
    // desktop file; any other size is still drawn when it is asked for.
    icon = QIcon(new DrawnIconEngine(
        [renderer](QPainter& painter, const QRectF& rect) { renderer->render(&painter, rect); },
        square_sizes({16, 24, 32, 48, 64, 128})));
    return icon;
}

// Points right when items are hidden along a row and down when along a column. The colour is the
// text colour at the time of the call, so a theme switch needs a new icon.
QIcon extension_icon(bool horizontal) {
    const QColor color = QApplication::palette().color(QPalette::WindowText);
    return QIcon(new DrawnIconEngine(
        [horizontal, color](QPainter& painter, const QRectF& rect) {
            // Two chevrons pointing where the hidden items are.
            painter.setPen(
                QPen(color, std::max(1.0, rect.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // One side serves both axes, as the sizes offered are square. At 24 px the pen is 2
            // wide, and the horizontal chevrons run from 7.2 to 11.52 and from 13.2 to 17.52.
            const double s = rect.width();
            for (double at : {0.3, 0.55}) {
                QPolygonF chevron;
                if (horizontal)
                    chevron << QPointF(at * s, 0.3 * s) << QPointF((at + 0.18) * s, 0.5 * s)
                            << QPointF(at * s, 0.7 * s);
                else
                    chevron << QPointF(0.3 * s, at * s) << QPointF(0.5 * s, (at + 0.18) * s)
                            << QPointF(0.7 * s, at * s);
                // The points are fractions measured from 0, so they are moved to where the
                // rectangle begins.
                painter.drawPolyline(chevron.translated(rect.topLeft()));
            }
        },
        square_sizes({16, 24, 32})));
}

// The source of the drawing app_icon() shows, as a static string the caller must not free.
const char* app_icon_svg() {
    return APP_ICON_SVG;
}

// Gives the first family in the list that is installed, spelled as in the list: for "A, B" with
// only B installed, "B". With none installed, or an empty list, it is the system's fixed-width
// font.
QString resolve_font_family(const std::string& family_list) {
    static QHash<QString, QString> cache;
    const QString list = qs(family_list);
    // The key is the whole list as written and the fallback is kept too, so a font installed later
    // is not noticed for a list already resolved. The font database is asked only on a miss.
    auto found = cache.find(list);
    if (found != cache.end()) return *found;
    QString resolved;
    const QStringList families = QFontDatabase::families();
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QString family = part.trimmed();
        // Stray commas leave empty parts, which name no family.
        if (family.isEmpty()) continue;
        if (families.contains(family, Qt::CaseInsensitive)) {
            resolved = family;
            break;
        }
    }
    if (resolved.isEmpty()) resolved = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    cache.insert(list, resolved);
    return resolved;
}

} // namespace larkspan::platform::detail
