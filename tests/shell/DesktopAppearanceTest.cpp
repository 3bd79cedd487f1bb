/*
 * Runs the appearance code against a fake desktop portal over a private D-Bus, with the two sides
 * on separate connections. FakeDesktopPortal keeps settings in a map, answers Read from it and
 * announces changes with SettingChanged; XdgAppearancePortal receives both, and
 * AppearanceController turns them into the application palette and a motion preference. Replies
 * and signals arrive through the event loop, so the tests wait for a state instead of checking
 * straight after a call. Each test serves the desktop before creating the portal object, so that
 * the first Read finds someone to answer.
 */
#include "TestEnv.h"
#include "design/kit/KitStyle.h"
#include "design/theme/AppearanceController.h"
#include "design/theme/AppearancePortal.h"
#include "design/theme/Theme.h"
#include "features/ReceiptScan/ReceiptScanner.h"
#include "shell/RootView.h"

#include "support/PrivateBus.h"
#include "support/Screenshots.h"
#include "support/WaitLimit.h"

#include <QApplication>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::PrivateBus;

namespace {

/// Answers like the XDG desktop portal's settings interface and announces changes of its
/// settings: "org.freedesktop.appearance" "color-scheme" (1 dark, 2 light) and, where this
/// desktop has them, "reduced-motion" (1 reduce) and "org.gnome.desktop.interface"
/// "enable-animations". A setting it lacks is answered with the portal's "not found".
class FakeDesktopPortal : public QDBusVirtualObject {
public:
    // Stores the scheme without announcing it, since there is no connection yet. setScheme and
    // change send through m_bus and so need a successful serve() first.
    explicit FakeDesktopPortal(uint scheme) { hold(appearance(), colorScheme(), scheme); }
    ~FakeDesktopPortal() override
    {
        // Without serve() there is nothing to take back. Otherwise the path must be released
        // before this object goes away, and the service name too: the motion test creates a new
        // desktop on a new connection in each pass, and that one has to be able to claim the same
        // name.
        if (!m_bus)
            return;
        m_bus->unregisterObject(path());
        m_bus->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    bool serve(QDBusConnection bus)
    {
        m_bus = std::make_unique<QDBusConnection>(bus);
        // The object goes first, so a client that sees the service name finds the path already
        // answering. If that fails, the name is not claimed and the result is false.
        return bus.registerVirtualObject(path(), this)
            && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    /// The desktop switches its appearance.
    void setScheme(uint scheme) { change(appearance(), colorScheme(), scheme); }
    /// The desktop switches without telling anyone (a lost signal).
    void setSchemeSilently(uint scheme) { hold(appearance(), colorScheme(), scheme); }
    /// The desktop has the setting, without announcing it.
    void hold(const QString& group, const QString& key, const QVariant& value) { m_settings[{ group, key }] = value; }
    /// The desktop changes the setting and announces it.
    void change(const QString& group, const QString& key, const QVariant& value)
    {
        // Stored before the signal goes out, so a Read made in response to it gets the new value.
        hold(group, key, value);
        QDBusMessage signal = QDBusMessage::createSignal(path(), interface(), QStringLiteral("SettingChanged"));
        // QDBusVariant makes the third argument a D-Bus variant; a bare uint would go out with a
        // different signature and not match a slot that expects a variant.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        m_bus->send(signal);
    }

    static QString appearance() { return QStringLiteral("org.freedesktop.appearance"); }
    static QString colorScheme() { return QStringLiteral("color-scheme"); }
    static QString desktopInterface() { return QStringLiteral("org.gnome.desktop.interface"); }

    int reads = 0; ///< of "color-scheme"
    int answered = 0; ///< every Read, found or not

    // Offers no description of the interface; method calls still reach handleMessage.
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QList<QVariant> args = message.arguments();
        // Returning false tells Qt that the call was not handled, and Qt then sends the error
        // reply itself. Such calls do not count in `answered`.
        if (message.member() != QLatin1String("Read") || args.size() != 2)
            return false;
        const std::pair<QString, QString> setting { args[0].toString(), args[1].toString() };
        // Counted before the lookup, because the motion test also waits for the "not found"
        // answers.
        ++answered;
        if (setting == std::pair { appearance(), colorScheme() })
            ++reads;
        const auto found = m_settings.find(setting);
        if (found == m_settings.end()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                QStringLiteral("Requested setting not found")));
            return true;
        }
        // Read wraps the value in one more variant than SettingChanged does.
        connection.send(
            message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(found->second))))));
        return true;
    }

