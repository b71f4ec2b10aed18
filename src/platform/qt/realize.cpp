// Realization: the widgets of each element, kept in step with the node, and user input written
// back into the node before the element's events are raised.
#include "platform/qt/appearance.hpp"
#include "platform/qt/text_view.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/widgets.hpp"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace larkspan::platform::detail {

namespace {

std::vector<std::pair<QWidget*, std::weak_ptr<Node>>>
realized_list(Node& owner, const std::vector<NodePtr>& nodes, QWidget* host) {
    std::vector<std::pair<QWidget*, std::weak_ptr<Node>>> list;
    for (const auto& child : nodes) {
        QWidget* w = child->layout_widget();
        // A collapsed child gets its widgets the first time it shows: the hidden pages and panels
        // of a window would otherwise cost most of its start-up. Its properties live in the node.
        if (!w && !child->visible) continue;
        if (!w) w = realize(*child, host);
        if (w) list.emplace_back(w, child);
    }
    (void)owner;
    return list;
}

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
        p.setPen(QPen(border, bt));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inset(rect, bt / 2), std::max(0.0, r - bt / 2), std::max(0.0, r - bt / 2));
    }
}

// A box that is the same all along each edge is drawn from a small tile of it: its corners as
// they are, its edges and middle stretched from one-pixel slices. Antialiased rounded paths on
// every panel of a window cost a noticeable part of showing it.
using BoxPainter = std::function<void(QPainter&, const QRectF&)>;
struct TileKey {
    int kind;
    double radius, border_width;
    QRgb background, border;
    qreal dpr;
    auto operator<=>(const TileKey&) const = default;
};

bool paint_from_tile(QPainter& p, const QRect& rect, int corner, const TileKey& key, const BoxPainter& draw) {
    const int side = 2 * corner + 1;
    if (rect.width() < side || rect.height() < side || key.dpr <= 0) return false;
    static std::map<TileKey, QPixmap> tiles;
    auto found = tiles.find(key);
    if (found == tiles.end()) {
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
            p.fillRect(QRect(box.left(), box.top() + t, t, box.height() - 2 * t), border);
            p.fillRect(QRect(box.right() - t + 1, box.top() + t, t, box.height() - 2 * t), border);
        }
        return;
    }
    const int corner = static_cast<int>(std::ceil(std::max(r, bt)));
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

class KeyFilter : public QObject {
  public:
    KeyFilter(QObject* parent, std::weak_ptr<Node> node) : QObject(parent), node_(std::move(node)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        NodePtr n = node_.lock();
        if (!n || !has_handlers(*n, Event::KeyDown)) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        KeyRoutedEventArgs args(virtual_key_of(key->key()));
        raise(*n, Event::KeyDown, &args);
        return args.Handled();
    }

  private:
    std::weak_ptr<Node> node_;
};

QMargins button_padding(const Node& n) {
    if (n.padding_set)
        return QMargins(static_cast<int>(n.padding.left), static_cast<int>(n.padding.top),
                        static_cast<int>(n.padding.right), static_cast<int>(n.padding.bottom));
    if (n.kind == Kind::HyperlinkButton) return QMargins(11, 5, 11, 6);
    return QMargins(11, 5, 11, 6);
}

Qt::ScrollBarPolicy policy(ScrollBar s) {
    switch (s) {
    case ScrollBar::Disabled:
    case ScrollBar::Hidden:
        return Qt::ScrollBarAlwaysOff;
    case ScrollBar::Visible:
        return Qt::ScrollBarAlwaysOn;
    case ScrollBar::Auto:
        break;
    }
    return Qt::ScrollBarAsNeeded;
}

} // namespace

// ----- keys and fonts ----------------------------------------------------------------------------

VirtualKey virtual_key_of(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<VirtualKey>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<VirtualKey>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<VirtualKey>(112 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VirtualKey::Enter;
    case Qt::Key_Escape:
        return VirtualKey::Escape;
    case Qt::Key_Delete:
        return VirtualKey::Delete;
    case Qt::Key_Backspace:
        return VirtualKey::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VirtualKey::Tab;
    case Qt::Key_Space:
        return VirtualKey::Space;
    case Qt::Key_PageUp:
        return VirtualKey::PageUp;
    case Qt::Key_PageDown:
        return VirtualKey::PageDown;
    case Qt::Key_Home:
        return VirtualKey::Home;
    case Qt::Key_End:
        return VirtualKey::End;
    case Qt::Key_Left:
        return VirtualKey::Left;
    case Qt::Key_Up:
        return VirtualKey::Up;
    case Qt::Key_Right:
        return VirtualKey::Right;
    case Qt::Key_Down:
        return VirtualKey::Down;
    case Qt::Key_Insert:
        return VirtualKey::Insert;
    case Qt::Key_Shift:
        return VirtualKey::Shift;
    case Qt::Key_Control:
        return VirtualKey::Control;
    case Qt::Key_Alt:
        return VirtualKey::Menu;
    default:
        return VirtualKey::None;
    }
}

