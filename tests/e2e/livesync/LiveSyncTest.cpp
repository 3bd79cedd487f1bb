// Live sync end to end against the stand-in service: two members of one group
// sign in over HTTP, open hub connections, and see each other's changes.

#include "support/e2e/SignedIn.h"

#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/Keychain.h"
#include "core/models/CreateEventRequest.h"
#include "core/models/TransactionFullDTO.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"

#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace pennafor {
namespace {

using namespace std::chrono_literals;

/// Waits (bounded) for `task` and gives its value or rethrows its exception.
template <class T>
T finish(QCoro::Task<T> task)
{
    return e2e::finish(std::move(task), 10s);
}

QCoro::Task<QString> readyToken(QString token)
{
    co_return token;
}

QCoro::Task<bool> deleted(APIClient& client, QString id)
{
    auto request = client.deleteEvent(std::move(id));
    co_await request;
    co_return true;
}

/// One user acting over plain HTTP with a bearer token of its own: the
/// keychain, and so the API client, serve one signed-in user per process.
class BearerClient {
public:
    BearerClient(QUrl origin, QString token)
        : m_origin(std::move(origin))
        , m_token(std::move(token))
    { }

    /// POST "/transactions"; the created event's id.
    QCoro::Task<QString> createEvent(CreateEventRequest body, std::optional<QString> connectionId)
    {
        QNetworkRequest request = prepared(QStringLiteral("/transactions"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (connectionId)
            request.setRawHeader("X-Signalr-Connection-Id", connectionId->toUtf8());
        auto exchanging = exchange(m_network.post(request, QByteArray::fromStdString(body.toJson().dump())));
        const QByteArray reply = co_await exchanging;
        co_return fromJson<QString>(parseJson(reply.toStdString()));
    }

    /// GET "/transactions/<id>", flattened as the feed shows it.
    QCoro::Task<EventDTO> event(QString id)
    {
        auto exchanging = exchange(m_network.get(prepared(QStringLiteral("/transactions/") + id)));
        const QByteArray reply = co_await exchanging;
        co_return fromJson<TransactionFullDTO>(parseJson(reply.toStdString())).flattened();
    }

    /// Aborts the requests still running: each of them fails. Their awaiting
    /// tasks resume on the next turn of the event loop, so the caller lets it
    /// run before this client goes; a reply deleted with its manager would
    /// leave them waiting for good.
    void abortRequests()
    {
        for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>()) {
            if (!reply->isFinished())
                reply->abort();
        }
    }

private:
    QNetworkRequest prepared(const QString& path) const
    {
        QNetworkRequest request(QUrl(m_origin.toString() + path));
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        request.setRawHeader("Accept", "application/json");
        request.setTransferTimeout(test::kWaitLimitMs);
        return request;
    }

    static QCoro::Task<QByteArray> exchange(QNetworkReply* sent)
    {
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
            sent, [](QNetworkReply* r) { r->deleteLater(); });
        co_await qCoro(reply.get()).waitForFinished();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299)
            throw std::runtime_error("HTTP " + std::to_string(status));
        co_return reply->readAll();
    }

    QUrl m_origin;
    QString m_token;
    QNetworkAccessManager m_network;
};

/// Counts the event fetches a dispatcher started that have not ended yet.
QCoro::Task<EventDTO> counted(int* running, QCoro::Task<EventDTO> fetch)
{
    ++*running;
    const auto ended = qScopeGuard([running] { --*running; });
    co_return co_await std::move(fetch);
}

/// What one dispatcher broadcast, in order.
struct Received {
    QList<DomainBroadcast> all;

    void listen(RealtimeDispatcher& dispatcher)
    {
        QObject::connect(&dispatcher, &RealtimeDispatcher::broadcasted, &dispatcher,
            [this](const DomainBroadcast& broadcast) { all.append(broadcast); });
    }
    std::optional<DomainBroadcast> find(DomainEventType type, const QString& entityId) const
    {
        for (const auto& broadcast : all) {
            if (broadcast.type == type && broadcast.entityId == entityId)
                return broadcast;
        }
        return std::nullopt;
    }
    bool has(DomainEventType type, const QString& entityId) const { return find(type, entityId).has_value(); }
};

