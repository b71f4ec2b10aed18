// The tab view: equal-width tabs with headers of any element, close buttons, an add button,
// a context menu on right click, and the selected tab's page below.
#include "platform/qt/tab_view.hpp"

#include "platform/qt/framework.hpp"
#include "platform/qt/layout.hpp"
#include "platform/qt/menus.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/text_view_accessible.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"
#include "platform/translation.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QShortcut>
#include <QToolButton>
#include <QWheelEvent>

#include <tuple>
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

// Shows a strip of tabs above a stack of pages, with the selected item's page on screen. A change
// of children runs rebuild, which makes missing widgets, places the strip and then shows the page.
// Tab clicks and shortcuts go through TabView's setters, which store the index, show the page and
// raise SelectionChanged. Adding and closing just raise events, and the handlers decide what
// happens. Layouts that move tabs are counted against the last press to reject false double
// clicks, and each item remembers its last focused control so that its page can give the focus
// back.
struct TabViewState : ElementState {
    std::int32_t selected_index = -1;
    bool add_tab_visible = true, equal_tabs = false;
};

struct TabItemState : ElementState {
    bool selected = false;
    // Becomes null by itself when the control is deleted; focus_page then looks for another one.
    QPointer<QWidget> last_focus; // the control of its page that last had the focus
};

TabViewState& tab_state(Node& n) {
    return state_of<TabViewState>(n);
}

constexpr int STRIP_HEIGHT = 36;
// Below this a title no longer reads; more tabs than fit scroll instead.
constexpr int MIN_TAB_WIDTH = 140, MAX_TAB_WIDTH = 240, ARROW_WIDTH = 28;

// The toolkit keeps a widget "under the mouse" from its last enter until its leave; a tab that the
// strip moves or shrinks away from a resting cursor gets no leave, so hover is also checked against
// where the cursor is.
bool under_cursor(const QWidget& widget) {
    return widget.underMouse() && widget.rect().contains(widget.mapFromGlobal(QCursor::pos()));
}

// A flat button that paints one glyph. It refuses the focus, so closing or adding a tab does not
// take it out of the page.
class IconButton : public QAbstractButton {
  public:
    IconButton(QWidget* parent, std::string glyph, int icon_size)
        : QAbstractButton(parent), glyph_(std::move(glyph)), size_(icon_size) {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // A glyph of 10 asks for 26 by 26. The tab and the strip set the geometry themselves, so this
    // hint does not decide the size there.
    QSize sizeHint() const override { return QSize(size_ + 16, size_ + 16); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (under_cursor(*this)) {
            QPainterPath path; // the whole button: what takes the click is what shows
            path.addRoundedRect(QRectF(rect()), 4, 4);
            p.fillPath(path, dark_theme() ? QColor(255, 255, 255, 20) : QColor(0, 0, 0, 14));
        }
        // Centres the glyph whatever the button's size: one of 10 in a button 22 wide starts at 6.
        const QRectF r((width() - size_) / 2.0, (height() - size_) / 2.0, size_, size_);
        paint_glyph(p, r, glyph_, palette().color(QPalette::ButtonText));
    }

  private:
    std::string glyph_;
    int size_;
};

// One tab of the strip, with its header and close button. It stores no selection of its own but
// compares its item with the tab view's selected index when painting.
class TabWidget : public QWidget {
  public:
    TabWidget(QWidget* parent, const NodePtr& item, const NodePtr& tabs)
        : QWidget(parent), item_(item), tabs_(tabs), header_(new QWidget(this)),
          close_(new IconButton(this, "\xee\x9c\x91", 10)) {
        // Presses on the header fall through to the tab, so clicking the title selects it like the
        // space around it.
        header_->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout_ = new XamlLayout(header_, item, XamlLayout::Mode::Single);
        // The page's layout is made for the same item in rebuild; the header is placed without the
        // item's padding.
        layout_->set_use_padding(false);
        close_->setObjectName(QStringLiteral("CloseButton"));
        close_->setToolTip(qs(translate("Close tab"))); // the control's own texts, in the user's language
        close_->setAccessibleName(close_->toolTip()); // a glyph has no text of its own
        mark_page_tab(this);
        QObject::connect(close_, &QAbstractButton::clicked, this, [this] {
            // Locking both keeps the nodes alive during the event, even if a handler removes the
            // item from the tab view.
            NodePtr tabs = tabs_.lock();
            NodePtr item = item_.lock();
            if (!tabs || !item) return;
            TabViewTabCloseRequestedEventArgs args{TabViewItem(item)};
            detail::raise(*tabs, Event::TabCloseRequested, &args);
        });
    }

