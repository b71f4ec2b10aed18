// Content dialogs: a card over the window's content, one open per window, with its own buttons;
// the content behind takes no input while it is open.
#include "platform/qt/dialogs.hpp"
#include "platform/qt/appearance.hpp"
#include "platform/qt/framework.hpp"
#include "platform/qt/layout.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"
#include "platform/qt/windows.hpp"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <unordered_map>

namespace larkspan::platform {

using detail::Event;
using detail::Kind;
using detail::Node;
using detail::NodePtr;

namespace detail {

namespace {

// The dialog's content area. While the window has room it is exactly the content's own size; when
// it has not, the content scrolls between the title and the buttons, which stay in view.
class DialogScroller : public QScrollArea {
  public:
    explicit DialogScroller(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("DialogScroller"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // The card is never wider than the window, so only its height can run out.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Tab goes from field to field; the area itself is no stop (Page Up and Down reach it from
        // any field that leaves them alone).
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false); // the card's box is painted by the overlay
    }
    // While it scrolls, the bar and a gap before it take their room beside the content, so that the
    // content keeps its width and its fields' edges stay clear of the bar.
    void set_scrolling(bool scrolling) {
        const int room = scrolling ? verticalScrollBar()->sizeHint().width() + BAR_GAP : 0;
        if (room == bar_room_) return;
        bar_room_ = room;
        setViewportMargins(0, 0, scrolling ? BAR_GAP : 0, 0);
        updateGeometry();
    }
    int bar_room() const { return bar_room_; }

    // Sized as the content is, not capped as a scroll area's hint is: a dialog that fits looks as
    // it would without the area.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override {
        return widget() ? widget()->heightForWidth(width - bar_room_) : -1;
    }

  private:
    static constexpr int BAR_GAP = 8;
    int bar_room_ = 0;
};

class DialogOverlay : public QWidget {
  public:
    DialogOverlay(QWidget* parent, const NodePtr& dialog) : QWidget(parent), dialog_(dialog) {
        setFocusPolicy(Qt::StrongFocus);
        card_ = new QWidget(this);
        card_->setObjectName(QStringLiteral("DialogCard"));
        card_->installEventFilter(this);
        scroller_ = new DialogScroller(card_);
        content_ = new QWidget();
        content_->setObjectName(QStringLiteral("DialogContent"));
        scroller_->setWidget(content_);
        content_->setAutoFillBackground(false); // setWidget turns it on
        scroller_->viewport()->installEventFilter(this);
        qApp->installEventFilter(this); // the wheel over a closed list box (see eventFilter)
        // Focus that lands on a field out of view (Tab, a click on a label, the program) scrolls it in.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && content_->isAncestorOf(now)) reveal(now);
        });
    }
    QWidget* card() const { return card_; }
    QWidget* scroller() const { return scroller_; }
    QWidget* content() const { return content_; }

    // A button's handler that refuses (a field's fault) shows why in the content, maybe below what
    // is in view: what it showed is brought into view once the content is laid out with it.
    void note_content() {
        noted_.clear();
        for (QWidget* w : content_->findChildren<QWidget*>())
            noted_.emplace(w, w->isHidden());
    }
    void reveal_what_showed() {
        pending_reveal_ = nullptr;
        for (QWidget* w : content_->findChildren<QWidget*>()) {
            const auto before = noted_.find(w);
            if (w->isVisible() && (before == noted_.end() || before->second)) {
                pending_reveal_ = w;
                break;
            }
        }
        noted_.clear();
    }