int qt_key_of(VirtualKey key) {
    const int v = static_cast<int>(key);
    if (v >= 'A' && v <= 'Z') return Qt::Key_A + (v - 'A');
    if (v >= '0' && v <= '9') return Qt::Key_0 + (v - '0');
    if (v >= 112 && v <= 135) return Qt::Key_F1 + (v - 112);
    switch (key) {
    case VirtualKey::Enter:
        return Qt::Key_Return;
    case VirtualKey::Escape:
        return Qt::Key_Escape;
    case VirtualKey::Delete:
        return Qt::Key_Delete;
    case VirtualKey::Back:
        return Qt::Key_Backspace;
    case VirtualKey::Tab:
        return Qt::Key_Tab;
    case VirtualKey::Space:
        return Qt::Key_Space;
    case VirtualKey::PageUp:
        return Qt::Key_PageUp;
    case VirtualKey::PageDown:
        return Qt::Key_PageDown;
    case VirtualKey::Home:
        return Qt::Key_Home;
    case VirtualKey::End:
        return Qt::Key_End;
    case VirtualKey::Left:
        return Qt::Key_Left;
    case VirtualKey::Up:
        return Qt::Key_Up;
    case VirtualKey::Right:
        return Qt::Key_Right;
    case VirtualKey::Down:
        return Qt::Key_Down;
    case VirtualKey::Insert:
        return Qt::Key_Insert;
    default:
        return 0;
    }
}

void install_key_filter(QWidget* widget, const NodePtr& node) {
    widget->installEventFilter(new KeyFilter(widget, node));
}

void apply_font(QWidget* widget, const Node& n) {
    if (n.font_family.empty() && n.font_size <= 0 && n.font_weight == 0) return;
    QFont f = widget->font();
    if (!n.font_family.empty()) f.setFamily(resolve_font_family(n.font_family));
    if (n.font_size > 0) f.setPixelSize(text_pixels(n.font_size));
    if (n.font_weight > 0) f.setWeight(static_cast<QFont::Weight>(n.font_weight));
    widget->setFont(f);
}

QIcon glyph_icon_for(std::string_view glyph) {
    return glyph_icon(glyph);
}

// ----- PanelWidget -------------------------------------------------------------------------------

PanelWidget::PanelWidget(QWidget* parent, const NodePtr& node, XamlLayout::Mode mode)
    : QWidget(parent), node_(node), layout_(new XamlLayout(this, node, mode)) {}

void PanelWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n) return;
    QPainter p(this);
    paint_box(p, QRectF(rect()), *n, this);
}

// ----- TextBlockWidget ---------------------------------------------------------------------------

TextBlockWidget::TextBlockWidget(QWidget* parent, const NodePtr& node) : QWidget(parent), node_(node) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    refresh();
}

void TextBlockWidget::refresh() {
    NodePtr n = node_.lock();
    if (!n) return;
    text_ = qs(n->text);
    setProperty("text", text_); // for tests that find text blocks by name
    hint_ = QSize();
    apply_font(this, *n);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(n->wrap);
    setSizePolicy(sp);
    updateGeometry();
    update();
}

QSize TextBlockWidget::sizeHint() const {
    if (!hint_.isValid()) {
        const QFontMetrics fm(font());
        int w = 0;
        for (const QString& line : text_.split(QLatin1Char('\n')))
            w = std::max(w, fm.horizontalAdvance(line));
        const int lines = static_cast<int>(text_.count(QLatin1Char('\n'))) + 1;
        NodePtr n = node_.lock();
        const int pad = n ? static_cast<int>(n->padding.left + n->padding.right) : 0;
        const int vpad = n ? static_cast<int>(n->padding.top + n->padding.bottom) : 0;
        hint_ = QSize(w + 1 + pad, fm.height() * lines + vpad);
    }
    return hint_;
}

QSize TextBlockWidget::minimumSizeHint() const {
    NodePtr n = node_.lock();
    if (n && (n->trim || n->wrap)) return QSize(0, sizeHint().height());
    return sizeHint();
}

bool TextBlockWidget::hasHeightForWidth() const {
    NodePtr n = node_.lock();
    return n && n->wrap;
}

int TextBlockWidget::heightForWidth(int width) const {
    const QFontMetrics fm(font());
    const QRect r =
        fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap | Qt::AlignLeft, text_);
    return std::max(fm.height(), r.height());
}

void TextBlockWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n || text_.isEmpty()) return;
    QPainter p(this);
    QColor color =
        n->foreground.is_set() ? brush_color(n->foreground, this) : palette().color(QPalette::WindowText);
    if (!isEnabled()) color = palette().color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(color);
    const QRect r =
        rect().adjusted(static_cast<int>(n->padding.left), static_cast<int>(n->padding.top),
                        -static_cast<int>(n->padding.right), -static_cast<int>(n->padding.bottom));
    int align = Qt::AlignTop;
    switch (n->text_align) {
    case TextAlign::Center:
        align |= Qt::AlignHCenter;
        break;
    case TextAlign::Right:
        align |= Qt::AlignRight;
        break;
    case TextAlign::Justify:
        align |= Qt::AlignJustify;
        break;
    case TextAlign::Left:
        align |= Qt::AlignLeft;
        break;
    }
    if (n->wrap) {
        p.drawText(r, align | Qt::TextWordWrap, text_);
        return;
    }
    const QFontMetrics fm(font());
    QString shown = text_;
    if (n->trim) {
        QStringList lines = text_.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = fm.elidedText(line, Qt::ElideRight, r.width());
        shown = lines.join(QLatin1Char('\n'));
    }
    p.drawText(r, align, shown);
}

// ----- IconWidget --------------------------------------------------------------------------------

IconWidget::IconWidget(QWidget* parent, const NodePtr& node) : QWidget(parent), node_(node) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize IconWidget::sizeHint() const {
    NodePtr n = node_.lock();
    const int size = n && n->font_size > 0 ? static_cast<int>(std::lround(n->font_size)) : 20;
    return QSize(size, size);
}

void IconWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize s = sizeHint();
    const QRectF r((width() - s.width()) / 2.0, (height() - s.height()) / 2.0, s.width(), s.height());
    QColor color =
        n->foreground.is_set() ? brush_color(n->foreground, this) : palette().color(QPalette::ButtonText);
    if (!isEnabled()) color = palette().color(QPalette::Disabled, QPalette::ButtonText);
    paint_glyph(p, r, n->glyph, color);
}

// ----- ButtonWidget ------------------------------------------------------------------------------

ButtonWidget::ButtonWidget(QWidget* parent, const NodePtr& node)
    : QPushButton(parent), node_(node), layout_(new XamlLayout(this, node, XamlLayout::Mode::Single)) {
    layout_->set_use_padding(false);
    layout_->set_extra_insets(button_padding(*node) + QMargins(1, 1, 1, 1));
    setCursor(node->kind == Kind::HyperlinkButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QSize ButtonWidget::sizeHint() const {
    NodePtr n = node_.lock();
    if (!n) return QPushButton::sizeHint();
    const QMargins pad = button_padding(*n) + QMargins(1, 1, 1, 1);
    QSize inner;
    if (n->content && n->content->kind != Kind::PropertyValue) {
        return layout_->sizeHint().expandedTo(QSize(0, 0));
    }
    const QFontMetrics fm(font());
    inner = QSize(fm.horizontalAdvance(text()), fm.height());
    return QSize(inner.width() + pad.left() + pad.right(),
                 std::max(32, inner.height() + pad.top() + pad.bottom()));
}

void ButtonWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hyperlink = n->kind == Kind::HyperlinkButton;
    const bool transparent =
        hyperlink || (n->background.is_set() && n->background.type == Brush::Type::Color &&
                      n->background.color.alpha() == 0);
    const bool hover = underMouse() && isEnabled();
    QColor fill, text = palette().color(QPalette::ButtonText);
    if (n->accent) {
        fill = accent_color();
        text = on_accent_color();
        if (isDown())
            fill = fill.lighter(115);
        else if (hover)
            fill = fill.lighter(108);
        if (!isEnabled()) fill.setAlpha(90);
    } else if (transparent) {
        fill = QColor(0, 0, 0, 0);
        if (isDown())
            fill = dark_theme() ? QColor(255, 255, 255, 12) : QColor(0, 0, 0, 10);
        else if (hover)
            fill = dark_theme() ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 14);
    } else {
        fill = n->background.is_set() ? brush_color(n->background, this) : palette().color(QPalette::Button);
        if (isDown())
            fill = fill.darker(104);
        else if (hover)
            fill = fill.darker(102);
    }
    if (hyperlink) text = palette().color(QPalette::Link);
    if (!isEnabled()) text = palette().color(QPalette::Disabled, QPalette::ButtonText);
    const double border = n->border_thickness.left;
    const bool outlined = !transparent && !n->accent &&
                          !(n->padding_set && border == 0 && n->border_brush.is_set()) &&
                          !(border == 0 && n->background.is_set());
    const QColor outline = outlined ? palette().color(QPalette::Mid) : QColor();
    if (fill.alpha() > 0 || outlined) {
        const BoxPainter draw = [&](QPainter& tp, const QRectF& tile) {
            tp.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            tp.fillPath(path, fill);
            if (outline.isValid()) {
                tp.setPen(QPen(outline, 1));
                tp.drawPath(path);
            }
        };
        const TileKey key{
            1, 4, outlined ? 1.0 : 0.0, fill.rgba(), outlined ? outline.rgba() : 0u, devicePixelRatioF()};
        if (!paint_from_tile(p, rect(), 5, key, draw)) draw(p, QRectF(rect()));
    }
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
    }
    if (!text.isValid()) return;
    if (!QPushButton::text().isEmpty()) {
        p.setPen(text);
        const QMargins pad = button_padding(*n);
        p.drawText(rect().marginsRemoved(pad), Qt::AlignCenter, QPushButton::text());
    }
}

// ----- SelectorItemWidget ------------------------------------------------------------------------

SelectorItemWidget::SelectorItemWidget(QWidget* parent, const NodePtr& node)
    : QAbstractButton(parent), node_(node) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize SelectorItemWidget::sizeHint() const {
    NodePtr n = node_.lock();
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    return QSize(fm.horizontalAdvance(n ? qs(n->text) : QString()) + 24, 40);
}

void SelectorItemWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        QPainterPath hover;
        hover.addRoundedRect(QRectF(rect()).adjusted(2, 4, -2, -4), 4, 4);
        p.fillPath(hover, dark_theme() ? QColor(255, 255, 255, 15) : QColor(0, 0, 0, 10));
    }
    QFont f = font();
    if (n->selected) f.setWeight(QFont::DemiBold);
    p.setFont(f);
    QColor text = palette().color(QPalette::WindowText);
    if (!n->selected) text.setAlphaF(0.75);
    p.setPen(text);
    p.drawText(rect().adjusted(0, 0, 0, -4), Qt::AlignCenter, qs(n->text));
    if (n->selected) {
        const QFontMetrics fm(f);
        const int w = std::min(16, width() - 8);
        QPainterPath pill;
        pill.addRoundedRect(QRectF((width() - w) / 2.0, height() - 6, w, 3), 1.5, 1.5);
        p.fillPath(pill, accent_color());
    }
}

// ----- RingWidget --------------------------------------------------------------------------------

RingWidget::RingWidget(QWidget* parent, const NodePtr& node) : QWidget(parent), node_(node) {
    timer_.setInterval(16);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 8) % 360;
        if (isVisible()) update();
    });
    refresh();
}

