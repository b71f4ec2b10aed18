// Start-up and the message loop, the UI thread's dispatcher queue, and the hooks for tests.
#include "platform/application.hpp"
#include "platform/dispatcher_queue.hpp"
#include "platform/qt/application.hpp"
#include "platform/qt/dialogs.hpp"
#include "platform/qt/list_view.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/windows.hpp"
#include "platform/testing.hpp"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QThread>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace larkspan::platform {

namespace detail {

struct QueueState {
    std::mutex mutex;
    bool closed = false;
    QPointer<QObject> target; // lives on the UI thread
};

namespace {

QApplication* g_app = nullptr;
bool g_running = false;
std::shared_ptr<QueueState> g_queue;

// A fatal toolkit message during start-up returns here instead of aborting the process.
std::jmp_buf g_start_jump;
bool g_starting = false;
std::string g_fatal_message;
QtMessageHandler g_previous_handler = nullptr;

std::string g_start_warning;

// Standard error is the program's own, for its one-line failure reports: the toolkit's notes
// (missing runtime folder, plugins it could not load, ...) are dropped unless
// LARKSPAN_QT_MESSAGES=1 asks for them. During start-up the first complaint becomes the failure's
// message; a fatal one there returns to start-up instead of aborting, and a fatal one later is
// the program's last line.
bool toolkit_messages_wanted() {
    const char* value = std::getenv("LARKSPAN_QT_MESSAGES");
    return value != nullptr && std::string_view(value) == "1";
}

void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool wanted = toolkit_messages_wanted();
    if (wanted) {
        if (g_previous_handler)
            g_previous_handler(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    }
    const std::string first_line = message.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
    if (g_starting) {
        if (type == QtFatalMsg) {
            g_fatal_message = g_start_warning.empty() ? first_line : g_start_warning;
            std::longjmp(g_start_jump, 1);
        }
        if ((type == QtWarningMsg || type == QtCriticalMsg) && g_start_warning.empty())
            g_start_warning = first_line;
        return;
    }
    if (type == QtFatalMsg && !wanted) {
        // The toolkit aborts when this returns.
        const std::string line = "Error: " + to_text(Failure{E_FAIL_CODE, first_line}) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

[[nodiscard]] Result<void> check_display() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string name = platform ? platform : "";
    auto set = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value && *value;
    };
    if (name.rfind("offscreen", 0) == 0 || name.rfind("minimal", 0) == 0 || name.rfind("vnc", 0) == 0 ||
        name.rfind("eglfs", 0) == 0 || name.rfind("linuxfb", 0) == 0)
        return {};
    if (name.rfind("xcb", 0) == 0) {
        if (set("DISPLAY")) return {};
        return std::unexpected(Failure{E_FAIL_CODE, "No X display: DISPLAY is not set."});
    }
    if (name.rfind("wayland", 0) == 0) {
        if (set("WAYLAND_DISPLAY")) return {};
        return std::unexpected(Failure{E_FAIL_CODE, "No Wayland display: WAYLAND_DISPLAY is not set."});
    }
    if (!name.empty() || set("WAYLAND_DISPLAY") || set("DISPLAY")) return {};
    return std::unexpected(
        Failure{E_FAIL_CODE, "No display is available: neither WAYLAND_DISPLAY nor DISPLAY is set."});
}

// Fusion, with the standard icons that every window meets drawn by us: the toolkit's come from
// image files, and reading the first one loads every image-format plugin.
class Style : public QProxyStyle {
  public:
    Style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
            const bool horizontal = icon == SP_ToolBarHorizontalExtensionButton;
            QIcon& made = horizontal ? horizontal_ : vertical_;
            if (made.isNull()) made = extension_icon(horizontal);
            return made;
        }
        return QProxyStyle::standardIcon(icon, option, widget);
    }

  private:
    mutable QIcon horizontal_, vertical_;
};

} // namespace

bool platform_alive() {
    return g_app != nullptr && g_running;
}

} // namespace detail

Result<void> initialize_platform(int& argc, char** argv) {
    using namespace detail;
    if (g_app) return {};
    if (QCoreApplication::instance())
        return std::unexpected(Failure{E_FAIL_CODE, "Another toolkit application object already exists."});
    if (auto display = check_display(); !display) return display;
    QtMessageHandler previous = qInstallMessageHandler(message_handler);
    if (previous != message_handler) g_previous_handler = previous;
    g_starting = true;
    if (setjmp(g_start_jump) != 0) {
        g_starting = false;
        return std::unexpected(Failure{E_FAIL_CODE, "The display could not be opened: " + g_fatal_message});
    }
    g_app = new QApplication(argc, argv);
    g_starting = false;

    QApplication::setStyle(new Style);
    QFont font = QApplication::font();
    font.setPixelSize(14);
    QApplication::setFont(font);
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::setWindowIcon(app_icon());
    choose_theme_from_desktop();

    g_queue = std::make_shared<QueueState>();
    g_queue->target = new QObject(g_app);
    g_running = true;
    return {};
}

