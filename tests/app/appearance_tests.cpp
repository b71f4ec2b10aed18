// Light and dark after the desktop's preference, against a real private session bus (a
// dbus-daemon this test starts, with no services to activate) and a portal stand-in that this
// process owns on a connection of its own, answering from a thread of its own as a separate
// portal process would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "app/program_run.hpp"
#include "platform/appearance.hpp"
#include "platform/testing.hpp"
#include "ui/markup.hpp"
#include "ui/ui_fixture.hpp"

namespace larkspan::app_test {
namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PATH = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SETTINGS = QStringLiteral("org.freedesktop.portal.Settings");
const QString APPEARANCE = QStringLiteral("org.freedesktop.appearance");
const QString SCHEME = QStringLiteral("color-scheme");

// The portal's Settings interface, as far as the program uses it: Read answers with the stored
// value wrapped twice (as the portal does), or with the portal's NotFound error when none is stored.
class PortalStandIn : public QDBusVirtualObject {
  public:
    // The color scheme, and how long Read takes to answer.
    void set_value(std::optional<QVariant> value, std::chrono::milliseconds delay = {}) {
        // set_setting() takes the mutex itself, and std::mutex is not recursive, so this call has
        // to finish before the lock below. Value and delay are thus stored in two steps: a Read
        // that falls between them gets the new value after the old delay.
        set_setting(APPEARANCE, SCHEME, std::move(value));
        std::lock_guard lock(mutex_);
        delay_ = delay;
    }
    // An empty value erases the entry, which makes Read answer NotFound. That is a different case
    // from a stored value of the wrong type, which Read hands out as it is.
    void set_setting(const QString& name_space, const QString& key, std::optional<QVariant> value) {
        std::lock_guard lock(mutex_);
        if (value)
            settings_[{name_space, key}] = *value;
        else
            settings_.erase({name_space, key});
    }
    QString introspect(const QString&) const override { return {}; }
    // Runs on the portal's thread while the tests change the settings from theirs. False leaves a
    // message to Qt, which answers it as unknown; true means that a reply was sent here, and an
    // error reply counts as one.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != SETTINGS || message.member() != QStringLiteral("Read")) return false;
        const auto arguments = message.arguments();
        std::optional<QVariant> value;
        std::chrono::milliseconds delay{};
        {
            // The lock covers only the copying. The sleep below runs without it, so a test can
            // store new settings while a slow answer is still pending.
            std::lock_guard lock(mutex_);
            delay = delay_;
            // A call with any other number of arguments leaves the value empty and gets the
            // NotFound reply.
            if (arguments.size() == 2) {
                const auto found = settings_.find({arguments[0].toString(), arguments[1].toString()});
                if (found != settings_.end()) value = found->second;
            }
        }
        // A portal that the bus is still starting answers late.
        std::this_thread::sleep_for(delay);
        if (!value) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        // A stored 1u leaves as a variant holding a variant holding 1, so a reader that unwraps
        // once finds another variant and no number.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(*value))))));
        return true;
    }

  private:
    std::mutex mutex_;
    std::map<std::pair<QString, QString>, QVariant> settings_;
    std::chrono::milliseconds delay_{};
};

