/*
 * Runs SignalRSocket against a hub on loopback and checks its life cycle: negotiating, handshake,
 * record dispatch, back-off, reconnecting and teardown. FakeHub answers the HTTP negotiate,
 * upgrades the socket request to a WebSocket and records what arrives, while its public fields
 * script the replies. The fixture joins the socket to that hub and to a RealtimeDispatcher, and
 * collects broadcasts and connection ids for the tests to compare. Hub and tests share one thread,
 * so a test usually sets the hub's fields, calls start() and then lets waitUntil run events until
 * a condition holds.
 */
#include "core/realtime/SignalRSocket.h"
#include "core/AppNotices.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace std::chrono_literals;

namespace {

using test::waitUntil;

/// A hub on loopback: answers negotiate over HTTP and upgrades the socket
/// request on the same port, as the service does.
class FakeHub : public QObject {
public:
    FakeHub()
        : m_sockets(QStringLiteral("hub"), QWebSocketServer::NonSecureMode)
    {
        // Port 0 makes the system choose a free port; baseUrl() reads the chosen one back, so the
        // hub must be listening before the fixture asks for its address.
        m_http.listen(QHostAddress::LocalHost, 0);
        connect(&m_http, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* c = m_http.nextPendingConnection())
                connect(c, &QTcpSocket::readyRead, this, [this, c] { route(c); });
        });
        connect(&m_sockets, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket* s = m_sockets.nextPendingConnection();
            s->setParent(this); // the server hands its sockets over to whoever takes them
            clients.append(s);
            socketQueries.append(QUrlQuery(s->requestUrl()));
            // Client records are collected from binary frames, while the hub itself replies in
            // text frames.
            connect(s, &QWebSocket::binaryMessageReceived, this, [this, s](const QByteArray& b) {
                received.append(b);
                // The handshake request is recognised by its opening key. With autoHandshake off
                // it is still recorded but gets no reply, which keeps the client in its
                // Handshaking state.
                if (b.startsWith("{\"protocol\"") && autoHandshake)
                    s->sendTextMessage(QString::fromUtf8(handshakeReply + SignalRSocket::kRecordSeparator));
            });
        });
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_http.serverPort())); }
    QWebSocket* last() const { return clients.isEmpty() ? nullptr : clients.last(); }
    // Needs at least one upgraded client, since last() is null before that. The caller adds the
    // record separators, so one message can carry several records or a broken one.
    void send(const QByteArray& records) { last()->sendTextMessage(QString::fromUtf8(records)); }

    QByteArray negotiateBody = R"({"connectionId":"cid","connectionToken":"ctok","negotiateVersion":1})";
    int negotiateStatus = 200;
    QList<int> statusSequence; // consumed first when set
    QByteArray handshakeReply = "{}";
    bool autoHandshake = true;
    /// Never answers the negotiate, or never upgrades the socket: the attempt waits.
    bool holdNegotiate = false;
    bool holdUpgrade = false;
    // Counts upgrade requests left unanswered, so a test can tell that the client has reached that
    // step although no entry in clients appears.
    int heldUpgrades = 0;
    int negotiations = 0;
    QList<QByteArray> authorizations;
    QList<QByteArray> negotiateHeads;
    QList<QWebSocket*> clients;
    QList<QUrlQuery> socketQueries;
    QList<QByteArray> received;

