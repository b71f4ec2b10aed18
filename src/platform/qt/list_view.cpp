// ListView: realizes only the rows in view, all of one height (that of the first row), so a list of
// hundreds of history rows costs the widgets of a screenful. A list given a row source goes
// further and makes the rows' elements only as they come into view: building a history row's
// element tree costs about 60 us, so 500 made at once were 30 ms of every search keystroke.
#include "platform/qt/list_view.hpp"

#include "platform/qt/framework.hpp"
#include "platform/qt/keys.hpp"
#include "platform/qt/layout.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <limits>
#include <unordered_map>
#include <utility>

namespace larkspan::platform {

using detail::Event;
using detail::Kind;
using detail::Node;
using detail::NodePtr;
using detail::on;
using detail::raise;
using detail::sync;

namespace detail {

namespace {

struct ListViewState : ElementState {
    std::int32_t selected_index = -1;
    bool single_selection = true;
    ScrollBar hscroll = ScrollBar::Auto, vscroll = ScrollBar::Auto;
    // Rows made on demand (SetRowSource): how many, their maker and the rows made so far (null
    // where the maker gave none).
    bool virtual_rows = false;
    std::int32_t row_count = 0;
    std::function<UIElement(std::uint32_t)> make_row;
    std::unordered_map<std::int32_t, NodePtr> made;
};

ListViewState& list_state(Node& n) {
    return state_of<ListViewState>(n);
}
const ListViewState& list_state(const Node& n) {
    return state_of<ListViewState>(n);
}

// Rows made beyond those in view and a page either side are let go once there are more than
// this, so scrolling through a long list keeps a bounded number of element trees.
constexpr std::size_t MADE_KEPT = 256;

std::int32_t row_count(const Node& n) {
    const auto& s = list_state(n);
    return s.virtual_rows ? s.row_count : static_cast<std::int32_t>(n.children.size());
}

// Row i: a child, or the row made for it, made now when `make` says so; null when it has none.
Node* row_node(Node& n, std::int32_t i, bool make) {
    if (i < 0 || i >= row_count(n)) return nullptr;
    auto& s = list_state(n);
    if (!s.virtual_rows) return n.children[static_cast<std::size_t>(i)].get();
    if (auto found = s.made.find(i); found != s.made.end()) {
        // A row moved into another collection since is no longer this list's.
        if (!found->second || found->second->parent.lock().get() == &n) return found->second.get();
        s.made.erase(found);
    }
    if (!make || !s.make_row) return nullptr;
    // A copy: the maker may replace the source while it runs.
    auto maker = s.make_row;
    NodePtr row = maker(static_cast<std::uint32_t>(i)).node();
    if (row && (!is_framework_element(row->kind) || row->parent.lock())) row = nullptr;
    if (!list_state(n).virtual_rows || i >= list_state(n).row_count) return nullptr;
    if (row) set_parent(*row, &n);
    return (list_state(n).made[i] = std::move(row)).get();
}

void let_go(Node& row) {
    unrealize(row);
    row.parent.reset();
}

void drop_made_rows(ListViewState& s) {
    auto made = std::move(s.made);
    s.made.clear();
    for (auto& [index, row] : made)
        if (row) let_go(*row);
}

// The selection goes with the rows it was on.
void clear_selection(Node& n) {
    auto& s = list_state(n);
    if (s.selected_index < 0) return;
    s.selected_index = -1;
    sync(n);
    SelectionChangedEventArgs args;
    raise(n, Event::SelectionChanged, &args);
}

// ListView: realizes only the rows in view, all of one height.
class ListViewWidget : public QAbstractScrollArea {
  public:
    ListViewWidget(QWidget* parent, const NodePtr& node);
    QSize sizeHint() const override { return QSize(320, 200); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    void rows_changed();
    void update_rows();
    int realized_rows() const;
    void scroll_to(int index);
    void scroll_to_top() { verticalScrollBar()->setValue(0); }
    void forget_row_height() { row_height_ = 0; }
    NodePtr node() const { return node_.lock(); }
    // Where row i lies in the viewport's coordinates (it may lie outside the viewport).
    QRect row_rect(int index);
    // The row at that height of the viewport; -1 when none.
    int row_at(int y);
    // Whether the selection moved since it was last told to a screen reader.
    bool selection_moved(std::int32_t index) { return std::exchange(told_, index) != index; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void open_row_at(int y); // a double click at that height of the viewport
    void select(int index);
    int row_height();
    std::weak_ptr<Node> node_;
    int row_height_ = 0;
    int measured_width_ = -1;
    bool pending_ = false;
    std::int32_t told_ = -1;
};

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
    if (!n || row_count(*n) == 0) return 40;
    const int width = std::max(1, viewport()->width() - 24);
    if (row_height_ > 0 && measured_width_ == width) return row_height_;
    // Rows share one height: that of the first row, at least the platform's 40.
    Node* row = row_node(*n, 0, true);
    if (!row) return row_height_ = 40;
    Node& first = *row;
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
    const int count = row_count(*n);
    const int rh = row_height();
    const int pad_top = static_cast<int>(n->padding.top), pad_bottom = static_cast<int>(n->padding.bottom);
    const auto total = static_cast<std::int64_t>(count) * rh + pad_top + pad_bottom;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, static_cast<int>(std::clamp<std::int64_t>(
                                         total - viewport()->height(), 0, std::numeric_limits<int>::max())));
    const int offset = verticalScrollBar()->value();
    const int first = std::max(0, (offset - pad_top) / rh);
    const int last = std::min(count - 1, (offset - pad_top + viewport()->height()) / rh);
    auto& s = list_state(*n);
    if (s.virtual_rows) {
        // Rows out of view lose their widgets; far out of view (beyond a page) their elements too,
        // once many are made. The selected row is kept: it is what the keyboard starts from.
        const int page = last - first + 1;
        const bool trim = s.made.size() > MADE_KEPT;
        for (auto it = s.made.begin(); it != s.made.end();) {
            const int i = it->first;
            Node* row = it->second.get();
            const bool in_view = i >= first && i <= last;
            if (trim && !in_view && (i < first - page || i > last + page) && i != s.selected_index) {
                if (row) let_go(*row);
                it = s.made.erase(it);
                continue;
            }
            if (row && !in_view && row->layout_widget()) unrealize(*row);
            ++it;
        }
    }
    // Each widget shown under the pointer has the toolkit ask the display where the pointer is, a
    // round trip that costs about a millisecond while the display is busy drawing; rows shown
    // while the viewport is hidden show with it, after one question. A new set of rows (a search
    // keystroke) shows a screenful at once.
    int appearing = 0;
    for (int i = first; i <= last; ++i) {
        Node* row = row_node(*n, i, false);
        if (!row ||
            (row->visible && !(row->layout_widget() && row->layout_widget()->isVisibleTo(viewport()))))
            ++appearing;
    }
    const bool together = appearing >= 3 && viewport()->isVisible();
    if (together) viewport()->hide();
    for (int i = s.virtual_rows ? first : 0; i < (s.virtual_rows ? last + 1 : count); ++i) {
        Node* made = row_node(*n, i, true);
        if (!made) continue;
        Node& row = *made;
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
    if (together) viewport()->show();
    viewport()->update();
}

int ListViewWidget::realized_rows() const {
    NodePtr n = node_.lock();
    if (!n) return 0;
    int realized = 0;
    auto count = [&](const NodePtr& row) {
        if (row && row->layout_widget() && row->layout_widget()->isVisibleTo(viewport())) ++realized;
    };
    for (auto& row : n->children)
        count(row);
    for (auto& [index, row] : list_state(*n).made)
        count(row);
    return realized;
}

QRect ListViewWidget::row_rect(int index) {
    NodePtr n = node_.lock();
    if (!n) return {};
    const int rh = row_height();
    return QRect(0, static_cast<int>(n->padding.top) + index * rh - verticalScrollBar()->value(),
                 viewport()->width(), rh);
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
    if (!n || list_state(*n).selected_index < 0) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const int rh = row_height();
    const int y =
        static_cast<int>(n->padding.top) + list_state(*n).selected_index * rh - verticalScrollBar()->value();
    QPainterPath path;
    path.addRoundedRect(QRectF(4, y + 2, viewport()->width() - 8, rh - 4), 4, 4);
    p.fillPath(path, dark_theme() ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 10));
    QPainterPath bar;
    bar.addRoundedRect(QRectF(4, y + rh / 2.0 - 8, 3, 16), 1.5, 1.5);
    p.fillPath(bar, accent_color());
}

int ListViewWidget::row_at(int y) {
    NodePtr n = node_.lock();
    if (!n) return -1;
    const int at = y + verticalScrollBar()->value() - static_cast<int>(n->padding.top);
    if (at < 0) return -1;
    const int index = at / row_height();
    return index < row_count(*n) ? index : -1;
}

void ListViewWidget::select(int index) {
    NodePtr n = node_.lock();
    if (!n || !list_state(*n).single_selection || index == list_state(*n).selected_index) return;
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
    const int count = row_count(*n);
    int index = list_state(*n).selected_index;
    // A page is the rows wholly in view, less one that stays in sight.
    const int page = std::max(1, viewport()->height() / row_height() - 1);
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
    case Qt::Key_PageDown:
        index = std::min(count - 1, std::max(index, 0) + page);
        break;
    case Qt::Key_PageUp:
        index = count > 0 ? std::max(0, index - page) : -1;
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    select(index);
    scroll_to(index);
}

// A screen reader is told the list's rows, not the widgets of those in view: every row is a list
// item, named by its texts (its element is made when asked for), selected and focused as the
// keyboard moves, off screen when out of view.
class ListAccessible;

class RowAccessible : public QAccessibleInterface {
  public:
    RowAccessible(ListViewWidget* list, int index) : list_(list), index_(index) {}
    bool isValid() const override {
        NodePtr n = list_ ? list_->node() : nullptr;
        return n && index_ < row_count(*n);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        Node* row = this->row();
        if (!row) return {};
        if (t == QAccessible::Name)
            return qs(row->automation_name.empty() ? shown_texts(*row) : row->automation_name);
        if (t == QAccessible::Description) return qs(row->tooltip);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!list_) return {};
        const QRect r = list_->row_rect(index_);
        return QRect(list_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        NodePtr n = list_ ? list_->node() : nullptr;
        if (!n) {
            s.invalid = true;
            return s;
        }
        s.selectable = list_state(*n).single_selection;
        s.focusable = true;
        const bool selected = list_state(*n).selected_index == index_;
        s.selected = selected;
        s.focused = selected && list_->hasFocus();
        if (!list_->viewport()->rect().intersects(list_->row_rect(index_))) s.offscreen = true;
        return s;
    }