void RingWidget::refresh() {
    NodePtr n = node_.lock();
    if (n && n->active)
        timer_.start();
    else
        timer_.stop();
    update();
}

void RingWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n || !n->active) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double stroke = std::max(2.0, side / 10);
    const QRectF r((width() - side) / 2 + stroke, (height() - side) / 2 + stroke, side - 2 * stroke,
                   side - 2 * stroke);
    p.setPen(QPen(accent_color(), stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, -angle_ * 16, 100 * 16);
}

// ----- ListViewWidget ----------------------------------------------------------------------------

ListViewWidget::ListViewWidget(QWidget* parent, const NodePtr& node)
    : QAbstractScrollArea(parent), node_(node) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
}

int ListViewWidget::row_height() {
    NodePtr n = node_.lock();
    if (!n || n->children.empty()) return 40;
    const int width = std::max(1, viewport()->width() - 24);
    if (row_height_ > 0 && measured_width_ == width) return row_height_;
    // Rows share one height: that of the first row, at least the platform's 40.
    Node& first = *n->children.front();
    bool made = false;
    if (!first.layout_widget()) {
        realize(first, viewport());
        made = true;
    }
    QWidget* w = first.layout_widget();
    const int h = w ? static_cast<int>(std::ceil(desired_size(first, w, width).height())) : 40;
    row_height_ = std::max(40, h + 4);
    measured_width_ = width;
    if (made && w) w->hide();
    return row_height_;
}

void ListViewWidget::rows_changed() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            update_rows();
        },
        Qt::QueuedConnection);
}

void ListViewWidget::update_rows() {
    NodePtr n = node_.lock();
    if (!n) return;
    const int count = static_cast<int>(n->children.size());
    const int rh = row_height();
    const int pad_top = static_cast<int>(n->padding.top), pad_bottom = static_cast<int>(n->padding.bottom);
    const int total = count * rh + pad_top + pad_bottom;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    const int offset = verticalScrollBar()->value();
    const int first = std::max(0, (offset - pad_top) / rh);
    const int last = std::min(count - 1, (offset - pad_top + viewport()->height()) / rh);
    for (int i = 0; i < count; ++i) {
        Node& row = *n->children[static_cast<std::size_t>(i)];
        if (i < first || i > last || !row.visible) {
            if (row.layout_widget()) unrealize(row);
            continue;
        }
        QWidget* w = row.layout_widget();
        if (!w) w = realize(row, viewport());
        if (!w) continue;
        const QRectF slot(12, pad_top + i * rh - offset, viewport()->width() - 24, rh);
        w->setGeometry(place(row, w, slot));
        w->installEventFilter(this); // once: installing again only moves it to the front
        w->show();
    }
    viewport()->update();
}

int ListViewWidget::realized_rows() const {
    NodePtr n = node_.lock();
    if (!n) return 0;
    int realized = 0;
    for (auto& row : n->children)
        if (row->layout_widget() && row->layout_widget()->isVisibleTo(viewport())) ++realized;
    return realized;
}

void ListViewWidget::scroll_to(int index) {
    NodePtr n = node_.lock();
    if (!n || index < 0) return;
    const int rh = row_height();
    const int top = static_cast<int>(n->padding.top) + index * rh;
    auto* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + rh > bar->value() + viewport()->height())
        bar->setValue(top + rh - viewport()->height());
}

void ListViewWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    update_rows();
}

void ListViewWidget::scrollContentsBy(int, int) {
    update_rows();
}

bool ListViewWidget::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        row_height_ = 0;
        rows_changed();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ListViewWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n || n->selected_index < 0) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const int rh = row_height();
    const int y = static_cast<int>(n->padding.top) + n->selected_index * rh - verticalScrollBar()->value();
    QPainterPath path;
    path.addRoundedRect(QRectF(4, y + 2, viewport()->width() - 8, rh - 4), 4, 4);
    p.fillPath(path, dark_theme() ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 10));
    QPainterPath bar;
    bar.addRoundedRect(QRectF(4, y + rh / 2.0 - 8, 3, 16), 1.5, 1.5);
    p.fillPath(bar, accent_color());
}

int ListViewWidget::row_at(int y) const {
    NodePtr n = node_.lock();
    if (!n || row_height_ <= 0) return -1;
    const int at = y + verticalScrollBar()->value() - static_cast<int>(n->padding.top);
    if (at < 0) return -1;
    const int index = at / row_height_;
    return index < static_cast<int>(n->children.size()) ? index : -1;
}

void ListViewWidget::select(int index) {
    NodePtr n = node_.lock();
    if (!n || !n->single_selection || index == n->selected_index) return;
    ListView(n).SetSelectedIndex(index);
}

void ListViewWidget::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const int index = row_at(event->position().toPoint().y() - viewport()->y() + viewport()->y());
    if (index >= 0) select(index);
}

void ListViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    open_row_at(event->position().toPoint().y());
}

void ListViewWidget::open_row_at(int y) {
    NodePtr n = node_.lock();
    if (!n) return;
    const int index = row_at(y);
    if (index < 0) return;
    select(index);
    DoubleTappedRoutedEventArgs args;
    detail::raise(*n, Event::DoubleTapped, &args);
}

// A double click given to a row's widget (or passed up to it by its content) opens the row as one on
// the viewport does, whatever the row's widgets make of it.
bool ListViewWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonDblClick || !watched->isWidgetType())
        return QAbstractScrollArea::eventFilter(watched, event);
    auto* row = static_cast<QWidget*>(watched);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || row->parentWidget() != viewport()) return false;
    open_row_at(row->mapTo(viewport(), mouse->position().toPoint()).y());
    return true;
}