    // Puts a realized header into the tab, or empties the tab when given null.
    void set_header(QWidget* header, const std::weak_ptr<Node>& node) {
        if (header) {
            header->setParent(header_);
            // Changing a widget's parent hides it, so it has to be shown again.
            header->show();
            layout_->set_children({{header, node}});
        } else {
            layout_->set_children({});
        }
    }
    QWidget* header_host() const { return header_; }
    QWidget* close_button() const { return close_; }

    void resizeEvent(QResizeEvent*) override {
        // In a tab of 140 by 36 the button sits at x 111, y 7. The header runs from 10 to 107,
        // which leaves 4 between them.
        const int close = 22;
        close_->setGeometry(width() - close - 7, (height() - close) / 2, close, close);
        header_->setGeometry(10, 0, std::max(0, width() - close - 21), height());
    }

  protected:
    // The full header as a tooltip: an elided title still reads in full.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            NodePtr item = item_.lock();
            const QString text = item && item->header ? qs(shown_texts(*item->header)) : QString();
            // Set just before the base class shows it, so the tooltip follows the present header.
            // Without a header the text is empty and no tooltip appears.
            setToolTip(text);
        }
        return QWidget::event(event);
    }
    // The tab gets the release even when the mouse has left it, so the position is checked: moving
    // away before letting go calls the close off.
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A middle click closes the tab, as on every desktop.
        if (event->button() != Qt::MiddleButton || !rect().contains(event->position().toPoint())) return;
        NodePtr tabs = tabs_.lock();
        NodePtr item = item_.lock();
        if (!tabs || !item) return;
        TabViewTabCloseRequestedEventArgs args{TabViewItem(item)};
        detail::raise(*tabs, Event::TabCloseRequested, &args);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override; // after the tab view
    // Selection happens on the press, not the release. A right press opens the item's menu without
    // selecting the tab, and a middle press waits for its release.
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
    // A plain widget is not repainted when the mouse enters or leaves, and the hover is part of
    // this tab's own painting.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

    void paintEvent(QPaintEvent*) override {
        NodePtr tabs = tabs_.lock();
        NodePtr item = item_.lock();
        if (!tabs || !item) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The index can be -1 and is not trusted to lie within the children, so its range is
        // checked before it is used.
        const bool selected =
            tab_state(*tabs).selected_index >= 0 &&
            tab_state(*tabs).selected_index < static_cast<int>(tabs->children.size()) &&
            tabs->children[static_cast<std::size_t>(tab_state(*tabs).selected_index)] == item;
        if (selected) {
            QPainterPath path;
            // The shape reaches 8 below the tab, where it is cut off. The top corners are round
            // and the bottom runs straight into the page, which is painted in the same colour.
            path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 8), 8, 8);
            p.fillPath(path, dark_theme() ? QColor(0x28, 0x28, 0x28) : QColor(0xFB, 0xFB, 0xFB));
        } else if (under_cursor(*this)) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()).adjusted(2, 3, -2, -3), 6, 6);
            p.fillPath(path, dark_theme() ? QColor(255, 255, 255, 12) : QColor(0, 0, 0, 10));
        } else {
            // A thin line divides a tab at rest from the next one. The half pixel puts it in the
            // middle of the last column, so it stays one pixel wide.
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
    // Whether the tabs or the add button moved since the last press in the strip: the two clicks
    // of a double click then fell on different things (the first added, closed or scrolled in a tab).
    bool strip_moved_since_press() const { return moves_ != moves_at_press_; }
    // Presses on the strip's parts are counted (see strip_moved_since_press).
    void watch_presses(QWidget* part) { part->installEventFilter(this); }
    // The item whose page holds `w`, or null.
    Node* item_holding(const QWidget* w) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    std::weak_ptr<Node> node_;
    QWidget* strip_;
    QWidget* pages_;
    QAbstractButton* add_;
    // In the order of the node's children, so the selected index also finds the tab here. Qt's
    // parent owns the widgets.
    std::vector<QWidget*> tabs_;
    QPointer<QWidget> shown_; // the page on screen
    // The toolkit moved the focus out of the shown page because the page went away (its tab
    // closed); the next page shown takes it back.
    bool focus_dropped_ = false;
    QWidget* viewport_;       // the tabs' window in the strip, scrolled by `scroll_`
    QToolButton *left_, *right_;
    // How far the tabs are shifted to the left, and their total width. relayout_strip keeps the
    // shift between 0 and what does not fit.
    int scroll_ = 0, content_width_ = 0;
    std::uint64_t moves_ = 0, moves_at_press_ = 0; // layouts that moved the tabs or the add button
    void scroll_by(int dx);
    void reveal_selected();

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focus_page(Node& item);
    void step_selection(int step);
};