  private:
    Node* row() const {
        NodePtr n = list_ ? list_->node() : nullptr;
        return n ? row_node(*n, index_, true) : nullptr;
    }
    QPointer<ListViewWidget> list_;
    int index_;
};

class ListAccessible : public QAccessibleWidget {
  public:
    explicit ListAccessible(ListViewWidget* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ListAccessible() override {
        for (QAccessible::Id id : std::as_const(rows_))
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override {
        NodePtr n = list()->node();
        return n ? row_count(*n) : 0;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        if (auto found = rows_.constFind(index); found != rows_.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* row = new RowAccessible(list(), index);
        rows_.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!list()->viewport()->rect().contains(at)) return nullptr;
        return child(list()->row_at(at.y()));
    }
    QAccessibleInterface* focusChild() const override {
        NodePtr n = list()->node();
        if (!n || !list()->hasFocus()) return nullptr;
        return child(list_state(*n).selected_index);
    }

  private:
    ListViewWidget* list() const { return static_cast<ListViewWidget*>(widget()); }
    mutable QHash<int, QAccessible::Id> rows_;
};

QAccessibleInterface* describe_list(const QString&, QObject* object) {
    if (auto* list = dynamic_cast<ListViewWidget*>(object)) return new ListAccessible(list);
    return nullptr;
}

// Tells a listening screen reader that the focus moved to the selected row.
void tell_selection(ListViewWidget* list, std::int32_t index) {
    if (!list->selection_moved(index) || !QAccessible::isActive() || index < 0 || !list->hasFocus()) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface* row = iface ? iface->child(index) : nullptr;
    if (!row) return;
    QAccessibleEvent focus(row, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(row, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
}

constexpr EnumName<bool> SELECTION_MODE[] = {{"None", false}, {"Single", true}};

constexpr Property LIST_VIEW_PROPERTIES[] = {
    property<&ListViewState::selected_index, index_value>("SelectedIndex"),
    {"SelectionMode",
     [](Node& n, const MarkupValue& v) {
         return enum_into(list_state(n).single_selection, v, SELECTION_MODE, "SelectionMode");
     }},
    property<&ListViewState::hscroll, scroll_bar_value>("ScrollViewer.HorizontalScrollBarVisibility"),
    property<&ListViewState::vscroll, scroll_bar_value>("ScrollViewer.VerticalScrollBarVisibility"),
};
constexpr Kind ANY_ELEMENT[] = {Kind::FrameworkElement};

// The list's rows as its items, while a row source makes them.
constexpr VirtualRows LIST_ROWS{
    .active = [](const Node& n) { return list_state(n).virtual_rows; },
    .size = [](const Node& n) { return static_cast<std::uint32_t>(list_state(n).row_count); },
    .get = [](Node& n, std::uint32_t index) -> NodePtr {
        if (index > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return nullptr;
        Node* row = row_node(n, static_cast<std::int32_t>(index), true);
        return row ? row->shared_from_this() : nullptr;
    },
    .index_of =
        [](const Node& n, const NodePtr& row, std::uint32_t& index) {
            for (const auto& [i, made] : list_state(n).made)
                if (made == row) {
                    index = static_cast<std::uint32_t>(i);
                    return true;
                }
            return false;
        },
    .end =
        [](Node& n) {
            auto& s = list_state(n);
            drop_made_rows(s);
            s.virtual_rows = false;
            s.row_count = 0;
            auto maker = std::move(s.make_row); // kept to the end of this call: it may be running
            s.make_row = nullptr;
            if (auto* w = dynamic_cast<ListViewWidget*>(n.widget.data())) w->forget_row_height();
            clear_selection(n);
            children_changed(n);
        },
};

} // namespace

int realized_rows(const Node& list) {
    auto* w = dynamic_cast<ListViewWidget*>(list.widget.data());
    return w ? w->realized_rows() : 0;
}

constinit const ElementType LIST_VIEW_TYPE{
    .name = "ListView",
    .kind = Kind::ListView,
    .base = Kind::Control,
    .abstract = false,
    .content = ContentKind::Children,
    .content_property = "Items",
    .items = ANY_ELEMENT,
    .properties = LIST_VIEW_PROPERTIES,
    .make_state = [] { return std::unique_ptr<ElementState>(new ListViewState); },
    .create =
        [](Node& n, QWidget* parent) {
            static const bool described = (QAccessible::installFactory(describe_list), true);
            (void)described;
            n.widget = new ListViewWidget(parent, n.shared_from_this());
            return n.widget.data();
        },
    .sync =
        [](Node& n) {
            auto* list = static_cast<ListViewWidget*>(n.widget.data());
            list->viewport()->update();
            tell_selection(list, list_state(n).selected_index);
        },
    .children_changed =
        [](Node& n) {
            if (n.widget) static_cast<ListViewWidget*>(n.widget.data())->rows_changed();
        },
    .finish_markup = [](Node& n) -> Error {
        const std::int32_t index = list_state(n).selected_index;
        if (index >= static_cast<std::int32_t>(n.children.size()))
            return "The SelectedIndex " + std::to_string(index) + " is out of range.";
        return std::nullopt;
    },
    .selected_index = [](Node& n) { return &list_state(n).selected_index; },
    .virtual_rows = &LIST_ROWS};

} // namespace detail

LARKSPAN_ACCEPTS(ListView)

using detail::ListViewState;
using detail::state_of;

UIElementCollection ListView::Items() const {
    return UIElementCollection(node_, detail::Slot::Children);
}
std::int32_t ListView::SelectedIndex() const {
    return node_ ? state_of<ListViewState>(*node_).selected_index : -1;
}
void ListView::SetRowSource(std::uint32_t count, std::function<UIElement(std::uint32_t index)> make) const {
    if (!node_) return;
    Node& n = *node_;
    auto& s = state_of<ListViewState>(n);
    for (auto& item : std::exchange(n.children, {}))
        detail::let_go(*item);
    detail::drop_made_rows(s);
    auto previous = std::move(s.make_row); // kept to the end of this call: it may be running
    s.virtual_rows = true;
    s.row_count = static_cast<std::int32_t>(
        std::min<std::uint32_t>(count, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    s.make_row = std::move(make);
    if (auto* w = dynamic_cast<detail::ListViewWidget*>(n.widget.data())) {
        w->forget_row_height();
        w->scroll_to_top();
        if (QAccessible::isActive()) {
            QAccessibleEvent reordered(w, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&reordered);
        }
    }
    detail::children_changed(n);
    detail::clear_selection(n);
}
void ListView::SetSelectedIndex(std::int32_t index) const {
    if (!node_) return;
    if (index < -1 || index >= detail::row_count(*node_)) index = -1;
    if (index == state_of<ListViewState>(*node_).selected_index) return;
    state_of<ListViewState>(*node_).selected_index = index;
    sync(*node_);
    SelectionChangedEventArgs args;
    raise(*node_, Event::SelectionChanged, &args);
}
UIElement ListView::SelectedItem() const {
    if (!node_) return {};
    Node* row = detail::row_node(*node_, state_of<ListViewState>(*node_).selected_index, true);
    return row ? UIElement(row->shared_from_this()) : UIElement{};
}
EventToken
ListView::SelectionChanged(std::function<void(const Object&, SelectionChangedEventArgs&)> handler) const {
    return on<SelectionChangedEventArgs, Object>(node_, Event::SelectionChanged, std::move(handler));
}

} // namespace larkspan::platform
