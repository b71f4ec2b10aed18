// Windows and their content root: a window is a top-level widget laying out its content; open
// windows live until they close, whoever holds their handles.
#include "platform/qt/windows.hpp"
#include "platform/qt/dialogs.hpp"
#include "platform/qt/framework.hpp"
#include "platform/qt/layout.hpp"
#include "platform/qt/realize.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/values.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

#include <algorithm>

namespace larkspan::platform {

using detail::Event;
using detail::Kind;
using detail::Node;
using detail::NodePtr;

namespace detail {

// Open windows live until they close, whoever holds their handles. Never destroyed: a process
// that ends with a window open would otherwise drop its widgets from an exit-time destructor,
// after the toolkit's own statics are gone.
std::vector<NodePtr>& open_windows() {
    static auto* windows = new std::vector<NodePtr>;
    return *windows;
}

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
        if (!n || window_state(*n).closed) return;
        window_state(*n).closed = true;
        if (NodePtr dialog = window_state(*n).open_dialog) close_dialog(*dialog, ContentDialogResult::None);
        WindowEventArgs args;
        detail::raise(*n, Event::Closed, &args);
        auto& windows = open_windows();
        windows.erase(std::remove(windows.begin(), windows.end(), n), windows.end());
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        NodePtr n = node_.lock();
        if (n && window_state(*n).open_dialog && dialog_state(*window_state(*n).open_dialog).overlay)
            dialog_state(*window_state(*n).open_dialog).overlay->setGeometry(rect());
    }

  private:
    std::weak_ptr<Node> node_;
    XamlLayout* layout_;
};

void window_content_changed(Node& n) {
    {
        if (!window_state(n).widget) return;
        auto* w = static_cast<WindowWidget*>(window_state(n).widget.data());
        if (n.content) {
            QWidget* content = realize(*n.content, w);
            w->xaml_layout()->set_children({{content, n.content}});
            if (content && n.content->visible) content->show();
        } else {
            w->xaml_layout()->set_children({});
        }
    }
}

template <class S> std::unique_ptr<ElementState> make() {
    return std::make_unique<S>();
}

} // namespace

Node* window_node_of(Node& node) {
    Node* at = &node;
    for (int depth = 0; at && depth < 10000; ++depth) {
        if (at->kind == Kind::Window) return at;
        if (at->kind == Kind::ContentDialog) {
            NodePtr root = dialog_state(*at).xaml_root.lock();
            if (!root) return nullptr;
            NodePtr window = state_of<XamlRootState>(*root).window.lock();
            return window.get();
        }
        NodePtr parent = at->parent.lock();
        at = parent.get(); // the parent is kept alive by its own parent or a handle
    }
    return nullptr;
}

// A window's and a dialog's content is realized by the window and by ShowAsync.
constinit const ElementType WINDOW_TYPE{.name = "Window",
                                        .kind = Kind::Window,
                                        .base = Kind::Object,
                                        .abstract = true,
                                        .make_state = make<WindowState>,
                                        .children_changed = window_content_changed};
constinit const ElementType XAML_ROOT_TYPE{.name = "XamlRoot",
                                           .kind = Kind::XamlRoot,
                                           .base = Kind::Object,
                                           .abstract = true,
                                           .make_state = make<XamlRootState>};
} // namespace detail

LARKSPAN_ACCEPTS(XamlRoot)
LARKSPAN_ACCEPTS(Window)

using detail::dialog_state;
using detail::raise;
using detail::state_of;
using detail::window_state;
using detail::XamlRootState;

XamlRoot UIElement::XamlRoot() const {
    if (!node_) return {};
    Node* window = detail::window_node_of(*node_);
    if (!window) return {};
    // Every window has one root object, created with it.
    for (Node* at = node_.get(); at;) {
        if (at->kind == Kind::ContentDialog)
            return larkspan::platform::XamlRoot(dialog_state(*at).xaml_root.lock());
        NodePtr parent = at->parent.lock();
        if (!parent) break;
        at = parent.get();
    }
    return Window(window->shared_from_this()).XamlRoot();
}

// ----- Window ------------------------------------------------------------------------------------

Window Window::create() {
    auto node = std::make_shared<Node>(Kind::Window);
    auto root = std::make_shared<Node>(Kind::XamlRoot);
    state_of<XamlRootState>(*root).window = node;
    window_state(*node).root = root;
    if (qApp) {
        auto* widget = new detail::WindowWidget(node);
        widget->resize(800, 600);
        window_state(*node).widget = widget;
        node->widget = widget;
    }
    detail::open_windows().push_back(node);
    return Window(node);
}