private:
    void route(QTcpSocket* c)
    {
        // Peeking leaves the bytes in the socket: handleConnection() must still read the whole
        // upgrade request itself. Until the blank line that ends the headers has arrived, route()
        // returns and runs again on the next readyRead.
        const QByteArray head = c->peek(4096);
        if (!head.contains("\r\n\r\n"))
            return;
        // The head is complete, so this connection must not come back into route() when more bytes
        // arrive, above all once the WebSocket server has taken it over.
        c->disconnect(this);
        if (head.startsWith("POST /hubs/notifications/negotiate")) {
            ++negotiations;
            // Counted but not answered: the connection stays open, and neither the head nor the
            // authorization is recorded.
            if (holdNegotiate)
                return;
            negotiateHeads.append(head);
            // Splitting on \n leaves a trailing \r, which trimmed() removes together with the
            // space after the colon. The 14 is the length of "authorization:".
            for (const QByteArray& line : head.split('\n'))
                if (line.toLower().startsWith("authorization:"))
                    authorizations.append(line.mid(14).trimmed());
            // Scripted statuses are used up one per request, then negotiateStatus applies. With {
            // 401 } and the default 200, the first negotiate is refused and the second succeeds.
            const int status = statusSequence.isEmpty() ? negotiateStatus : statusSequence.takeFirst();
            c->readAll();
            c->write("HTTP/1.1 " + QByteArray::number(status)
                + " X\r\nContent-Type: application/json\r\n"
                  "Content-Length: "
                + QByteArray::number(negotiateBody.size()) + "\r\nConnection: close\r\n\r\n" + negotiateBody);
            // Closes only after the pending reply has been written out.
            c->disconnectFromHost();
            return;
        }
        if (holdUpgrade) {
            ++heldUpgrades;
            return;
        }
        m_sockets.handleConnection(c);
    }

    QTcpServer m_http;
    QWebSocketServer m_sockets;
};

class SignalRSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dispatcher reads its time from the fixture's now, which stays put unless a test
        // changes it, so its behaviour does not depend on how fast the test runs.
        dispatcher.setClock([this] { return now; });
        QObject::connect(&dispatcher, &RealtimeDispatcher::broadcasted, &dispatcher,
            [this](const DomainBroadcast& b) { broadcasts.append(b); });
        credentials.baseUrl = hub.baseUrl();
        // Reads token at the time of the call, so attempts after a refresh carry the new value.
        credentials.accessToken = [this]() -> QCoro::Task<QString> { co_return token; };
        credentials.refreshedToken = [this]() -> QCoro::Task<QString> {
            ++refreshes;
            token = QStringLiteral("fresh token");
            co_return token;
        };
        credentials.setConnectionId = [this](std::optional<QString> id) { connectionIds.append(id); };
        makeSocket();
    }

    void makeSocket()
    {
        socket = std::make_unique<SignalRSocket>(credentials, &dispatcher);
        // In order: ping interval, how long the hub may be silent, first retry delay, cap on the
        // retry delay, and limit for one connect attempt. The short values let tests see pings and
        // retries quickly.
        socket->setTiming({ 50ms, 400ms, 20ms, 160ms, 2000ms });
    }

    bool connected()
    {
        return waitUntil([this] { return socket->isConnected(); });
    }

    std::chrono::steady_clock::time_point now {};
    FakeHub hub;
    RealtimeDispatcher dispatcher;
    SignalRSocket::Credentials credentials;
    std::unique_ptr<SignalRSocket> socket;
    QList<DomainBroadcast> broadcasts;
    QList<std::optional<QString>> connectionIds;
    // Holds /, + and =, which have a meaning of their own in a URL, so a token put into the socket
    // address without encoding would not come back equal.
    QString token = QStringLiteral("tok/en+=");
    int refreshes = 0;
};

} // namespace