void ListViewWidget::keyPressEvent(QKeyEvent* event) {
    NodePtr n = node_.lock();
    if (!n) return;
    KeyRoutedEventArgs args(virtual_key_of(event->key()));
    detail::raise(*n, Event::KeyDown, &args);
    if (args.Handled()) return;
    const int count = static_cast<int>(n->children.size());
    int index = n->selected_index;
    switch (event->key()) {
    case Qt::Key_Down:
        index = std::min(count - 1, index + 1);
        break;
    case Qt::Key_Up:
        index = std::max(0, index - 1);
        break;
    case Qt::Key_Home:
        index = count > 0 ? 0 : -1;
        break;
    case Qt::Key_End:
        index = count - 1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    select(index);
    scroll_to(index);
}

// ----- realization -------------------------------------------------------------------------------

namespace {

void apply_common(Node& n) {
    QWidget* w = n.widget;
    QWidget* lw = n.layout_widget();
    if (!w || !lw) return;
    if (!n.name.empty() && w->objectName().isEmpty()) w->setObjectName(qs(n.name));
    if (!n.tooltip.empty()) lw->setToolTip(qs(n.tooltip));
    if (!n.automation_name.empty()) w->setAccessibleName(qs(n.automation_name));
    if (lw->isEnabled() != n.enabled) lw->setEnabled(n.enabled);
    if (lw->parentWidget() && lw->isHidden() == n.visible) lw->setVisible(n.visible);
}

void make_transparent(QWidget* w) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child)) make_transparent(cw);
}

QKeySequence shortcut_of(const Node& item) {
    for (const auto& accel : item.accelerators) {
        const int key = qt_key_of(accel->vkey);
        if (!key) continue;
        int mods = 0;
        if (accel->modifiers & 1) mods |= Qt::CTRL;
        if (accel->modifiers & 2) mods |= Qt::ALT;
        if (accel->modifiers & 4) mods |= Qt::SHIFT;
        if (accel->modifiers & 8) mods |= Qt::META;
        return QKeySequence(mods | key);
    }
    return {};
}

void build_menu(QMenu* menu, Node& owner) {
    menu->clear();
    for (auto& child : owner.children) {
        if (child->kind == Kind::MenuFlyoutSeparator) {
            menu->addSeparator();
            continue;
        }
        auto* action = new QAction(qs(child->text), menu);
        if (child->icon && !child->icon->glyph.empty()) action->setIcon(glyph_icon(child->icon->glyph));
        const QKeySequence keys = shortcut_of(*child);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        action->setEnabled(child->enabled);
        if (!child->name.empty()) action->setObjectName(qs(child->name));
        std::weak_ptr<Node> weak = child;
        QObject::connect(action, &QAction::triggered, action, [weak] {
            if (NodePtr n = weak.lock()) {
                RoutedEventArgs args;
                raise(*n, Event::Click, &args);
            }
        });
        child->action = action;
        menu->addAction(action);
    }
}

void build_menu_bar(QMenuBar* bar, Node& n) {
    bar->clear();
    for (auto& item : n.children) {
        auto* menu = new QMenu(qs(item->title), bar);
        if (!item->name.empty()) menu->setObjectName(qs(item->name));
        item->menu = menu;
        build_menu(menu, *item);
        bar->addMenu(menu);
    }
}

// Read-only multi-line boxes that do not wrap show large texts: they get the light viewer.
bool uses_text_view(const Node& n) {
    return n.kind == Kind::TextBox && n.accepts_return && n.read_only && !n.wrap;
}

QWidget* create_text_box(Node& n, QWidget* parent) {
    std::weak_ptr<Node> weak = n.shared_from_this();
    QWidget* host = parent;
    if (!n.header_text.empty()) {
        auto* outer = new QWidget(parent);
        auto* box = new QVBoxLayout(outer);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(6);
        auto* label = new QLabel(qs(n.header_text), outer);
        label->setObjectName(QStringLiteral("Header"));
        box->addWidget(label);
        n.outer = outer;
        host = outer;
    }
    QWidget* editor = nullptr;
    if (uses_text_view(n)) {
        editor = new TextViewWidget(host);
    } else if (n.kind == Kind::TextBox && n.accepts_return) {
        auto* plain = new QPlainTextEdit(host);
        plain->setTabChangesFocus(false);
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [weak, plain] {
            NodePtr node = weak.lock();
            if (!node) return;
            std::string text = us(plain->toPlainText());
            if (text == node->text) return;
            node->text = std::move(text);
            node->shown_revision = ++node->text_revision;
            TextChangedEventArgs args;
            raise(*node, Event::TextChanged, &args);
        });
        editor = plain;
    } else {
        auto* line = new QLineEdit(host);
        line->setMinimumHeight(32);
        if (n.kind == Kind::PasswordBox) {
            line->setEchoMode(QLineEdit::Password);
            if (n.peek) {
                QAction* reveal =
                    line->addAction(glyph_icon(std::string("\xee\x9e\xb3")), QLineEdit::TrailingPosition);
                QObject::connect(reveal, &QAction::triggered, line, [line] {
                    line->setEchoMode(line->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                              : QLineEdit::Password);
                });
            }
        }
        QObject::connect(line, &QLineEdit::textEdited, line, [weak](const QString& value) {
            NodePtr node = weak.lock();
            if (!node) return;
            node->text = us(value);
            node->shown_revision = ++node->text_revision;
            if (node->kind == Kind::AutoSuggestBox) {
                AutoSuggestBoxTextChangedEventArgs args(AutoSuggestionBoxTextChangeReason::UserInput);
                raise(*node, Event::TextChanged, &args);
            } else if (node->kind != Kind::PasswordBox) {
                TextChangedEventArgs args;
                raise(*node, Event::TextChanged, &args);
            }
        });
        if (n.kind == Kind::AutoSuggestBox) {
            auto* completer = new QCompleter(new QStringListModel(line), line);
            completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            line->setCompleter(completer);
            QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), line,
                             [weak, line](const QString& chosen) {
                                 NodePtr node = weak.lock();
                                 if (!node) return;
                                 if (node->update_text_on_select) {
                                     if (line->text() != chosen) line->setText(chosen);
                                     node->text = us(chosen);
                                     node->shown_revision = ++node->text_revision;
                                 } else {
                                     line->setText(qs(node->text));
                                 }
                                 node->suggestion_open = false;
                                 AutoSuggestBoxTextChangedEventArgs args(
                                     AutoSuggestionBoxTextChangeReason::SuggestionChosen);
                                 raise(*node, Event::TextChanged, &args);
                             });
            // Keeps the node's text when the highlighted suggestion fills the box.
            QObject::connect(line, &QLineEdit::textChanged, line, [weak](const QString& value) {
                if (NodePtr node = weak.lock()) {
                    node->text = us(value);
                    node->shown_revision = ++node->text_revision;
                }
            });
        }
        editor = line;
    }
    if (n.outer) static_cast<QVBoxLayout*>(n.outer->layout())->addWidget(editor, 1);
    n.widget = editor;
    install_key_filter(editor, n.shared_from_this());
    return n.layout_widget();
}

