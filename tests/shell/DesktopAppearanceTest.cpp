#include "TestEnv.h"
#include "design/AppearanceController.h"
#include "design/AppearancePortal.h"
#include "design/Theme.h"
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

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::PrivateBus;

namespace {

/// Answers like the XDG desktop portal's settings interface and announces changes
/// of "org.freedesktop.appearance" "color-scheme" (1 dark, 2 light).
class FakeDesktopPortal : public QDBusVirtualObject {
public:
    explicit FakeDesktopPortal(uint scheme)
        : m_scheme(scheme)
    { }

    bool serve(QDBusConnection bus)
    {
        m_bus = std::make_unique<QDBusConnection>(bus);
        return bus.registerVirtualObject(path(), this)
            && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    /// The desktop switches its appearance.
    void setScheme(uint scheme)
    {
        m_scheme = scheme;
        QDBusMessage signal = QDBusMessage::createSignal(path(), interface(), QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(m_scheme));
        m_bus->send(signal);
    }
    /// The desktop switches without telling anyone (a lost signal).
    void setSchemeSilently(uint scheme) { m_scheme = scheme; }

    int reads = 0;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QList<QVariant> args = message.arguments();
        if (message.member() != QLatin1String("Read") || args.size() != 2
            || args[0].toString() != QLatin1String("org.freedesktop.appearance")
            || args[1].toString() != QLatin1String("color-scheme"))
            return false;
        ++reads;
        // Read wraps the value in one more variant than SettingChanged does.
        connection.send(
            message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(m_scheme))))));
        return true;
    }

private:
    static QString path() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
    static QString interface() { return QStringLiteral("org.freedesktop.portal.Settings"); }

    uint m_scheme;
    std::unique_ptr<QDBusConnection> m_bus;
};

constexpr uint kDark = 1;
constexpr uint kLight = 2;

class DesktopAppearance : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isUp())
            GTEST_SKIP() << "dbus-daemon is not available";
        QSettings().remove(AppearanceController::settingsKey());
        Screenshots::useAppLook();
        QApplication::setPalette(Theme::palette(Appearance::Light));
    }
    void TearDown() override
    {
        QSettings().remove(AppearanceController::settingsKey());
        QApplication::setPalette(Theme::palette(Appearance::Light));
    }

    PrivateBus bus;
};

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
    AppearanceController controller(portal);
    EXPECT_TRUE(portal->isListening());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.appearance() == Appearance::Dark; }, test::kWaitLimitMs));
    QApplication::processEvents();
    EXPECT_EQ(shownAppearance(&root), Appearance::Dark);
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
    AppearanceController controller(portal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal->scheme().has_value(); }, test::kWaitLimitMs));
    EXPECT_EQ(controller.appearance(), Appearance::Light);

    controller.setPreference(QStringLiteral("light"));
    desktop.setSchemeSilently(kDark);
    controller.setPreference(QStringLiteral("system"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.appearance() == Appearance::Dark; }, test::kWaitLimitMs));
    EXPECT_EQ(desktop.reads, 2);
    delete portal;
}