private:
    static QString path() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
    static QString interface() { return QStringLiteral("org.freedesktop.portal.Settings"); }

    // Keyed by group and key. Values are kept without D-Bus wrapping, which is added when a reply
    // or a signal is built.
    std::map<std::pair<QString, QString>, QVariant> m_settings;
    std::unique_ptr<QDBusConnection> m_bus;
};

constexpr uint kDark = 1;
constexpr uint kLight = 2;

class DesktopAppearance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still runs, so it must not
        // depend on the steps below.
        if (!bus.isUp())
            GTEST_SKIP() << "dbus-daemon is not available";
        // Removed before and after each test, so that a preference stored by one test cannot
        // decide the appearance in the next.
        QSettings().remove(AppearanceController::settingsKey());
        Screenshots::useAppLook();
        QApplication::setPalette(Theme::palette(Appearance::Light));
    }
    void TearDown() override
    {
        QSettings().remove(AppearanceController::settingsKey());
        QApplication::setPalette(Theme::palette(Appearance::Light));
    }

    // The test framework builds a new fixture for each test, so each gets its own bus and no
    // service name carries over.
    PrivateBus bus;
};

// Reads the widget's own palette rather than asking the controller, which shows that the switch
// got as far as the widgets.
Appearance shownAppearance(QWidget* widget)
{
    return appearanceOf(widget->palette());
}

} // namespace

TEST_F(DesktopAppearance, TheRunningAppFollowsTheDesktopFromDarkToLightAndBack)
{
    FakeDesktopPortal desktop(kDark);
    ASSERT_TRUE(desktop.serve(bus.connect(QStringLiteral("desktop"))));
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    root.resize(1120, 700);
    root.show();

    auto* portal = new XdgAppearancePortal(bus.connect(QStringLiteral("app")));
    AppearanceController controller(portal, KitStyle::install);
    EXPECT_TRUE(portal->isListening());
    // The answer to the first Read comes in through the event loop, so the appearance may not be
    // dark yet when the constructor returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.appearance() == Appearance::Dark; }, test::kWaitLimitMs));
    QApplication::processEvents();
    EXPECT_EQ(shownAppearance(&root), Appearance::Dark);
    // One Read supplies the starting value; the two switches below are announced by signal.
    EXPECT_EQ(desktop.reads, 1);

    desktop.setScheme(kLight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.appearance() == Appearance::Light; }, test::kWaitLimitMs));
    QApplication::processEvents();
    EXPECT_EQ(shownAppearance(&root), Appearance::Light);

    desktop.setScheme(kDark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.appearance() == Appearance::Dark; }, test::kWaitLimitMs));
    QApplication::processEvents();
    EXPECT_EQ(shownAppearance(&root), Appearance::Dark);
    delete portal;
}

TEST_F(DesktopAppearance, ChoosingSystemAgainReadsTheDesktopsCurrentValue)
{
    FakeDesktopPortal desktop(kLight);
    ASSERT_TRUE(desktop.serve(bus.connect(QStringLiteral("desktop"))));
    auto* portal = new XdgAppearancePortal(bus.connect(QStringLiteral("app")));
    AppearanceController controller(portal, KitStyle::install);
    // Waiting for a light appearance would prove nothing, as the palette is light from SetUp. A
    // scheme with a value shows that the first Read was answered, which also settles the count
    // checked at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->scheme().has_value(); }, test::kWaitLimitMs));
    EXPECT_EQ(controller.appearance(), Appearance::Light);

    controller.setPreference(QStringLiteral("light"));
    // No signal goes out, so the app can learn of dark just by asking again, which choosing
    // "system" must bring about.
    desktop.setSchemeSilently(kDark);
    controller.setPreference(QStringLiteral("system"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.appearance() == Appearance::Dark; }, test::kWaitLimitMs));
    // One Read at the start and one for the return to "system".
    EXPECT_EQ(desktop.reads, 2);
    delete portal;
}