    void place_card() {
        QLayout* column = card_->layout();
        const int area_index = column ? column->indexOf(scroller_) : -1;
        if (area_index < 0) return; // still being built
        card_->ensurePolished();
        column->activate();
        const int widest = std::max(0, width() - 48);
        const int room = std::max(0, height() - 48);
        int w = std::clamp(card_->sizeHint().width(), std::min({320, width() - 24, widest}), widest);
        // The card's height at a width, and the part of it that is not the content area: the column
        // adds up its items, so taking away what it gives the area now leaves the title, the buttons
        // and the spacing between them, whatever the area is currently allowed.
        QLayoutItem* area = column->itemAt(area_index);
        const QMargins margins = column->contentsMargins();
        const auto inner = [&](int card_width) { return card_width - margins.left() - margins.right(); };
        const auto chrome = [&](int card_width) {
            const int total =
                card_->hasHeightForWidth() ? card_->heightForWidth(card_width) : card_->sizeHint().height();
            const int given = area->hasHeightForWidth() ? area->heightForWidth(inner(card_width))
                                                        : area->sizeHint().height();
            return total - given;
        };
        const auto content_height = [&](int content_width) {
            return content_->hasHeightForWidth() ? content_->heightForWidth(content_width)
                                                 : content_->sizeHint().height();
        };
        int h = chrome(w) + content_height(inner(w));
        if (h <= room) {
            scroller_->set_scrolling(false);
            scroller_->setMaximumHeight(QWIDGETSIZE_MAX);
            content_->setMinimumHeight(0);
        } else {
            scroller_->set_scrolling(true);
            const int bar = scroller_->bar_room();
            w = std::min(w + bar, widest);
            h = room;
            // The area takes what the title and the buttons leave; the content keeps its full height
            // inside it, at the width the bar leaves.
            scroller_->setMaximumHeight(std::max(0, room - chrome(w)));
            content_->setMinimumHeight(content_height(inner(w) - bar));
        }
        card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
        if (pending_reveal_) {
            reveal(pending_reveal_);
            pending_reveal_ = nullptr;
        }
    }

  protected:
    void resizeEvent(QResizeEvent*) override { place_card(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A list box or a number box under the wheel would take the focus and change its value
        // while the user scrolls through the form; unless it has the focus already, the wheel
        // scrolls the form. Seen at the window, before the toolkit hands the focus over.
        if (event->type() == QEvent::Wheel && scroller_ && scroller_->bar_room() > 0 &&
            watched == window()->windowHandle()) {
            const QPoint at = static_cast<QWheelEvent*>(event)->position().toPoint();
            for (QWidget* w = window()->childAt(at); w && w != content_; w = w->parentWidget())
                if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
                    if (w->hasFocus() || !content_->isAncestorOf(w)) break;
                    QCoreApplication::sendEvent(scroller_->verticalScrollBar(), event);
                    return true;
                }
        }
        // The content's own layout requests end at the scroll area's viewport: passed on to the
        // area, they reach the card's column as a content outside an area would.
        if (scroller_ && watched == scroller_->viewport() && event->type() == QEvent::LayoutRequest)
            scroller_->updateGeometry();
        // The card is sized to its content, not laid out by a parent: when its content asks for a
        // new layout (a line shown or hidden, a text or size changed) it is placed again at once.
        if (watched == card_ && event->type() == QEvent::LayoutRequest && !placing_) {
            placing_ = true;
            place_card();
            placing_ = false;
            update(); // the card's box is painted by the overlay
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, dark_theme() ? 110 : 80));
        const QRectF card = QRectF(card_->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5);
        QPainterPath path;
        path.addRoundedRect(card, 8, 8);
        p.fillPath(path, dark_theme() ? QColor(0x2B, 0x2B, 0x2B) : QColor(0xFF, 0xFF, 0xFF));
        p.setPen(QPen(dark_theme() ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 40), 1));
        p.drawPath(path);
        // The button row's band.
        const int band = 80;
        QPainterPath bottom;
        bottom.addRoundedRect(QRectF(card.left(), card.bottom() - band, card.width(), band), 8, 8);
        QPainterPath square;
        square.addRect(QRectF(card.left(), card.bottom() - band, card.width(), 10));
        p.fillPath(bottom.united(square), dark_theme() ? QColor(0x20, 0x20, 0x20) : QColor(0xF3, 0xF3, 0xF3));
    }
    // While the dialog is open the keys are its own: the window's shortcuts (menus, tab keys,
    // Escape of the window) would act on what the dialog covers.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            NodePtr d = dialog_.lock();
            if (d && dialog_state(*d).open) {
                event->accept();
                return true;
            }
        }
        return QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        NodePtr d = dialog_.lock();
        if (!d || !dialog_state(*d).open) return;
        if (event->key() == Qt::Key_Escape) {
            close_dialog(*d, ContentDialogResult::None);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            NodePtr button =
                dialog_state(*d).default_button == DefaultButton::Primary ? dialog_state(*d).primary
                : dialog_state(*d).default_button == DefaultButton::Close ? dialog_state(*d).close
                                                                          : nullptr;
            if (button && button->widget && button->widget->isVisible() && button->enabled) {
                static_cast<QAbstractButton*>(button->widget.data())->click();
            }
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent*) override {} // the content behind takes no clicks
    // Tab and Shift+Tab go round the dialog's own controls; the content behind it takes no focus.
    bool focusNextPrevChild(bool next) override {
        QWidget* start = QApplication::focusWidget();
        if (!start || !isAncestorOf(start)) start = this;
        for (QWidget* w = next ? start->nextInFocusChain() : start->previousInFocusChain(); w && w != start;
             w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
            // The overlay itself takes Enter and Escape when nothing else can; it is no Tab stop.
            if (w == this || !isAncestorOf(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            if (!w->isEnabled() || !w->isVisibleTo(this)) continue;
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return true; // nothing else to take it: focus stays where it is
    }

  private:
    // A widget with what belongs to it, as a text box's header above it: the wrappers around it
    // that are not much taller than it.
    void reveal(QWidget* widget) {
        QWidget* shown = widget;
        for (QWidget* up = widget->parentWidget(); up && up != content_ && up->height() <= widget->height() + 48;
             up = up->parentWidget())
            shown = up;
        scroller_->ensureWidgetVisible(shown, 0, 8);
    }

    std::weak_ptr<Node> dialog_;
    QWidget* card_ = nullptr;
    DialogScroller* scroller_ = nullptr;
    QWidget* content_ = nullptr;
    bool placing_ = false;
    std::unordered_map<QWidget*, bool> noted_; // widget: hidden when noted
    QPointer<QWidget> pending_reveal_;
};

// While a dialog is open over a window, that window's keyboard accelerators stay quiet, as the
// content behind a dialog takes no input.
class ShortcutBlocker : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        auto* action = qobject_cast<QAction*>(target);
        if (!action) return false;
        for (QObject* object : action->associatedObjects()) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (!widget) continue;
            // A menu's actions belong to the window of the menu bar that holds the menu.
            QWidget* owner = widget;
            if (auto* menu = qobject_cast<QMenu*>(widget))
                for (QObject* holder : menu->menuAction()->associatedObjects())
                    if (auto* w = qobject_cast<QWidget*>(holder)) owner = w;
            QWidget* window = owner->window();
            for (const NodePtr& open : open_windows())
                if (window_state(*open).widget == window && window_state(*open).open_dialog) return true;
        }
        return false;
    }
};

