// Typed and raw requests to a service off this machine wait while the network
// is down and go out when it is back; uploads never wait. The "remote" service
// is reached through an HTTP proxy on loopback, so the client sees a host name
// that is not loopback while every request still lands on the test server.

#include "ApiTestSupport.h"
#include "support/AwaitTask.h"
#include "support/FakeReachability.h"

#include "core/api/NetworkTransfer.h"
#include "core/models/EventDTO.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>

using namespace pennafor;
using namespace pennafor::testing;
using namespace std::chrono_literals;

namespace {

// The id "e1" is what a typed request yields through start(), so the tests compare against it.
const QByteArray kEventReply = R"({"id":"e1","subject":"Bread","amount":2.5})";
// APIError carries its code as text and TransportError as a number, so typed failures are compared
// with this string and raw ones with the enum value itself.
const QString kCancelCode = QString::number(int(QNetworkReply::OperationCanceledError));

enum class Kind { Typed, Raw };

const char* kindName(Kind kind)
{
    return kind == Kind::Typed ? "typed" : "raw";
}

/// Either kind of request as one task: the reply's bytes or the error.
QCoro::Task<Outcome<QByteArray>> start(APIClient& client, Kind kind)
{
    if (kind == Kind::Raw)
        return capture(client.bytes(QStringLiteral("/attachments/a1.jpg")));
    // The client goes in as a parameter, not a capture: the closure is a temporary that is gone
    // after this statement, while a coroutine keeps its parameters in its own frame across each
    // co_await.
    return [](APIClient& api) -> QCoro::Task<Outcome<QByteArray>> {
        auto typed = capture(api.get<EventDTO>(QStringLiteral("/transactions/e1")));
        const auto outcome = co_await typed;
        // A typed result is reduced to its id as UTF-8, so both kinds give the same outcome type:
        // "e1" for typed, the reply body for raw. A failure leaves the value empty and passes the
        // error on unchanged.
        co_return Outcome<QByteArray> { outcome.value ? std::optional(outcome.value->id.toUtf8()) : std::nullopt,
            outcome.error };
    }(client);
}

/// Lets the event loop run for `ms`.
void runEventsFor(int ms)
{
    // The condition is never true, so the wait uses up its whole time and events are handled
    // meanwhile.
    test::waitUntil([] { return false; }, ms);
}

// Listening on port 0 lets the system pick a free port. The probe closes when the function
// returns, so nothing listens there afterwards and a connection is refused. The number is not
// reserved.
quint16 refusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class RemoteService : public ApiTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below use its server and client.
        ApiTest::SetUp();
        useProxyPort(server.port());
        auto endpoints = client->endpoints();
        // This name never has to resolve: the proxy set above takes the connection. It is not a
        // loopback name, which is what makes the client wait for the network.
        endpoints.apiBaseURL = QUrl(QStringLiteral("http://api.pennafor.test"));
        client->setEndpoints(endpoints);
        client->setReachability(&network);
        // A request sent through a proxy can carry the whole URL as its target, so only the ending
        // is checked to tell the raw request from the typed one.
        onApi = [](const RecordedRequest& r) {
            return r.target.endsWith(".jpg") ? CannedReply { 200, "JPEG", "image/jpeg", {} } : json(200, kEventReply);
        };
    }
    void TearDown() override
    {
        ApiTest::TearDown();
        // The application proxy is shared by the whole process, so it is cleared here. Otherwise
        // later tests would still send their requests to this test's port.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

    static void useProxyPort(quint16 port)
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    }

    // The client gets a pointer to this object, so a test changes the network state for a running
    // client by calling setOffline().
    FakeReachability network;
};

} // namespace