std::string Window::Title() const {
    return node_ ? window_state(*node_).title : std::string();
}
void Window::SetTitle(std::string_view title) const {
    if (!node_) return;
    window_state(*node_).title = std::string(title);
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
    detail::children_changed(*node_);
}
XamlRoot Window::XamlRoot() const {
    return node_ ? larkspan::platform::XamlRoot(window_state(*node_).root) : larkspan::platform::XamlRoot();
}
void Window::SetAppIcon() const {
    if (node_ && node_->widget) node_->widget->setWindowIcon(detail::app_icon());
}
void Window::SetMicaBackdrop() const {
    // The window background already uses the base layer colour of the palette.
}
void Window::Resize(std::int32_t width, std::int32_t height) const {
    if (!node_ || !node_->widget) return;
    QWidget* w = node_->widget;
    // Sizes are logical pixels: at a large scale factor a size chosen for a desktop can exceed the
    // screen, and what lies past its edge (the Send button) cannot be reached. The window's screen
    // is the primary one until it is shown.
    if (const QScreen* screen = w->screen()) {
        const QSize room = screen->availableGeometry().size();
        if (room.isValid()) {
            width = std::min(width, room.width());
            height = std::min(height, room.height());
        }
    }
    w->resize(std::max(1, width), std::max(1, height));
}
SizeInt32 Window::Size() const {
    if (!node_ || !node_->widget) return {};
    return SizeInt32{node_->widget->width(), node_->widget->height()};
}
namespace {

// What of a rectangle must show for the user to take hold of it.
constexpr int GRAB_WIDTH = 64;
constexpr int GRAB_HEIGHT = 32;

// The screen whose available area holds most of the rectangle, or null.
const QScreen* screen_holding(const QRect& rect) {
    const QScreen* best = nullptr;
    long long best_area = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(rect);
        if (shared.width() < std::min(GRAB_WIDTH, rect.width()) ||
            shared.height() < std::min(GRAB_HEIGHT, rect.height()))
            continue;
        const long long area = static_cast<long long>(shared.width()) * shared.height();
        if (area > best_area) {
            best = screen;
            best_area = area;
        }
    }
    return best;
}

QRect qrect(const RectInt32& r) {
    return QRect(r.X, r.Y, std::max(1, r.Width), std::max(1, r.Height));
}

} // namespace

RectInt32 Window::Bounds() const {
    if (!node_ || !node_->widget) return {};
    const QWidget* w = node_->widget;
    const QRect r = w->isWindow() && (w->isMaximized() || w->isMinimized()) ? w->normalGeometry() : w->geometry();
    return RectInt32{r.x(), r.y(), r.width(), r.height()};
}
void Window::SetBounds(const RectInt32& bounds) const {
    if (!node_ || !node_->widget) return;
    QRect rect = qrect(bounds);
    const QScreen* screen = screen_holding(rect);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        if (room.isValid()) {
            rect.setSize(rect.size().boundedTo(room.size()));
            // Moved in from whichever edge it crosses; the top-left edge wins, where the title is.
            rect.moveLeft(std::max(room.left(), std::min(rect.left(), room.right() + 1 - rect.width())));
            rect.moveTop(std::max(room.top(), std::min(rect.top(), room.bottom() + 1 - rect.height())));
        }
    }
    node_->widget->setGeometry(rect);
}
bool Window::IsMaximized() const {
    return node_ && node_->widget && node_->widget->isMaximized();
}
void Window::SetMaximized(bool maximized) const {
    if (!node_ || !node_->widget) return;
    QWidget* w = node_->widget;
    const Qt::WindowStates state = w->windowState();
    w->setWindowState(maximized ? (state | Qt::WindowMaximized) : (state & ~Qt::WindowMaximized));
}
bool Window::LiesOnScreen(const RectInt32& bounds) {
    return qApp && screen_holding(qrect(bounds)) != nullptr;
}
void Window::Activate() const {
    if (!node_ || !node_->widget || window_state(*node_).closed) return;
    QWidget* w = node_->widget;
    if (w->isMinimized()) w->showNormal();
    w->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
    w->activateWindow();
}
void Window::Close() const {
    if (node_ && node_->widget && !window_state(*node_).closed) node_->widget->close();
}
bool Window::IsVisible() const {
    return node_ && node_->widget && node_->widget->isVisible();
}
EventToken Window::Closed(std::function<void(const Object&, WindowEventArgs&)> handler) const {
    return detail::add_typed_handler<Object, WindowEventArgs>(node_, Event::Closed, std::move(handler));
}

SizeInt32 XamlRoot::Size() const {
    if (!node_) return {};
    NodePtr window = state_of<XamlRootState>(*node_).window.lock();
    return window ? Window(window).Size() : SizeInt32{};
}

} // namespace larkspan::platform