TabViewWidget::TabViewWidget(QWidget* parent, const NodePtr& node)
    : QWidget(parent), node_(node), strip_(new QWidget(this)), pages_(new QWidget(this)),
      add_(new IconButton(strip_, "\xee\x9c\x90", 12)), viewport_(new QWidget(strip_)),
      left_(new QToolButton(strip_)), right_(new QToolButton(strip_)) {
    // Both arrows start hidden; relayout_strip shows them when the tabs do not fit.
    for (auto [button, arrow, name, tip] :
         {std::tuple{left_, Qt::LeftArrow, "ScrollTabsLeft", "Scroll tabs left"},
          std::tuple{right_, Qt::RightArrow, "ScrollTabsRight", "Scroll tabs right"}}) {
        button->setArrowType(arrow);
        button->setAutoRaise(true);
        // Holding an arrow down repeats its click, and so keeps scrolling.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(qs(translate(tip)));
        button->setAccessibleName(button->toolTip());
        button->hide();
    }
    // Each click moves the tabs by half the least tab width, 70.
    QObject::connect(left_, &QToolButton::clicked, this, [this] { scroll_by(-MIN_TAB_WIDTH / 2); });
    QObject::connect(right_, &QToolButton::clicked, this, [this] { scroll_by(MIN_TAB_WIDTH / 2); });
    // A press is delivered to the part under the mouse, so a filter on the tab view alone would
    // miss those on its children. Tabs and their close buttons are added in rebuild.
    for (QWidget* part : std::initializer_list<QWidget*>{this, strip_, viewport_, add_, left_, right_})
        watch_presses(part);
    add_->setObjectName(QStringLiteral("AddTabButton"));
    add_->setToolTip(qs(translate("Add tab")));
    add_->setAccessibleName(add_->toolTip());
    // No tab is made here; the handler of the event adds one if it wants to.
    QObject::connect(add_, &QAbstractButton::clicked, this, [this] {
        NodePtr n = node_.lock();
        if (!n) return;
        detail::raise(*n, Event::AddTabButtonClick, nullptr);
    });
    // Each page remembers its control that last had the focus, to give it back when shown again.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (Node* item = item_holding(now)) state_of<TabItemState>(*item).last_focus = now;
        // Four things must hold: the focus was in the shown page, that page is no longer visible,
        // something else has the focus now, and that lies outside this tab view.
        if (old && shown_ && shown_->isAncestorOf(old) && !shown_->isVisible() && now && !isAncestorOf(now))
            focus_dropped_ = true;
    });
    // The keys of every tabbed desktop program; they act wherever the focus is in the tab view.
    const std::pair<QKeySequence, int> steps[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1}, {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    // Shift with Tab can arrive as Backtab, so stepping back is bound under both.
    for (const auto& [keys, step] : steps) {
        auto* shortcut = new QShortcut(keys, this);
        // Acts while the window around this view is active, whichever of its controls has the
        // focus.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, this, [this, step = step] { step_selection(step); });
    }
}

