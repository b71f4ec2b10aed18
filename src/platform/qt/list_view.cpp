// ListView: realizes only the rows in view, all of one height (that of the first row), so a list of
// hundreds of history rows costs the widgets of a screenful.
#include "platform/qt/list_view.hpp"

#include "platform/qt/framework.hpp"
#include "platform/qt/keys.hpp"
#include "platform/qt/layout.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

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
};

ListViewState& list_state(Node& n) {
    return state_of<ListViewState>(n);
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
    int row_at(int y) const;
    void open_row_at(int y); // a double click at that height of the viewport
    void select(int index);
    int row_height();
    std::weak_ptr<Node> node_;
    int row_height_ = 0;
    int measured_width_ = -1;
    bool pending_ = false;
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
    const int count = static_cast<int>(n->children.size());
    int index = list_state(*n).selected_index;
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
            n.widget = new ListViewWidget(parent, n.shared_from_this());
            return n.widget.data();
        },
    .sync = [](Node& n) { static_cast<ListViewWidget*>(n.widget.data())->viewport()->update(); },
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
    .selected_index = [](Node& n) { return &list_state(n).selected_index; }};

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
void ListView::SetSelectedIndex(std::int32_t index) const {
    if (!node_) return;
    if (index < -1 || index >= static_cast<std::int32_t>(node_->children.size())) index = -1;
    if (index == state_of<ListViewState>(*node_).selected_index) return;
    state_of<ListViewState>(*node_).selected_index = index;
    sync(*node_);
    SelectionChangedEventArgs args;
    raise(*node_, Event::SelectionChanged, &args);
}
UIElement ListView::SelectedItem() const {
    if (!node_ || state_of<ListViewState>(*node_).selected_index < 0 ||
        state_of<ListViewState>(*node_).selected_index >= static_cast<std::int32_t>(node_->children.size()))
        return {};
    return UIElement(
        node_->children[static_cast<std::size_t>(state_of<ListViewState>(*node_).selected_index)]);
}
EventToken
ListView::SelectionChanged(std::function<void(const Object&, SelectionChangedEventArgs&)> handler) const {
    return on<SelectionChangedEventArgs, Object>(node_, Event::SelectionChanged, std::move(handler));
}

} // namespace larkspan::platform
