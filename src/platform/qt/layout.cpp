/*
 * Sizes and places the child widgets of a grid, a stack or a single-child element. Measuring goes
 * bottom up: sizeHint and heightForWidth go through measure, which asks desired_size for each
 * visible child, and a grid first solves its columns and then its rows from those sizes. Arranging
 * goes top down: setGeometry passes the rectangle to arrange, which works out a slot per child and
 * lets place fit the widget into it. Both directions share the same track solver and the same
 * insets, so they have to agree on clamping and spacing. Measured results are cached until
 * invalidate drops them.
 */
#include "platform/qt/layout.hpp"

#include "platform/qt/panels.hpp"
#include "platform/qt/text_block.hpp"

#include <algorithm>
#include <cmath>

namespace larkspan::platform::detail {

namespace {
// The lower bound is applied last, so it wins when the limits contradict each other: clampd(50,
// 80, 60) gives 80.
double clampd(double v, double lo, double hi) {
    return std::max(lo, std::min(v, hi));
}
// NaN stands for a width that was not given; comparing with == would not find it, as NaN equals
// nothing.
bool has_width(const Node& n) {
    return !std::isnan(n.width);
}
bool has_height(const Node& n) {
    return !std::isnan(n.height);
}
} // namespace

// An alignment set on the element itself wins over its type's default.
HorizontalAlignment effective_halign(const Node& n) {
    if (n.halign_set) return n.halign;
    return n.type->halign;
}

// The same order as for the horizontal one, with a step between: a type may work out its default
// from the node's state before the fixed default applies.
VerticalAlignment effective_valign(const Node& n) {
    if (n.valign_set) return n.valign;
    if (n.type->valign_of) return n.type->valign_of(n);
    return n.type->valign;
}

QSizeF desired_size(const Node& n, QWidget* widget, double width_limit) {
    // A hidden child takes no room at all, not even its margins.
    if (!n.visible || !widget) return {0, 0};
    const double mh = n.margin.left + n.margin.right, mv = n.margin.top + n.margin.bottom;
    // A widget's own minimum (a combo box's touch height) wins over its style's hint, as in Qt's
    // layouts; without it a row would be measured shorter than the box it holds and cut it off.
    const QSize hint = widget->sizeHint().expandedTo(widget->minimumSize()).expandedTo(QSize(0, 0));
    double w = has_width(n) ? n.width : hint.width();
    // The limit includes the margins, and a given width ignores it. With a limit of 200 and
    // margins of 10 on each side, a stretched child that wraps takes the full 180, while others
    // take their hint but at most 180.
    if (width_limit >= 0 && !has_width(n)) {
        const double inner = std::max(0.0, width_limit - mh);
        if (effective_halign(n) == HorizontalAlignment::Stretch && widget->hasHeightForWidth())
            w = inner;
        else
            w = std::min(w, inner);
    }
    // Clamped after the limit, so a minimum width may push the child past the room offered.
    w = clampd(w, n.min_width, n.max_width);
    // The width is rounded up because heightForWidth takes whole pixels; rounding down could wrap
    // a text that just fits and report a line too many.
    double h = has_height(n)                 ? n.height
               : widget->hasHeightForWidth() ? widget->heightForWidth(static_cast<int>(std::ceil(w)))
                                             : hint.height();
    h = clampd(h, n.min_height, n.max_height);
    // The size limits apply to the child without its margins, so these are added last.
    return {w + mh, h + mv};
}

QRect place(const Node& n, QWidget* widget, const QRectF& slot, bool center_stretched) {
    const double x0 = slot.x() + n.margin.left, y0 = slot.y() + n.margin.top;
    // Margins larger than the slot leave no room rather than a negative size.
    const double sw = std::max(0.0, slot.width() - n.margin.left - n.margin.right);
    const double sh = std::max(0.0, slot.height() - n.margin.top - n.margin.bottom);
    const QSize hint = widget->sizeHint().expandedTo(widget->minimumSize()).expandedTo(QSize(0, 0));
    const auto ha = effective_halign(n);
    auto va = effective_valign(n);
    // Only a stretched child is changed; one with an explicit Top or Bottom keeps it.
    if (center_stretched && va == VerticalAlignment::Stretch) va = VerticalAlignment::Center;
    double w = has_width(n) ? n.width
                            : (ha == HorizontalAlignment::Stretch ? sw : std::min<double>(hint.width(), sw));
    // As in desired_size, the limits come last, so a minimum may make the child larger than its
    // slot.
    w = clampd(w, n.min_width, n.max_width);
    double h;
    if (has_height(n))
        h = n.height;
    else if (va == VerticalAlignment::Stretch)
        h = sh;
    else
        h = std::min<double>(
            widget->hasHeightForWidth() ? widget->heightForWidth(static_cast<int>(w)) : hint.height(), sh);
    h = clampd(h, n.min_height, n.max_height);
    double x = x0, y = y0;
    // A stretched child held back by its width or maximum is centred: 200 wide in a room of 300,
    // it starts 50 in. One wider than the room stays at the left edge and runs over on the right.
    if (ha == HorizontalAlignment::Center || (ha == HorizontalAlignment::Stretch && w < sw))
        x = x0 + (sw - w) / 2;
    if (ha == HorizontalAlignment::Right) x = x0 + sw - w;
    if (ha == HorizontalAlignment::Left) x = x0;
    // Vertically the same rule: a stretched child that stays lower than its room is centred in it.
    if (va == VerticalAlignment::Center || (va == VerticalAlignment::Stretch && h < sh))
        y = y0 + (sh - h) / 2;
    if (va == VerticalAlignment::Bottom) y = y0 + sh - h;
    if (va == VerticalAlignment::Top) y = y0;
    return QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                 static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
}

XamlLayout::XamlLayout(QWidget* parent, std::weak_ptr<Node> owner, Mode mode)
    : QLayout(parent), owner_(std::move(owner)), mode_(mode) {
    // Qt's default margins would come on top of those from insets, which is the one place that
    // counts them.
    setContentsMargins(0, 0, 0, 0);
    // Keeps Qt from forcing the layout's minimum size on the parent widget.
    setSizeConstraint(QLayout::SetNoConstraint);
}

// The layout owns its items but not the widgets: deleting a QWidgetItem leaves its widget to the
// parent.
XamlLayout::~XamlLayout() {
    for (auto& e : entries_)
        delete e.item;
}

void XamlLayout::set_children(const std::vector<std::pair<QWidget*, std::weak_ptr<Node>>>& children) {
    // The old items go but their widgets live on; a widget that is in both lists simply gets a new
    // item.
    for (auto& e : entries_)
        delete e.item;
    entries_.clear();
    for (const auto& [widget, node] : children)
        entries_.push_back(Entry{new QWidgetItem(widget), node});
    // Without this the cached hint and heights would still describe the former children.
    invalidate();
}

void XamlLayout::addItem(QLayoutItem* item) {
    // Children come through set_children; anything else is kept but not laid out by the rules.
    entries_.push_back(Entry{dynamic_cast<QWidgetItem*>(item), {}});
    // The cast gives null for spacers and nested layouts. They are deleted here because addItem
    // takes ownership. A plain widget stays with an empty node, which measure and arrange skip as
    // its lock fails.
    if (!entries_.back().item) {
        entries_.pop_back();
        delete item;
    }
    invalidate();
}
// Null past the end is part of QLayout's contract: callers walk the items until they get it.
QLayoutItem* XamlLayout::itemAt(int index) const {
    return index >= 0 && index < static_cast<int>(entries_.size())
               ? entries_[static_cast<std::size_t>(index)].item
               : nullptr;
}
// Ownership of the item passes to the caller, and the items after it move down by one index.
QLayoutItem* XamlLayout::takeAt(int index) {
    if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
    QLayoutItem* item = entries_[static_cast<std::size_t>(index)].item;
    entries_.erase(entries_.begin() + index);
    invalidate();
    return item;
}
int XamlLayout::count() const {
    return static_cast<int>(entries_.size());
}

// Every cache has to be reset here, since the const measuring methods trust them without looking
// at the children again.
void XamlLayout::invalidate() {
    hint_valid_ = false;
    hfw_width_ = -1;
    hfw_known_ = -1;
    QLayout::invalidate();
}

QMargins XamlLayout::insets(const Node& owner) const {
    QMargins m = extra_;
    // The border goes with the padding: when the widget applies the padding itself, only the extra
    // insets remain.
    if (use_padding_) {
        // Each side is cut to whole pixels before adding, so a padding of 7.5 and a border of 1.5
        // make 8, not 9.
        m += QMargins(static_cast<int>(owner.padding.left), static_cast<int>(owner.padding.top),
                      static_cast<int>(owner.padding.right), static_cast<int>(owner.padding.bottom));
        m += QMargins(
            static_cast<int>(owner.border_thickness.left), static_cast<int>(owner.border_thickness.top),
            static_cast<int>(owner.border_thickness.right), static_cast<int>(owner.border_thickness.bottom));
    }
    return m;
}

namespace {
// A row or column while it is being solved: the definition's length and limits, and the size found
// so far.
struct Track {
    GridLength length;
    double min = 0, max = std::numeric_limits<double>::infinity();
    double size = 0;
};

std::vector<Track> tracks_of(const std::vector<NodePtr>& defs) {
    std::vector<Track> t;
    for (const auto& d : defs) {
        const auto& track = state_of<TrackState>(*d);
        t.push_back(Track{track.length, track.min, track.max, 0});
    }
    // A grid without definitions is one single cell. At least one track must exist, as the callers
    // clamp indices to the count less one.
    if (t.empty()) t.push_back(Track{});
    return t;
}

// Gives star tracks their share of `available` (or, unbounded, their desired share).
void distribute(std::vector<Track>& tracks, const std::vector<double>& star_desired, double available) {
    // Pixel and Auto tracks must have their final size by now; the stars only get what those
    // leave.
    double fixed = 0;
    for (auto& t : tracks)
        if (t.length.unit != GridLength::Unit::Star) fixed += t.size;
    std::vector<bool> done(tracks.size(), false);
    for (std::size_t i = 0; i < tracks.size(); ++i)
        done[i] = tracks[i].length.unit != GridLength::Unit::Star;
    if (available < 0) {
        // Measuring: one unit large enough for every star track's content.
        double unit = 0;
        // Each star's content is divided by its weight and the largest result counts. With 1*
        // wanting 100 and 2* wanting 120, the unit is max(100, 60) = 100 and the tracks become 100
        // and 200.
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (!done[i] && tracks[i].length.value > 0)
                unit = std::max(unit, star_desired[i] / tracks[i].length.value);
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (!done[i])
                tracks[i].size = clampd(unit * tracks[i].length.value, tracks[i].min, tracks[i].max);
        return;
    }
    double remaining = std::max(0.0, available - fixed);
    // A star whose share breaks its limits is fixed at the limit, and the rest share again. With
    // 300 for two 1* tracks, the first at most 100, both would get 150; the first is fixed at 100
    // and the second then gets 200. Each repeat fixes one track, so the loop ends.
    for (bool again = true; again;) {
        again = false;
        double weights = 0;
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (!done[i]) weights += tracks[i].length.value;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            if (done[i]) continue;
            // Stars that all weigh 0 get nothing, which also avoids dividing by zero.
            const double share = weights > 0 ? remaining * tracks[i].length.value / weights : 0;
            if (share < tracks[i].min || share > tracks[i].max) {
                tracks[i].size = clampd(share, tracks[i].min, tracks[i].max);
                remaining = std::max(0.0, remaining - tracks[i].size);
                done[i] = true;
                again = true;
                // The weights of this pass no longer match what remains, so the shares are worked
                // out afresh; sizes already written are overwritten.
                break;
            }
            tracks[i].size = share;
        }
    }
}

// Pixel tracks take their length and Auto tracks their content, both within their limits; star
// tracks then share what is available, each wanting its own content. content_of(i) is the largest
// desired size of the children that lie in track i alone.
template <class ContentOf>
void solve_tracks(std::vector<Track>& tracks, ContentOf content_of, double available,
                  std::vector<double>& sizes) {
    std::vector<double> star_desired(tracks.size(), 0);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        auto& t = tracks[i];
        if (t.length.unit == GridLength::Unit::Pixel) t.size = t.length.value;
        const double content = content_of(static_cast<int>(i));
        if (t.length.unit == GridLength::Unit::Auto) t.size = content;
        if (t.length.unit == GridLength::Unit::Star) star_desired[i] = content;
        // Limits of stars are left to distribute, because holding one back changes the share of
        // the others.
        if (t.length.unit != GridLength::Unit::Star) t.size = clampd(t.size, t.min, t.max);
    }
    distribute(tracks, star_desired, available);
    sizes.clear();
    for (const auto& t : tracks)
        sizes.push_back(t.size);
}
} // namespace

