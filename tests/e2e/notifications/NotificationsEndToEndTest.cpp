// Notifications end to end against the stand-in service: Anna's store, section
// and banner notifier run on the app's own code; Ben adds an event over REST;
// banners go to an in-test notification server on a private D-Bus bus.

#include "support/AwaitTask.h"
#include "support/MemberTexts.h"
#include "support/PrivateBus.h"
#include "support/e2e/SignedIn.h"

#include "../../features/notifications/SignedInSession.h"
#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/Keychain.h"
#include "core/models/CreateEventRequest.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "design/theme/DesignResources.h"
#include "features/Notifications/NotificationRowDelegate.h"
#include "features/Notifications/NotificationsModel.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/Notifications/SystemNotifier.h"
#include "support/FreedesktopNotificationCenter.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"

#include <QDate>
#include <QFile>
#include <QListView>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

using test::awaitTask;
using test::awaitVoid;
using test::waitUntil;

// Values looked up in the service's demo data, so that the test holds no fixed ids of its own.
struct Seed {
    QString password;
    QString annaId;
    QString householdId;
    QString accountId;

    static Seed read()
    {
        const Json seed = e2e::seedJson();
        Seed found;
        found.password = e2e::demoPassword(seed);
        found.annaId = e2e::seedID(seed, "users", "email", "anna@pennafor.test");
        found.householdId = e2e::householdID(seed);
        // The account is looked up by its group, which makes it one that belongs to the household
        // the event is posted to.
        found.accountId = e2e::seedID(seed, "accounts", "groupId", found.householdId.toStdString());
        return found;
    }
};

/// Ben's side: one POST with his own bearer token.
QCoro::Task<int> postEvent(QUrl origin, QString token, CreateEventRequest body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(origin.toString() + QStringLiteral("/transactions")));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray::fromStdString(body.toJson().dump())));
    co_await qCoro(reply.get()).waitForFinished();
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Joins both ends of a notification in one process: the socket feeds the dispatcher, its
// broadcasts go to the store, and the store hands banners to the notifier, which reaches the
// test's server over the private bus. Ben has no client here, only a token.
class NotificationsEndToEndTest : public e2e::ServiceTest {
protected:
    void SetUp() override
    {
        initDesignResources();
        // A skip returns from SetUp at once, but GoogleTest still runs TearDown, which therefore
        // has to cope with pointers that were never set.
        if (!e2e::StandInService::node())
            GTEST_SKIP() << "node is not installed: the stand-in service cannot run";
        if (!bus.isUp())
            GTEST_SKIP() << "dbus-daemon is not available";
        ServiceTest::SetUp();
        if (stopped())
            return;
        seed = Seed::read();
        const auto anna = e2e::signIn(QStringLiteral("anna@pennafor.test"), seed.password);
        const auto ben = e2e::signIn(QStringLiteral("ben@pennafor.test"), seed.password);
        ASSERT_TRUE(anna && ben);
        // Ben's token is kept as a plain string, while Anna's tokens go to the shared store that
        // her API client uses.
        benToken = ben->access_token;
        e2e::storeTokens(*anna);
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { service.origin(), tokenEndpoint(), Config::OIDC::clientID() });

        // Announcing body markup is what makes the notifier escape the text it sends, which the
        // test checks later; the actions capability goes with the click on the banner.
        server = std::make_unique<test::NotificationServer>(
            QStringList { QStringLiteral("body"), QStringLiteral("actions"), QStringLiteral("body-markup") });
        ASSERT_TRUE(server->serve(bus.connect(QStringLiteral("daemon"))));
        // The server and the app's side use separate connections to the same bus, so the banners
        // really travel over D-Bus.
        center = std::make_unique<FreedesktopNotificationCenter>(bus.connect(QStringLiteral("app")));
        notifier = std::make_unique<SystemNotifier>(center.get(), &navigator);
        shell.signInAs(seed.annaId);
        notifier->setSession(&shell);
        // Reports the app as being in the background, the state in which the test expects a
        // banner.
        notifier->setIsAppActive([] { return false; });
        notifier->setPreferencesReader([this](QString id) { return api->preferences(std::move(id)); });
        notifier->installDelegate();
        // The watermark is kept in persistent settings, so a value left by an earlier run is
        // removed; the first page loaded in the test then sets it afresh.
        QSettings().remove(SystemNotifier::watermarkKey(seed.annaId));
        requests = std::make_unique<APINotificationsService>(*api);
        store = std::make_unique<NotificationsStore>(*requests, notifier.get());