TEST_F(RemoteService, ARequestWaitsWhileOfflineAndGoesOutWhenTheNetworkIsBack)
{
    // The time limit is shorter than the wait offline (and long enough for a reply
    // on a busy machine): it runs only once sent.
    client->setTimeLimits({ 2000ms, 10'000ms });
    for (const Kind kind : { Kind::Typed, Kind::Raw }) {
        SCOPED_TRACE(kindName(kind));
        // Both kinds share one server, so the record is emptied for the count of one below to
        // cover this round only.
        server.requests.clear();
        network.setOffline(true);
        auto task = start(*client, kind);
        // 2500 ms is longer than the 2000 ms limit set above. A limit counted from the call would
        // have ended the task by now, and the isReady() check would show it.
        runEventsFor(2500);
        EXPECT_TRUE(apiRequests().isEmpty()) << "sent while offline";
        EXPECT_FALSE(task.isReady()) << "failed instead of waiting";

        network.setOffline(false);
        // Waiting with a limit first makes a request that never ends fail the test here, where a
        // plain waitFor() would block for good.
        ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
        const auto outcome = QCoro::waitFor(std::move(task));
        ASSERT_TRUE(outcome.value) << "the request did not go out once online";
        EXPECT_EQ(*outcome.value, kind == Kind::Typed ? QByteArray("e1") : QByteArray("JPEG"));
        ASSERT_EQ(apiRequests().size(), 1);
        // The Host header shows that the client addressed the remote name, although the connection
        // itself went to loopback.
        EXPECT_EQ(apiRequests().front().header("Host"), "api.pennafor.test");
    }
}

TEST_F(RemoteService, AnUploadOfflineFailsAtOnceWhileATypedRequestWaits)
{
    network.setOffline(true);
    // This replaces the proxy port from SetUp() before anything is sent, so the upload is refused
    // on connecting and does not reach the test server.
    useProxyPort(refusedPort()); // nothing gets through
    auto typed = start(*client, Kind::Typed);
    // The upload ends while the network is still down: it did not wait for it.
    const auto upload = run(client->uploadAttachment(QStringLiteral("g1"), QStringLiteral("e1"), "JPEG"));
    const auto failure = upload.errorAs<APIError>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status(), 0);
    // Status 0 means there was no HTTP reply. The code must also differ from a cancel, which shows
    // that the upload really tried to connect and was not ended from outside.
    EXPECT_NE(failure->code(), kCancelCode);
    EXPECT_FALSE(typed.isReady());
    client.reset(); // ends the waiting request
    ASSERT_TRUE(test::waitUntil([&] { return typed.isReady(); }));
}

TEST_F(RemoteService, AWaitingRequestEndsAsACancelWhenItsClientGoes)
{
    // This is a copy, so it outlives the client it came from, which is replaced in the first round
    // and destroyed in each one.
    const auto endpoints = client->endpoints();
    for (const Kind kind : { Kind::Typed, Kind::Raw }) {
        SCOPED_TRACE(kindName(kind));
        client = std::make_unique<APIClient>(endpoints);
        client->setReachability(&network);
        network.setOffline(true);
        auto task = start(*client, kind);
        // The short run lets the request get as far as its wait, so the reset below ends a waiting
        // request and not one that has yet to start.
        runEventsFor(50);
        ASSERT_FALSE(task.isReady());
        client.reset();
        ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
        const auto outcome = QCoro::waitFor(std::move(task));
        // The same cancel shows up in two forms: a typed request wraps it in an APIError with a
        // text code, a raw one passes the TransportError with its number.
        if (kind == Kind::Typed) {
            const auto failure = outcome.errorAs<APIError>();
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->code(), kCancelCode);
        } else {
            const auto failure = outcome.errorAs<TransportError>();
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->code(), int(QNetworkReply::OperationCanceledError));
        }
        EXPECT_TRUE(apiRequests().isEmpty());
    }
}

// Built on ApiTest directly, without the remote name and proxy of RemoteService. The network stays
// offline throughout, so two answered requests mean that neither waited.
TEST_F(ApiTest, ALoopbackServiceIsNeverWaitedFor)
{
    FakeReachability network;
    network.setOffline(true);
    client->setReachability(&network);
    onApi = [](const RecordedRequest&) { return json(200, kEventReply); };
    EXPECT_TRUE(run(client->get<EventDTO>(QStringLiteral("/transactions/e1"))).value);
    EXPECT_TRUE(run(client->bytes(QStringLiteral("/attachments/a1.jpg"))).value);
    EXPECT_EQ(apiRequests().size(), 2);
}

TEST(NetworkWait, EndsWhenOnlineAsACancelOrWhenItsSourceGoes)
{
    enum class End { Online, Cancel, ManagerGoes, SourceGoes };
    for (const End end : { End::Online, End::Cancel, End::ManagerGoes, End::SourceGoes }) {
        // The trace prints the number of the case: 0 is Online, 1 Cancel, 2 ManagerGoes and 3
        // SourceGoes.
        SCOPED_TRACE(int(end));
        // Both objects are on the heap so that either can be destroyed in the middle of the wait.
        auto manager = std::make_unique<QNetworkAccessManager>();
        auto network = std::make_unique<FakeReachability>();
        network->setOffline(true);
        const auto childrenBefore = manager->children().size();
        auto task = capture(waitForNetwork(*manager, *network));
        runEventsFor(20);
        ASSERT_FALSE(task.isReady());
        switch (end) {
        case End::Online:
            network->setOffline(false);
            break;
        case End::Cancel:
            cancelTransfers(*manager);
            break;
        case End::ManagerGoes:
            manager.reset();
            break;
        case End::SourceGoes:
            network.reset();
            break;
        }
        ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
        const auto outcome = QCoro::waitFor(std::move(task));
        // Losing the source counts as being online: the wait ends without an error. Only a cancel
        // or the end of the manager gives one.
        const bool cancelled = end == End::Cancel || end == End::ManagerGoes;
        EXPECT_EQ(bool(outcome.error), cancelled);
        if (cancelled) {
            const auto failure = outcome.errorAs<TransportError>();
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->code(), int(QNetworkReply::OperationCanceledError));
        }
        // In the ManagerGoes case the pointer is null by now, so there are no children to count.
        if (manager) {
            // Nothing is left behind among the manager's children.
            EXPECT_EQ(manager->children().size(), childrenBefore);
        }
    }
}