void XamlLayout::solve_grid(const Node& owner, double width, double height, std::vector<double>& col_sizes,
                            std::vector<double>& row_sizes) const {
    auto cols = tracks_of(owner.col_defs);
    auto rows = tracks_of(owner.row_defs);
    const int nc = static_cast<int>(cols.size()), nr = static_cast<int>(rows.size());
    struct Child {
        const Node* node;
        QWidget* widget;
        int r, c, rs, cs;
    };
    std::vector<Child> children;
    // Holds the nodes while children points at them, as the entries keep only weak references.
    std::vector<NodePtr> keep;
    for (const auto& e : entries_) {
        NodePtr n = e.node.lock();
        if (!n || !n->visible || !e.item->widget()) continue;
        keep.push_back(n);
        // A child placed past the last track goes into the last one, and its span is cut at the
        // edge: row 5 in a grid of 3 rows becomes row 2 with a span of 1. arrange must clamp the
        // same way.
        const int r = std::min(n->row, nr - 1), c = std::min(n->column, nc - 1);
        children.push_back(Child{n.get(), e.item->widget(), r, c, std::min(n->row_span, nr - r),
                                 std::min(n->column_span, nc - c)});
    }
    // Columns: pixel, then Auto from single-column children, then stars.
    std::vector<double> widths(children.size(), 0);
    // Measured once up front, because column_content goes through the children for every column.
    for (std::size_t i = 0; i < children.size(); ++i)
        widths[i] = desired_size(*children[i].node, children[i].widget, -1).width();
    auto column_content = [&](int c) {
        double content = 0;
        // A child that spans several columns widens none of them; it takes what they add up to.
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i].c == c && children[i].cs == 1) content = std::max(content, widths[i]);
        return content;
    };
    const double col_spacing = state_of<PanelState>(owner).column_spacing * (nc - 1);
    // The gaps between columns come off before the stars share the width; -1 goes on unchanged as
    // unbounded.
    solve_tracks(cols, column_content, width < 0 ? -1 : std::max(0.0, width - col_spacing), col_sizes);

    // Rows: heights of children at the width of their cells.
    auto cell_width = [&](const Child& ch) {
        // A span also covers the gaps inside it: columns of 100 and 50 with a spacing of 8 give
        // 158. The column sizes must be solved before this is called, as wrapped content gets its
        // height from them.
        double w = 0;
        for (int c = ch.c; c < ch.c + ch.cs; ++c)
            w += col_sizes[static_cast<std::size_t>(c)];
        return w + state_of<PanelState>(owner).column_spacing * (ch.cs - 1);
    };
    auto row_content = [&](int r) {
        double content = 0;
        for (const auto& ch : children)
            if (ch.r == r && ch.rs == 1)
                content = std::max(content, desired_size(*ch.node, ch.widget, cell_width(ch)).height());
        return content;
    };
    const double row_spacing = state_of<PanelState>(owner).row_spacing * (nr - 1);
    solve_tracks(rows, row_content, height < 0 ? -1 : std::max(0.0, height - row_spacing), row_sizes);
}

