/*
 * Shows a large read-only text that can be scrolled, selected and copied, without laying out the
 * whole of it. set_text scans the text once for line starts and line widths, and scrolling,
 * painting and hit tests work from that index. A place is either an offset in UTF-16 units, as in
 * anchor_ and cursor_, or a line with a column, and the methods convert between the two. The
 * vertical scroll bar counts lines, the horizontal one pixels. Both ranges derive from text, font
 * and view size, so a change of any of these must end in update_scroll_ranges.
 */
#include "platform/qt/text_view.hpp"

#include "platform/qt/text_view_accessible.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace larkspan::platform::detail {

namespace {
constexpr int PAD = 4; // the margin around the text, as a document editor keeps it
// Without a fixed-width font, a line is measured and drawn only this far.
constexpr qsizetype PROPORTIONAL_LIMIT = 4096;
} // namespace

TextViewWidget::TextViewWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // One step is one line, since the bar's value is the index of the first line shown.
    verticalScrollBar()->setSingleStep(1);
    // Sets advance_ and line_height_, which later code divides by, before the first paint.
    metrics_changed();
}

// Resets selection, highlights and scroll position even when the text is equal. Offsets into the
// old text are void afterwards, so the caller has to set highlights again.
void TextViewWidget::set_text(const std::string& utf8) {
    const QString previous =
        std::exchange(text_, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    // starts_ and mixed_ get one entry for each line, and an empty text has one empty line. For
    // "ab\ncd" starts_ becomes 0 and 3, and longest_ becomes 2.
    starts_.clear();
    starts_.push_back(0);
    mixed_.clear();
    longest_ = 0;
    const QChar* data = text_.constData();
    const qsizetype size = text_.size();
    qsizetype start = 0;
    bool mixed = false;
    // Combining marks, wide and astral characters start at U+0300; below it every character of a
    // fixed-width font takes one column.
    auto end_line = [&](qsizetype end) {
        // A mixed line is counted at two columns per unit instead of being measured, so 50 units
        // count as 100 columns.
        longest_ = std::max(longest_, (end - start) * (mixed ? 2 : 1));
        mixed_.push_back(mixed);
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 0x0300) mixed = true;
        if (c != u'\n') continue;
        end_line(i);
        start = i + 1;
        mixed = false;
        starts_.push_back(start);
    }
    // The last line has no line feed to close it; without this call mixed_ would be one entry
    // shorter than starts_.
    end_line(size);
    anchor_ = cursor_ = 0;
    dragging_ = false;
    highlights_.clear();
    current_highlight_ = -1;
    update_scroll_ranges();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    // Comes last, when text, index and selection fit together again.
    tell_text_replaced(this, previous);
}

void TextViewWidget::set_placeholder(const QString& text) {
    if (placeholder_ == text) return;
    placeholder_ = text;
    if (text_.isEmpty()) viewport()->update();
}

qsizetype TextViewWidget::line_length(qsizetype line) const {
    // The end is one before the next line's start, which leaves out the line feed. In "ab\r\ncd"
    // the second line starts at 4, so the first ends at 3, loses its '\r' as well and has length
    // 2. On the last line a '\r' counts as text.
    const qsizetype start = line_start(line);
    const qsizetype end = line + 1 < line_count() ? line_start(line + 1) - 1 : text_.size();
    // A carriage return before the line feed is part of the line end.
    if (end > start && text_[end - 1] == QLatin1Char('\r') && line + 1 < line_count()) return end - 1 - start;
    return end - start;
}

TextViewWidget::Position TextViewWidget::position_of(qsizetype offset) const {
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const qsizetype line = static_cast<qsizetype>(after - starts_.begin()) - 1;
    return {line, std::min(offset - line_start(line), line_length(line))};
}