// The bus, the thread and the portal are made once and shared by all tests here. Stored settings,
// the delay and the current palette carry over from one test to the next, so each test sets what
// it depends on or puts back what it changed.
class AppearanceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder;
        const fs::path config = scratch_->path() / "bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << scratch_->path().string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        // With --nofork the started process is the daemon itself, so bus_ can tell whether it
        // still runs. The address is printed to standard output, which is read back from
        // out_path().
        bus_ = new Program("dbus-daemon", {"--config-file=" + config.string(), "--nofork", "--print-address=1"},
                           {}, scratch_->path());
        std::string address;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (address.empty() && !bus_->exited() && std::chrono::steady_clock::now() < deadline) {
            const std::string out = read_text(bus_->out_path());
            // Only a finished line counts: half an address caught during the write is dropped and
            // read again 10 ms later.
            if (out.find('\n') != std::string::npos) address = out.substr(0, out.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (address.empty()) {
            // A daemon that still runs without having given an address, or that left text on
            // stderr, was started and failed. A process that is gone without a word is taken as
            // one that could not be run.
            skip_reason_ = bus_->running() || !read_text(bus_->err_path()).empty()
                               ? "dbus-daemon did not start: " + read_text(bus_->err_path())
                               : "dbus-daemon could not be run (is the dbus-daemon package installed?)";
            return;
        }
        // Before anything in this process opens the session bus.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        address_ = QString::fromStdString(address);

        thread_ = new QThread;
        thread_->start();
        // The portal needs a thread of its own because follow_desktop_appearance() waits a while
        // for the answer on the test's thread, and a portal living there could not reply
        // meanwhile. It has no parent, as moveToThread() requires, and it is moved before it is
        // registered on the bus.
        portal_ = new PortalStandIn;
        portal_->moveToThread(thread_);
    }
    static void TearDownTestSuite() {
        // Without a daemon there is no thread and no portal, and the deletes below get null
        // pointers. Otherwise the connection is closed first, so no new call reaches the portal,
        // and the thread has ended before its object is deleted.
        if (thread_) {
            QDBusConnection::disconnectFromBus(QStringLiteral("portal-stand-in"));
            thread_->quit();
            thread_->wait();
        }
        delete portal_;
        delete thread_;
        // The daemon goes before the folder that holds its configuration, socket and output.
        delete bus_;
        delete scratch_;
    }
    void SetUp() override {
        // Skipping here also keeps the test's body from running.
        if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
        ASSERT_TRUE(portal_connection().isConnected());
        // Needed before every test, because an earlier one may have stopped the portal.
        start_portal();
    }

    // Qt opens the connection at the first call and returns the same one for this name afterwards,
    // so all helpers act as the one bus client that owns SERVICE. It is separate from Qt's default
    // session connection.
    static QDBusConnection portal_connection() {
        return QDBusConnection::connectToBus(address_, QStringLiteral("portal-stand-in"));
    }
    static void start_portal() {
        QDBusConnection connection = portal_connection();
        // Qt refuses a second object at a path already taken, and this runs before each test. The
        // object comes before the name, so whoever sees the name appear also finds something that
        // answers; asking again for a name already owned succeeds.
        if (connection.objectRegisteredAt(PATH) == nullptr) {
            ASSERT_TRUE(connection.registerVirtualObject(PATH, portal_));
        }
        ASSERT_TRUE(connection.registerService(SERVICE));
    }
    // Gives up the name as well as the object, so callers find no portal at all and not one that
    // answers with errors. start_portal() brings both back.
    static void stop_portal() {
        QDBusConnection connection = portal_connection();
        connection.unregisterObject(PATH);
        ASSERT_TRUE(connection.unregisterService(SERVICE));
    }
    // The signal wraps the value once, where Read's reply wraps it twice. The stored setting is
    // not touched, so a later Read still gives the old value.
    static void emit_change(const QString& name_space, const QString& key, const QVariant& value) {
        QDBusMessage signal = QDBusMessage::createSignal(PATH, SETTINGS, QStringLiteral("SettingChanged"));
        signal << name_space << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(portal_connection().send(signal));
    }

    static inline ScratchFolder* scratch_ = nullptr;
    static inline Program* bus_ = nullptr;
    static inline QThread* thread_ = nullptr;
    static inline PortalStandIn* portal_ = nullptr;
    static inline QString address_;
    // Empty means that the bus and the portal are up; otherwise every test is skipped with this
    // text.
    static inline std::string skip_reason_;
};

// A change crosses the bus after the sending call has returned, so the tests wait up to five
// seconds for it. If the palette is already as asked this returns true at once, so a test has to
// start from the opposite state to prove a change.
bool wait_for_dark(bool dark) {
    return platform::testing::wait_until([dark] { return platform::dark_appearance() == dark; }, 5000);
}

// First in the file: the first follow notes the palette rule's answer (light on this platform),
// which "no preference" returns to.
TEST_F(AppearanceTest, TheSchemeIsReadAtStart) {
    struct Case {
        const char* label;
        std::optional<QVariant> value;
        std::optional<bool> dark; // empty: the palette stays as it was
    };
    const Case cases[] = {
        {"prefers dark", QVariant::fromValue(1u), true},
        {"prefers light", QVariant::fromValue(2u), false},
        {"no preference: the palette rule", QVariant::fromValue(0u), false},
        {"an unknown value: the palette rule", QVariant::fromValue(7u), false},
        {"a value of another type", QVariant::fromValue(QStringLiteral("dark")), std::nullopt},
        {"a portal without the key", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        portal_->set_value(c.value);
        // Each case starts once from light and once from dark, since a single start could match
        // the expected result by chance. "Prefers dark" must give dark both times, while a portal
        // without the key must give light, then dark: whatever was there before.
        for (const bool before : {false, true}) {
            platform::testing::set_dark_theme(before);
            ui_test::StderrCapture err;
            platform::follow_desktop_appearance();
            EXPECT_EQ(platform::dark_appearance(), c.dark.value_or(before)) << "before: " << before;
            // Checks the colors really in use against the reported state: lightness runs from 0 to
            // 255, and a window background below 128 counts as dark.
            EXPECT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 128,
                      platform::dark_appearance());
            // A missing key or an unusable value is no reason for a message.
            EXPECT_TRUE(err.lines().empty());
        }
    }
}

