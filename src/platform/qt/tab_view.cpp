// The tab view: equal-width tabs with headers of any element, close buttons, an add button,
// a context menu on right click, and the selected tab's page below.
#include "platform/qt/tab_view.hpp"

#include "platform/qt/framework.hpp"
#include "platform/qt/layout.hpp"
#include "platform/qt/menus.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"

#include <QAbstractButton>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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

struct TabViewState : ElementState {
    std::int32_t selected_index = -1;
    bool add_tab_visible = true, equal_tabs = false;
};

struct TabItemState : ElementState {
    bool selected = false;
};

TabViewState& tab_state(Node& n) {
    return state_of<TabViewState>(n);
}

constexpr int STRIP_HEIGHT = 36;

// The toolkit keeps a widget "under the mouse" from its last enter until its leave; a tab that the
// strip moves or shrinks away from a resting cursor gets no leave, so hover is also checked against
// where the cursor is.
bool under_cursor(const QWidget& widget) {
    return widget.underMouse() && widget.rect().contains(widget.mapFromGlobal(QCursor::pos()));
}

class IconButton : public QAbstractButton {
  public:
    IconButton(QWidget* parent, std::string glyph, int icon_size)
        : QAbstractButton(parent), glyph_(std::move(glyph)), size_(icon_size) {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return QSize(size_ + 16, size_ + 16); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (under_cursor(*this)) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
            p.fillPath(path, dark_theme() ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 14));
        }
        const QRectF r((width() - size_) / 2.0, (height() - size_) / 2.0, size_, size_);
        paint_glyph(p, r, glyph_, palette().color(QPalette::ButtonText));
    }

  private:
    std::string glyph_;
    int size_;
};

class TabWidget : public QWidget {
  public:
    TabWidget(QWidget* parent, const NodePtr& item, const NodePtr& tabs)
        : QWidget(parent), item_(item), tabs_(tabs), header_(new QWidget(this)),
          close_(new IconButton(this, "\xee\x9c\x91", 10)) {
        header_->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout_ = new XamlLayout(header_, item, XamlLayout::Mode::Single);
        layout_->set_use_padding(false);
        close_->setObjectName(QStringLiteral("CloseButton"));
        close_->setToolTip(QStringLiteral("Close tab"));
        QObject::connect(close_, &QAbstractButton::clicked, this, [this] {
            NodePtr tabs = tabs_.lock();
            NodePtr item = item_.lock();
            if (!tabs || !item) return;
            TabViewTabCloseRequestedEventArgs args{TabViewItem(item)};
            detail::raise(*tabs, Event::TabCloseRequested, &args);
        });
    }

    void set_header(QWidget* header, const std::weak_ptr<Node>& node) {
        if (header) {
            header->setParent(header_);
            header->show();
            layout_->set_children({{header, node}});
        } else {
            layout_->set_children({});
        }
    }
    QWidget* header_host() const { return header_; }

    void resizeEvent(QResizeEvent*) override {
        const int close = 28;
        close_->setGeometry(width() - close - 4, (height() - close) / 2, close, close);
        header_->setGeometry(10, 0, std::max(0, width() - close - 18), height());
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        NodePtr tabs = tabs_.lock();
        NodePtr item = item_.lock();
        if (!tabs || !item) return;
        if (event->button() == Qt::LeftButton) {
            TabView(tabs).SetSelectedItem(TabViewItem(item));
        } else if (event->button() == Qt::RightButton) {
            if (item->context_flyout)
                show_flyout(*item->context_flyout, this, event->globalPosition().toPoint());
        }
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

    void paintEvent(QPaintEvent*) override {
        NodePtr tabs = tabs_.lock();
        NodePtr item = item_.lock();
        if (!tabs || !item) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected =
            tab_state(*tabs).selected_index >= 0 &&
            tab_state(*tabs).selected_index < static_cast<int>(tabs->children.size()) &&
            tabs->children[static_cast<std::size_t>(tab_state(*tabs).selected_index)] == item;
        if (selected) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 8), 8, 8);
            p.fillPath(path, dark_theme() ? QColor(0x28, 0x28, 0x28) : QColor(0xFB, 0xFB, 0xFB));
        } else if (under_cursor(*this)) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(2, 3, -2, -3), 6, 6);
            p.fillPath(path, dark_theme() ? QColor(255, 255, 255, 12) : QColor(0, 0, 0, 10));
        } else {
            p.setPen(QPen(palette().color(QPalette::Mid), 1));
            p.drawLine(QPointF(width() - 0.5, 10), QPointF(width() - 0.5, height() - 10));
        }
    }

  private:
    std::weak_ptr<Node> item_, tabs_;
    QWidget* header_;
    IconButton* close_;
    XamlLayout* layout_;
};