void TextViewWidget::metrics_changed() {
    const QFontMetricsF fm(font());
    // Measured, since a font's own fixed-pitch flag is not always set (the system's monospace).
    const double m = fm.horizontalAdvance(QLatin1Char('M'));
    fixed_pitch_ = QFontInfo(font()).fixedPitch() || (m == fm.horizontalAdvance(QLatin1Char('i')) &&
                                                      m == fm.horizontalAdvance(QLatin1Char('W')) &&
                                                      m == fm.horizontalAdvance(QLatin1Char('.')));
    // For a proportional font this is an average, used for scroll ranges and steps; x_of measures
    // the real text.
    advance_ = fixed_pitch_ ? m : fm.averageCharWidth();
    // advance_ and line_height_ are divisors, so both are kept above zero.
    if (advance_ <= 0) advance_ = 8;
    line_height_ = std::max(1, static_cast<int>(std::ceil(fm.height())));
    ascent_ = static_cast<int>(std::ceil(fm.ascent()));
    update_scroll_ranges();
    viewport()->update();
}

int TextViewWidget::visible_lines() const {
    // Whole lines count: a height of 200 with lines of 16 gives (200 - 8) / 16 = 12. The minimum
    // of 1 keeps paging moving in a very low view.
    return std::max(1, (viewport()->height() - 2 * PAD) / line_height_);
}

void TextViewWidget::update_scroll_ranges() {
    const int page = visible_lines();
    verticalScrollBar()->setPageStep(page);
    // 100 lines with 12 visible give the range 0 to 88, so the last page ends with the last line.
    verticalScrollBar()->setRange(0, static_cast<int>(std::max<qsizetype>(0, line_count() - page)));
    // Never shapes the longest line: in a fixed-width font its width is its length in columns.
    const qsizetype columns = fixed_pitch_ ? longest_ : std::min(longest_, PROPORTIONAL_LIMIT);
    // 80 columns of 8 pixels give 640 + 8 + 8 = 656, so a view 400 wide scrolls up to 256. The
    // extra advance leaves room after the longest line, where a selected line end is drawn.
    const double width = static_cast<double>(columns) * advance_ + 2 * PAD + advance_;
    // Capped before the cast, since the width of an extremely long line would not fit an int.
    const int limit = static_cast<int>(std::min<double>(width, 1 << 30));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(std::max(1, static_cast<int>(advance_ * 4)));
    horizontalScrollBar()->setRange(0, std::max(0, limit - viewport()->width()));
}

// True when the x of a column is just the column times advance_. A short mixed line is measured
// instead; beyond the limit measuring would cost too much, so columns are used there too.
bool TextViewWidget::by_columns(qsizetype line) const {
    return fixed_pitch_ &&
           (!mixed_[static_cast<std::size_t>(line)] || line_length(line) > PROPORTIONAL_LIMIT);
}

// The result starts at the text's left edge; callers add the margin and the scroll offset.
double TextViewWidget::x_of(qsizetype line, qsizetype column) const {
    if (by_columns(line)) return static_cast<double>(column) * advance_;
    // Columns past the limit share one x, as a measured line is not drawn further than that.
    column = std::min(column, PROPORTIONAL_LIMIT);
    // Measured as drawn: a tab shows as one space.
    return QFontMetricsF(font()).horizontalAdvance(
        text_.mid(line_start(line), column).replace(QLatin1Char('\t'), QLatin1Char(' ')));
}

qsizetype TextViewWidget::column_at(qsizetype line, double x) const {
    const qsizetype length = line_length(line);
    if (x <= 0) return 0;
    // Rounds to the nearest boundary: with 8 pixels a column, x = 19 gives column 2 and x = 21
    // gives column 3.
    if (by_columns(line)) return std::min(length, static_cast<qsizetype>(std::lround(x / advance_)));
    qsizetype low = 0, high = std::min(length, PROPORTIONAL_LIMIT);
    while (low < high) {
        // Halving finds the last column whose x is not past the target. The + 1 rounds up; without
        // it low = 3 and high = 4 would give mid = 3 again and again.
        const qsizetype mid = (low + high + 1) / 2;
        if (x_of(line, mid) <= x)
            low = mid;
        else
            high = mid - 1;
    }
    // Takes the next boundary when it is nearer, to agree with the rounding for fixed columns.
    if (low < std::min(length, PROPORTIONAL_LIMIT) && x - x_of(line, low) > x_of(line, low + 1) - x) ++low;
    return low;
}