/// The demo data the service starts with.
struct Seed {
    QString password;
    QString benId;
    QString householdId;
    QString accountId;

    static Seed read()
    {
        const Json seed = e2e::seedJson();
        Seed found;
        found.password = e2e::demoPassword(seed);
        found.benId = e2e::seedID(seed, "users", "email", "ben@pennafor.test");
        found.householdId = e2e::householdID(seed);
        found.accountId = e2e::seedID(seed, "accounts", "groupId", found.householdId.toStdString());
        return found;
    }
};

/// Anna (admin of "Household") uses the app's own API client; Ben (a
/// contributor there) has two devices: the one he edits on and another one
/// that only listens.
class LiveSyncTest : public e2e::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        if (stopped())
            return;
        seed = Seed::read();
        ASSERT_FALSE(seed.householdId.isEmpty());
        ASSERT_FALSE(seed.accountId.isEmpty());

        const auto anna = e2e::signIn(QStringLiteral("anna@pennafor.test"), seed.password);
        const auto ben = e2e::signIn(QStringLiteral("ben@pennafor.test"), seed.password);
        ASSERT_TRUE(anna && ben);
        e2e::storeTokens(*anna);

        annaClient = std::make_unique<APIClient>(
            APIClient::Endpoints { service.origin(), tokenEndpoint(), Config::OIDC::clientID() });
        annaDispatcher.setEventFetcher(
            [this](QString id) { return counted(&fetching, annaClient->event(std::move(id))); });
        annaReceived.listen(annaDispatcher);
        annaSocket = std::make_unique<SignalRSocket>(
            SignalRSocket::Credentials {
                service.origin(),
                [this] { return annaClient->currentAccessToken(); },
                [this] { return annaClient->currentAccessToken(); },
                [this](std::optional<QString> id) { annaClient->setSignalrConnectionID(std::move(id)); },
            },
            &annaDispatcher);

        benClient = std::make_unique<BearerClient>(service.origin(), ben->access_token);
        benEditorSocket = std::make_unique<SignalRSocket>(
            SignalRSocket::Credentials {
                service.origin(),
                [token = ben->access_token] { return readyToken(token); },
                [token = ben->access_token] { return readyToken(token); },
                [this](std::optional<QString> id) { benEditorConnectionId = std::move(id); },
            },
            &benEditorDispatcher);
        benEditorDispatcher.setEventFetcher(
            [this](QString id) { return counted(&fetching, benClient->event(std::move(id))); });
        benEditorReceived.listen(benEditorDispatcher);
        benListenerSocket
            = std::make_unique<SignalRSocket>(SignalRSocket::Credentials {
                                                  service.origin(),
                                                  [token = ben->access_token] { return readyToken(token); },
                                                  [token = ben->access_token] { return readyToken(token); },
                                                  {},
                                              },
                &benListenerDispatcher);
        benListenerDispatcher.setEventFetcher(
            [this](QString id) { return counted(&fetching, benClient->event(std::move(id))); });
        benListenerReceived.listen(benListenerDispatcher);

        for (auto* socket : { annaSocket.get(), benEditorSocket.get(), benListenerSocket.get() })
            socket->start();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return annaSocket->isConnected() && benEditorSocket->isConnected() && benListenerSocket->isConnected();
            },
            test::kWaitLimitMs))
            << "the hub connections did not open";
    }

    void TearDown() override
    {
        // No more notices, then no fetch left running: a dispatcher's fetch
        // still waiting when its client goes would never end.
        annaSocket.reset();
        benEditorSocket.reset();
        benListenerSocket.reset();
        // A repeat held back until its window closes may still go out while
        // the loop runs below: it must not reach a client that is gone.
        for (auto* dispatcher : { &annaDispatcher, &benEditorDispatcher, &benListenerDispatcher })
            dispatcher->setEventFetcher({});
        if (benClient)
            benClient->abortRequests();
        annaClient.reset(); // its requests still running end as cancelled
        EXPECT_TRUE(QTest::qWaitFor([this] { return fetching == 0; }, 10000)) << fetching << " fetches still running";
        benClient.reset();
        ServiceTest::TearDown();
    }

    CreateEventRequest newEvent(const QString& subject, double amount) const
    {
        CreateEventRequest request;
        request.id = CreateEventRequest::newId();
        request.groupId = seed.householdId;
        request.transactionAccountId = seed.accountId;
        request.forDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        request.subject = subject;
        request.amount = amount;
        return request;
    }

    Seed seed;
    int fetching = 0; ///< event fetches the dispatchers started that have not ended
    std::unique_ptr<APIClient> annaClient;
    RealtimeDispatcher annaDispatcher;
    Received annaReceived;
    std::unique_ptr<SignalRSocket> annaSocket;

    std::unique_ptr<BearerClient> benClient;
    std::optional<QString> benEditorConnectionId;
    RealtimeDispatcher benEditorDispatcher;
    Received benEditorReceived;
    std::unique_ptr<SignalRSocket> benEditorSocket;
    RealtimeDispatcher benListenerDispatcher;
    Received benListenerReceived;
    std::unique_ptr<SignalRSocket> benListenerSocket;