// TabView: a strip of equal tabs with close buttons and an add button over the selected page.
class TabViewWidget : public QWidget {
  public:
    TabViewWidget(QWidget* parent, const NodePtr& node);
    void rebuild();
    void show_selected();
    void relayout_strip();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
    QWidget* strip_;
    QWidget* pages_;
    QAbstractButton* add_;
    std::vector<QWidget*> tabs_;
};

TabViewWidget::TabViewWidget(QWidget* parent, const NodePtr& node)
    : QWidget(parent), node_(node), strip_(new QWidget(this)), pages_(new QWidget(this)),
      add_(new IconButton(strip_, "\xee\x9c\x90", 12)) {
    add_->setObjectName(QStringLiteral("AddTabButton"));
    add_->setToolTip(QStringLiteral("Add tab"));
    QObject::connect(add_, &QAbstractButton::clicked, this, [this] {
        NodePtr n = node_.lock();
        if (!n) return;
        detail::raise(*n, Event::AddTabButtonClick, nullptr);
    });
}

void TabViewWidget::rebuild() {
    NodePtr n = node_.lock();
    if (!n) return;
    tabs_.clear();
    for (auto& item : n->children) {
        auto* tab = static_cast<TabWidget*>(item->tab_button.data());
        if (!tab) {
            tab = new TabWidget(strip_, item, n);
            item->tab_button = tab;
            tab->setObjectName(QStringLiteral("Tab"));
            tab->show();
        }
        // The item's own widget is its page, holding its content.
        if (!item->widget) {
            auto* page = new QWidget(pages_);
            new XamlLayout(page, item, XamlLayout::Mode::Single);
            if (!item->name.empty()) page->setObjectName(qs(item->name));
            page->hide();
            item->widget = page;
        }
        if (item->header && !item->header->layout_widget()) {
            QWidget* header = realize(*item->header, tab->header_host());
            tab->set_header(header, item->header);
        } else if (!item->header) {
            tab->set_header(nullptr, {});
        }
        auto* page_layout = static_cast<XamlLayout*>(item->widget->layout());
        if (item->content && !item->content->layout_widget()) {
            QWidget* content = realize(*item->content, item->widget);
            page_layout->set_children({{content, item->content}});
        } else if (!item->content) {
            page_layout->set_children({});
        }
        tabs_.push_back(tab);
    }
    relayout_strip();
    show_selected();
}

void TabViewWidget::relayout_strip() {
    NodePtr n = node_.lock();
    if (!n) return;
    const QMargins pad(static_cast<int>(n->padding.left), static_cast<int>(n->padding.top),
                       static_cast<int>(n->padding.right), static_cast<int>(n->padding.bottom));
    strip_->setGeometry(pad.left(), pad.top(), std::max(0, width() - pad.left() - pad.right()), STRIP_HEIGHT);
    pages_->setGeometry(0, pad.top() + STRIP_HEIGHT, width(),
                        std::max(0, height() - pad.top() - STRIP_HEIGHT));
    const int add_width = tab_state(*n).add_tab_visible ? 40 : 0;
    add_->setVisible(tab_state(*n).add_tab_visible);
    const int count = static_cast<int>(tabs_.size());
    const int room = std::max(0, strip_->width() - add_width - 4);
    const int tab_width = count > 0 ? std::clamp(room / count, 48, 240) : 0;
    int x = 0;
    for (QWidget* tab : tabs_) {
        const int w = tab_state(*n).equal_tabs ? tab_width : std::clamp(tab->sizeHint().width(), 48, 240);
        tab->setGeometry(x, 0, w, STRIP_HEIGHT);
        x += w;
        tab->update();
    }
    add_->setGeometry(x + 2, 2, 36, STRIP_HEIGHT - 4);
}