TEST_F(SignalRSocketTest, ConnectsWithHandshakeFirstAndOneResync)
{
    socket->start();
    ASSERT_TRUE(connected());
    ASSERT_FALSE(hub.received.isEmpty());
    EXPECT_EQ(hub.received.first(), QByteArray("{\"protocol\":\"json\",\"version\":1}\x1e"));
    EXPECT_EQ(hub.authorizations.value(0), "Bearer tok/en+=");
    // The socket address uses the token id and carries the access token, encoded.
    EXPECT_EQ(hub.socketQueries.value(0).queryItemValue("id", QUrl::FullyDecoded), "ctok");
    EXPECT_EQ(hub.socketQueries.value(0).queryItemValue("access_token", QUrl::FullyDecoded), "tok/en+=");
    EXPECT_EQ(connectionIds, (QList<std::optional<QString>> { QString("cid") }));
    ASSERT_EQ(broadcasts.size(), 1);
    EXPECT_EQ(broadcasts[0], DomainBroadcast::resync());
    // A second start() must not open another connection; the negotiation count would show it.
    socket->start(); // already connected: nothing new
    QCoreApplication::processEvents();
    EXPECT_EQ(hub.negotiations, 1);
}

TEST_F(SignalRSocketTest, SplitsRecordsAndDispatchesInvocations)
{
    socket->start();
    ASSERT_TRUE(connected());
    // Only the first and last records are valid. Between them come an empty record, a target that
    // differs in case, an argument that is not an object, and text that is not JSON. Together with
    // the resync at index 0 that makes three broadcasts, and a wrongly accepted record would shift
    // the indexes checked below.
    hub.send(
        QByteArray(R"({"type":1,"target":"change","arguments":[{"action":102,"subjectEntityId":"E","groupId":"G"}]})")
        + "\x1e\x1e" + R"({"type":1,"target":"Change","arguments":[{"action":102}]})" + "\x1e"
        + R"({"type":1,"target":"change","arguments":["text"]})" + "\x1e" + "not json\x1e"
        + R"({"type":1,"target":"notification","arguments":[{"action":600,"subjectEntityId":"N"}]})" + "\x1e");
    ASSERT_TRUE(waitUntil([this] { return broadcasts.size() >= 3; }));
    EXPECT_EQ(broadcasts[1].type, DomainEventType::EventDeleted);
    EXPECT_EQ(broadcasts[1].entityId, "E");
    EXPECT_EQ(broadcasts[2].type, DomainEventType::Notification);
    QCoreApplication::processEvents();
    EXPECT_EQ(broadcasts.size(), 3);
}

TEST_F(SignalRSocketTest, RecordWithNumberOutOfRangeIsSkippedAlone)
{
    socket->start();
    ASSERT_TRUE(connected());
    // Reading 1e400 once threw the JSON library's own exception out of the
    // message handler, which ended the app.
    hub.send(QByteArray(R"({"type":1,"target":"change","arguments":[{"action":102,"amount":1e400}]})") + "\x1e"
        + R"({"type":1,"target":"change","arguments":[{"action":102,"subjectEntityId":"E","groupId":"G"}]})" + "\x1e");
    ASSERT_TRUE(waitUntil([this] { return broadcasts.size() >= 2; }));
    // Only the second record names an entity, so "E" proves that the first was skipped and the
    // rest of the same message was still read.
    EXPECT_EQ(broadcasts[1].entityId, "E");
    EXPECT_TRUE(socket->isConnected());
}

TEST_F(SignalRSocketTest, PingsAndAnswersHubPings)
{
    socket->start();
    ASSERT_TRUE(connected());
    // Removes the recorded handshake request, which would fail the comparison with a ping below.
    hub.received.clear();
    hub.send(QByteArray(R"({"type":6})") + "\x1e");
    // One hub ping calls for one answer, so reaching three records also takes pings sent by the
    // client's own 50 ms timer.
    ASSERT_TRUE(waitUntil([this] { return hub.received.size() >= 3; }));
    for (const auto& r : hub.received)
        EXPECT_EQ(r, QByteArray("{\"type\":6}\x1e"));
}