QSize XamlLayout::measure(double width_limit) const {
    NodePtr owner = owner_.lock();
    // The layout may outlive its element; it then has no size.
    if (!owner) return {0, 0};
    const QMargins in = insets(*owner);
    const double inner_limit = width_limit < 0 ? -1 : std::max(0.0, width_limit - in.left() - in.right());
    double w = 0, h = 0;
    if (mode_ == Mode::Grid) {
        std::vector<double> cols, rows;
        // The height is unbounded, so star rows ask for their content instead of sharing a given
        // height.
        solve_grid(*owner, inner_limit, -1, cols, rows);
        for (double c : cols)
            w += c;
        for (double r : rows)
            h += r;
        // There is at least one track in each direction, so the unsigned count less one cannot
        // wrap round.
        w += state_of<PanelState>(*owner).column_spacing * static_cast<double>(cols.size() - 1);
        h += state_of<PanelState>(*owner).row_spacing * static_cast<double>(rows.size() - 1);
        if (inner_limit >= 0) w = std::min(w, inner_limit);
    } else {
        const bool horizontal =
            mode_ == Mode::Stack && state_of<PanelState>(*owner).orientation == Orientation::Horizontal;
        int shown = 0;
        for (const auto& e : entries_) {
            NodePtr n = e.node.lock();
            if (!n || !n->visible || !e.item->widget()) continue;
            // Children of a horizontal stack are asked for their full width; arrange shortens them
            // if the row is too wide.
            const QSizeF d = desired_size(*n, e.item->widget(), horizontal ? -1 : inner_limit);
            if (horizontal) {
                w += d.width();
                h = std::max(h, d.height());
            } else {
                w = std::max(w, d.width());
                h += d.height();
            }
            ++shown;
        }
        // Only gaps between visible children count: three of them with a spacing of 8 add 16.
        if (mode_ == Mode::Stack && shown > 1)
            (horizontal ? w : h) += state_of<PanelState>(*owner).spacing * (shown - 1);
    }
    // Rounded up so that a fraction of a pixel does not cut the content.
    return QSize(static_cast<int>(std::ceil(w)) + in.left() + in.right(),
                 static_cast<int>(std::ceil(h)) + in.top() + in.bottom());
}