void block_shortcuts_under_dialogs() {
    static QPointer<ShortcutBlocker> blocker;
    if (!blocker && qApp) {
        blocker = new ShortcutBlocker(qApp);
        qApp->installEventFilter(blocker);
    }
}

NodePtr make_dialog_button(const std::string& text, bool accent, const char* name) {
    auto button = std::make_shared<Node>(Kind::Button);
    auto label = std::make_shared<Node>(Kind::PropertyValue);
    label->text = text;
    button->content = label;
    set_parent(*label, button.get());
    button->accent = accent;
    button->name = name;
    button->min_width = 120;
    return button;
}

void dialog_content_changed(Node& n) {
    if (dialog_state(n).open) {
        // Content replaced while open: rebuild the card's content.
        if (auto* host = dialog_state(n).overlay
                             ? dialog_state(n).overlay->findChild<QWidget*>(QStringLiteral("DialogContent"))
                             : nullptr) {
            auto* layout = static_cast<XamlLayout*>(host->layout());
            QWidget* content = n.content ? realize(*n.content, host) : nullptr;
            if (content)
                layout->set_children({{content, n.content}});
            else
                layout->set_children({});
        }
    }
}

constexpr EnumName<DefaultButton> DEFAULT_BUTTON[] = {{"None", DefaultButton::None},
                                                      {"Primary", DefaultButton::Primary},
                                                      {"Secondary", DefaultButton::Secondary},
                                                      {"Close", DefaultButton::Close}};

constexpr Property CONTENT_DIALOG_PROPERTIES[] = {
    {"Content", content_value},
    property<&DialogState::title, text_value>("Title"),
    property<&DialogState::primary_text, text_value>("PrimaryButtonText"),
    property<&DialogState::close_text, text_value>("CloseButtonText"),
    {"DefaultButton",
     [](Node& n, const MarkupValue& v) {
         return enum_into(dialog_state(n).default_button, v, DEFAULT_BUTTON, "ContentDialogButton");
     }},
};

} // namespace