TEST_F(AppearanceTest, ChangesAreFollowedLive) {
    // The stored value stays at light throughout, so the dark steps below can only come from the
    // value carried by the signal, not from reading the setting again.
    portal_->set_value(QVariant::fromValue(2u));
    platform::testing::set_dark_theme(false);
    platform::follow_desktop_appearance();
    ASSERT_FALSE(platform::dark_appearance());

    emit_change(APPEARANCE, SCHEME, QVariant::fromValue(1u));
    EXPECT_TRUE(wait_for_dark(true));
    emit_change(APPEARANCE, SCHEME, QVariant::fromValue(2u));
    EXPECT_TRUE(wait_for_dark(false));
    // Back to dark first, so that the light expected for "no preference" is a visible change.
    emit_change(APPEARANCE, SCHEME, QVariant::fromValue(1u));
    EXPECT_TRUE(wait_for_dark(true));
    emit_change(APPEARANCE, SCHEME, QVariant::fromValue(0u));
    EXPECT_TRUE(wait_for_dark(false)); // no preference: the palette rule
}

// Signals of other settings would each flip the palette if they were taken for the scheme; only
// the last, real one may switch it, so the application sees exactly one palette change.
TEST_F(AppearanceTest, OtherSettingsAreIgnored) {
    // This test makes no follow call of its own; it depends on following already begun in this
    // process.
    emit_change(APPEARANCE, SCHEME, QVariant::fromValue(1u));
    ASSERT_TRUE(wait_for_dark(true));

    struct PaletteChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::ApplicationPaletteChange) ++count;
            return false;
        }
    } changes;
    qApp->installEventFilter(&changes);
    // Each of the first four signals differs from a real change in one part: the key, the
    // namespace (twice), the type of the value. Taken for the scheme, the first three alone would
    // turn the dark palette light, dark and light again.
    emit_change(APPEARANCE, QStringLiteral("accent-color"), QVariant::fromValue(2u));
    emit_change(QStringLiteral("org.gnome.desktop.interface"), SCHEME, QVariant::fromValue(1u));
    emit_change(QStringLiteral("org.gnome.desktop.interface"), SCHEME, QVariant::fromValue(2u));
    emit_change(APPEARANCE, SCHEME, QVariant::fromValue(QStringLiteral("light")));
    emit_change(APPEARANCE, SCHEME, QVariant::fromValue(2u));
    // Signals from one connection arrive in the order sent, so the four others come before the one
    // waited for.
    EXPECT_TRUE(wait_for_dark(false));
    qApp->removeEventFilter(&changes);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(AppearanceTest, ALateAnswerIsAppliedWhenItComes) {
    platform::testing::set_dark_theme(false);
    // Longer than start-up waits, far shorter than the late answer is waited for.
    portal_->set_value(QVariant::fromValue(1u), std::chrono::milliseconds(600));
    // The palette is light and no signal is sent, so the dark seen later can only come from the
    // delayed reply.
    platform::follow_desktop_appearance();
    EXPECT_FALSE(platform::dark_appearance()); // start-up did not wait for it
    EXPECT_TRUE(wait_for_dark(true));
    // Sets the delay back to zero, because the next tests use the same portal.
    portal_->set_value(QVariant::fromValue(1u));
}