int run_message_loop() {
    if (!detail::g_app) return 1;
    const int code = QApplication::exec();
    if (detail::g_queue) {
        std::lock_guard lock(detail::g_queue->mutex);
        detail::g_queue->closed = true;
    }
    return code;
}

bool platform_running() {
    return detail::g_running;
}

void shutdown_platform() {
    if (detail::g_queue) {
        std::lock_guard lock(detail::g_queue->mutex);
        detail::g_queue->closed = true;
    }
    // The toolkit object stays: elements still held by the program release their widgets safely
    // until the process ends.
    detail::g_running = false;
}

// ----- DispatcherQueue ---------------------------------------------------------------------------

DispatcherQueue DispatcherQueue::GetForCurrentThread() {
    if (!detail::g_app || !detail::g_queue || QThread::currentThread() != detail::g_app->thread()) return {};
    return DispatcherQueue(detail::g_queue);
}

namespace {
// Held while a handler is queued and while the UI thread starts to read it. Qt's own queue lock
// already orders the two, but through a futex that ThreadSanitizer cannot see; this one it can.
std::mutex& handoff_mutex() {
    static std::mutex mutex;
    return mutex;
}
} // namespace

bool DispatcherQueue::TryEnqueue(std::function<void()> handler) const {
    if (!state_ || !handler) return false;
    std::lock_guard handoff(handoff_mutex());
    std::lock_guard lock(state_->mutex);
    if (state_->closed || !state_->target) return false;
    std::weak_ptr<detail::QueueState> weak = state_;
    return QMetaObject::invokeMethod(
        state_->target.data(),
        [weak, handler = std::move(handler)] {
            std::unique_lock handoff(handoff_mutex());
            auto state = weak.lock();
            if (!state) return;
            {
                std::lock_guard lock(state->mutex);
                if (state->closed) return;
            }
            handoff.unlock();
            handler();
        },
        Qt::QueuedConnection);
}

// ----- testing -----------------------------------------------------------------------------------

namespace testing {

void* widget_of(const UIElement& element) {
    return element.node() ? static_cast<void*>(element.node()->widget.data()) : nullptr;
}
void* tab_widget_of(const TabViewItem& item) {
    return item.node() ? static_cast<void*>(item.node()->tab_button.data()) : nullptr;
}
void* window_widget(const Window& window) {
    return window.node() ? static_cast<void*>(detail::window_state(*window.node()).widget.data()) : nullptr;
}
void* dialog_widget(const ContentDialog& dialog) {
    return dialog.node() ? static_cast<void*>(detail::dialog_state(*dialog.node()).overlay.data()) : nullptr;
}
void* flyout_widget(const MenuFlyout& flyout) {
    return flyout.node() && flyout.node()->menu && flyout.node()->menu->isVisible()
               ? static_cast<void*>(flyout.node()->menu.data())
               : nullptr;
}
std::string text_of(const UIElement& element) {
    const detail::Node* n = element.node().get();
    if (!n) return {};
    switch (n->kind) {
    case detail::Kind::TextBlock:
    case detail::Kind::TextBox:
    case detail::Kind::AutoSuggestBox:
    case detail::Kind::ComboBox:
    case detail::Kind::SelectorBarItem:
        return n->text;
    case detail::Kind::Button:
    case detail::Kind::HyperlinkButton:
    case detail::Kind::CheckBox:
    case detail::Kind::RadioButton:
        return detail::content_text(n->content.get());
    default:
        return {};
    }
}
int painted_pixels_in_dialog(const ContentDialog& dialog, const UIElement& element) {
    auto* overlay = static_cast<QWidget*>(dialog_widget(dialog));
    auto* shown = static_cast<QWidget*>(widget_of(element));
    auto* card = overlay ? overlay->findChild<QWidget*>(QStringLiteral("DialogCard")) : nullptr;
    if (!card || !shown || !shown->isVisible() || shown->width() <= 0 || shown->height() <= 0) return 0;
    const QRect place(shown->mapTo(overlay, QPoint(0, 0)), shown->size());
    if (!card->geometry().contains(place)) return 0;
    const QImage image = overlay->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    auto at = [&](int x, int y) {
        return image.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    // The card's margin is its bare background.
    const QColor background = at(card->x() + 4, card->y() + 4);
    int painted = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) {
            const QColor c = at(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                60)
                ++painted;
        }
    return painted;
}
int realized_row_count(const ListView& list) {
    return list.node() ? detail::realized_rows(*list.node()) : 0;
}

void process_events() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (true) {
        process_events();
        if (condition()) return true;
        if (deadline.hasExpired()) return condition();
        QThread::msleep(2);
    }
}

bool save_screenshot(const Window& window, const std::string& png_path) {
    auto* w = static_cast<QWidget*>(window_widget(window));
    if (!w) return false;
    process_events();
    return w->grab().save(QString::fromStdString(png_path), "PNG");
}

void set_dark_theme(bool dark) {
    detail::apply_theme(dark);
}

std::string resolved_font_family(const std::string& family_list) {
    return detail::resolve_font_family(family_list).toStdString();
}

} // namespace testing

} // namespace larkspan::platform