private:
};

TEST_F(LiveSyncTest, ConnectingGivesOneResyncAndHandsTheConnectionIdToTheCaller)
{
    for (const auto* received : { &annaReceived, &benEditorReceived, &benListenerReceived }) {
        ASSERT_FALSE(received->all.isEmpty());
        EXPECT_EQ(received->all.first(), DomainBroadcast::resync());
    }
    ASSERT_TRUE(annaClient->signalrConnectionID().has_value());
    ASSERT_TRUE(benEditorConnectionId.has_value());
    EXPECT_NE(*annaClient->signalrConnectionID(), *benEditorConnectionId);

    annaSocket->stop();
    EXPECT_FALSE(annaClient->signalrConnectionID().has_value());
}

TEST_F(LiveSyncTest, AnotherMembersNewEventArrivesHydratedAndTheSendersOwnConnectionIsSkipped)
{
    // Ben creates an event from his editing device.
    auto creating = benClient->createEvent(newEvent(QStringLiteral("Ferry tickets"), -42.5), benEditorConnectionId);
    const QString created = finish(std::move(creating));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return annaReceived.has(DomainEventType::EventCreated, created)
                && benListenerReceived.has(DomainEventType::EventCreated, created);
        },
        test::kWaitLimitMs))
        << "the new event was not broadcast";

    const auto seen = annaReceived.find(DomainEventType::EventCreated, created);
    EXPECT_EQ(seen->groupId, seed.householdId);
    EXPECT_EQ(seen->actorUserId, seed.benId);
    ASSERT_TRUE(seen->event.has_value());
    EXPECT_EQ(seen->event->id, created);
    EXPECT_EQ(seen->event->userId, seed.benId);
    EXPECT_EQ(seen->event->groupId, seed.householdId);
    EXPECT_EQ(seen->event->transactionAccountId, seed.accountId);
    EXPECT_EQ(seen->event->subject, QStringLiteral("Ferry tickets"));
    EXPECT_DOUBLE_EQ(seen->event->amount, -42.5);
    EXPECT_EQ(benListenerReceived.find(DomainEventType::EventCreated, created)->event, seen->event);

    // Anna deletes it through the API client, which names her connection. The
    // hub sends each connection's notices in order, so once Ben's editor sees
    // the deletion it would have seen the creation before it.
    ASSERT_TRUE(finish(deleted(*annaClient, created)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return benEditorReceived.has(DomainEventType::EventDeleted, created)
                && benListenerReceived.has(DomainEventType::EventDeleted, created);
        },
        test::kWaitLimitMs))
        << "the deletion was not broadcast";
    EXPECT_FALSE(benEditorReceived.has(DomainEventType::EventCreated, created))
        << "the hub sent the creator's own change back to the connection it came from";

    // And Anna's own deletion did not come back to her connection.
    auto again = benClient->createEvent(newEvent(QStringLiteral("Bakery"), -6), benEditorConnectionId);
    const QString second = finish(std::move(again));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return annaReceived.has(DomainEventType::EventCreated, second); }, test::kWaitLimitMs));
    EXPECT_FALSE(annaReceived.has(DomainEventType::EventDeleted, created))
        << "the API client did not name its connection on its own change";
}

} // namespace
} // namespace pennafor