Node* TabViewWidget::item_holding(const QWidget* w) const {
    NodePtr n = node_.lock();
    // Controls in the strip, such as a header's, are not in a page and give null.
    if (!n || !w || !pages_->isAncestorOf(w)) return nullptr;
    for (auto& item : n->children)
        if (item->widget && (item->widget == w || item->widget->isAncestorOf(w))) return item.get();
    return nullptr;
}

void TabViewWidget::step_selection(int step) {
    NodePtr n = node_.lock();
    if (!n || n->children.empty()) return;
    const int count = static_cast<int>(n->children.size());
    // With no tab selected, stepping counts from the first one.
    const int at = tab_state(*n).selected_index;
    // Adding the count keeps the sum from going below zero, where the remainder would be negative.
    // Of three tabs, 2 and a step of 1 give 0, while 0 and a step of -1 give 2.
    TabView(n).SetSelectedIndex(((at < 0 ? 0 : at) + step + count) % count);
}

// The shown page takes the focus: its last focused control, else its first control. A focus
// left in a hidden page would take the typing of a page nobody sees.
void TabViewWidget::focus_page(Node& item) {
    QWidget* page = item.widget;
    if (!page) return;
    QWidget* target = state_of<TabItemState>(item).last_focus;
    // The remembered control may have been deleted, moved elsewhere, disabled or hidden since.
    // Visibility is asked relative to the page, because the window itself may not be on screen
    // yet.
    if (!target || !page->isAncestorOf(target) || !target->isEnabled() || !target->isVisibleTo(page)) {
        target = nullptr;
        // The focus chain is a ring through the whole window, so controls outside the page are
        // passed over and the walk ends when it is back at the page.
        for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
            if (!page->isAncestorOf(w)) continue;
            // A widget with a focus proxy hands the focus on to another one, so it is not taken as
            // the target itself.
            if (w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(page))
                continue;
            target = w;
            break;
        }
    }
    if (target) {
        target->setFocus(Qt::OtherFocusReason);
    } else {
        // A page with nothing to focus takes the focus itself, so that it still leaves the page
        // about to be hidden.
        page->setFocus(Qt::OtherFocusReason);
    }
}