QWidget* create_combo_box(Node& n, QWidget* parent) {
    std::weak_ptr<Node> weak = n.shared_from_this();
    auto* combo = new QComboBox(parent);
    combo->setMinimumHeight(32);
    combo->setEditable(n.editable);
    if (n.editable) {
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        QLineEdit* line = combo->lineEdit();
        QObject::connect(line, &QLineEdit::textEdited, combo, [weak](const QString& value) {
            NodePtr node = weak.lock();
            if (!node) return;
            node->text = us(value);
            node->selected_index = -1;
            for (std::size_t i = 0; i < node->children.size(); ++i)
                if (item_text(*node->children[i]) == node->text)
                    node->selected_index = static_cast<std::int32_t>(i);
        });
        QObject::connect(line, &QLineEdit::editingFinished, combo, [weak] {
            NodePtr node = weak.lock();
            if (!node || node->committed_text == node->text) return;
            node->committed_text = node->text;
            SelectionChangedEventArgs args;
            raise(*node, Event::SelectionChanged, &args);
        });
        install_key_filter(line, n.shared_from_this());
    }
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [weak, combo](int index) {
        NodePtr node = weak.lock();
        if (!node) return;
        const std::string text = index >= 0 && index < static_cast<int>(node->children.size())
                                     ? item_text(*node->children[static_cast<std::size_t>(index)])
                                     : std::string();
        const bool changed = node->selected_index != index || node->committed_text != text;
        node->selected_index = index;
        node->text = text;
        node->committed_text = text;
        if (combo->isEditable() && combo->lineEdit()->text() != qs(text))
            combo->lineEdit()->setText(qs(text));
        if (changed) {
            SelectionChangedEventArgs args;
            raise(*node, Event::SelectionChanged, &args);
        }
    });
    n.widget = combo;
    install_key_filter(combo, n.shared_from_this());
    return combo;
}

QWidget* create_toggle(Node& n, QWidget* parent) {
    std::weak_ptr<Node> weak = n.shared_from_this();
    QAbstractButton* button = n.kind == Kind::CheckBox
                                  ? static_cast<QAbstractButton*>(new QCheckBox(parent))
                                  : static_cast<QAbstractButton*>(new QRadioButton(parent));
    // Our nodes keep the radio group; Qt's own exclusivity would fight programmatic changes.
    button->setAutoExclusive(false);
    QObject::connect(button, &QAbstractButton::clicked, button, [weak, button](bool checked) {
        NodePtr node = weak.lock();
        if (!node) return;
        if (node->kind == Kind::RadioButton && !checked) {
            // Clicking a checked radio button keeps it checked.
            QSignalBlocker block(button);
            button->setChecked(true);
            return;
        }
        ToggleButton(node).SetIsChecked(checked);
        RoutedEventArgs args;
        raise(*node, Event::Click, &args);
    });
    n.widget = button;
    install_key_filter(button, n.shared_from_this());
    return button;
}

QWidget* create_selector_bar(Node& n, QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    n.widget = bar;
    return bar;
}

void rebuild_selector_bar(Node& n) {
    auto* row = static_cast<QHBoxLayout*>(n.widget->layout());
    while (row->count() > 0)
        delete row->takeAt(0);
    for (auto& item : n.children) {
        if (!item->widget) {
            auto* w = new SelectorItemWidget(n.widget, item);
            item->widget = w;
            std::weak_ptr<Node> weak = item;
            QObject::connect(w, &QAbstractButton::clicked, w, [weak] {
                if (NodePtr node = weak.lock()) SelectorBarItem(node).SetIsSelected(true);
            });
            apply_common(*item);
        }
        row->addWidget(item->widget);
    }
    row->addStretch(1);
}

} // namespace