TextViewWidget::Position TextViewWidget::position_at(QPoint point) const {
    const qsizetype first = verticalScrollBar()->value();
    // floor and not a plain cast: 10 pixels above the view with lines of 16, (-10 - 4) / 16 gives
    // row -1, where a cast would give 0. Dragging above the view thus reaches the line before the
    // first one shown.
    const double row = std::floor(static_cast<double>(point.y() - PAD) / line_height_);
    const qsizetype line = std::clamp<qsizetype>(first + static_cast<qsizetype>(row), 0,
                                                 std::max<qsizetype>(0, line_count() - 1));
    const double x = point.x() - PAD + horizontalScrollBar()->value();
    return {line, column_at(line, x)};
}

void TextViewWidget::ensure_visible(Position p) {
    auto* v = verticalScrollBar();
    if (p.line < v->value())
        v->setValue(static_cast<int>(p.line));
    else if (p.line >= v->value() + visible_lines())
        v->setValue(static_cast<int>(p.line - visible_lines() + 1));
    auto* h = horizontalScrollBar();
    const double x = x_of(p.line, p.column) + PAD;
    const int width = viewport()->width();
    // Sideways it scrolls a quarter of the width further than needed. In a view 400 wide, a place
    // off to the left comes to rest about 100 pixels from the left edge, and one off to the right
    // about 100 from the right edge, as far as the range allows.
    if (x < h->value() + PAD)
        h->setValue(static_cast<int>(std::max(0.0, x - PAD - width / 4.0)));
    else if (x > h->value() + width - PAD)
        h->setValue(static_cast<int>(x - width + PAD + width / 4.0));
}

// With `extend` the anchor stays and the selection runs from it to the new place; otherwise both
// ends meet and the selection is empty.
void TextViewWidget::move_cursor(Position to, bool extend) {
    cursor_ = offset_of(to);
    if (!extend) anchor_ = cursor_;
    ensure_visible(to);
    viewport()->update();
    tell_caret_moved(this);
}

// Does not use move_cursor, which would scroll to the end of the text.
void TextViewWidget::select_all() {
    anchor_ = 0;
    cursor_ = text_.size();
    viewport()->update();
    tell_caret_moved(this);
}

QString TextViewWidget::selected_text() const {
    // The cursor lies before the anchor after selecting backwards, hence the sorting.
    const auto [from, to] = std::minmax(anchor_, cursor_);
    return text_.mid(from, to - from);
}

void TextViewWidget::copy() const {
    const QString selected = selected_text();
    // An empty selection leaves the clipboard as it was.
    if (!selected.isEmpty()) QApplication::clipboard()->setText(selected);
}

void TextViewWidget::set_highlights(std::vector<std::pair<qsizetype, qsizetype>> ranges, qsizetype current) {
    // The ranges must be sorted and must not overlap, as paintEvent finds the first one on a line
    // with partition_point.
    highlights_ = std::move(ranges);
    // An index outside the list counts as no current highlight, and then nothing scrolls.
    current_highlight_ = current >= 0 && current < highlight_count() ? current : -1;
    if (current_highlight_ >= 0) {
        const auto [from, to] = highlights_[static_cast<std::size_t>(current_highlight_)];
        // A match out of view comes to the middle, with lines around it, as editors show it.
        const qsizetype line = position_of(from).line;
        auto* v = verticalScrollBar();
        if (line < v->value() || line >= v->value() + visible_lines())
            v->setValue(static_cast<int>(std::max<qsizetype>(0, line - visible_lines() / 2)));
        // The end first, so that the start wins when the match is wider than the view.
        ensure_visible(position_of(to));
        ensure_visible(position_of(from));
    }
    viewport()->update();
}

// ----- painting ----------------------------------------------------------------------------------