// Runs after any change of tabs, headers or contents. It makes what is missing, keeps what exists
// and lists the tabs anew in the children's order.
void TabViewWidget::rebuild() {
    NodePtr n = node_.lock();
    if (!n) return;
    tabs_.clear();
    for (auto& item : n->children) {
        // The cast holds because the widget stored here is the TabWidget made just below.
        auto* tab = static_cast<TabWidget*>(item->tab_button.data());
        if (!tab) {
            tab = new TabWidget(viewport_, item, n);
            watch_presses(tab);
            watch_presses(tab->close_button());
            item->tab_button = tab;
            tab->setObjectName(QStringLiteral("Tab"));
            // A child made after its parent is on screen stays hidden until it is shown.
            tab->show();
        }
        // The item's own widget is its page, holding its content.
        if (!item->widget) {
            auto* page = new QWidget(pages_);
            new XamlLayout(page, item, XamlLayout::Mode::Single);
            if (!item->name.empty()) page->setObjectName(qs(item->name));
            // Pages start hidden, and show_selected at the end brings up the selected one.
            page->hide();
            item->widget = page;
        }
        // A header that has its widget is left alone. A replaced one arrives without a widget and
        // is realized into the same tab.
        if (item->header && !item->header->layout_widget()) {
            QWidget* header = realize(*item->header, tab->header_host());
            tab->set_header(header, item->header);
        } else if (!item->header) {
            tab->set_header(nullptr, {});
        }
        // This cast relies on the page having been given a XamlLayout when it was made.
        auto* page_layout = static_cast<XamlLayout*>(item->widget->layout());
        // Contents are realized for each tab, not just the selected one, so switching tabs later
        // has nothing to build.
        if (item->content && !item->content->layout_widget()) {
            QWidget* content = realize(*item->content, item->widget);
            page_layout->set_children({{content, item->content}});
        } else if (!item->content) {
            page_layout->set_children({});
        }
        tabs_.push_back(tab);
    }
    // Must come before show_selected, which sizes the page to the area set here.
    relayout_strip();
    show_selected();
}

// Places the strip, the tabs, the arrows, the add button and the page area. Resizing, scrolling
// and property changes come through here, so it has to give the same result when nothing has
// changed.
void TabViewWidget::relayout_strip() {
    NodePtr n = node_.lock();
    if (!n) return;
    const QMargins pad(static_cast<int>(n->padding.left), static_cast<int>(n->padding.top),
                       static_cast<int>(n->padding.right), static_cast<int>(n->padding.bottom));
    // With a top padding of 8, a view of 600 by 400 gets its strip at y 8 and its pages from y 44
    // with a height of 356. The side padding narrows the strip but not the pages.
    strip_->setGeometry(pad.left(), pad.top(), std::max(0, width() - pad.left() - pad.right()), STRIP_HEIGHT);
    pages_->setGeometry(0, pad.top() + STRIP_HEIGHT, width(),
                        std::max(0, height() - pad.top() - STRIP_HEIGHT));
    const int add_width = tab_state(*n).add_tab_visible ? 40 : 0;
    add_->setVisible(tab_state(*n).add_tab_visible);
    const int count = static_cast<int>(tabs_.size());
    int room = std::max(0, strip_->width() - add_width - 4);
    // A strip of 600 with the add button leaves 556. Two tabs would get 278 and are held to 240,
    // three get 185 each, and five would get 111 but are kept at 140.
    const int tab_width = count > 0 ? std::clamp(room / count, MIN_TAB_WIDTH, MAX_TAB_WIDTH) : 0;
    std::vector<int> widths;
    content_width_ = 0;
    for (QWidget* tab : tabs_) {
        widths.push_back(tab_state(*n).equal_tabs ? tab_width
                                                  : std::clamp(tab->sizeHint().width(), MIN_TAB_WIDTH, MAX_TAB_WIDTH));
        content_width_ += widths.back();
    }
    // Tabs that do not fit scroll between two arrows; the add button stays at the strip's end.
    const bool scrolls = content_width_ > room;
    left_->setVisible(scrolls);
    right_->setVisible(scrolls);
    int view_x = 0;
    if (scrolls) {
        // The arrows take 28 each. Five tabs of 140 make 700 against a room of 556, so 500 is left
        // to show them in, and up to 200 can be scrolled away.
        room = std::max(0, room - 2 * ARROW_WIDTH);
        view_x = ARROW_WIDTH;
        left_->setGeometry(0, 4, ARROW_WIDTH, STRIP_HEIGHT - 8);
        right_->setGeometry(view_x + room, 4, ARROW_WIDTH, STRIP_HEIGHT - 8);
    }
    // Brings the shift back into range when the view has grown, tabs have gone or scroll_by went
    // too far. The arrows below are disabled at either end.
    scroll_ = std::clamp(scroll_, 0, std::max(0, content_width_ - room));
    left_->setEnabled(scroll_ > 0);
    right_->setEnabled(scroll_ < content_width_ - room);
    // When the tabs fit, their window is no wider than they are, so the add button follows the
    // last tab directly.
    viewport_->setGeometry(view_x, 0, scrolls ? room : std::min(room, content_width_), STRIP_HEIGHT);
    // Tabs scrolled off to the left get negative positions and are cut off by their window.
    int x = -scroll_;
    bool moved = false;
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const QRect place(x, 0, widths[i], STRIP_HEIGHT);
        // Compared before the new geometry is set, or it would find no difference.
        moved = moved || tabs_[i]->geometry() != place;
        tabs_[i]->setGeometry(place);
        x += widths[i];
        tabs_[i]->update();
    }
    // A QRect's right edge is its last pixel, hence the 1. Three tabs of 185 end at 555 and put
    // the button at 557; in the scrolling case above it starts at 558, behind the right arrow.
    const QRect add_place(viewport_->geometry().right() + 1 + (scrolls ? ARROW_WIDTH : 0) + 2, 2, 36,
                          STRIP_HEIGHT - 4);
    moved = moved || add_->geometry() != add_place;
    add_->setGeometry(add_place);
    // One count per layout is enough, since the double click handlers just ask whether the number
    // differs.
    if (moved) ++moves_;
}

