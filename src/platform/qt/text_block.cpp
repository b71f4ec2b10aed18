// TextBlock elides or wraps at paint time, so it can shrink below its text; FontIcon paints a
// glyph of our icon set; ProgressRing spins while active.
#include "platform/qt/text_block.hpp"

#include "platform/qt/framework.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"

#include <QPainter>
#include <QTimer>

namespace larkspan::platform {

using detail::Kind;
using detail::Node;
using detail::NodePtr;
using detail::sync;

namespace detail {

namespace {

// Implements three leaf elements that paint themselves: text, an icon glyph and a spinning ring.
// Each has a state or node fields holding its values, a widget that reads them through a weak
// pointer, and an ElementType whose tables and hooks tie the two together. Markup setters write to
// the node or its state, the create hook makes the widget, and the sync hook makes it catch up
// with later changes. The state must exist before the widget is created, because the text and ring
// constructors read it at once. The public handles at the end read and change the same fields.
struct RingState : ElementState {
    bool active = false;
};

// TextBlock: elides or wraps at paint time, so it can shrink below its text.
class TextBlockWidget : public QWidget {
  public:
    TextBlockWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Weak, so the widget does not keep its node alive; methods that lock it must cope with a node
    // that is gone.
    std::weak_ptr<Node> node_;
    QString text_;
    // Cached result of sizeHint(), filled in from a const method and therefore mutable. An invalid
    // size means it must be measured again.
    mutable QSize hint_;
};

// Paints one glyph centred in the widget, at the node's font size.
class IconWidget : public QWidget {
  public:
    IconWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
};

// Draws a rotating arc driven by its own timer, which runs only while the state is active.
class RingWidget : public QWidget {
  public:
    RingWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override { return QSize(32, 32); }
    void refresh();
    bool spinning() const { return timer_.isActive(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
    QTimer timer_;
    int angle_ = 0;
};

TextBlockWidget::TextBlockWidget(QWidget* parent, const NodePtr& node) : QWidget(parent), node_(node) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    refresh();
}

// Copies the text from the node and reapplies whatever depends on the node's properties. It runs
// from the constructor and again from the type's sync hook.
void TextBlockWidget::refresh() {
    NodePtr n = node_.lock();
    if (!n) return;
    text_ = qs(n->text);
    setProperty("text", text_); // for tests that find text blocks by name
    // Text, font or padding may have changed, so the cached measurement is dropped before
    // updateGeometry() makes layouts ask for it again.
    hint_ = QSize();
    apply_font(this, *n);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The policy flag has to agree with hasHeightForWidth(), so both are taken from wrap.
    sp.setHeightForWidth(state_of<TextBlockState>(*n).wrap);
    setSizePolicy(sp);
    updateGeometry();
    update();
}

namespace {

// How far the underscore reaches below the font's descent: at 14 px DejaVu's sits one pixel
// lower, and a block only as tall as the font's height clipped it, so "csrf_token" read as
// "csrf token". The last line gets that room.
int underscore_overhang(const QFontMetrics& fm) {
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get a distance below
    // the baseline. With a bottom of 3 and a descent of 3 the overhang is 1; with a descent of 4
    // it is 0.
    return std::max(0, fm.boundingRect(QLatin1Char('_')).bottom() + 1 - fm.descent());
}

} // namespace

// The natural size without wrapping: the widest line by the number of lines, plus padding. It is
// measured once and kept until refresh() clears it.
QSize TextBlockWidget::sizeHint() const {
    if (!hint_.isValid()) {
        const QFontMetrics fm(font());
        int w = 0;
        for (const QString& line : text_.split(QLatin1Char('\n')))
            w = std::max(w, fm.horizontalAdvance(line));
        // Text without a newline counts as one line, so an empty block still keeps the height of a
        // line.
        const int lines = static_cast<int>(text_.count(QLatin1Char('\n'))) + 1;
        NodePtr n = node_.lock();
        const int pad = n ? static_cast<int>(n->padding.left + n->padding.right) : 0;
        const int vpad = n ? static_cast<int>(n->padding.top + n->padding.bottom) : 0;
        // For example, a widest line of 80 with 4 px padding on both sides gives a width of 89.
        // Two lines of height 17 with an overhang of 1 and no vertical padding give a height of
        // 35.
        hint_ = QSize(w + 1 + pad, fm.height() * lines + underscore_overhang(fm) + vpad);
    }
    return hint_;
}

// Trimmed or wrapped text may be squeezed to any width, since painting adapts to it. Otherwise the
// full natural size is the minimum, so that a layout honouring it does not cut the text.
QSize TextBlockWidget::minimumSizeHint() const {
    NodePtr n = node_.lock();
    if (n && (state_of<TextBlockState>(*n).trim || state_of<TextBlockState>(*n).wrap))
        return QSize(0, sizeHint().height());
    return sizeHint();
}

bool TextBlockWidget::hasHeightForWidth() const {
    NodePtr n = node_.lock();
    return n && state_of<TextBlockState>(*n).wrap;
}

int TextBlockWidget::heightForWidth(int width) const {
    const QFontMetrics fm(font());
    // The rectangle is made far taller than real text needs, so only the width limits the
    // wrapping. A width of 0 or less is measured as 1.
    const QRect r =
        fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap | Qt::AlignLeft, text_);
    // Empty text measures as nothing, so one line's height is the least returned.
    return std::max(fm.height(), r.height()) + underscore_overhang(fm);
}

void TextBlockWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n || text_.isEmpty()) return;
    QPainter p(this);
    QColor color =
        n->foreground.is_set() ? brush_color(n->foreground, this) : palette().color(QPalette::WindowText);
    // The disabled colour comes last and so wins even over a foreground set on the node.
    if (!isEnabled()) color = palette().color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(color);
    const QRect r =
        rect().adjusted(static_cast<int>(n->padding.left), static_cast<int>(n->padding.top),
                        -static_cast<int>(n->padding.right), -static_cast<int>(n->padding.bottom));
    // Text starts at the top of the padded area; the switch adds the horizontal part.
    int align = Qt::AlignTop;
    switch (state_of<TextBlockState>(*n).align) {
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
    // Wrapping takes precedence: when both wrap and trim are set, the text is wrapped and no
    // ellipsis is added.
    if (state_of<TextBlockState>(*n).wrap) {
        p.drawText(r, align | Qt::TextWordWrap, text_);
        return;
    }
    const QFontMetrics fm(font());
    QString shown = text_;
    if (state_of<TextBlockState>(*n).trim) {
        // elidedText() works on a single line, so the text is split, each line is shortened to the
        // padded width, and the lines are joined again. A short line stays whole even when its
        // neighbour is cut.
        QStringList lines = text_.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = fm.elidedText(line, Qt::ElideRight, r.width());
        shown = lines.join(QLatin1Char('\n'));
    }
    p.drawText(r, align, shown);
}

// ----- IconWidget --------------------------------------------------------------------------------

IconWidget::IconWidget(QWidget* parent, const NodePtr& node) : QWidget(parent), node_(node) {
    // Lets clicks on the icon reach the widget beneath it, such as a button that contains it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize IconWidget::sizeHint() const {
    NodePtr n = node_.lock();
    // The font size sets both sides of the square, rounded to whole pixels: 15.6 gives 16. When it
    // is unset or not positive, or the node is gone, the size is 20.
    const int size = n && n->font_size > 0 ? static_cast<int>(std::lround(n->font_size)) : 20;
    return QSize(size, size);
}

void IconWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The glyph keeps its own size when the layout gives the widget more room: a 20 px icon in a
    // 40 by 32 widget is drawn at 10, 6.
    const QSize s = sizeHint();
    const QRectF r((width() - s.width()) / 2.0, (height() - s.height()) / 2.0, s.width(), s.height());
    QColor color =
        n->foreground.is_set() ? brush_color(n->foreground, this) : palette().color(QPalette::ButtonText);
    if (!isEnabled()) color = palette().color(QPalette::Disabled, QPalette::ButtonText);
    paint_glyph(p, r, state_of<IconState>(*n).glyph, color);
}

RingWidget::RingWidget(QWidget* parent, const NodePtr& node) : QWidget(parent), node_(node) {
    timer_.setInterval(16);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        // A step of 8 degrees every 16 ms completes a turn in 45 ticks, about 0.7 seconds. The
        // angle still advances while the ring is hidden, but no repaint is requested.
        angle_ = (angle_ + 8) % 360;
        if (isVisible()) update();
    });
    refresh();
}