QWidget* realize(Node& n, QWidget* parent) {
    if (QWidget* existing = n.layout_widget()) return existing;
    NodePtr self = n.shared_from_this();
    switch (n.kind) {
    case Kind::Grid:
        n.widget = new PanelWidget(parent, self, XamlLayout::Mode::Grid);
        break;
    case Kind::StackPanel:
        n.widget = new PanelWidget(parent, self, XamlLayout::Mode::Stack);
        break;
    case Kind::Border:
        n.widget = new PanelWidget(parent, self, XamlLayout::Mode::Single);
        break;
    case Kind::ScrollViewer: {
        auto* area = new QScrollArea(parent);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->viewport()->setAutoFillBackground(false);
        n.widget = area;
        break;
    }
    case Kind::TextBlock:
        n.widget = new TextBlockWidget(parent, self);
        break;
    case Kind::FontIcon:
        n.widget = new IconWidget(parent, self);
        break;
    case Kind::TextBox:
    case Kind::PasswordBox:
    case Kind::AutoSuggestBox:
        create_text_box(n, parent);
        break;
    case Kind::ComboBox:
        create_combo_box(n, parent);
        break;
    case Kind::Button:
    case Kind::HyperlinkButton: {
        auto* button = new ButtonWidget(parent, self);
        std::weak_ptr<Node> weak = self;
        QObject::connect(button, &QPushButton::clicked, button, [weak] {
            if (NodePtr node = weak.lock()) {
                RoutedEventArgs args;
                raise(*node, Event::Click, &args);
            }
        });
        button->setAutoDefault(false);
        n.widget = button;
        install_key_filter(button, self);
        break;
    }
    case Kind::CheckBox:
    case Kind::RadioButton:
        create_toggle(n, parent);
        break;
    case Kind::SelectorBar:
        create_selector_bar(n, parent);
        break;
    case Kind::ListView:
        n.widget = new ListViewWidget(parent, self);
        break;
    case Kind::ProgressRing:
        n.widget = new RingWidget(parent, self);
        break;
    case Kind::MenuBar: {
        auto* bar = new QMenuBar(parent);
        bar->setNativeMenuBar(false);
        n.widget = bar;
        break;
    }
    case Kind::TabView:
        n.widget = new TabViewWidget(parent, self);
        break;
    default:
        return nullptr; // not a widget of its own: items, menus, dialogs, windows
    }
    if (!n.widget) return nullptr;
    sync(n);
    realize_children(n);
    return n.layout_widget();
}

void realize_children(Node& n) {
    QWidget* w = n.widget;
    if (!w) return;
    switch (n.kind) {
    case Kind::Grid:
    case Kind::StackPanel:
        static_cast<PanelWidget*>(w)->xaml_layout()->set_children(realized_list(n, n.children, w));
        break;
    case Kind::Border:
        static_cast<PanelWidget*>(w)->xaml_layout()->set_children(
            n.content ? realized_list(n, {n.content}, w) : decltype(realized_list(n, {}, w))());
        break;
    case Kind::ScrollViewer: {
        auto* area = static_cast<QScrollArea*>(w);
        QWidget* content = n.content && (n.content->visible || n.content->layout_widget())
                               ? realize(*n.content, area)
                               : nullptr;
        if (content && area->widget() != content) {
            if (area->widget()) area->takeWidget();
            area->setWidget(content);
        }
        if (content)
            if (auto* panel = dynamic_cast<PanelWidget*>(content))
                panel->xaml_layout()->set_minimum_axes(n.hscroll != ScrollBar::Disabled,
                                                       n.vscroll != ScrollBar::Disabled);
        break;
    }
    case Kind::Button:
    case Kind::HyperlinkButton: {
        auto* button = static_cast<ButtonWidget*>(w);
        if (n.content && n.content->kind != Kind::PropertyValue) {
            auto list = realized_list(n, {n.content}, button);
            for (auto& [child, node] : list)
                make_transparent(child);
            button->xaml_layout()->set_children(list);
        } else {
            button->xaml_layout()->set_children({});
        }
        button->updateGeometry();
        break;
    }
    case Kind::ComboBox:
        sync(n);
        break;
    case Kind::SelectorBar:
        rebuild_selector_bar(n);
        break;
    case Kind::ListView:
        static_cast<ListViewWidget*>(w)->rows_changed();
        break;
    case Kind::MenuBar:
        build_menu_bar(static_cast<QMenuBar*>(w), n);
        break;
    case Kind::TabView:
        static_cast<TabViewWidget*>(w)->rebuild();
        break;
    default:
        break;
    }
}