TEST_F(SignalRSocketTest, HandshakeErrorFailsTheConnect)
{
    hub.handshakeReply = R"({"error":"unsupported protocol"})";
    QStringList failures;
    QObject::connect(socket.get(), &SignalRSocket::connectFailed, socket.get(),
        [&](const QString& reason) { failures.append(reason); });
    socket->start();
    ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_FALSE(socket->isConnected());
    // No resync and no connection id may be reported before the hub has accepted the handshake,
    // even though negotiate already delivered the id.
    EXPECT_TRUE(broadcasts.isEmpty());
    EXPECT_TRUE(connectionIds.isEmpty());
    EXPECT_EQ(socket->state(), SignalRSocket::State::WaitingToRetry);
    socket->stop();
}

TEST_F(SignalRSocketTest, BackOffDoublesToTheCapAndResetsAfterConnecting)
{
    hub.negotiateStatus = 500;
    QList<std::chrono::milliseconds> delays;
    QObject::connect(socket.get(), &SignalRSocket::connectFailed, socket.get(),
        [&](const QString&) { delays.append(socket->retryDelay()); });
    socket->start();
    // Reaching the fifth failure takes waits of 20 + 40 + 80 + 160 = 300 ms. More failures may
    // arrive before the wait notices, so only the first five are compared.
    ASSERT_TRUE(waitUntil([&] { return delays.size() >= 5; }));
    // The delay shown is the one after the retry was scheduled: 20, 40, 80, 160 waited.
    EXPECT_EQ(delays.mid(0, 5), (QList<std::chrono::milliseconds> { 40ms, 80ms, 160ms, 160ms, 160ms }));
    hub.negotiateStatus = 200;
    ASSERT_TRUE(waitUntil([this] { return socket->isConnected(); }));
    // Connecting puts the delay back to its first value, so a later drop is retried quickly again.
    EXPECT_EQ(socket->retryDelay(), 20ms);
}

TEST_F(SignalRSocketTest, NegotiateUnauthorisedRefreshesOnce)
{
    hub.statusSequence = { 401 };
    socket->start();
    ASSERT_TRUE(connected());
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(hub.authorizations, (QList<QByteArray> { "Bearer tok/en+=", "Bearer fresh token" }));
}

TEST_F(SignalRSocketTest, NegotiateWithoutAnyIdFails)
{
    // The reply still has a connectionId, but its connectionToken is empty: the attempt fails
    // before any socket reaches the hub.
    hub.negotiateBody = R"({"connectionToken":"","connectionId":"cid"})";
    socket->start();
    ASSERT_TRUE(waitUntil([this] { return socket->state() == SignalRSocket::State::WaitingToRetry; }));
    EXPECT_TRUE(hub.clients.isEmpty());
    socket->stop();
}

TEST_F(SignalRSocketTest, CloseRecordDropsClearsIdAndReconnects)
{
    socket->start();
    ASSERT_TRUE(connected());
    hub.send(QByteArray(R"({"type":7})") + "\x1e");
    // isConnected() alone would hold at once, because the close record has not been processed yet;
    // the second negotiation shows that the drop really happened.
    ASSERT_TRUE(waitUntil([this] { return hub.negotiations == 2 && socket->isConnected(); }));
    EXPECT_EQ(connectionIds, (QList<std::optional<QString>> { QString("cid"), std::nullopt, QString("cid") }));
    EXPECT_EQ(broadcasts.size(), 2); // one resync per connection
}

TEST_F(SignalRSocketTest, SilentHubCountsAsDropped)
{
    // FakeHub sends nothing by itself after the handshake reply, so the 150 ms limit on silence
    // runs out and a second negotiate follows.
    socket->setTiming({ 10000ms, 150ms, 20ms, 160ms, 2000ms }); // no client pings to keep it busy
    socket->start();
    ASSERT_TRUE(connected());
    ASSERT_TRUE(waitUntil([this] { return hub.negotiations >= 2; }));
}