TEST_F(DesktopAppearance, TheReceiptScannerStandsStillWhileTheDesktopAsksForReducedMotion)
{
    struct Case {
        const char* desktop;
        std::optional<uint> reducedMotion; ///< the portal's own key, where it has it
        std::optional<bool> enableAnimations; ///< the desktop's switch the portal passes on
        // The expected reducesMotion(); the scanner is expected to animate exactly when this is
        // false.
        bool still;
    };
    // An empty optional leaves the setting out of the map, so its Read is answered "not found" and
    // the next source is asked. A value of 0 is an answer, "no preference", and ends the search:
    // in the third case animations are off, yet the scanner moves.
    const Case cases[] = {
        { "the portal asks for reduced motion", 1u, std::nullopt, true },
        { "the portal has no preference", 0u, std::nullopt, false },
        { "the portal's own key wins over the animations switch", 0u, false, false },
        { "an older portal passes on animations turned off", std::nullopt, false, true },
        { "an older portal passes on animations turned on", std::nullopt, true, false },
        { "the desktop says nothing about motion", std::nullopt, std::nullopt, false },
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        // Numbers the connection names, "desktop1" and "app1" in the first pass, because Qt
        // identifies connections by name and each pass needs fresh ones.
        ++run;
        // Starts light so that the later change to dark can be noticed.
        FakeDesktopPortal desktop(kLight);
        if (c.reducedMotion)
            desktop.hold(FakeDesktopPortal::appearance(), QStringLiteral("reduced-motion"), *c.reducedMotion);
        if (c.enableAnimations)
            desktop.hold(
                FakeDesktopPortal::desktopInterface(), QStringLiteral("enable-animations"), *c.enableAnimations);
        ASSERT_TRUE(desktop.serve(bus.connect(QStringLiteral("desktop%1").arg(run))));
        auto portal = std::make_unique<XdgAppearancePortal>(bus.connect(QStringLiteral("app%1").arg(run)));
        AppearanceController controller(portal.get(), KitStyle::install);
        // Asked for the scheme and for motion: the portal's key, then, without it, the desktop's switch.
        const int asked = c.reducedMotion ? 2 : 3;
        // In the first case the answers are scheme and reduced-motion, which makes 2. In the
        // fourth they are scheme, reduced-motion "not found" and enable-animations, which makes 3;
        // the last case also reaches 3, with two of them "not found".
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.answered == asked; }, 10000)) << desktop.answered;
        // A change sent after those answers arrives after them too.
        desktop.setScheme(kDark);
        // Once dark is seen, the motion answers sent before it have been handled too, so the
        // checks below do not race them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.appearance() == Appearance::Dark; }, 10000));

        ReceiptScanner scanner { QImage() };
        scanner.show();
        EXPECT_EQ(controller.reducesMotion(), c.still);
        EXPECT_EQ(scanner.isAnimating(), !c.still);
        // The position is checked just for a resting scanner, since a moving one may be anywhere.
        if (c.still) {
            EXPECT_EQ(scanner.sweep(), 0.5) << "across the middle";
        }

        // The desktop's setting changes while the scanner is shown.
        if (c.reducedMotion)
            desktop.change(FakeDesktopPortal::appearance(), QStringLiteral("reduced-motion"), c.still ? 0u : 1u);
        else if (c.enableAnimations)
            desktop.change(FakeDesktopPortal::desktopInterface(), QStringLiteral("enable-animations"), c.still);
        else
            continue;
        // Each change reverses the case, so the scanner must now animate exactly when it stood
        // still before. In the fourth case `still` is true, so enable-animations becomes true and
        // the sweep starts; in the third, reduced-motion goes from 0 to 1 and it stops. The last
        // case has no setting to change and has already moved on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scanner.isAnimating() == c.still; }, 10000));
        // A sweep that was stopped midway must also come to rest in the middle, not where it
        // happened to be.
        if (!c.still) {
            EXPECT_EQ(scanner.sweep(), 0.5);
        }
    }
}
