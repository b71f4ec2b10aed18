// Windows, their content root, content dialogs shown over a window's content, and menu flyouts.
#include "platform/qt/windows.hpp"
#include "platform/qt/appearance.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/widgets.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace larkspan::platform {

using detail::Event;
using detail::Kind;
using detail::Node;
using detail::NodePtr;

namespace detail {

// Open windows live until they close, whoever holds their handles.
static std::vector<NodePtr>& open_windows() {
    static std::vector<NodePtr> windows;
    return windows;
}

void close_dialog(Node& dialog, ContentDialogResult result);

namespace {

class WindowWidget : public QWidget {
  public:
    explicit WindowWidget(const NodePtr& node) : QWidget(nullptr), node_(node) {
        layout_ = new XamlLayout(this, node, XamlLayout::Mode::Single);
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    XamlLayout* xaml_layout() const { return layout_; }

  protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        NodePtr n = node_.lock();
        if (!n || n->window->closed) return;
        n->window->closed = true;
        if (NodePtr dialog = n->window->open_dialog) close_dialog(*dialog, ContentDialogResult::None);
        WindowEventArgs args;
        detail::raise(*n, Event::Closed, &args);
        auto& windows = open_windows();
        windows.erase(std::remove(windows.begin(), windows.end(), n), windows.end());
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        NodePtr n = node_.lock();
        if (n && n->window->open_dialog && n->window->open_dialog->dialog->overlay)
            n->window->open_dialog->dialog->overlay->setGeometry(rect());
    }

  private:
    std::weak_ptr<Node> node_;
    XamlLayout* layout_;
};

class DialogOverlay : public QWidget {
  public:
    DialogOverlay(QWidget* parent, const NodePtr& dialog) : QWidget(parent), dialog_(dialog) {
        setFocusPolicy(Qt::StrongFocus);
        card_ = new QWidget(this);
        card_->setObjectName(QStringLiteral("DialogCard"));
    }
    QWidget* card() const { return card_; }

    void place_card() {
        card_->adjustSize();
        QSize hint = card_->sizeHint();
        const int w = std::clamp(hint.width(), std::min(320, width() - 24), std::max(0, width() - 48));
        int h = card_->hasHeightForWidth() ? card_->heightForWidth(w) : hint.height();
        h = std::min(h, std::max(0, height() - 48));
        card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }

  protected:
    void resizeEvent(QResizeEvent*) override { place_card(); }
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
    void keyPressEvent(QKeyEvent* event) override {
        NodePtr d = dialog_.lock();
        if (!d || !d->dialog || !d->dialog->open) return;
        if (event->key() == Qt::Key_Escape) {
            close_dialog(*d, ContentDialogResult::None);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            NodePtr button = d->default_button == DefaultButton::Primary ? d->dialog->primary
                             : d->default_button == DefaultButton::Close ? d->dialog->close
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
            if (!isAncestorOf(w) || w->focusProxy() || !(w->focusPolicy() & Qt::TabFocus)) continue;
            if (!w->isEnabled() || !w->isVisibleTo(this)) continue;
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return true; // nothing else to take it: focus stays where it is
    }

  private:
    std::weak_ptr<Node> dialog_;
    QWidget* card_;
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
                if (open->window && open->window->widget == window && open->window->open_dialog) return true;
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

} // namespace

void close_dialog(Node& dialog, ContentDialogResult result) {
    if (!dialog.dialog || !dialog.dialog->open) return;
    NodePtr keep = dialog.shared_from_this();
    dialog.dialog->open = false;
    if (dialog.content) unrealize(*dialog.content);
    for (NodePtr* button : {&dialog.dialog->primary, &dialog.dialog->close})
        if (*button) unrealize(**button);
    if (QWidget* overlay = dialog.dialog->overlay) {
        overlay->hide();
        overlay->deleteLater();
    }
    dialog.dialog->overlay = nullptr;
    if (NodePtr root = dialog.xaml_root.lock())
        if (NodePtr window = root->window_of_root.lock())
            if (window->window->open_dialog.get() == &dialog) window->window->open_dialog.reset();
    ContentDialogClosedEventArgs args(result);
    raise(dialog, Event::Closed, &args);
}

void content_changed(Node& n) {
    if (n.kind == Kind::Window) {
        if (!n.window || !n.window->widget) return;
        auto* w = static_cast<WindowWidget*>(n.window->widget.data());
        if (n.content) {
            QWidget* content = realize(*n.content, w);
            w->xaml_layout()->set_children({{content, n.content}});
            if (content && n.content->visible) content->show();
        } else {
            w->xaml_layout()->set_children({});
        }
        return;
    }
    if (n.kind == Kind::ContentDialog && n.dialog && n.dialog->open) {
        // Content replaced while open: rebuild the card's content.
        if (auto* host = n.dialog->overlay
                             ? n.dialog->overlay->findChild<QWidget*>(QStringLiteral("DialogContent"))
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

void show_flyout(Node& flyout, QWidget* anchor, QPoint global) {
    if (!anchor) return;
    NodePtr keep = flyout.shared_from_this();
    raise(flyout, Event::Opening, nullptr);
    if (!flyout.menu) {
        flyout.menu = new QMenu(anchor->window());
        flyout.menu->setObjectName(QStringLiteral("ContextFlyout"));
    }
    children_changed(flyout); // builds the items as they are now
    flyout.menu->popup(global);
}

} // namespace detail

// ----- Window ------------------------------------------------------------------------------------

Window Window::create() {
    auto node = std::make_shared<Node>(Kind::Window);
    node->window = std::make_shared<detail::WindowState>();
    auto root = std::make_shared<Node>(Kind::XamlRoot);
    root->window_of_root = node;
    node->window->root = root;
    if (qApp) {
        auto* widget = new detail::WindowWidget(node);
        widget->resize(800, 600);
        node->window->widget = widget;
        node->widget = widget;
    }
    detail::open_windows().push_back(node);
    return Window(node);
}

std::string Window::Title() const {
    return node_ ? node_->title : std::string();
}
void Window::SetTitle(std::string_view title) const {
    if (!node_) return;
    node_->title = std::string(title);
    if (node_->widget) node_->widget->setWindowTitle(detail::qs(title));
}
UIElement Window::Content() const {
    return node_ ? UIElement(node_->content) : UIElement();
}
void Window::SetContent(const UIElement& content) const {
    if (!node_) return;
    if (node_->content) {
        detail::unrealize(*node_->content);
        node_->content->parent.reset();
    }
    node_->content = content.node();
    if (content.node()) {
        if (NodePtr old_parent = content.node()->parent.lock()) {
            (void)old_parent; // an element shows in one place: it leaves its old parent's widgets
            detail::unrealize(*content.node());
        }
        detail::set_parent(*content.node(), node_.get());
    }
    detail::content_changed(*node_);
}
XamlRoot Window::XamlRoot() const {
    return node_ && node_->window ? larkspan::platform::XamlRoot(node_->window->root)
                                  : larkspan::platform::XamlRoot();
}
void Window::SetAppIcon() const {
    if (node_ && node_->widget) node_->widget->setWindowIcon(detail::app_icon());
}
void Window::SetMicaBackdrop() const {
    // The window background already uses the base layer colour of the palette.
}
void Window::Resize(std::int32_t width, std::int32_t height) const {
    if (node_ && node_->widget) node_->widget->resize(std::max(1, width), std::max(1, height));
}
SizeInt32 Window::Size() const {
    if (!node_ || !node_->widget) return {};
    return SizeInt32{node_->widget->width(), node_->widget->height()};
}
void Window::Activate() const {
    if (!node_ || !node_->widget || node_->window->closed) return;
    QWidget* w = node_->widget;
    if (w->isMinimized()) w->showNormal();
    w->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
    w->activateWindow();
}
void Window::Close() const {
    if (node_ && node_->widget && !node_->window->closed) node_->widget->close();
}
bool Window::IsVisible() const {
    return node_ && node_->widget && node_->widget->isVisible();
}
EventToken Window::Closed(std::function<void(const Object&, WindowEventArgs&)> handler) const {
    return detail::add_typed_handler<Object, WindowEventArgs>(node_, Event::Closed, std::move(handler));
}

SizeInt32 XamlRoot::Size() const {
    if (!node_) return {};
    NodePtr window = node_->window_of_root.lock();
    return window ? Window(window).Size() : SizeInt32{};
}

// ----- ContentDialog -----------------------------------------------------------------------------

std::string ContentDialog::Title() const {
    return node_ ? node_->title : std::string();
}
void ContentDialog::SetTitle(std::string_view title) const {
    if (node_) node_->title = std::string(title);
}
std::string ContentDialog::PrimaryButtonText() const {
    return node_ ? node_->primary_text : std::string();
}
std::string ContentDialog::CloseButtonText() const {
    return node_ ? node_->close_text : std::string();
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
    detail::content_changed(*node_);
}
void ContentDialog::SetXamlRoot(const larkspan::platform::XamlRoot& root) const {
    if (node_) node_->xaml_root = root.node();
}
XamlRoot ContentDialog::XamlRoot() const {
    return node_ ? larkspan::platform::XamlRoot(node_->xaml_root.lock()) : larkspan::platform::XamlRoot();
}
bool ContentDialog::IsOpen() const {
    return node_ && node_->dialog && node_->dialog->open;
}

Result<void> ContentDialog::ShowAsync() const {
    if (!node_) return std::unexpected(Failure{E_INVALIDARG_CODE, "The dialog is null."});
    NodePtr root = node_->xaml_root.lock();
    if (!root) return std::unexpected(Failure{E_INVALIDARG_CODE, "The dialog has no XamlRoot."});
    NodePtr window = root->window_of_root.lock();
    if (!window || !window->window || window->window->closed || !window->window->widget)
        return std::unexpected(Failure{E_FAIL_CODE, "The dialog's window is closed."});
    if (window->window->open_dialog)
        return std::unexpected(Failure{static_cast<std::int32_t>(0x80000019),
                                       "Only a single ContentDialog can be open at any time."});
    if (!node_->dialog) node_->dialog = std::make_shared<detail::DialogState>();
    detail::block_shortcuts_under_dialogs();
    auto& state = *node_->dialog;
    state.open = true;
    window->window->open_dialog = node_;

    QWidget* host_window = window->window->widget;
    auto* overlay = new detail::DialogOverlay(host_window, node_);
    overlay->setObjectName(QStringLiteral("DialogOverlay"));
    state.overlay = overlay;
    QWidget* card = overlay->card();
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto* title = new QLabel(detail::qs(node_->title), card);
    title->setObjectName(QStringLiteral("DialogTitle"));
    QFont title_font = title->font();
    title_font.setPixelSize(detail::text_pixels(20));
    title_font.setWeight(QFont::DemiBold);
    title->setFont(title_font);
    title->setWordWrap(true);
    title->setVisible(!node_->title.empty());
    column->addWidget(title);
    auto* content_host = new QWidget(card);
    content_host->setObjectName(QStringLiteral("DialogContent"));
    auto* content_layout = new detail::XamlLayout(content_host, node_, detail::XamlLayout::Mode::Single);
    content_layout->set_use_padding(false);
    if (node_->content) {
        QWidget* content = detail::realize(*node_->content, content_host);
        if (content) content_layout->set_children({{content, node_->content}});
    }
    column->addWidget(content_host, 1);
    column->addSpacing(24);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    std::weak_ptr<Node> weak = node_;
    state.primary = state.close = nullptr;
    // Each button raises its event and closes the dialog unless a handler cancels.
    auto add_button = [&](const std::string& text, detail::DefaultButton which, const char* name, Event event,
                          ContentDialogResult result) {
        NodePtr button = detail::make_dialog_button(text, node_->default_button == which, name);
        detail::add_handler(*button, Event::Click, [weak, event, result](const Object&, void*) {
            NodePtr d = weak.lock();
            if (!d || !d->dialog || !d->dialog->open) return;
            ContentDialogButtonClickEventArgs args;
            detail::raise(*d, event, &args);
            if (!args.Cancel()) detail::close_dialog(*d, result);
        });
        QWidget* widget = detail::realize(*button, card);
        widget->setMinimumWidth(120);
        buttons->addWidget(widget);
        return button;
    };
    if (!node_->primary_text.empty())
        state.primary = add_button(node_->primary_text, detail::DefaultButton::Primary, "PrimaryButton",
                                   Event::PrimaryButtonClick, ContentDialogResult::Primary);
    if (!node_->close_text.empty())
        state.close = add_button(node_->close_text, detail::DefaultButton::Close, "CloseButton",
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
        if (!d || !d->dialog || !d->dialog->open) return;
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

// ----- MenuFlyout --------------------------------------------------------------------------------

void MenuFlyout::ShowAt(const FrameworkElement& placement) const {
    if (!node_ || !placement.node()) return;
    QWidget* anchor = placement.node()->tab_button ? placement.node()->tab_button.data()
                                                   : placement.node()->layout_widget();
    if (!anchor) return;
    detail::show_flyout(*node_, anchor, anchor->mapToGlobal(anchor->rect().center()));
}
void MenuFlyout::Hide() const {
    if (node_ && node_->menu) node_->menu->hide();
}
bool MenuFlyout::IsOpen() const {
    return node_ && node_->menu && node_->menu->isVisible();
}

} // namespace larkspan::platform