        dispatcher.setEventFetcher([this](QString id) { return api->event(std::move(id)); });
        // The store is the context object, so the connection ends when the store is destroyed and
        // no broadcast can reach a dead one.
        QObject::connect(&dispatcher, &RealtimeDispatcher::broadcasted, store.get(),
            [this](const DomainBroadcast& b) { store->apply(b); });
        socket = std::make_unique<SignalRSocket>(
            SignalRSocket::Credentials { service.origin(), [this] { return api->currentAccessToken(); },
                [this] { return api->refreshedAccessToken(); },
                [this](std::optional<QString> id) { api->setSignalrConnectionID(std::move(id)); } },
            &dispatcher);
        // Started last, once the fetcher and the store are connected to the dispatcher, so that no
        // early notice is missed.
        socket->start();
        ASSERT_TRUE(QTest::qWaitFor([this] { return socket->isConnected(); }, test::kWaitLimitMs));
    }

    void TearDown() override
    {
        // The socket goes first because its callbacks use the API client and its notices lead to
        // the store. The store follows, as its requests run through that client.
        socket.reset();
        store.reset();
        api.reset();
        ServiceTest::TearDown();
    }

    // Asks the service itself for the count, bypassing the store, so that a change made only
    // locally cannot satisfy the test.
    qint64 serviceCount()
    {
        return awaitTask(api->get<NotificationCountDTO>(QStringLiteral("/notifications/count"))).count;
    }

    // Members are destroyed in reverse order, so the bus outlasts the server and the notification
    // center connected to it, and the notifier goes before the center, navigator and session it
    // points to.
    test::PrivateBus bus;
    Seed seed;
    QString benToken;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<test::NotificationServer> server;
    std::unique_ptr<FreedesktopNotificationCenter> center;
    Navigator navigator;
    SearchModel search;
    testing::SignedInSession shell;
    std::unique_ptr<SystemNotifier> notifier;
    std::unique_ptr<APINotificationsService> requests;
    std::unique_ptr<NotificationsStore> store;
    RealtimeDispatcher dispatcher;
    std::unique_ptr<SignalRSocket> socket;
};

TEST_F(NotificationsEndToEndTest, BensEventRaisesTheBadgeABannerAndARowThatIsSeenAndDismissedOnTheService)
{
    // The first page only sets this machine's watermark.
    awaitVoid(store->refreshCount());
    awaitVoid(store->loadFirstPage());
    const qint64 before = store->unseenCount();
    ASSERT_GT(before, 0);
    // A full page is loaded, and still no banner goes out for these older notifications.
    ASSERT_EQ(store->notifications().size(), 30);
    EXPECT_TRUE(server->notified.isEmpty());

    CreateEventRequest event;
    // The id is chosen here, before posting, which lets the test recognise the notification by its
    // subject entity later.
    event.id = CreateEventRequest::newId();
    event.groupId = seed.householdId;
    event.transactionAccountId = seed.accountId;
    event.forDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The angle brackets in the subject show whether the banner text is escaped.
    event.subject = QStringLiteral("Harbour <b>café</b>");
    event.amount = -18.4;
    ASSERT_EQ(awaitTask(postEvent(service.origin(), benToken, event)), 200);

    ASSERT_TRUE(waitUntil([&] { return store->unseenCount() == before + 1; })) << store->unseenCount();
    // The list is awaited separately from the count, since one may be updated before the other.
    ASSERT_TRUE(waitUntil([&] {
        return !store->notifications().isEmpty() && store->notifications().first().subjectEntityId == event.id;
    }));
    // A copy, because the row is dismissed further down while its id is still needed.
    const NotificationDTO newest = store->notifications().first();
    const QString sentence = store->describe(newest);
    // Only the beginning is compared. The amount of -18.4 appears without its sign and with two
    // decimals, as 18.40.
    EXPECT_TRUE(sentence.startsWith(
        testing::isolating(QStringLiteral("{{Ben Kovac}} added event “{{Harbour <b>café</b>}}” 18.40"))))
        << sentence.toStdString();

    // In the background: one banner with that sentence, escaped for a markup server.
    ASSERT_TRUE(waitUntil([&] { return !server->notified.isEmpty(); }));
    EXPECT_EQ(server->notified.size(), 1);
    EXPECT_EQ(server->notified.first().body, sentence.toHtmlEscaped());

    // Clicking the banner brings Anna to the event. The server has the banner
    // before the app has read its id from the reply; a click is only ever on
    // a banner the app knows.
    ASSERT_TRUE(waitUntil([&] { return awaitTask(center->delivered()).size() == 1; }));
    // Banner id 1 is the first one shown; the same id is expected among the closed banners below.
    server->invoke(1);
    ASSERT_TRUE(waitUntil([&] { return navigator.pendingFocus().has_value(); }));
    EXPECT_EQ(navigator.pendingFocus()->eventID, event.id);
    EXPECT_EQ(navigator.section(), AppSection::Events);

    // Marking seen takes the banner away.

    // Showing the section marks everything seen on the service.
    ShellEnvironment env;
    env.session = &shell;
    env.navigator = &navigator;
    env.notifications = store.get();
    env.search = &search;
    NotificationsView view(env);
    view.resize(720, 520);
    view.show();
    // Each poll sends a new request. Zero means that the older unseen notifications were marked
    // too, not just the new one.
    ASSERT_TRUE(waitUntil([&] { return serviceCount() == 0; }));
    EXPECT_EQ(store->unseenCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return server->closed == QList<uint> { 1 }; }));
    // Confirms that the first row is still the new notification, since the click below goes by
    // position.
    ASSERT_EQ(view.model()->index(0).data(NotificationsModel::IdRole).toString(), newest.id);
    EXPECT_EQ(view.model()->index(0).data().toString(), sentence);

    // Dismiss on the first row removes it on the service.
    const QRect row = view.list()->visualRect(view.model()->index(0));
    // The dismiss area is computed from the row's rectangle in viewport coordinates, so the click
    // has to be sent to the viewport and not to the list itself.
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, NotificationRowDelegate::dismissRect(row).center());
    ASSERT_TRUE(
        waitUntil([&] { return view.model()->index(0).data(NotificationsModel::IdRole).toString() != newest.id; }));
    // Fetched past the store. As the newest entry, the notification would be on this first page if
    // the service still had it.
    const auto page = awaitTask(api->notificationsPaged(0, 30));
    EXPECT_TRUE(std::none_of(page.begin(), page.end(), [&](const NotificationDTO& n) { return n.id == newest.id; }));
}

} // namespace
} // namespace pennafor
