// The Charts screen end to end against the stand-in service: Anna opens a seed
// month of "Household", drills into a tag, and sees Ben's new event arrive
// through the hub.

#include "features/Charts/ChartsFakeSession.h"
#include "support/e2e/SignedIn.h"

#include "core/AppNotices.h"
#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/Keychain.h"
#include "core/charts/ChartsStore.h"
#include "core/models/CreateEventRequest.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/ChartsView.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

using namespace std::chrono_literals;

// ISO dates written as text sort in calendar order, so both bounds can be tested with plain string
// comparison. Both ends belong to the month.
constexpr auto kMonthFrom = "2026-11-01";
constexpr auto kMonthTo = "2026-11-30";

using e2e::finish;

/// The seed's "Household" month, counted as the reports count it: every event but transfer legs.
struct SeedMonth {
    QString password;
    QString householdId;
    QString accountId;
    // Starts at 0 and stays there if no seed event matches, which the test rules out before it
    // uses the count.
    qint64 events = 0;

    // Works out the expected count from the same seed data the service starts with, so the test
    // holds no fixed total that a changed seed would break.
    static SeedMonth read()
    {
        const Json seed = e2e::seedJson();
        SeedMonth found;
        found.password = e2e::demoPassword(seed);
        found.householdId = e2e::householdID(seed);
        const std::string home = found.householdId.toStdString();
        for (const auto& account : seed.at("accounts")) {
            // The isEmpty() test keeps the first account of the household. Later accounts of the
            // same group do not replace it.
            if (found.accountId.isEmpty() && account.at("groupId") == home)
                found.accountId = QString::fromStdString(account.at("id").get<std::string>());
        }
        for (const auto& event : seed.at("events")) {
            const std::string day = event.at("forDate").get<std::string>();
            // An event on 2026-11-30 counts and one on 2026-12-01 does not. An event with a
            // transferId is a transfer leg and is skipped whatever its day.
            if (event.at("groupId") == home && !event.contains("transferId") && day >= kMonthFrom && day <= kMonthTo)
                ++found.events;
        }
        return found;
    }
};