void TextViewWidget::paintEvent(QPaintEvent*) {
    // Paints each line from back to front: highlights, selection, text, then the selected text in
    // its own colour. No caret is drawn; cursor_ shows as one end of the selection.
    QPainter p(viewport());
    p.setFont(font());
    const QPalette& pal = palette();
    const int width = viewport()->width(), height = viewport()->height();
    if (text_.isEmpty()) {
        if (placeholder_.isEmpty()) return;
        p.setPen(pal.color(QPalette::PlaceholderText));
        p.drawText(QRect(PAD, PAD, width - 2 * PAD, height - 2 * PAD), Qt::AlignLeft | Qt::AlignTop,
                   placeholder_);
        return;
    }
    const auto [sel_from, sel_to] = std::minmax(anchor_, cursor_);
    const double scroll_x = horizontalScrollBar()->value();
    const QColor text_color = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    const QColor highlight = pal.color(QPalette::Highlight);
    const QColor highlighted_text = pal.color(QPalette::HighlightedText);
    // Find matches in the amber of a marker pen, the current one deeper; readable in both themes.
    const bool dark = pal.color(QPalette::Base).lightnessF() < 0.5;
    const QColor match_color = dark ? QColor(0x6b, 0x55, 0x00) : QColor(0xff, 0xe8, 0x8a);
    const QColor current_color = dark ? QColor(0xc2, 0x6a, 0x00) : QColor(0xff, 0xa7, 0x26);
    const double right = scroll_x + width;
    int y = PAD;
    for (qsizetype line = verticalScrollBar()->value(); line < line_count() && y < height;
         ++line, y += line_height_) {
        const qsizetype start = line_start(line), length = line_length(line);
        // The columns in view, one more on each side for glyphs that overhang.
        qsizetype from = 0, to = std::min(length, PROPORTIONAL_LIMIT);
        if (by_columns(line)) {
            // With 8 pixels a column, a scroll of 804 and a view 400 wide, from is 800 / 8 - 1 =
            // 99 and to is 151 + 1 = 152. Some 53 characters are drawn, however long the line is.
            from = std::clamp<qsizetype>(static_cast<qsizetype>((scroll_x - PAD) / advance_) - 1, 0, length);
            to = std::clamp<qsizetype>(static_cast<qsizetype>(std::ceil(right / advance_)) + 1, from, length);
        }
        if (from > 0 && text_[start + from].isLowSurrogate()) --from;
        if (to < length && text_[start + to].isLowSurrogate()) ++to;
        const double origin = PAD - scroll_x;
        QString shown = text_.mid(start + from, to - from);
        shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
        const QPointF at(origin + x_of(line, from), y + ascent_);

        // The matches on this line; the first is found by halving, the rest follow in order.
        auto match = std::partition_point(highlights_.begin(), highlights_.end(),
                                          [start](const auto& r) { return r.second <= start; });
        for (; match != highlights_.end() && match->first <= start + length; ++match) {
            // The part of the match that lies on this line. A match over several lines is drawn
            // piece by piece, and one that covers just the line end leaves nothing to fill.
            const qsizetype a0 = std::max(match->first, start), b0 = std::min(match->second, start + length);
            if (b0 <= a0) continue;
            if (by_columns(line) && (b0 - start < from || a0 - start > to)) continue;
            const double x0 = origin + x_of(line, a0 - start), x1 = origin + x_of(line, b0 - start);
            const bool current = match - highlights_.begin() == current_highlight_;
            // Cut to a pixel beyond the view, since a match on a very long line could otherwise
            // give an enormous rectangle.
            p.fillRect(
                QRectF(QPointF(std::max(x0, -1.0), y), QPointF(std::min(x1, width + 1.0), y + line_height_)),
                current ? current_color : match_color);
        }

        // The selected part of this line; a selected line end shows as a little more width.
        const qsizetype a = std::max(sel_from, start), b = std::min(sel_to, start + length);
        const bool line_end_selected =
            sel_to > start + length && sel_from <= start + length && line + 1 < line_count();
        QRectF selection;
        if (a < b || line_end_selected) {
            const double x0 = origin + x_of(line, std::max<qsizetype>(0, a - start));
            double x1 = origin + x_of(line, std::max<qsizetype>(0, b - start));
            if (line_end_selected) x1 += advance_ / 2;
            selection =
                QRectF(QPointF(std::max(x0, -1.0), y), QPointF(std::min(x1, width + 1.0), y + line_height_));
            if (selection.width() > 0) p.fillRect(selection, highlight);
        }
        p.setPen(text_color);
        p.drawText(at, shown);
        // Draws the whole piece again, clipped to the selection, so the glyphs stay exactly where
        // they were. Drawn on its own, the selected part could shift where letters are kerned or
        // joined.
        if (selection.width() > 0 && a < b) {
            p.save();
            p.setClipRect(selection);
            p.setPen(highlighted_text);
            p.drawText(at, shown);
            p.restore();
        }
    }
}