bool TabViewWidget::eventFilter(QObject* watched, QEvent* event) {
    // The second press of a double click arrives as a double click event, not as a press. The
    // stored count is therefore that of the first click. The event is passed on untouched.
    if (event->type() == QEvent::MouseButtonPress) moves_at_press_ = moves_;
    return QWidget::eventFilter(watched, event);
}

// A double click on the tab raises its item's DoubleTapped; the close button keeps its own
// clicks, and other buttons act as their single presses do.
void TabWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || close_->geometry().contains(event->position().toPoint())) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    NodePtr tabs = tabs_.lock();
    NodePtr item = item_.lock();
    if (!tabs || !item) return;
    // Two clicks on different things, the tabs having moved in between.
    auto* view = dynamic_cast<TabViewWidget*>(tabs->widget.data());
    if (view && view->strip_moved_since_press()) return;
    DoubleTappedRoutedEventArgs args;
    detail::raise(*item, Event::DoubleTapped, &args);
}

// The distance needs no limit here because the layout clamps it: at 180 of 200, a step of 70 ends
// at 200.
void TabViewWidget::scroll_by(int dx) {
    scroll_ += dx;
    relayout_strip();
}

// The selected tab is always in view.
void TabViewWidget::reveal_selected() {
    NodePtr n = node_.lock();
    if (!n) return;
    const int index = tab_state(*n).selected_index;
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    // A tab just added or a changed width has to be placed first, or the position read below would
    // be out of date.
    relayout_strip();
    const QRect tab = tabs_[static_cast<std::size_t>(index)]->geometry();
    // Positions are relative to the tabs' window, so a negative one is cut off at the left. In a
    // window of 500, a tab from 560 to 699 needs a scroll of 200.
    if (tab.left() < 0) {
        scroll_by(tab.left());
    } else if (tab.right() >= viewport_->width()) {
        scroll_by(tab.right() + 1 - viewport_->width());
    }
}

void TabViewWidget::wheelEvent(QWheelEvent* event) {
    // A visible arrow means that the tabs do not fit. Otherwise the wheel is left to the base
    // class, as it is outside the strip.
    if (!strip_->geometry().contains(event->position().toPoint()) || !left_->isVisible()) {
        QWidget::wheelEvent(event);
        return;
    }
    const QPoint delta = event->angleDelta();
    const int steps = (delta.y() != 0 ? -delta.y() : -delta.x());
    // A usual wheel notch is 120 and gives 70, the same as one click on an arrow. Turning the
    // wheel down moves on to the tabs at the right; a sideways delta counts when there is no
    // vertical one.
    scroll_by(steps * MIN_TAB_WIDTH / 240);
    event->accept();
}