void sync(Node& n) {
    if (n.kind == Kind::MenuFlyoutItem) {
        if (n.action) {
            n.action->setEnabled(n.enabled);
            n.action->setText(qs(n.text));
        }
        return;
    }
    if (n.kind == Kind::TabViewItem) {
        if (n.widget) n.widget->update();
        return;
    }
    QWidget* w = n.widget;
    if (!w) return;
    apply_common(n);
    switch (n.kind) {
    case Kind::Grid:
    case Kind::StackPanel:
    case Kind::Border:
        static_cast<PanelWidget*>(w)->xaml_layout()->invalidate();
        w->update();
        break;
    case Kind::ScrollViewer: {
        auto* area = static_cast<QScrollArea*>(w);
        area->setHorizontalScrollBarPolicy(policy(n.hscroll));
        area->setVerticalScrollBarPolicy(policy(n.vscroll));
        break;
    }
    case Kind::TextBlock:
        static_cast<TextBlockWidget*>(w)->refresh();
        break;
    case Kind::FontIcon:
        w->updateGeometry();
        w->update();
        break;
    case Kind::TextBox:
    case Kind::PasswordBox:
    case Kind::AutoSuggestBox: {
        const bool viewer = dynamic_cast<TextViewWidget*>(w) != nullptr;
        if (n.kind == Kind::TextBox && n.accepts_return && viewer != uses_text_view(n)) {
            // Read-only and editable multi-line boxes are different widgets: build the other one.
            NodePtr parent = n.parent.lock();
            unrealize(n);
            if (parent) children_changed(*parent);
            break;
        }
        apply_font(w, n);
        const bool text_stale = n.shown_revision != n.text_revision;
        n.shown_revision = n.text_revision;
        if (auto* view = dynamic_cast<TextViewWidget*>(w)) {
            if (text_stale) view->set_text(n.text);
            view->set_placeholder(qs(n.placeholder));
            view->setHorizontalScrollBarPolicy(policy(n.hscroll));
            view->setVerticalScrollBarPolicy(policy(n.vscroll));
        } else if (auto* line = dynamic_cast<QLineEdit*>(w)) {
            const QSignalBlocker block(line);
            if (text_stale && line->text() != qs(n.text)) line->setText(qs(n.text));
            line->setPlaceholderText(qs(n.placeholder));
            line->setReadOnly(n.read_only);
            if (n.padding_set)
                line->setTextMargins(static_cast<int>(n.padding.left), 0, static_cast<int>(n.padding.right),
                                     0);
            if (n.kind == Kind::AutoSuggestBox && line->completer()) {
                auto* model = static_cast<QStringListModel*>(line->completer()->model());
                QStringList items;
                for (const auto& item : n.items_source)
                    items << qs(item);
                if (model->stringList() != items) model->setStringList(items);
                if (items.isEmpty() || !n.suggestion_open) {
                    if (line->completer()->popup()->isVisible()) line->completer()->popup()->hide();
                } else if (line->isVisible()) {
                    line->completer()->complete();
                }
            }
        } else if (auto* plain = dynamic_cast<QPlainTextEdit*>(w)) {
            const QSignalBlocker block(plain);
            if (text_stale && plain->toPlainText() != qs(n.text)) plain->setPlainText(qs(n.text));
            plain->setPlaceholderText(qs(n.placeholder));
            plain->setReadOnly(n.read_only);
            plain->setLineWrapMode(n.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            plain->setHorizontalScrollBarPolicy(policy(n.hscroll));
            plain->setVerticalScrollBarPolicy(policy(n.vscroll));
        }
        break;
    }
    case Kind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(w);
        apply_font(combo, n);
        const QSignalBlocker block(combo);
        QStringList items;
        for (const auto& item : n.children)
            items << qs(item_text(*item));
        QStringList current;
        for (int i = 0; i < combo->count(); ++i)
            current << combo->itemText(i);
        if (current != items) {
            combo->clear();
            combo->addItems(items);
        }
        if (combo->currentIndex() != n.selected_index) combo->setCurrentIndex(n.selected_index);
        if (combo->isEditable() && combo->lineEdit()->text() != qs(n.text)) {
            const QSignalBlocker block_line(combo->lineEdit());
            combo->lineEdit()->setText(qs(n.text));
        }
        break;
    }
    case Kind::Button:
    case Kind::HyperlinkButton: {
        auto* button = static_cast<ButtonWidget*>(w);
        apply_font(button, n);
        const QString text =
            n.content && n.content->kind == Kind::PropertyValue ? qs(n.content->text) : QString();
        if (button->text() != text) button->setText(text);
        button->updateGeometry();
        button->update();
        break;
    }
    case Kind::CheckBox:
    case Kind::RadioButton: {
        auto* button = static_cast<QAbstractButton*>(w);
        apply_font(button, n);
        const QSignalBlocker block(button);
        button->setText(qs(content_text(n.content.get())));
        button->setChecked(n.checked);
        break;
    }
    case Kind::SelectorBarItem:
        w->update();
        break;
    case Kind::ListView:
        static_cast<ListViewWidget*>(w)->viewport()->update();
        break;
    case Kind::ProgressRing:
        static_cast<RingWidget*>(w)->refresh();
        break;
    case Kind::TabView:
        static_cast<TabViewWidget*>(w)->relayout_strip();
        break;
    default:
        break;
    }
}

void forget_widgets(Node& n) {
    n.widget = nullptr;
    n.shown_revision = 0;
    n.tab_button = nullptr;
    n.outer = nullptr;
    n.action = nullptr;
    for (auto& child : n.children)
        forget_widgets(*child);
    for (NodePtr* slot : {&n.content, &n.header, &n.icon})
        if (*slot) forget_widgets(**slot);
}

void unrealize(Node& n) {
    QWidget* w = n.layout_widget();
    if (n.tab_button) {
        n.tab_button->hide();
        n.tab_button->deleteLater();
    }
    if (n.menu) n.menu->deleteLater();
    n.menu = nullptr;
    if (w) {
        w->hide();
        w->deleteLater();
    }
    forget_widgets(n);
}

void children_changed(Node& n) {
    if (n.kind == Kind::MenuFlyout) {
        if (n.menu) build_menu(n.menu, n);
        return;
    }
    if (n.kind == Kind::MenuBarItem) {
        if (n.menu) build_menu(n.menu, n);
        return;
    }
    if (n.kind == Kind::TabViewItem) {
        if (NodePtr tabs = n.parent.lock())
            if (tabs->kind == Kind::TabView && tabs->widget)
                static_cast<TabViewWidget*>(tabs->widget.data())->rebuild();
        return;
    }
    if (n.kind == Kind::Window || n.kind == Kind::ContentDialog) {
        content_changed(n);
        return;
    }
    if (n.widget) realize_children(n);
}

} // namespace larkspan::platform::detail