QSize XamlLayout::sizeHint() const {
    if (!hint_valid_) {
        hint_ = measure(-1);
        hint_valid_ = true;
    }
    return hint_;
}

// Like the markup's panels, a panel does not force a minimum on its window: content is clipped.
QSize XamlLayout::minimumSize() const {
    // An axis turned on by set_minimum_axes keeps the desired size there, so that a scroll viewer
    // has something to scroll.
    if (!min_width_ && !min_height_) return QSize(0, 0);
    const QSize hint = sizeHint();
    return QSize(min_width_ ? hint.width() : 0, min_height_ ? hint.height() : 0);
}

bool XamlLayout::hasHeightForWidth() const {
    // -1 means not yet looked up, then 0 or 1 holds the answer until the next invalidate.
    if (hfw_known_ < 0) {
        bool any = false;
        for (const auto& e : entries_)
            if (e.item->widget() && e.item->widget()->hasHeightForWidth()) any = true;
        hfw_known_ = any ? 1 : 0;
    }
    return hfw_known_ == 1;
}

int XamlLayout::heightForWidth(int width) const {
    // Remembers just the last width, which spares measuring the tree again when the same width is
    // asked for repeatedly.
    if (width != hfw_width_) {
        hfw_width_ = width;
        hfw_height_ = measure(width).height();
    }
    return hfw_height_;
}