bool TextViewWidget::event(QEvent* event) {
    // The base class goes first, since it paints the frame that the outline covers.
    const bool handled = QAbstractScrollArea::event(event);
    // The frame: the focused box is outlined in the accent, as the editors are.
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    return handled;
}

void TextViewWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The page step and both ranges depend on the size of the viewport.
    update_scroll_ranges();
}

void TextViewWidget::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) metrics_changed();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        viewport()->update();
}

void TextViewWidget::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The outline belongs to this widget and the text to the viewport, so each needs its own
    // update.
    update();
    viewport()->update();
}

void TextViewWidget::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    update();
    viewport()->update();
}

// ----- input -------------------------------------------------------------------------------------

void TextViewWidget::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::SelectAll) {
        select_all();
        return;
    }
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // With Shift the keys below move cursor_; without it they scroll and leave it alone. After
    // scrolling away, a Shift key therefore goes on from cursor_ and brings it back into view.
    Position at = position_of(cursor_);
    if (shift) {
        // Extends the selection from its moving end.
        switch (event->key()) {
        case Qt::Key_Left:
            move_cursor(position_of(std::max<qsizetype>(0, offset_of(at) - 1)), true);
            return;
        case Qt::Key_Right:
            move_cursor(position_of(std::min(text_.size(), offset_of(at) + 1)), true);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const qsizetype step =
                event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ? 1 : visible_lines();
            const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
            const qsizetype line = std::clamp<qsizetype>(at.line + (up ? -step : step), 0, line_count() - 1);
            move_cursor({line, std::min(at.column, line_length(line))}, true);
            return;
        }
        case Qt::Key_Home:
            move_cursor(control ? Position{} : Position{at.line, 0}, true);
            return;
        case Qt::Key_End:
            move_cursor(control ? position_of(text_.size()) : Position{at.line, line_length(at.line)}, true);
            return;
        default:
            break;
        }
    }
    switch (event->key()) {
    case Qt::Key_Home:
        if (control) verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        if (control)
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        else
            horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
        return;
    default:
        // Arrows and pages scroll.
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TextViewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Set directly and not through move_cursor, so that a click does not scroll the text under the
    // pointer. With Shift the anchor stays and the click extends the selection.
    cursor_ = offset_of(position_at(event->position().toPoint()));
    if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = cursor_;
    dragging_ = true;
    viewport()->update();
    tell_caret_moved(this);
}

void TextViewWidget::mouseMoveEvent(QMouseEvent* event) {
    // A double click turns dragging_ off, so a small movement before its release does not change
    // the selected word.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    const Position at = position_at(event->position().toPoint());
    move_cursor(at, true);
}

void TextViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    // Where the platform has a selection clipboard, as X11 does, selected text can be pasted with
    // the middle button without copying it.
    if (!selected_text().isEmpty() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(selected_text(), QClipboard::Selection);
}

void TextViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Selects the word under the pointer.
    const Position at = position_at(event->position().toPoint());
    const qsizetype start = line_start(at.line), end = start + line_length(at.line);
    auto word = [&](qsizetype i) { return text_[i].isLetterOrNumber() || text_[i] == QLatin1Char('_'); };
    // Grows both ways from the boundary nearest the pointer, within the line. In "set foo_bar;" a
    // double click on the 'b' selects "foo_bar"; between two characters that belong to no word the
    // selection is empty.
    qsizetype from = offset_of(at), to = from;
    while (from > start && word(from - 1))
        --from;
    while (to < end && word(to))
        ++to;
    anchor_ = from;
    cursor_ = to;
    dragging_ = false;
    viewport()->update();
    tell_caret_moved(this);
}

void TextViewWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The texts of Qt's own read-only text menu, so they come in the language of Qt's catalog.
    QMenu menu(this);
    QAction* copy_action =
        menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"), this, [this] { copy(); });
    copy_action->setEnabled(anchor_ != cursor_);
    menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this, [this] { select_all(); });
    // exec returns when the menu has closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

} // namespace larkspan::platform::detail
