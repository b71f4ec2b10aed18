// The desktop's light or dark preference through the freedesktop portal's Settings interface:
// Read("org.freedesktop.appearance", "color-scheme") once, then its SettingChanged signal. The
// value is 1 for dark, 2 for light and 0 for no preference. The same interface gives the desktop's
// font, whose size sets the text scale at start.
#include "platform/appearance.hpp"
#include "platform/qt/appearance.hpp"
#include "platform/qt/node.hpp"
#include "platform/qt/theme.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace larkspan::platform {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PATH = QStringLiteral("/org/freedesktop/portal/desktop");
const QString INTERFACE = QStringLiteral("org.freedesktop.portal.Settings");
const QString NAMESPACE = QStringLiteral("org.freedesktop.appearance");
const QString KEY = QStringLiteral("color-scheme");

// A running portal answers within a millisecond or two; one that the bus is still starting may
// take far longer, and start-up does not wait for that: the late answer is applied when it comes.
constexpr int START_WAIT_MS = 250;
constexpr int LATE_WAIT_MS = 10000;

// Without an address libdbus would try to autolaunch a session bus, which leaves a daemon behind.
bool session_bus_known() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.startsWith(QLatin1Char('/')) && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

class Follower : public QObject {
    Q_OBJECT
  public:
    explicit Follower(bool desktop_dark) : desktop_dark_(desktop_dark) {}

    // Read's answer wraps the value in one variant more than the signal does.
    void apply(QVariant value) const {
        while (value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = qvariant_cast<QDBusVariant>(value).variant();
        if (value.metaType() != QMetaType::fromType<uint>()) return; // not the portal's type: ignored
        const uint scheme = value.toUInt();
        detail::apply_theme(scheme == 1 ? true : scheme == 2 ? false : desktop_dark_);
    }

    void apply_reply(const QDBusMessage& reply) const {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            apply(reply.arguments().constFirst());
    }

  public Q_SLOTS:
    void setting_changed(const QDBusMessage& message) const {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() == 3 && arguments[0].toString() == NAMESPACE && arguments[1].toString() == KEY)
            apply(arguments[2]);
    }

  private:
    bool desktop_dark_; // the palette rule's answer at start, for "no preference"
};

Follower* g_follower = nullptr;

constexpr double BODY_PIXELS = 14;
double g_text_scale = 1.0;

[[nodiscard]] std::optional<QVariant> read_setting(QDBusConnection& bus, const QString& name_space,
                                                   const QString& key) {
    QDBusMessage read = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Read"));
    read << name_space << key;
    const QDBusMessage reply = bus.call(read, QDBus::Block, START_WAIT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    QVariant value = reply.arguments().constFirst();
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// The desktop's font size against its usual default: GNOME's font-name ("Cantarell 11", default
// 11) or KDE's General font ("Noto Sans,10,-1,5,50,0,0,0,0,0", default 10); 1 when neither is
// known. GNOME's text-scaling-factor is left out: on X11 it already reaches the toolkit through the
// screen's DPI, and counting it twice would overshoot. Kept between 0.75 and 2, so that a stray
// value cannot make the window unusable.
double desktop_text_scale(QDBusConnection& bus) {
    double ratio = 1.0;
    if (auto name = read_setting(bus, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("font-name"));
        name && name->metaType() == QMetaType::fromType<QString>()) {
        bool ok = false;
        const double size = name->toString().trimmed().section(QLatin1Char(' '), -1).toDouble(&ok);
        if (ok && size > 0) ratio = size / 11.0;
    } else if (auto font = read_setting(bus, QStringLiteral("org.kde.kdeglobals.General"), QStringLiteral("font"));
               font && font->metaType() == QMetaType::fromType<QString>()) {
        bool ok = false;
        const double size = font->toString().section(QLatin1Char(','), 1, 1).toDouble(&ok);
        if (ok && size > 0) ratio = size / 10.0;
    }
    return std::clamp(ratio, 0.75, 2.0);
}

} // namespace

namespace detail {

int text_pixels(double designed) {
    return std::max(1, static_cast<int>(std::lround(designed * g_text_scale)));
}

void apply_body_font() {
    QFont font = QApplication::font();
    font.setPixelSize(text_pixels(BODY_PIXELS));
    QApplication::setFont(font);
}

} // namespace detail

void follow_desktop_appearance() {
    if (!QCoreApplication::instance() || !session_bus_known()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    if (!g_follower) {
        g_follower = new Follower(detail::dark_theme());
        g_follower->setParent(QCoreApplication::instance());
        // Tied to the service name, so a portal that starts later is heard too. The slot takes the
        // whole message: Qt 6.4 would not connect one with the three typed arguments.
        (void)bus.connect(SERVICE, PATH, INTERFACE, QStringLiteral("SettingChanged"), g_follower,
                          SLOT(setting_changed(QDBusMessage)));
    }
    QDBusMessage read = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Read"));
    read << NAMESPACE << KEY;
    const QDBusMessage reply = bus.call(read, QDBus::Block, START_WAIT_MS);
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply")) {
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, LATE_WAIT_MS), g_follower);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, g_follower, [](QDBusPendingCallWatcher* done) {
            if (g_follower) g_follower->apply_reply(done->reply());
            done->deleteLater();
        });
        return;
    }
    // Any other error (no portal on the bus, a portal without this key) keeps the palette rule.
    g_follower->apply_reply(reply);
    // A portal that answered, even with an error, answers the font questions at once too. The scale
    // is taken at start only: widgets already shown keep their sizes.
    if (reply.type() == QDBusMessage::ReplyMessage ||
        reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")) {
        g_text_scale = desktop_text_scale(bus);
        detail::apply_body_font();
    }
}

bool dark_appearance() {
    return detail::dark_theme();
}

} // namespace larkspan::platform

#include "appearance.moc"