// What reaches the tab view itself from the strip is a double click beside the tabs and buttons
// (they take their own): it raises the tab view's DoubleTapped.
void TabViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    NodePtr n = node_.lock();
    if (!n || event->button() != Qt::LeftButton ||
        !strip_->geometry().contains(event->position().toPoint())) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The first click may have hit a tab that has since closed or moved away, leaving empty strip
    // under the second.
    if (strip_moved_since_press()) return;
    DoubleTappedRoutedEventArgs args;
    detail::raise(*n, Event::DoubleTapped, &args);
}

// Brings the pages in line with the selected index. Whether the focus should move is decided
// first, before showing or hiding anything can change where it is. With no valid index every page
// is hidden.
void TabViewWidget::show_selected() {
    NodePtr n = node_.lock();
    if (!n) return;
    Node* selected = nullptr;
    const int index = tab_state(*n).selected_index;
    if (index >= 0 && index < static_cast<int>(n->children.size()))
        selected = n->children[static_cast<std::size_t>(index)].get();
    // Asks the window rather than the application, so the answer is there even while the window is
    // not the active one.
    QWidget* focus = window()->focusWidget();
    // The focus follows a change of page when it was in the tab view or in no control at all.
    const bool moves_focus = selected && selected->widget && shown_ != selected->widget &&
                             (!focus || focus == window() || isAncestorOf(focus) || focus_dropped_);
    // The dropped focus is claimed once; later page changes follow the usual rule again.
    if (moves_focus) focus_dropped_ = false;
    // Limited to a change of page. This method also runs on each resize, which would otherwise
    // undo the user's scrolling.
    if (selected && shown_ != selected->widget) reveal_selected();
    if (selected && selected->widget) {
        // The pages are in no layout, so each gets its size when it is shown, and again on a
        // resize while it is selected.
        selected->widget->setGeometry(pages_->rect());
        selected->widget->show();
        // Set before the focus moves, because the handler of focusChanged runs during that move
        // and reads it.
        shown_ = selected->widget;
        if (moves_focus) focus_page(*selected);
    }
    // The other pages are hidden after the focus has moved, so that the toolkit does not pass it on.
    for (auto& item : n->children) {
        // The tabs paint the selection from the state, so the old and the new one both need a
        // repaint.
        if (item->tab_button) item->tab_button->update();
        if (item.get() != selected && item->widget) item->widget->hide();
    }
}



void TabViewWidget::resizeEvent(QResizeEvent*) {
    relayout_strip();
    // The page takes its size from the area that the layout above has just set.
    show_selected();
}

void TabViewWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The same colours as the selected tab, so that tab and page look like one surface.
    p.fillRect(pages_->geometry(), dark_theme() ? QColor(0x28, 0x28, 0x28) : QColor(0xFB, 0xFB, 0xFB));
}

void tab_selection_changed(Node& tabs) {
    // Without a widget the cast gives null, and the stored index takes effect when the tabs are
    // built.
    if (auto* w = dynamic_cast<TabViewWidget*>(tabs.widget.data())) w->show_selected();
}

// Two of the names give false, so just Equal shares the room evenly.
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
    // With three tabs an index of 3 is an error.
    if (s.selected_index >= static_cast<std::int32_t>(n.children.size()))
        return "The SelectedIndex " + std::to_string(s.selected_index) + " is out of range.";
    // A tab view without tabs stays at -1.
    if (s.selected_index < 0 && !n.children.empty()) s.selected_index = 0;
    return std::nullopt;
}

void rebuild_tabs(Node& tabs) {
    // An item's parent is passed in here as it is, so the kind is checked before the cast. Before
    // the view has a widget there is nothing to rebuild.
    if (tabs.kind == Kind::TabView && tabs.widget) static_cast<TabViewWidget*>(tabs.widget.data())->rebuild();
}

} // namespace