void XamlLayout::setGeometry(const QRect& rect) {
    // The base class stores the rectangle that geometry() reports; the children are placed
    // separately.
    QLayout::setGeometry(rect);
    arrange(rect);
}

void XamlLayout::arrange(const QRect& rect) const {
    NodePtr owner = owner_.lock();
    if (!owner) return;
    const QRect inner = rect.marginsRemoved(insets(*owner));
    if (mode_ == Mode::Grid) {
        std::vector<double> cols, rows;
        solve_grid(*owner, inner.width(), inner.height(), cols, rows);
        // Start of each track, plus one entry past the last. Columns of 100 and 50 with a spacing
        // of 8 give 0, 108 and 166.
        std::vector<double> xs{0}, ys{0};
        for (double c : cols)
            xs.push_back(xs.back() + c + state_of<PanelState>(*owner).column_spacing);
        for (double r : rows)
            ys.push_back(ys.back() + r + state_of<PanelState>(*owner).row_spacing);
        const int nc = static_cast<int>(cols.size()), nr = static_cast<int>(rows.size());
        for (const auto& e : entries_) {
            NodePtr n = e.node.lock();
            QWidget* w = e.item->widget();
            if (!n || !w || !n->visible) continue;
            const int r = std::min(n->row, nr - 1), c = std::min(n->column, nc - 1);
            const int rs = std::min(n->row_span, nr - r), cs = std::min(n->column_span, nc - c);
            const double x = xs[static_cast<std::size_t>(c)], y = ys[static_cast<std::size_t>(r)];
            // The next start includes the gap after the span, so one spacing comes off: both
            // columns above give 166 - 0 - 8 = 158, the width that solve_grid measured with.
            const double cw =
                xs[static_cast<std::size_t>(c + cs)] - x - state_of<PanelState>(*owner).column_spacing;
            const double rh =
                ys[static_cast<std::size_t>(r + rs)] - y - state_of<PanelState>(*owner).row_spacing;
            w->setGeometry(place(*n, w, QRectF(inner.x() + x, inner.y() + y, cw, rh)));
        }
        return;
    }
    const bool horizontal =
        mode_ == Mode::Stack && state_of<PanelState>(*owner).orientation == Orientation::Horizontal;
    double at = horizontal ? inner.x() : inner.y();
    // A row too wide for its room takes the excess from its trimmed text blocks, last first.
    std::vector<double> widths;
    if (horizontal) {
        double total = 0;
        int shown = 0;
        // Hidden children get a 0 too, so that widths keeps the same indices as entries_.
        for (const auto& e : entries_) {
            NodePtr n = e.node.lock();
            const double w =
                n && n->visible && e.item->widget() ? desired_size(*n, e.item->widget(), -1).width() : 0;
            widths.push_back(w);
            if (w > 0 || (n && n->visible)) ++shown;
            total += w;
        }
        double excess = total + state_of<PanelState>(*owner).spacing * std::max(0, shown - 1) - inner.width();
        // Counts down from the last entry until the excess is gone. With 28 too much and a last
        // trimmed text of 20, that one drops to 0 and the trimmed text before it loses 8. If no
        // trimmed text is left, the row runs past its right edge.
        for (std::size_t i = entries_.size(); i-- > 0 && excess > 0;) {
            NodePtr n = entries_[i].node.lock();
            // The kind is checked before the state is read as a text block's.
            if (!n || n->kind != Kind::TextBlock || !state_of<TextBlockState>(*n).trim) continue;
            const double cut = std::min(excess, widths[i]);
            widths[i] -= cut;
            excess -= cut;
        }
    }
    std::size_t index = 0;
    for (const auto& e : entries_) {
        // Taken before the hidden children are skipped, or widths would be read at the wrong
        // place.
        const std::size_t i = index++;
        NodePtr n = e.node.lock();
        QWidget* w = e.item->widget();
        if (!n || !w || !n->visible) continue;
        if (mode_ == Mode::Single) {
            w->setGeometry(place(*n, w, QRectF(inner), center_content_));
            continue;
        }
        // In a column the height is measured at the real inner width, so wrapped text gets all its
        // lines; a row's slot takes the full inner height instead.
        const QSizeF d = horizontal ? QSizeF(widths[i], 0) : desired_size(*n, w, inner.width());
        if (horizontal) {
            w->setGeometry(place(*n, w, QRectF(at, inner.y(), d.width(), inner.height())));
            at += d.width() + state_of<PanelState>(*owner).spacing;
        } else {
            w->setGeometry(place(*n, w, QRectF(inner.x(), at, inner.width(), d.height())));
            // The slot height includes the margins, which place takes off again. Skipped children
            // never get here, so they leave no double gap.
            at += d.height() + state_of<PanelState>(*owner).spacing;
        }
    }
}

} // namespace larkspan::platform::detail