void close_dialog(Node& dialog, ContentDialogResult result) {
    if (!dialog_state(dialog).open) return;
    NodePtr keep = dialog.shared_from_this();
    dialog_state(dialog).open = false;
    if (dialog.content) unrealize(*dialog.content);
    for (NodePtr* button : {&dialog_state(dialog).primary, &dialog_state(dialog).close})
        if (*button) unrealize(**button);
    if (QWidget* overlay = dialog_state(dialog).overlay) {
        overlay->hide();
        overlay->deleteLater();
    }
    dialog_state(dialog).overlay = nullptr;
    if (NodePtr root = dialog_state(dialog).xaml_root.lock())
        if (NodePtr window = state_of<XamlRootState>(*root).window.lock())
            if (window_state(*window).open_dialog.get() == &dialog) window_state(*window).open_dialog.reset();
    ContentDialogClosedEventArgs args(result);
    raise(dialog, Event::Closed, &args);
}

// A dialog's content is realized by ShowAsync, in the card it builds.
constinit const ElementType CONTENT_DIALOG_TYPE{
    .name = "ContentDialog",
    .kind = Kind::ContentDialog,
    .base = Kind::Control,
    .abstract = false,
    .content = ContentKind::Single,
    .content_property = "Content",
    .properties = CONTENT_DIALOG_PROPERTIES,
    .make_state = [] { return std::unique_ptr<ElementState>(new DialogState); },
    .children_changed = dialog_content_changed};

} // namespace detail

LARKSPAN_ACCEPTS(ContentDialog)

using detail::dialog_state;
using detail::raise;
using detail::state_of;
using detail::window_state;
using detail::XamlRootState;

// ----- ContentDialog -----------------------------------------------------------------------------

std::string ContentDialog::Title() const {
    return node_ ? dialog_state(*node_).title : std::string();
}
void ContentDialog::SetTitle(std::string_view title) const {
    if (node_) dialog_state(*node_).title = std::string(title);
}
std::string ContentDialog::PrimaryButtonText() const {
    return node_ ? dialog_state(*node_).primary_text : std::string();
}
std::string ContentDialog::CloseButtonText() const {
    return node_ ? dialog_state(*node_).close_text : std::string();
}
Object ContentDialog::Content() const {
    return node_ ? Object(node_->content) : Object();
}
void ContentDialog::SetContent(const Object& content) const {
    if (!node_) return;
    if (node_->content) {
        detail::unrealize(*node_->content);
        node_->content->parent.reset();
    }
    node_->content = content.node();
    if (content.node()) detail::set_parent(*content.node(), node_.get());
    detail::children_changed(*node_);
}
void ContentDialog::SetXamlRoot(const larkspan::platform::XamlRoot& root) const {
    if (node_) dialog_state(*node_).xaml_root = root.node();
}
XamlRoot ContentDialog::XamlRoot() const {
    return node_ ? larkspan::platform::XamlRoot(dialog_state(*node_).xaml_root.lock())
                 : larkspan::platform::XamlRoot();
}
bool ContentDialog::IsOpen() const {
    return node_ && dialog_state(*node_).open;
}