TEST_F(SignalRSocketTest, StopDuringConnectLeavesNothingOpen)
{
    hub.autoHandshake = false;
    socket->start();
    // The socket is open and waits for the hub's answer to its handshake.
    ASSERT_TRUE(
        waitUntil([this] { return !hub.clients.isEmpty() && socket->state() == SignalRSocket::State::Handshaking; }));
    socket->stop();
    EXPECT_EQ(socket->state(), SignalRSocket::State::Idle);
    ASSERT_TRUE(waitUntil([this] { return hub.last()->state() == QAbstractSocket::UnconnectedState; }));
    // 300 ms is longer than the 160 ms retry cap, so a retry left running after stop() would show
    // up as a second negotiation.
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(hub.negotiations, 1);
    EXPECT_TRUE(broadcasts.isEmpty());
}

TEST_F(SignalRSocketTest, AnOversizedHubMessageDropsTheConnectionWhichReconnects)
{
    socket->start();
    ASSERT_TRUE(connected());
    // A valid change notice padded past the cap with a large extra key.
    const QByteArray padding(int(SignalRSocket::kMaxIncomingMessageBytes) + 1024, 'x');
    hub.send(R"({"type":1,"target":"change","arguments":[{"action":102,"subjectEntityId":"E","pad":")" + padding
        + R"("}]})" + "\x1e");
    ASSERT_TRUE(waitUntil([this] { return hub.negotiations == 2 && socket->isConnected(); }));
    for (const auto& b : broadcasts)
        EXPECT_EQ(b.type, DomainEventType::Resync); // the oversized notice was never dispatched
}

TEST_F(SignalRSocketTest, AMessageUnderTheCapIsDispatched)
{
    socket->start();
    ASSERT_TRUE(connected());
    const QByteArray padding(200 * 1024, 'x');
    hub.send(R"({"type":1,"target":"change","arguments":[{"action":102,"subjectEntityId":"E","pad":")" + padding
        + R"("}]})" + "\x1e");
    ASSERT_TRUE(waitUntil([this] { return broadcasts.size() == 2; }));
    // A drop and reconnect would also give two broadcasts, both resyncs. A single negotiation
    // shows that the second one came from the message.
    EXPECT_EQ(hub.negotiations, 1);
}

TEST_F(SignalRSocketTest, AConnectionIdWithControlCharactersIsDropped)
{
    // Raw strings keep the backslashes, so the hub sends JSON escapes and the control characters
    // appear only once the client parses the reply.
    const QList<QByteArray> ids { R"(abc\r\nX-Injected: yes)", R"(abc\nX-Injected: yes)", R"(abc\u0000def)" };
    for (const QByteArray& id : ids) {
        SCOPED_TRACE(id.toStdString());
        connectionIds.clear();
        hub.negotiateBody = R"({"connectionId":")" + id + R"(","connectionToken":"ctok","negotiateVersion":1})";
        socket->start();
        ASSERT_TRUE(connected()); // the socket itself still opens with the token
        EXPECT_TRUE(connectionIds.isEmpty());
        socket->stop();
        // stop() clears the id even when none was reported, so the list holds just the empty
        // value.
        EXPECT_EQ(connectionIds, (QList<std::optional<QString>> { std::nullopt }));
    }
}

