// Start-up and the message loop, the UI thread's dispatcher queue, and the hooks for tests.
#include "platform/qt/image.hpp"
#include "platform/application.hpp"
#include "platform/appearance.hpp"
#include "platform/dispatcher_queue.hpp"
#include "platform/qt/application.hpp"
#include "platform/qt/dialogs.hpp"
#include "platform/qt/list_view.hpp"
#include "platform/qt/appearance.hpp"
#include "platform/qt/theme.hpp"
#include "platform/qt/windows.hpp"
#include "platform/testing.hpp"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFontDatabase>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QThread>

#include <fontconfig/fontconfig.h>

#include <csetjmp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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

bool variable_set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The platform list the toolkit will try, as it reads it: a -platform argument wins over
// QT_QPA_PLATFORM; empty means the toolkit's own default. Read before the toolkit takes the
// argument out of argv.
std::string requested_platforms(int argc, char** argv) {
    const char* variable = std::getenv("QT_QPA_PLATFORM");
    std::string names = variable ? variable : "";
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform") names = argv[i + 1];
    }
    return names;
}

// libwayland's own default when WAYLAND_DISPLAY is not set: "wayland-0" in the runtime folder.
bool wayland_reachable() {
    if (variable_set("WAYLAND_DISPLAY") || variable_set("WAYLAND_SOCKET")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/') return false;
    struct stat info {};
    return ::stat((std::string(runtime) + "/wayland-0").c_str(), &info) == 0;
}

// The reason, in the user's terms, why no entry of the platform list can start, when each one
// needs a display that certainly is not there (xcb without DISPLAY, wayland without any socket to
// try); empty when some entry might start. Only these certain cases are refused before the
// toolkit is asked, so nothing it would start (a fallback list such as "wayland;xcb", the default
// socket, a -platform argument) is refused in advance; the toolkit itself fails the rest.
std::string missing_display(const std::string& names) {
    if (names.empty()) {
        // The toolkit's default is xcb, or wayland in a Wayland session.
        if (variable_set("DISPLAY") || wayland_reachable()) return {};
        return "No display is available: neither WAYLAND_DISPLAY nor DISPLAY is set.";
    }
    std::string reasons;
    for (const QString& entry : QString::fromLocal8Bit(names).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        const char* reason = nullptr;
        if (name == QLatin1String("xcb") && !variable_set("DISPLAY"))
            reason = "No X display: DISPLAY is not set.";
        else if (name.startsWith(QLatin1String("wayland")) && !wayland_reachable())
            reason = "No Wayland display: WAYLAND_DISPLAY is not set.";
        if (!reason) return {};
        if (!reasons.empty()) reasons += ' ';
        reasons += reason;
    }
    return reasons;
}

// The style the user asked for, read as the toolkit reads it (a -style argument over
// QT_STYLE_OVERRIDE) before it takes the argument out of argv; empty when none was asked.
QString requested_style(int argc, char** argv) {
    QString name = qEnvironmentVariable("QT_STYLE_OVERRIDE");
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--")) argument.remove_prefix(1);
        if (argument == "-style" && i + 1 < argc)
            name = QString::fromLocal8Bit(argv[++i]);
        else if (argument.starts_with("-style="))
            name = QString::fromLocal8Bit(argument.substr(7).data());
    }
    return name;
}