Result<void> ContentDialog::ShowAsync() const {
    if (!node_) return std::unexpected(Failure{E_INVALIDARG_CODE, "The dialog is null."});
    NodePtr root = dialog_state(*node_).xaml_root.lock();
    if (!root) return std::unexpected(Failure{E_INVALIDARG_CODE, "The dialog has no XamlRoot."});
    NodePtr window = state_of<XamlRootState>(*root).window.lock();
    if (!window || window_state(*window).closed || !window_state(*window).widget)
        return std::unexpected(Failure{E_FAIL_CODE, "The dialog's window is closed."});
    if (window_state(*window).open_dialog)
        return std::unexpected(Failure{static_cast<std::int32_t>(0x80000019),
                                       "Only a single ContentDialog can be open at any time."});
    detail::block_shortcuts_under_dialogs();
    auto& state = detail::dialog_state(*node_);
    state.open = true;
    window_state(*window).open_dialog = node_;

    QWidget* host_window = window_state(*window).widget;
    auto* overlay = new detail::DialogOverlay(host_window, node_);
    overlay->setObjectName(QStringLiteral("DialogOverlay"));
    state.overlay = overlay;
    QWidget* card = overlay->card();
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto* title = new QLabel(detail::qs(dialog_state(*node_).title), card);
    title->setObjectName(QStringLiteral("DialogTitle"));
    QFont title_font = title->font();
    title_font.setPixelSize(detail::text_pixels(20));
    title_font.setWeight(QFont::DemiBold);
    title->setFont(title_font);
    title->setWordWrap(true);
    title->setVisible(!dialog_state(*node_).title.empty());
    column->addWidget(title);
    QWidget* content_host = overlay->content();
    auto* content_layout = new detail::XamlLayout(content_host, node_, detail::XamlLayout::Mode::Single);
    content_layout->set_use_padding(false);
    if (node_->content) {
        QWidget* content = detail::realize(*node_->content, content_host);
        if (content) content_layout->set_children({{content, node_->content}});
    }
    column->addWidget(overlay->scroller(), 1);
    column->addSpacing(24);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    std::weak_ptr<Node> weak = node_;
    state.primary = state.close = nullptr;
    // Each button raises its event and closes the dialog unless a handler cancels.
    auto add_button = [&](const std::string& text, detail::DefaultButton which, const char* name, Event event,
                          ContentDialogResult result) {
        NodePtr button = detail::make_dialog_button(text, dialog_state(*node_).default_button == which, name);
        detail::add_handler(*button, Event::Click, [weak, event, result](const Object&, void*) {
            NodePtr d = weak.lock();
            if (!d || !dialog_state(*d).open) return;
            ContentDialogButtonClickEventArgs args;
            auto* overlay = static_cast<detail::DialogOverlay*>(dialog_state(*d).overlay.data());
            if (overlay) overlay->note_content();
            detail::raise(*d, event, &args);
            if (!args.Cancel())
                detail::close_dialog(*d, result);
            else if (overlay && dialog_state(*d).overlay == overlay)
                overlay->reveal_what_showed();
        });
        QWidget* widget = detail::realize(*button, card);
        widget->setMinimumWidth(120);
        buttons->addWidget(widget);
        return button;
    };
    if (!dialog_state(*node_).primary_text.empty())
        state.primary = add_button(dialog_state(*node_).primary_text, detail::DefaultButton::Primary,
                                   "PrimaryButton", Event::PrimaryButtonClick, ContentDialogResult::Primary);
    if (!dialog_state(*node_).close_text.empty())
        state.close = add_button(dialog_state(*node_).close_text, detail::DefaultButton::Close, "CloseButton",
                                 Event::CloseButtonClick, ContentDialogResult::None);
    column->addLayout(buttons);
    overlay->setGeometry(host_window->rect());
    overlay->show();
    overlay->raise();
    overlay->place_card();
    // Focus goes to the first control of the content, else to the overlay, which takes Enter and Escape.
    QWidget* focus = nullptr;
    for (QWidget* child : content_host->findChildren<QWidget*>())
        if (child->focusPolicy() & Qt::TabFocus && child->isEnabled() && child->isVisibleTo(overlay)) {
            focus = child;
            break;
        }
    (focus ? focus : overlay)->setFocus(Qt::OtherFocusReason);
    // Opened comes once the dialog shows, after ShowAsync has returned.
    QTimer::singleShot(0, overlay, [weak] {
        NodePtr d = weak.lock();
        if (!d || !dialog_state(*d).open) return;
        ContentDialogOpenedEventArgs args;
        detail::raise(*d, Event::Opened, &args);
    });
    return {};
}

void ContentDialog::Hide() const {
    if (node_) detail::close_dialog(*node_, ContentDialogResult::None);
}
EventToken ContentDialog::Opened(
    std::function<void(const ContentDialog&, ContentDialogOpenedEventArgs&)> handler) const {
    return detail::add_typed_handler<ContentDialog, ContentDialogOpenedEventArgs>(node_, Event::Opened,
                                                                                  std::move(handler));
}
EventToken ContentDialog::PrimaryButtonClick(
    std::function<void(const ContentDialog&, ContentDialogButtonClickEventArgs&)> handler) const {
    return detail::add_typed_handler<ContentDialog, ContentDialogButtonClickEventArgs>(
        node_, Event::PrimaryButtonClick, std::move(handler));
}
EventToken ContentDialog::CloseButtonClick(
    std::function<void(const ContentDialog&, ContentDialogButtonClickEventArgs&)> handler) const {
    return detail::add_typed_handler<ContentDialog, ContentDialogButtonClickEventArgs>(
        node_, Event::CloseButtonClick, std::move(handler));
}
EventToken ContentDialog::Closed(
    std::function<void(const ContentDialog&, ContentDialogClosedEventArgs&)> handler) const {
    return detail::add_typed_handler<ContentDialog, ContentDialogClosedEventArgs>(node_, Event::Closed,
                                                                                  std::move(handler));
}

} // namespace larkspan::platform
