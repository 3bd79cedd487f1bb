/*
 * Runs the freedesktop notification client against a fake notification server on a private D-Bus,
 * so no real desktop is touched. A fixture test calls serve() first to pick the server's
 * capabilities, then adds banners and compares what the server received. The server numbers
 * notifications from 1 in the order they arrive, and the tests use those numbers to check
 * replacing, closing and clicking. Effects that travel over the bus are awaited with waitUntil.
 * Where no dbus-daemon can be started the tests are skipped.
 */
#include "SignedInSession.h"
#include "features/Notifications/SystemNotifier.h"
#include "support/AwaitTask.h"
#include "support/FreedesktopNotificationCenter.h"
#include "support/Navigator.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::awaitTask;
using pennafor::test::awaitVoid;
using pennafor::test::NotificationServer;
using pennafor::test::PrivateBus;
using pennafor::test::waitUntil;
using Status = UserNotificationCenterClient::AuthorizationStatus;

namespace {

// The group is g1 for each banner; a test that clicks one passes a target of its own.
SystemNotificationRequest banner(QString identifier, QString body, SystemNotificationTarget target = {})
{
    return { std::move(identifier), std::move(body), QStringLiteral("g1"), std::move(target) };
}

class FreedesktopCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so no test has to check the bus
        // again.
        if (!bus.isUp())
            GTEST_SKIP() << "dbus-daemon is not available";
    }
    /// A server with these capabilities, and a client on a connection of its own.
    void serve(QStringList capabilities)
    {
        server = std::make_unique<NotificationServer>(std::move(capabilities));
        // The server is on the bus before the client is created, so the client's first call
        // already finds it.
        ASSERT_TRUE(server->serve(bus.connect(QStringLiteral("server"))));
        center = std::make_unique<FreedesktopNotificationCenter>(bus.connect(QStringLiteral("client")));
    }
    QStringList deliveredIDs()
    {
        QStringList ids;
        for (const auto& d : awaitTask(center->delivered()))
            ids << d.identifier;
        // Sorted, so comparisons do not depend on the order in which the client lists its banners.
        ids.sort();
        return ids;
    }

    // Declared first and therefore destroyed last: the client and the server go before the bus
    // they are connected to.
    PrivateBus bus;
    std::unique_ptr<NotificationServer> server;
    std::unique_ptr<FreedesktopNotificationCenter> center;
};

TEST_F(FreedesktopCenterTest, NotifySendsTheBannerAndReplacesARepeatedIdentifier)
{
    serve({ QStringLiteral("body"), QStringLiteral("actions"), QStringLiteral("sound") });
    EXPECT_EQ(awaitTask(center->authorizationStatus()), Status::Authorized);
    awaitVoid(center->add(banner("n1", QStringLiteral("Ben Kovac added event “Bread” 3 EUR"))));
    ASSERT_EQ(server->notified.size(), 1);
    const NotificationServer::Notify& n = server->notified.first();
    EXPECT_EQ(n.summary, QStringLiteral("Pennafor²"));
    EXPECT_EQ(n.body, QStringLiteral("Ben Kovac added event “Bread” 3 EUR"));
    // Zero asks the server for a new notification and not for the replacement of an existing one.
    EXPECT_EQ(n.replacesId, 0u);
    // The list alternates between an action's key and its label, so this is one action, "default",
    // shown as "Open".
    EXPECT_EQ(n.actions, (QStringList { "default", "Open" }));
    EXPECT_EQ(n.hints.value("desktop-entry").toString(), QStringLiteral("pennafor2"));
    EXPECT_TRUE(n.hints.contains("sound-name"));

    awaitVoid(center->add(banner("n1", QStringLiteral("again"))));
    awaitVoid(center->add(banner("n2", QStringLiteral("other"))));
    ASSERT_EQ(server->notified.size(), 3);
    // The second "n1" names server id 1, which the first one was given, while the new "n2" again
    // sends 0. Three sends therefore leave two delivered identifiers.
    EXPECT_EQ(server->notified[1].replacesId, 1u);
    EXPECT_EQ(server->notified[2].replacesId, 0u);
    EXPECT_EQ(deliveredIDs(), (QStringList { "n1", "n2" }));
}

TEST_F(FreedesktopCenterTest, WithoutActionsOrMarkupTheBodyIsPlainAndCut)
{
    // With neither actions, sound nor markup offered, the client leaves out the action and the
    // sound hint and sends the text as it is, tags included. The body of 400 characters arrives as
    // 300.
    serve({ QStringLiteral("body") });
    const QString long400 = QString(400, QLatin1Char('a'));
    awaitVoid(center->add(banner("n1", QStringLiteral("<b>Ann</b> & <a href='x'>co</a>"))));
    awaitVoid(center->add(banner("n2", long400)));
    ASSERT_EQ(server->notified.size(), 2);
    EXPECT_TRUE(server->notified[0].actions.isEmpty());
    EXPECT_FALSE(server->notified[0].hints.contains("sound-name"));
    EXPECT_EQ(server->notified[0].body, QStringLiteral("<b>Ann</b> & <a href='x'>co</a>"));
    EXPECT_EQ(server->notified[1].body.size(), 300);
}