// Fusion draws from the palette, which the Fluent look needs; a style the user asked for replaces
// it. Either way the standard icons that every window meets are drawn by us: the toolkit's come
// from image files, and reading the first one loads every image-format plugin.
QStyle* base_style(const QString& asked) {
    if (!asked.isEmpty())
        if (QStyle* style = QStyleFactory::create(asked)) return style;
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

class Style : public QProxyStyle {
  public:
    explicit Style(const QString& asked) : QProxyStyle(base_style(asked)) {}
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
    // Fusion fills a scroll bar's thumb with the button colour, near white in the light palette and
    // lost on its grey groove; the Fluent bar is a rounded thumb in the text colour, faded, over the
    // field's own base, darker under the mouse and while dragged.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar ||
            baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(bar->rect, bar->palette.color(QPalette::Base));
        QColor thumb = bar->palette.color(QPalette::WindowText);
        const bool on_thumb = bar->activeSubControls & SC_ScrollBarSlider;
        thumb.setAlphaF(!(bar->state & State_Enabled)                ? 0.2
                        : on_thumb && (bar->state & State_Sunken)    ? 0.75
                        : on_thumb && (bar->state & State_MouseOver) ? 0.6
                                                                     : 0.45);
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const QRectF slider =
            QRectF(subControlRect(control, bar, SC_ScrollBarSlider, widget))
                .adjusted(horizontal ? 1 : 3, horizontal ? 3 : 1, horizontal ? -1 : -3, horizontal ? -3 : -1);
        if (bar->maximum > bar->minimum && !slider.isEmpty()) {
            const double radius = std::min(slider.width(), slider.height()) / 2;
            painter->setPen(Qt::NoPen);
            painter->setBrush(thumb);
            painter->drawRoundedRect(slider, radius, radius);
        }
        // The step buttons: a small solid arrow each, pointing the way it scrolls.
        for (const auto& [sub, forward] :
             {std::pair{SC_ScrollBarSubLine, false}, std::pair{SC_ScrollBarAddLine, true}}) {
            const QRectF r = subControlRect(control, bar, sub, widget);
            if (r.isEmpty()) continue;
            const double a = std::min(r.width(), r.height()) * 0.18;
            const QPointF c = r.center();
            QPolygonF arrow;
            if (horizontal)
                arrow << c + QPointF(forward ? a : -a, 0) << c + QPointF(forward ? -a : a, -a * 1.2)
                      << c + QPointF(forward ? -a : a, a * 1.2);
            else
                arrow << c + QPointF(0, forward ? a : -a) << c + QPointF(-a * 1.2, forward ? -a : a)
                      << c + QPointF(a * 1.2, forward ? -a : a);
            QColor ink = thumb;
            ink.setAlphaF(std::min(1.0, thumb.alphaF() + 0.1));
            painter->setBrush(ink);
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(arrow);
        }
        painter->restore();
    }

    // Alt alone takes the keyboard to the menu bar, as on every desktop; Fusion leaves it off.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

  private:
    mutable QIcon horizontal_, vertical_;
};

} // namespace

bool platform_alive() {
    return g_app != nullptr && g_running;
}

} // namespace detail

void set_application_id(std::string_view app_id) {
    const QString id = QString::fromUtf8(app_id.data(), static_cast<qsizetype>(app_id.size()));
    // The Wayland app id comes from the desktop file name; xcb takes the window class from the
    // application name. No display name is set: that would add " — name" to every window title.
    QGuiApplication::setDesktopFileName(id);
    QCoreApplication::setApplicationName(id);
}

Result<void> initialize_platform(int& argc, char** argv) {
    using namespace detail;
    if (g_app) return {};
    if (QCoreApplication::instance())
        return std::unexpected(Failure{E_FAIL_CODE, "Another toolkit application object already exists."});
    const std::string platforms = requested_platforms(argc, argv);
    const QString style = requested_style(argc, argv);
    if (std::string missing = missing_display(platforms); !missing.empty())
        return std::unexpected(Failure{E_FAIL_CODE, std::move(missing)});
    QtMessageHandler previous = qInstallMessageHandler(message_handler);
    if (previous != message_handler) g_previous_handler = previous;
    // The display libraries below the toolkit (libwayland, libxcb) write their own complaints to
    // stderr while a platform is tried; the toolkit's messages say the same through the handler.
    static int saved_stderr = -1;
    if (!toolkit_messages_wanted()) {
        std::fflush(stderr);
        saved_stderr = ::dup(2);
        const int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_stderr >= 0 && null_device >= 0) ::dup2(null_device, 2);
        if (null_device >= 0) ::close(null_device);
    }
    auto restore_stderr = [] {
        if (saved_stderr < 0) return;
        ::dup2(saved_stderr, 2);
        ::close(saved_stderr);
        saved_stderr = -1;
    };
    // fontconfig reads its whole configuration (dozens of files through expat) and its caches when
    // the first font is asked for, which the window's first text does, on the critical path to the
    // first paint. Read here while the toolkit connects to the display instead (first paint about 5
    // to 10 ms sooner, measured); joined before the toolkit's first font, whose own FcInit() then
    // finds the configuration in place. Failing, it leaves that FcInit() to try again.
    std::jthread fonts([] { (void)FcInit(); });
    g_starting = true;
    if (setjmp(g_start_jump) != 0) {
        g_starting = false;
        restore_stderr();
        return std::unexpected(Failure{E_FAIL_CODE, "The display could not be opened: " + g_fatal_message});
    }
    g_app = new QApplication(argc, argv);
    g_starting = false;
    restore_stderr();
    fonts.join();

    QApplication::setStyle(new Style(style));
    apply_body_font();
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::setWindowIcon(app_icon());
    choose_theme_from_desktop();
    // The portal speaks for a desktop session, which the offscreen and minimal platforms lack.
    const QString platform_name = QGuiApplication::platformName();
    if (platform_name != QLatin1String("offscreen") && platform_name != QLatin1String("minimal"))
        follow_desktop_appearance();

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
    detail::stop_picture_decodes();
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