void RingWidget::refresh() {
    NodePtr n = node_.lock();
    // An inactive ring stops its timer so it causes no wakeups. The update() afterwards also
    // matters when stopping: paintEvent() then draws nothing, which clears the last arc.
    if (n && state_of<RingState>(*n).active)
        timer_.start();
    else
        timer_.stop();
    update();
}

void RingWidget::paintEvent(QPaintEvent*) {
    NodePtr n = node_.lock();
    if (!n || !state_of<RingState>(*n).active) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    // The pen is centred on the arc's outline, so the rectangle is inset by a full stroke to keep
    // the line inside the widget. A side of 32 gives a stroke of 3.2 and an arc 25.6 across; below
    // 20 the stroke stays at 2.
    const double stroke = std::max(2.0, side / 10);
    const QRectF r((width() - side) / 2 + stroke, (height() - side) / 2 + stroke, side - 2 * stroke,
                   side - 2 * stroke);
    p.setPen(QPen(accent_color(), stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise. Negating the start turns the
    // ring clockwise, and the arc spans 100 degrees.
    p.drawArc(r, -angle_ * 16, 100 * 16);
}

// Several markup names share a value: Start and DetectFromContent mean Left, and End means Right,
// whatever the direction of the text.
constexpr EnumName<TextAlign> TEXT_ALIGN[] = {{"Left", TextAlign::Left},
                                              {"Start", TextAlign::Left},
                                              {"Center", TextAlign::Center},
                                              {"Right", TextAlign::Right},
                                              {"End", TextAlign::Right},
                                              {"Justify", TextAlign::Justify},
                                              {"DetectFromContent", TextAlign::Left}};
// The state keeps only whether to trim, so both ellipsis names behave alike and cut at a
// character, as paintEvent() elides.
constexpr EnumName<bool> TEXT_TRIMMING[] = {
    {"None", false}, {"CharacterEllipsis", true}, {"WordEllipsis", true}, {"Clip", false}};

constexpr Property TEXT_BLOCK_PROPERTIES[] = {
    property<&Node::text, text_value>("Text"),
    {"TextAlignment",
     [](Node& n, const MarkupValue& v) {
         return enum_into(state_of<TextBlockState>(n).align, v, TEXT_ALIGN, "TextAlignment");
     }},
    {"TextWrapping",
     [](Node& n, const MarkupValue& v) { return wrapping_value(state_of<TextBlockState>(n).wrap, v); }},
    {"TextTrimming",
     [](Node& n, const MarkupValue& v) {
         return enum_into(state_of<TextBlockState>(n).trim, v, TEXT_TRIMMING, "TextTrimming");
     }},
    {"IsTextSelectionEnabled",
     [](Node&, const MarkupValue& v) {
         // The value must still be a valid boolean, but it is not stored and has no effect on the
         // block.
         bool ignored = false;
         return bool_value(ignored, v);
     }},
};
constexpr Property FONT_ICON_PROPERTIES[] = {
    {"Glyph",
     [](Node& n, const MarkupValue& v) {
         // Both checks come before the assignment, so a rejected value leaves the previous glyph
         // in place.
         if (auto e = no_theme(v)) return e;
         if (!known_glyph(v.text)) return bad_value("glyph of the icon set", v);
         state_of<IconState>(n).glyph = v.text;
         return Error();
     }},
};
constexpr Property PROGRESS_RING_PROPERTIES[] = {
    property<&RingState::active, bool_value>("IsActive"),
};

// Gives the type tables a plain function pointer that creates a default state of the given type.
template <class S> std::unique_ptr<ElementState> make() {
    return std::make_unique<S>();
}

// shared_from_this() requires the node to be owned by a shared_ptr already. The widget is recorded
// in the node, where the sync hook later finds it.
QWidget* create_text_block(Node& n, QWidget* parent) {
    n.widget = new TextBlockWidget(parent, n.shared_from_this());
    return n.widget;
}
QWidget* create_icon(Node& n, QWidget* parent) {
    n.widget = new IconWidget(parent, n.shared_from_this());
    return n.widget;
}
QWidget* create_ring(Node& n, QWidget* parent) {
    n.widget = new RingWidget(parent, n.shared_from_this());
    return n.widget;
}

} // namespace

// constinit guarantees the table is set up at compile time, so other static initialisers can use
// it without depending on order. The sync cast relies on create_text_block() having made the
// widget.
constinit const ElementType TEXT_BLOCK_TYPE{
    .name = "TextBlock",
    .kind = Kind::TextBlock,
    .base = Kind::FrameworkElement,
    .abstract = false,
    .content = ContentKind::Text,
    .properties = TEXT_BLOCK_PROPERTIES,
    .shared_properties = {TEXT_LOOK_PROPERTIES},
    .make_state = make<TextBlockState>,
    .create = create_text_block,
    .sync = [](Node& n) { static_cast<TextBlockWidget*>(n.widget.data())->refresh(); }};
constinit const ElementType FONT_ICON_TYPE{.name = "FontIcon",
                                           .kind = Kind::FontIcon,
                                           .base = Kind::FrameworkElement,
                                           .abstract = false,
                                           .properties = FONT_ICON_PROPERTIES,
                                           .shared_properties = {TEXT_LOOK_PROPERTIES},
                                           .make_state = make<IconState>,
                                           .create = create_icon,
                                           .sync = [](Node& n) {
                                               // The glyph and colour are read at paint time, so a
                                               // repaint is enough for them; updateGeometry()
                                               // covers a changed font size, which alters
                                               // sizeHint().
                                               n.widget->updateGeometry();
                                               n.widget->update();
                                           }};
constinit const ElementType PROGRESS_RING_TYPE{
    .name = "ProgressRing",
    .kind = Kind::ProgressRing,
    .base = Kind::Control,
    .abstract = false,
    .properties = PROGRESS_RING_PROPERTIES,
    .make_state = make<RingState>,
    .create = create_ring,
    .sync = [](Node& n) { static_cast<RingWidget*>(n.widget.data())->refresh(); },
    .halign = HorizontalAlignment::Center,
    .valign = VerticalAlignment::Center};

} // namespace detail

LARKSPAN_ACCEPTS(TextBlock)
LARKSPAN_ACCEPTS(FontIcon)
LARKSPAN_ACCEPTS(ProgressRing)

std::string TextBlock::Text() const {
    return node_ ? node_->text : std::string();
}
// An empty handle or unchanged text returns early, which avoids a needless new layout. Otherwise
// the node is updated first, then synced, and the parent is told last, once the new text is in
// place.
void TextBlock::SetText(std::string_view text) const {
    if (!node_ || node_->text == text) return;
    node_->text = std::string(text);
    sync(*node_);
    if (NodePtr parent = node_->parent.lock()) detail::children_changed(*parent);
}

std::string FontIcon::Glyph() const {
    return detail::get_field<&detail::IconState::glyph>(node_);
}

bool ProgressRing::IsActive() const {
    return detail::get_field<&detail::RingState::active>(node_);
}
void ProgressRing::SetIsActive(bool active) const {
    detail::set_field<&detail::RingState::active>(node_, active);
}

} // namespace larkspan::platform
