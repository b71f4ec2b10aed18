// The tab view: equal-width tabs with headers of any element, close buttons, an add button,
// a context menu on right click, and the selected tab's page below.
#include "platform/qt/theme.hpp"
#include "platform/qt/widgets.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace larkspan::platform::detail {

// Builds the widgets of a tab view from its node tree. rebuild() makes or reuses a header tab and
// a page for each child item, relayout_strip() places the tabs, the add button and the page area,
// and show_selected() shows the page at selected_index and hides the others. The widgets hold
// their nodes weakly and read the selection from the tabs node at paint time, so no second copy of
// it can go stale. The close and add buttons only raise events; the list of items is left to
// whoever handles them.
void show_flyout(Node& flyout, QWidget* anchor, QPoint global); // windows.cpp

namespace {

constexpr int STRIP_HEIGHT = 36;

// A flat button that draws one glyph centred at a fixed size, with a faint rounded fill behind it
// while the mouse is over it.
class IconButton : public QAbstractButton {
  public:
    IconButton(QWidget* parent, std::string glyph, int icon_size)
        : QAbstractButton(parent), glyph_(std::move(glyph)), size_(icon_size) {
        setCursor(Qt::ArrowCursor);
        // Clicking the button must not pull the keyboard focus away from the control that has it.
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return QSize(size_ + 16, size_ + 16); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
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

// One header in the strip. It lays out its header and close button by hand in resizeEvent(), and
// finds out whether it is selected by asking the tabs node.
class TabWidget : public QWidget {
  public:
    TabWidget(QWidget* parent, const NodePtr& item, const NodePtr& tabs)
        : QWidget(parent), item_(item), tabs_(tabs), header_(new QWidget(this)),
          close_(new IconButton(this, "\xee\x9c\x91", 10)) {
        // Mouse events pass through the header and its children to the tab itself, so a click on
        // the header text still reaches mousePressEvent().
        header_->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout_ = new XamlLayout(header_, item, XamlLayout::Mode::Single);
        layout_->set_use_padding(false);
        close_->setObjectName(QStringLiteral("CloseButton"));
        close_->setToolTip(QStringLiteral("Close tab"));
        QObject::connect(close_, &QAbstractButton::clicked, this, [this] {
            // The locked pointers keep both nodes alive while the handlers run, even if a handler
            // drops the item. The args live on the stack, so they are valid only during the raise.
            NodePtr tabs = tabs_.lock();
            NodePtr item = item_.lock();
            if (!tabs || !item) return;
            TabViewTabCloseRequestedEventArgs args{TabViewItem(item)};
            detail::raise(*tabs, Event::TabCloseRequested, &args);
        });
    }

    // Passing null empties the header. A given widget is moved under header_ and shown explicitly,
    // since Qt hides a widget when its parent changes.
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
        // The header stops 4 px before the close button. In a tab 240 wide the button starts at
        // 208 and the header covers 10 to 204; very narrow tabs get a header of width 0, not a
        // negative one.
        header_->setGeometry(10, 0, std::max(0, width() - close - 18), height());
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        NodePtr tabs = tabs_.lock();
        NodePtr item = item_.lock();
        if (!tabs || !item) return;
        if (event->button() == Qt::LeftButton) {
            // Selection goes through the public TabView handle rather than being written to the
            // node here. A right click opens the item's flyout, if it has one, without selecting
            // the tab.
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
        // The index is range-checked before use because it can be negative when nothing is
        // selected, or lie past the end of the children. Comparing the node itself means a tab
        // needs no index of its own.
        const bool selected = tabs->selected_index >= 0 &&
                              tabs->selected_index < static_cast<int>(tabs->children.size()) &&
                              tabs->children[static_cast<std::size_t>(tabs->selected_index)] == item;
        if (selected) {
            QPainterPath path;
            // The shape reaches 8 px below the widget, so the lower rounded corners are clipped
            // away and the tab meets the page with a straight edge. Its colours match those in
            // TabViewWidget::paintEvent(); change them together.
            path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 8), 8, 8);
            p.fillPath(path, dark_theme() ? QColor(0x28, 0x28, 0x28) : QColor(0xFB, 0xFB, 0xFB));
        } else if (underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(2, 3, -2, -3), 6, 6);
            p.fillPath(path, dark_theme() ? QColor(255, 255, 255, 12) : QColor(0, 0, 0, 10));
        } else {
            // A tab that is neither selected nor hovered gets only a thin separator at its right
            // edge.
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

} // namespace

// add_ is created as a child of strip_, so strip_ has to be initialised before it.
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

QWidget* TabViewWidget::tab_widget(int index) const {
    return index >= 0 && index < static_cast<int>(tabs_.size()) ? tabs_[static_cast<std::size_t>(index)]
                                                                : nullptr;
}

// Brings the widgets in line with the node's children and can be run repeatedly: existing tabs,
// pages, headers and contents are kept, and only absent ones are made. tabs_ is refilled in child
// order, which is the order relayout_strip() places them in.
void TabViewWidget::rebuild() {
    NodePtr n = node_.lock();
    if (!n) return;
    tabs_.clear();
    for (auto& item : n->children) {
        // The cast relies on tab_button holding nothing but a TabWidget.
        auto* tab = static_cast<TabWidget*>(item->tab_button.data());
        if (!tab) {
            tab = new TabWidget(strip_, item, n);
            item->tab_button = tab;
            tab->setObjectName(QStringLiteral("Tab"));
            // A child added to a parent that is already visible stays hidden until it is shown.
            tab->show();
        }
        // The item's own widget is its page, holding its content.
        if (!item->widget) {
            auto* page = new QWidget(pages_);
            new XamlLayout(page, item, XamlLayout::Mode::Single);
            if (!item->name.empty()) page->setObjectName(qs(item->name));
            // New pages start hidden; show_selected() at the end reveals the right one.
            page->hide();
            item->widget = page;
        }
        // A header without a widget is new and is realized here; one that has a widget is left
        // where it is. The content below follows the same rule.
        if (item->header && !item->header->layout_widget()) {
            QWidget* header = realize(*item->header, tab->header_host());
            tab->set_header(header, item->header);
        } else if (!item->header) {
            tab->set_header(nullptr, {});
        }
        // Relies on the page's layout being the XamlLayout created along with it above.
        auto* page_layout = static_cast<XamlLayout*>(item->widget->layout());
        if (item->content && !item->content->layout_widget()) {
            QWidget* content = realize(*item->content, item->widget);
            page_layout->set_children({{content, item->content}});
        } else if (!item->content) {
            page_layout->set_children({});
        }
        tabs_.push_back(tab);
    }
    // The strip goes first because it sizes pages_, whose rectangle show_selected() gives to the
    // selected page.
    relayout_strip();
    show_selected();
}

void TabViewWidget::relayout_strip() {
    NodePtr n = node_.lock();
    if (!n) return;
    // Left and right padding narrow only the strip, and top padding moves both strip and pages
    // down; the pages keep the full width.
    const QMargins pad(static_cast<int>(n->padding.left), static_cast<int>(n->padding.top),
                       static_cast<int>(n->padding.right), static_cast<int>(n->padding.bottom));
    strip_->setGeometry(pad.left(), pad.top(), std::max(0, width() - pad.left() - pad.right()), STRIP_HEIGHT);
    pages_->setGeometry(0, pad.top() + STRIP_HEIGHT, width(),
                        std::max(0, height() - pad.top() - STRIP_HEIGHT));
    const int add_width = n->add_tab_visible ? 40 : 0;
    add_->setVisible(n->add_tab_visible);
    const int count = static_cast<int>(tabs_.size());
    const int room = std::max(0, strip_->width() - add_width - 4);
    // Tabs share the room equally within 48 to 240 px. With a strip of 800 and the add button
    // shown, room is 756: five tabs get 151 each, while three would get 252 and are held to 240.
    // The count check avoids dividing by zero.
    const int tab_width = count > 0 ? std::clamp(room / count, 48, 240) : 0;
    int x = 0;
    for (QWidget* tab : tabs_) {
        const int w = n->equal_tabs ? tab_width : std::clamp(tab->sizeHint().width(), 48, 240);
        tab->setGeometry(x, 0, w, STRIP_HEIGHT);
        x += w;
        tab->update();
    }
    // The add button follows the last tab; its 2 px gap and 36 px width fit the 40 px set aside
    // above.
    add_->setGeometry(x + 2, 2, 36, STRIP_HEIGHT - 4);
}

// Only the selected page is resized, so a hidden page gets its current size when it is next
// selected. With an index of -1 no page matches and all are hidden.
void TabViewWidget::show_selected() {
    NodePtr n = node_.lock();
    if (!n) return;
    for (std::size_t i = 0; i < n->children.size(); ++i) {
        Node& item = *n->children[i];
        if (item.tab_button) item.tab_button->update();
        QWidget* page = item.widget;
        // An item that has not been through rebuild() yet has no page.
        if (!page) continue;
        if (static_cast<int>(i) == n->selected_index) {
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

// Does nothing when the node has no widget yet or its widget is of another class, as the cast then
// gives null.
void tab_selection_changed(Node& tabs) {
    if (auto* w = dynamic_cast<TabViewWidget*>(tabs.widget.data())) w->show_selected();
}

} // namespace larkspan::platform::detail