void TabViewWidget::show_selected() {
    NodePtr n = node_.lock();
    if (!n) return;
    for (std::size_t i = 0; i < n->children.size(); ++i) {
        Node& item = *n->children[i];
        if (item.tab_button) item.tab_button->update();
        QWidget* page = item.widget;
        if (!page) continue;
        if (static_cast<int>(i) == tab_state(*n).selected_index) {
            page->setGeometry(pages_->rect());
            page->show();
        } else {
            page->hide();
        }
    }
}

void TabViewWidget::resizeEvent(QResizeEvent*) {
    relayout_strip();
    show_selected();
}

void TabViewWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(pages_->geometry(), dark_theme() ? QColor(0x28, 0x28, 0x28) : QColor(0xFB, 0xFB, 0xFB));
}

void tab_selection_changed(Node& tabs) {
    if (auto* w = dynamic_cast<TabViewWidget*>(tabs.widget.data())) w->show_selected();
}

constexpr EnumName<bool> TAB_WIDTH_MODE[] = {{"Equal", true}, {"SizeToContent", false}, {"Compact", false}};

constexpr Property TAB_VIEW_PROPERTIES[] = {
    property<&TabViewState::selected_index, index_value>("SelectedIndex"),
    property<&TabViewState::add_tab_visible, bool_value>("IsAddTabButtonVisible"),
    {"TabWidthMode",
     [](Node& n, const MarkupValue& v) {
         return enum_into(tab_state(n).equal_tabs, v, TAB_WIDTH_MODE, "TabWidthMode");
     }},
};
constexpr Property TAB_VIEW_ITEM_PROPERTIES[] = {
    {"Content", content_value},
    property<&TabItemState::selected, bool_value>("IsSelected"),
};
constexpr Kind TAB_ITEMS[] = {Kind::TabViewItem};
constexpr std::string_view TAB_VIEW_ITEM_SLOTS[] = {"Header"};

// A markup's SelectedIndex is within the tabs; without one the first tab is selected.
Error finish_tab_view(Node& n) {
    auto& s = tab_state(n);
    if (s.selected_index >= static_cast<std::int32_t>(n.children.size()))
        return "The SelectedIndex " + std::to_string(s.selected_index) + " is out of range.";
    if (s.selected_index < 0 && !n.children.empty()) s.selected_index = 0;
    return std::nullopt;
}

void rebuild_tabs(Node& tabs) {
    if (tabs.kind == Kind::TabView && tabs.widget) static_cast<TabViewWidget*>(tabs.widget.data())->rebuild();
}

} // namespace

constinit const ElementType TAB_VIEW_TYPE{
    .name = "TabView",
    .kind = Kind::TabView,
    .base = Kind::Control,
    .abstract = false,
    .content = ContentKind::Children,
    .content_property = "TabItems",
    .items = TAB_ITEMS,
    .properties = TAB_VIEW_PROPERTIES,
    .make_state = [] { return std::unique_ptr<ElementState>(new TabViewState); },
    .create =
        [](Node& n, QWidget* parent) {
            n.widget = new TabViewWidget(parent, n.shared_from_this());
            return n.widget.data();
        },
    .sync = [](Node& n) { static_cast<TabViewWidget*>(n.widget.data())->relayout_strip(); },
    .children_changed = rebuild_tabs,
    .finish_markup = finish_tab_view,
    .selected_index = [](Node& n) { return &tab_state(n).selected_index; },
    .after_reselect = tab_selection_changed,
    .select_neighbour = true};