// Signs in both people, then joins Anna's client, dispatcher and hub socket before the test body
// runs. Ben has no app objects here, only a token, so what he does can reach Anna's screen only
// through the service.
class ChartsEndToEnd : public e2e::ServiceTest {
protected:
    void SetUp() override
    {
        e2e::ServiceTest::SetUp();
        // A stop inside the base SetUp() leaves only that function, so this one has to look for it
        // and return before it uses the service.
        if (stopped())
            return;
        seed = SeedMonth::read();
        const auto anna = e2e::signIn(QStringLiteral("anna@pennafor.test"), seed.password);
        const auto ben = e2e::signIn(QStringLiteral("ben@pennafor.test"), seed.password);
        // A fatal failure in SetUp() keeps the test body from running, and it guards the two
        // dereferences below.
        ASSERT_TRUE(anna && ben);
        benToken = ben->access_token;
        // Only Anna's tokens are stored. Ben's stays in benToken and goes out by hand in
        // benAddsEvent(), so the two identities do not mix.
        e2e::storeTokens(*anna);
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { service.origin(), tokenEndpoint(), Config::OIDC::clientID() });
        // Lets the dispatcher fetch an event by its id through Anna's client. The lambda reads the
        // api member when it is called, so the client must exist as long as messages can come in.
        dispatcher.setEventFetcher([this](QString id) { return api->event(std::move(id)); });
        // Links the hub to the screen: the dispatcher's broadcasts are posted as app-wide notices.
        // The test never hands the socket or the dispatcher to the view.
        QObject::connect(
            &dispatcher, &RealtimeDispatcher::broadcasted, &AppNotices::instance(), &AppNotices::postDomain);
        // The token callbacks ask the client for its current token at each call instead of holding
        // a copy from set-up. The last callback passes the hub's connection id on to the client.
        socket = std::make_unique<SignalRSocket>(
            SignalRSocket::Credentials {
                service.origin(),
                [this] { return api->currentAccessToken(); },
                [this] { return api->currentAccessToken(); },
                [this](std::optional<QString> id) { api->setSignalrConnectionID(std::move(id)); },
            },
            &dispatcher);
        socket->start();
        // Waiting here means Ben's event cannot be posted before Anna's socket is listening, which
        // would lose the message the test depends on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return socket->isConnected(); }, test::kWaitLimitMs))
            << "the hub did not connect";
    }

    void TearDown() override
    {
        // The view holds a raw pointer to the client and the socket's callbacks use it too, so
        // both must go before the client does. The service is shut down by the base class last.
        view.reset();
        socket.reset();
        api.reset();
        e2e::ServiceTest::TearDown();
    }

    /// Ben logs an event over plain REST with his own token.
    bool benAddsEvent()
    {
        CreateEventRequest body;
        body.id = CreateEventRequest::newId();
        body.groupId = seed.householdId;
        body.transactionAccountId = seed.accountId;
        // A day inside the tested month, on an event that is no transfer leg, so the overview's
        // count must rise by exactly one.
        body.forDate = QStringLiteral("2026-11-15");
        body.subject = QStringLiteral("Late groceries");
        body.amount = -12.5;
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(service.origin().toString() + QStringLiteral("/transactions")));
        request.setRawHeader("Authorization", "Bearer " + benToken.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.toJson().dump()));
        // Runs the event loop while it waits. On a timeout the unfinished reply is destroyed
        // together with the local manager, its parent.
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, test::kWaitLimitMs))
            return false;
        // If the request failed before any HTTP answer came, the attribute is empty, toInt() gives
        // 0, and the method returns false.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status >= 200 && status < 300;
    }

    SeedMonth seed;
    QString benToken;
    std::unique_ptr<APIClient> api;
    RealtimeDispatcher dispatcher;
    std::unique_ptr<SignalRSocket> socket;
    testing::ChartsTestEnv t;
    std::unique_ptr<ChartsView> view;
};

TEST_F(ChartsEndToEnd, SeedMonthDrilldownAndALiveReload)
{
    ASSERT_GT(seed.events, 0);
    // Done before the view is built, so that the view starts with the household as its group.
    t.session.setActiveGroupID(seed.householdId);
    view = std::make_unique<ChartsView>(t.env(), nullptr, api.get());
    // Any moment of November would name the same month. The wait below expects the period to turn
    // this date into a range that starts on 2026-11-01.
    view->choices().setPeriod(ChartsPeriod(QDateTime(QDate(2026, 11, 15), QTime(12, 0))));
    auto& store = view->store();
    // The check on the start date matters: without it, an overview loaded for the period shown at
    // opening could satisfy the wait and be compared with November's count.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return store.params() && store.params()->from == kMonthFrom && !store.refreshing() && store.overview(); },
        test::kWaitLimitMs));
    EXPECT_EQ(store.overview()->eventCount, seed.events);
    EXPECT_EQ(view->canvasState(), ChartsView::Canvas::Sections);

    ASSERT_FALSE(store.overview()->tagBreakdown.isEmpty());
    // A copy, because the overview it comes from is replaced when the store loads again.
    const auto tag = store.overview()->tagBreakdown.first();
    view->selectTag(tag.tagId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.tagsReport() && !store.tagLoading(); }, test::kWaitLimitMs));
    EXPECT_EQ(store.tagsReport()->tagName, tag.tagName);
    EXPECT_GT(store.tagsReport()->eventCount, 0);

    ASSERT_TRUE(benAddsEvent());
    // Nothing here asks for a reload. The new count can only come by way of the hub message, the
    // dispatcher and the app notices, and refreshing() must be over so the result is settled.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return store.overview()->eventCount == seed.events + 1 && !store.refreshing(); }, test::kWaitLimitMs))
        << "the screen did not reload through the hub";
}

} // namespace
} // namespace pennafor