TEST_F(SignalRSocketTest, NegotiateSendsAnEmptyBodyOfADeclaredType)
{
    // A message handler is a plain function pointer, so its lambda cannot capture and needs a
    // static list. That list outlives the test, hence the clear() before use.
    static QStringList warnings;
    warnings.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            warnings.append(text);
    });
    socket->start();
    // The result is kept and asserted only after the previous handler is back: a failing ASSERT
    // returns from the test at once and would leave this handler installed.
    const bool ok = connected();
    qInstallMessageHandler(previous);
    ASSERT_TRUE(ok);
    ASSERT_EQ(hub.negotiateHeads.size(), 1);
    EXPECT_TRUE(hub.negotiateHeads[0].toLower().contains("\r\ncontent-type: text/plain;charset=utf-8\r\n"))
        << hub.negotiateHeads[0].toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SignalRSocketTest, EveryTeardownClosesAnOpenSocketAsGoingAwayWithoutReason)
{
    struct Case {
        const char* name;
        QByteArray handshakeReply;
        std::chrono::milliseconds serverTimeout;
        std::function<bool()> ready; // the socket is open at the hub and in this state
        std::function<void()> end; // ends it, unless it ends by itself
    };
    const auto connectedNow = [this] { return socket->isConnected(); };
    const auto stop = [this] { socket->stop(); };
    // The 30 s limit on silence keeps a timeout from closing the socket before the cause under
    // test does; only the timeout case uses 150 ms. An empty reply turns autoHandshake off below.
    // The refused handshake closes by itself, so it is ready as soon as the hub has the client.
    const QList<Case> cases {
        { "stop", "{}", 30s, connectedNow, stop },
        { "stop before the handshake reply", "", 30s,
            [this] { return socket->state() == SignalRSocket::State::Handshaking; }, stop },
        { "a refused handshake", R"({"error":"unsupported protocol"})", 30s, [] { return true; }, [] {} },
        { "a close record from the hub", "{}", 30s, connectedNow,
            [this] { hub.send(QByteArray(R"({"type":7})") + "\x1e"); } },
        { "no record from the hub in time", "{}", 150ms, connectedNow, [] {} },
        { "destruction", "{}", 30s, connectedNow, [this] { socket.reset(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSocket();
        socket->setTiming({ 10s, c.serverTimeout, 20ms, 160ms, 2000ms });
        hub.autoHandshake = !c.handshakeReply.isEmpty();
        hub.handshakeReply = c.handshakeReply;
        // The hub keeps clients from earlier cases, so this is the index of the case's first
        // connection. It stays right even if a retry adds another, as can happen 20 ms after a
        // refused handshake.
        const qsizetype before = hub.clients.size();
        socket->start();
        ASSERT_TRUE(waitUntil([&] { return hub.clients.size() > before && c.ready(); }));
        const QPointer<QWebSocket> atHub = hub.clients.at(before);
        c.end();
        ASSERT_TRUE(waitUntil([&] { return atHub->state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_EQ(atHub->closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
        EXPECT_EQ(atHub->closeReason(), QString());
        // Ends any retry still pending, so it cannot reach the hub while the next case changes the
        // replies.
        socket.reset();
    }
}

TEST_F(SignalRSocketTest, AStopWhileConnectingEndsTheAttemptAtOnce)
{
    // The attempt's own limit outlasts the test: only the stop can end it.
    const std::chrono::milliseconds limit = 10 * test::kWaitLimit;
    struct Case {
        const char* name;
        bool holdNegotiate;
    };
    for (const Case& c : { Case { "negotiating", true }, Case { "opening the socket", false } }) {
        SCOPED_TRACE(c.name);
        makeSocket();
        socket->setTiming({ 10s, 30s, 20ms, 160ms, limit });
        // Exactly one step is held in each case. When the upgrade is held, negotiate is answered
        // normally, so the attempt gets as far as opening the socket.
        hub.holdNegotiate = c.holdNegotiate;
        hub.holdUpgrade = !c.holdNegotiate;
        // The hub's counters carry over between cases, so progress is measured against their
        // values before start().
        const int negotiations = hub.negotiations;
        const int upgrades = hub.heldUpgrades;
        socket->start();
        ASSERT_TRUE(
            waitUntil([&] { return c.holdNegotiate ? hub.negotiations > negotiations : hub.heldUpgrades > upgrades; }));
        ASSERT_TRUE(socket->isAttempting());
        socket->stop();
        EXPECT_EQ(socket->state(), SignalRSocket::State::Idle);
        // The state is Idle as soon as stop() returns, but the attempt may need further events to
        // finish. This wait is ten times shorter than the attempt's limit, so a timeout cannot
        // pass for the stop.
        EXPECT_TRUE(waitUntil([this] { return !socket->isAttempting(); }));
    }
}