TEST_F(FreedesktopCenterTest, WhileTheAppIsFrontmostABannerGoesIntoTheListQuietly)
{
    serve({ QStringLiteral("body"), QStringLiteral("actions"), QStringLiteral("sound") });
    bool frontmost = true;
    // The predicate reads the variable by reference and is asked again for each banner, so
    // flipping the flag affects the next one without a new call here.
    center->setListOnlyWhile([&frontmost] { return frontmost; });
    awaitVoid(center->add(banner("n1", "one")));
    frontmost = false;
    awaitVoid(center->add(banner("n2", "two")));
    ASSERT_EQ(server->notified.size(), 2);
    const QVariantMap quiet = server->notified[0].hints;
    EXPECT_EQ(quiet.value("urgency").toInt(), 0) << "low urgency: no pop-up";
    EXPECT_TRUE(quiet.value("suppress-sound").toBool());
    EXPECT_FALSE(quiet.contains("sound-name"));
    const QVariantMap loud = server->notified[1].hints;
    EXPECT_FALSE(loud.contains("urgency"));
    EXPECT_FALSE(loud.contains("suppress-sound"));
    EXPECT_TRUE(loud.contains("sound-name"));
    EXPECT_EQ(deliveredIDs(), (QStringList { "n1", "n2" }));
    // A quiet banner is tracked like a loud one: its identifier still leads to server id 1, so it
    // can be closed.
    center->removeDelivered({ "n1" });
    ASSERT_TRUE(waitUntil([&] { return server->closed == QList<uint> { 1 }; }));
}

TEST_F(FreedesktopCenterTest, MarkupServersGetEscapedBodies)
{
    // Links are escaped even though the server offers hyperlinks. The angle brackets and the
    // ampersand are replaced, while single quotes stay as they are.
    serve({ QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("body-hyperlinks") });
    awaitVoid(center->add(banner("n1", QStringLiteral("<img src='x'> <a href='http://e'>Ann</a> & co"))));
    ASSERT_EQ(server->notified.size(), 1);
    EXPECT_EQ(server->notified[0].body,
        QStringLiteral("&lt;img src='x'&gt; &lt;a href='http://e'&gt;Ann&lt;/a&gt; &amp; co"));
    // An emoji at the cut is not split in half.
    const QString body = QString(299, QLatin1Char('a')) + QStringLiteral("😀");
    // The emoji takes two UTF-16 units, 301 in all. A cut at 300 would keep half of the pair, so
    // the text ends at 299.
    EXPECT_EQ(FreedesktopNotificationCenter::bodyText(body, false).size(), 299);
}

TEST_F(FreedesktopCenterTest, RemovalClosesAndServerClosingPrunes)
{
    serve({ QStringLiteral("body") });
    awaitVoid(center->add(banner("n1", "one")));
    awaitVoid(center->add(banner("n2", "two")));
    awaitVoid(center->add(banner("n3", "three")));
    // Only "n2" is known, as server id 2. The unknown identifier causes no close request.
    center->removeDelivered({ "n2", "unknown" });
    ASSERT_TRUE(waitUntil([&] { return server->closed == QList<uint> { 2 }; }));
    EXPECT_EQ(deliveredIDs(), (QStringList { "n1", "n3" }));

    // Here the close starts at the server. The client learns of it by a signal and drops "n1", so
    // the list is polled until that has arrived.
    server->closeByUser(1);
    ASSERT_TRUE(waitUntil([&] { return deliveredIDs() == QStringList { "n3" }; }));

    center->removeAllDelivered();
    // The server records 2 and then 3: id 1, closed by the user, is not closed a second time.
    ASSERT_TRUE(waitUntil([&] { return server->closed.size() == 2; }));
    EXPECT_EQ(server->closed.last(), 3u);
    EXPECT_TRUE(deliveredIDs().isEmpty());
}

TEST_F(FreedesktopCenterTest, DefaultActionOpensTheStoredTarget)
{
    serve({ QStringLiteral("body"), QStringLiteral("actions") });
    Navigator navigator;
    SignedInSession session;
    session.signInAs(QStringLiteral("u1"));
    // The notifier works through raw pointers, so the navigator and the session are declared
    // before it and outlive it.
    SystemNotifier notifier(center.get(), &navigator);
    notifier.setSession(&session);
    int forward = 0;
    notifier.setBringAppForward([&] { ++forward; });
    notifier.installDelegate();

    // Added straight through the client, so a click has to find its target from what was stored
    // with the banner.
    awaitVoid(center->add(banner("n1", "one", { 300, QStringLiteral("acc1"), std::nullopt })));
    awaitVoid(center->add(banner("n2", "two", { 500, QStringLiteral("b1"), std::nullopt })));
    // Neither of these may open anything: the first is another action on a known id, the second
    // names an id that was never given out.
    server->invoke(1, QStringLiteral("dismissed"));
    server->invoke(99);
    QCoreApplication::processEvents();
    server->invoke(1);
    ASSERT_TRUE(waitUntil([&] { return forward == 1; }));
    // The target of "n1", 300 with "acc1", leads to the inventory section with that subject in
    // focus, not to the target of "n2".
    EXPECT_EQ(navigator.section(), AppSection::Inventory);
    EXPECT_EQ(navigator.pendingInventoryFocus(), (Navigator::InventoryFocus { std::nullopt, QStringLiteral("acc1") }));
}

TEST(FreedesktopCenterNoServer, NoServerMeansDenied)
{
    PrivateBus bus;
    if (!bus.isUp())
        GTEST_SKIP() << "dbus-daemon is not available";
    // The bus is running but nobody serves notifications on it. The status is then Denied, and
    // add() throws, so the caller learns that the banner was not shown.
    FreedesktopNotificationCenter center(bus.connect(QStringLiteral("lonely")));
    EXPECT_EQ(awaitTask(center.authorizationStatus()), Status::Denied);
    EXPECT_THROW(awaitVoid(center.add(banner("n1", "x"))), std::runtime_error);

    Navigator navigator;
    SystemNotifier notifier(&center, &navigator);
    awaitVoid(notifier.requestAuthorization());
    EXPECT_EQ(notifier.authorization(), SystemNotifier::Authorization::Denied);
    EXPECT_FALSE(notifier.canOpenSystemSettings());
}

} // namespace