TEST_F(AppearanceTest, WithoutAPortalThePaletteStaysAndALaterPortalIsHeard) {
    stop_portal();
    // Both starts are tried, so that falling back to a fixed light or dark would show.
    for (const bool before : {false, true}) {
        platform::testing::set_dark_theme(before);
        ui_test::StderrCapture err;
        platform::follow_desktop_appearance();
        EXPECT_EQ(platform::dark_appearance(), before);
        EXPECT_TRUE(err.lines().empty());
    }
    platform::testing::set_dark_theme(false);
    // No second follow call is made: following begun while nobody owned the name has to turn the
    // palette dark.
    start_portal();
    emit_change(APPEARANCE, SCHEME, QVariant::fromValue(1u));
    EXPECT_TRUE(wait_for_dark(true));
}

TEST_F(AppearanceTest, TextFollowsTheDesktopsFontSize) {
    const QString GNOME = QStringLiteral("org.gnome.desktop.interface");
    const QString KDE = QStringLiteral("org.kde.kdeglobals.General");
    struct Case {
        const char* label;
        std::optional<QVariant> gnome_font;
        std::optional<QVariant> kde_font;
        int body; // the designed 14 px
        int small; // the designed 12 px
    };
    // The expected sizes scale with the point size against the desktop's default, 11 for GNOME and
    // 10 for KDE. "Cantarell 13" gives 13/11 = 1.18: 14 px becomes 16.5, rounded to 17, and 12 px
    // becomes 14.2, rounded to 14. The factor is held between 0.75 and 2, so "Sans 2" gives 10.5,
    // rounded to 11, and 9. Without a usable size the factor is 1.
    const Case cases[] = {
        {"GNOME's default size", QStringLiteral("Cantarell 11"), std::nullopt, 14, 12},
        {"GNOME, larger", QStringLiteral("Cantarell 13"), std::nullopt, 17, 14},
        {"GNOME, a family with a style word", QStringLiteral("Noto Sans Bold 9"), std::nullopt, 11, 10},
        {"GNOME before KDE", QStringLiteral("Cantarell 22"), QStringLiteral("Noto Sans,10,-1,5,50,0,0,0,0,0"), 28, 24},
        {"KDE's default size", std::nullopt, QStringLiteral("Noto Sans,10,-1,5,50,0,0,0,0,0"), 14, 12},
        {"KDE, larger", std::nullopt, QStringLiteral("Noto Sans,12,-1,5,50,0,0,0,0,0"), 17, 14},
        {"a size far too large is held at twice", QStringLiteral("Sans 60"), std::nullopt, 28, 24},
        {"a size far too small is held at three quarters", QStringLiteral("Sans 2"), std::nullopt, 11, 9},
        {"no size in the name", QStringLiteral("Cantarell"), std::nullopt, 14, 12},
        {"a value of another type", QVariant::fromValue(11u), std::nullopt, 14, 12},
        {"neither desktop's font", std::nullopt, std::nullopt, 14, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both keys are written for each case, an empty one erasing what the case before left; a
        // leftover GNOME font would otherwise win over the KDE font being tested.
        portal_->set_setting(GNOME, QStringLiteral("font-name"), c.gnome_font);
        portal_->set_setting(KDE, QStringLiteral("font"), c.kde_font);
        platform::follow_desktop_appearance();
        EXPECT_EQ(QApplication::font().pixelSize(), c.body);

        // A realized text block with the designed 12 px.
        auto window = platform::Window::create();
        // Built after the follow call, so this checks the size a new block gets, not the restyling
        // of one already shown.
        auto block = ui::load_xaml<platform::TextBlock>("<TextBlock " + std::string(ui::XMLNS) +
                                                        " Text=\"Size\" FontSize=\"12\"/>");
        ASSERT_TRUE(block.has_value()) << platform::to_text(block.error());
        window.SetContent(*block);
        window.Activate();
        const platform::TextBlock shown = *block;
        // The widget exists only once the block is realized in the activated window, so it is
        // waited for before its font is read.
        ASSERT_TRUE(platform::testing::wait_until(
            [shown] { return platform::testing::widget_of(shown) != nullptr; }, 5000));
        EXPECT_EQ(static_cast<QWidget*>(platform::testing::widget_of(shown))->font().pixelSize(), c.small);
        window.Close();
    }
    // The font belongs to the whole process, so the test ends with both keys erased and the
    // designed 14 px confirmed.
    portal_->set_setting(GNOME, QStringLiteral("font-name"), std::nullopt);
    portal_->set_setting(KDE, QStringLiteral("font"), std::nullopt);
    platform::follow_desktop_appearance();
    EXPECT_EQ(QApplication::font().pixelSize(), 14);
}

} // namespace
} // namespace larkspan::app_test