// Records a control as the one its page gives the focus to when shown. True tells the caller that
// this page is hidden at present.
bool remember_focus(QWidget* control) {
    // Walks up from the control, so with nested tab views the innermost one decides.
    for (QWidget* w = control; w; w = w->parentWidget())
        if (auto* tabs = dynamic_cast<TabViewWidget*>(w)) {
            if (Node* item = tabs->item_holding(control)) {
                state_of<TabItemState>(*item).last_focus = control;
                // Asked relative to the window, so the selected page of a window not yet on screen
                // does not count as hidden.
                return !item->widget->isVisibleTo(item->widget->window());
            }
            // The control is in the strip, not in a page, so there is nothing to remember.
            return false;
        }
    return false;
}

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
            // Makes the frame without any tabs; those come from rebuild, which needs this widget
            // to be stored first.
            n.widget = new TabViewWidget(parent, n.shared_from_this());
            return n.widget.data();
        },
    .sync = [](Node& n) { static_cast<TabViewWidget*>(n.widget.data())->relayout_strip(); },
    .children_changed = rebuild_tabs,
    .finish_markup = finish_tab_view,
    .selected_index = [](Node& n) { return &tab_state(n).selected_index; },
    .after_reselect = tab_selection_changed,
    .select_neighbour = true};
// Has no create, since rebuild makes the page that serves as the item's widget. The tab itself is
// kept apart in tab_button.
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
            // A new header or content goes through the whole view's rebuild, which realizes just
            // what has no widget yet.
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
// A handle without a node reads as empty and ignores writes.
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
    // The index is checked against the children on each call, so one past the end gives an empty
    // object.
    if (!node_ || state_of<TabViewState>(*node_).selected_index < 0 ||
        state_of<TabViewState>(*node_).selected_index >= static_cast<std::int32_t>(node_->children.size()))
        return {};
    return Object(node_->children[static_cast<std::size_t>(state_of<TabViewState>(*node_).selected_index)]);
}
// An empty item clears the selection, while an item that is not among the tabs changes nothing.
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
    // An index out of range is ignored and the selection stays, unlike in a combo box, which
    // clears it. With three tabs, -1 to 2 are accepted.
    if (index < -1 || index >= static_cast<std::int32_t>(node_->children.size())) return;
    if (index == state_of<TabViewState>(*node_).selected_index) return;
    state_of<TabViewState>(*node_).selected_index = index;
    // The page is on screen and the focus has moved before the event, so a handler sees the
    // finished change.
    detail::tab_selection_changed(*node_);
    sync(*node_);
    SelectionChangedEventArgs args;
    raise(*node_, Event::SelectionChanged, &args);
}
EventToken
TabView::SelectionChanged(std::function<void(const Object&, SelectionChangedEventArgs&)> handler) const {
    return on<SelectionChangedEventArgs, Object>(node_, Event::SelectionChanged, std::move(handler));
}
// This event is raised without arguments, so the handler is wrapped to drop the pointer and
// receive an empty object instead. An empty handler is not registered, since calling it would
// throw.
EventToken TabView::AddTabButtonClick(std::function<void(const TabView&, const Object&)> handler) const {
    if (!node_ || !handler) return {};
    return EventToken{detail::add_handler(
        *node_, Event::AddTabButtonClick,
        [h = std::move(handler)](const Object& sender, void*) { h(TabView(sender.node()), Object()); })};
}
// Raised by the close button and by a middle click. The tab stays unless a handler removes the
// item.
EventToken TabView::TabCloseRequested(
    std::function<void(const TabView&, TabViewTabCloseRequestedEventArgs&)> handler) const {
    return on<TabViewTabCloseRequestedEventArgs, TabView>(node_, Event::TabCloseRequested,
                                                          std::move(handler));
}

} // namespace larkspan::platform