constinit const ElementType TAB_VIEW_ITEM_TYPE{
    .name = "TabViewItem",
    .kind = Kind::TabViewItem,
    .base = Kind::Control,
    .abstract = false,
    .content = ContentKind::Single,
    .content_property = "Content",
    .element_slots = TAB_VIEW_ITEM_SLOTS,
    .properties = TAB_VIEW_ITEM_PROPERTIES,
    .make_state = [] { return std::unique_ptr<ElementState>(new TabItemState); },
    .sync =
        [](Node& n) {
            if (n.widget) n.widget->update();
        },
    .children_changed =
        [](Node& n) {
            if (NodePtr tabs = n.parent.lock()) rebuild_tabs(*tabs);
        },
    .common_sync = false};

} // namespace detail

LARKSPAN_ACCEPTS(TabViewItem)
LARKSPAN_ACCEPTS(TabView)

using detail::state_of;
using detail::TabViewState;

TabViewItem TabViewItem::create() {
    return TabViewItem(std::make_shared<Node>(Kind::TabViewItem));
}
Object TabViewItem::Header() const {
    return node_ ? Object(node_->header) : Object();
}
void TabViewItem::SetHeader(const Object& header) const {
    if (node_) detail::set_slot(*node_, node_->header, header.node());
}
Object TabViewItem::Content() const {
    return node_ ? Object(node_->content) : Object();
}
void TabViewItem::SetContent(const Object& content) const {
    if (node_) detail::set_slot(*node_, node_->content, content.node());
}

ItemCollection TabView::TabItems() const {
    return ItemCollection(node_, detail::Slot::Children);
}
Object TabView::SelectedItem() const {
    if (!node_ || state_of<TabViewState>(*node_).selected_index < 0 ||
        state_of<TabViewState>(*node_).selected_index >= static_cast<std::int32_t>(node_->children.size()))
        return {};
    return Object(node_->children[static_cast<std::size_t>(state_of<TabViewState>(*node_).selected_index)]);
}
void TabView::SetSelectedItem(const Object& item) const {
    if (!node_) return;
    std::uint32_t index = 0;
    if (!item) {
        SetSelectedIndex(-1);
        return;
    }
    if (detail::collection_index_of(node_, detail::Slot::Children, item.node(), index))
        SetSelectedIndex(static_cast<std::int32_t>(index));
}
std::int32_t TabView::SelectedIndex() const {
    return node_ ? state_of<TabViewState>(*node_).selected_index : -1;
}
void TabView::SetSelectedIndex(std::int32_t index) const {
    if (!node_) return;
    if (index < -1 || index >= static_cast<std::int32_t>(node_->children.size())) return;
    if (index == state_of<TabViewState>(*node_).selected_index) return;
    state_of<TabViewState>(*node_).selected_index = index;
    detail::tab_selection_changed(*node_);
    sync(*node_);
    SelectionChangedEventArgs args;
    raise(*node_, Event::SelectionChanged, &args);
}
EventToken
TabView::SelectionChanged(std::function<void(const Object&, SelectionChangedEventArgs&)> handler) const {
    return on<SelectionChangedEventArgs, Object>(node_, Event::SelectionChanged, std::move(handler));
}
EventToken TabView::AddTabButtonClick(std::function<void(const TabView&, const Object&)> handler) const {
    if (!node_ || !handler) return {};
    return EventToken{detail::add_handler(
        *node_, Event::AddTabButtonClick,
        [h = std::move(handler)](const Object& sender, void*) { h(TabView(sender.node()), Object()); })};
}
EventToken TabView::TabCloseRequested(
    std::function<void(const TabView&, TabViewTabCloseRequestedEventArgs&)> handler) const {
    return on<TabViewTabCloseRequestedEventArgs, TabView>(node_, Event::TabCloseRequested,
                                                          std::move(handler));
}

} // namespace larkspan::platform
