#include "core/realtime/SignalRSocket.h"

#include "core/AppNotices.h"
#include "core/api/APIError.h"
#include "core/api/NetworkTransfer.h"
#include "core/realtime/RealtimeDispatcher.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QUrlQuery>
#include <QWebSocket>

namespace pennafor {

Q_LOGGING_CATEGORY(lcSignalR, "signalr", QtInfoMsg)

namespace {

constexpr auto kHubPath = "/hubs/notifications";

struct NegotiateFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// What the opening of a socket waits on.
class OpenWait : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void ended();
};

/// Opens the socket and waits until it is open, fails, is aborted or deleted,
/// or the limit passes; true only when it opened. A teardown thus ends the
/// wait at once instead of leaving it to the limit.
QCoro::Task<bool> openSocket(QWebSocket* socket, QUrl url, std::chrono::milliseconds limit)
{
    QPointer<QWebSocket> guarded(socket);
    OpenWait wait;
    bool ended = false;
    // Several causes may arrive before the task resumes; the first one counts.
    const auto end = [&ended, &wait] {
        if (ended)
            return;
        ended = true;
        Q_EMIT wait.ended();
    };
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &wait, end);
    QObject::connect(socket, &QWebSocket::connected, &wait, end);
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &wait, end);
    QObject::connect(socket, &QWebSocket::stateChanged, &wait, [&end](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            end();
    });
    QObject::connect(socket, &QObject::destroyed, &wait, end);
    socket->open(url);
    limitTimer.start(limit);
    if (!ended)
        co_await qCoro(&wait, &OpenWait::ended);
    co_return guarded && guarded->state() == QAbstractSocket::ConnectedState;
}

} // namespace

SignalRSocket::SignalRSocket(Credentials credentials, RealtimeDispatcher* dispatcher, QObject* parent)
    : QObject(parent)
    , m_credentials(std::move(credentials))
    , m_dispatcher(dispatcher)
{
    // The first web socket made starts the TLS backend, also for a plain
    // ws:// address: some 20 ms of OpenSSL's start-up that would fall on the
    // GUI thread right after sign-in. Started here on a worker, long before
    // the first connect, it is ready by then (Qt guards it with a lock).
    QThreadPool::globalInstance()->start([] { QSslConfiguration::defaultConfiguration(); });
    // The negotiate's time limit is applied per transfer, never by the manager.
    m_network.setTransferTimeout(0);
    m_pingTimer.setSingleShot(false);
    connect(&m_pingTimer, &QTimer::timeout, this, [this] { sendRecord(Json { { "type", 6 } }); });
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        if (m_state == State::Handshaking)
            failAttempt(QStringLiteral("no handshake reply"));
        else
            dropAndRetry(QStringLiteral("no record from the hub in time"));
    });
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { connectAttempt(); });
}

SignalRSocket::~SignalRSocket()
{
    m_wantsConnection = false;
    teardown();
}

void SignalRSocket::start()
{
    m_wantsConnection = true;
    connectAttempt();
}

void SignalRSocket::stop()
{
    m_wantsConnection = false;
    ++m_generation; // outdates an attempt in flight
    m_retryTimer.stop();
    cancelTransfers(m_network); // a negotiate in flight ends now, not at its limit
    teardown();
    if (m_credentials.setConnectionId)
        m_credentials.setConnectionId(std::nullopt);
    setState(State::Idle);
}

bool SignalRSocket::attemptIsCurrent(quint64 generation) const
{
    return m_wantsConnection && generation == m_generation;
}

QCoro::Task<> SignalRSocket::connectAttempt()
{
    // One attempt at a time, and none while a socket exists.
    if (!m_wantsConnection || m_socket || (m_runningAttempt && *m_runningAttempt == m_generation))
        co_return;
    QPointer<SignalRSocket> self(this);
    const quint64 generation = ++m_generation;
    m_runningAttempt = generation;
    // However the attempt ends; a newer attempt keeps its own mark.
    const auto ended = qScopeGuard([self, generation] {
        if (self && self->m_runningAttempt == generation)
            self->m_runningAttempt.reset();
    });
    setState(State::Connecting);

    std::optional<QUrl> socketUrl;
    QString failure;
    try {
        socketUrl = co_await negotiate(generation);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self || !attemptIsCurrent(generation))
        co_return; // stopped or superseded meanwhile
    if (!socketUrl) {
        m_runningAttempt.reset();
        failAttempt(failure.isEmpty() ? QStringLiteral("negotiate failed") : failure);
        co_return;
    }

    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QWebSocket* socket = m_socket;
    // Change notices are tiny: a larger message closes the socket, which
    // then counts as a drop and reconnects.
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& bytes) {
        if (socket == m_socket)
            onMessage(bytes);
    });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        if (socket == m_socket)
            onMessage(text.toUtf8());
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket != m_socket)
            return;
        if (m_state == State::Handshaking)
            failAttempt(QStringLiteral("socket closed during handshake"));
        else if (m_state == State::Connected)
            dropAndRetry(QStringLiteral("socket dropped: ") + socket->errorString());
    });

    const bool opened = co_await openSocket(socket, *socketUrl, m_timing.negotiateTimeout);
    if (!self || !attemptIsCurrent(generation) || socket != m_socket)
        co_return;
    m_runningAttempt.reset();
    if (!opened) {
        failAttempt(QStringLiteral("socket did not open: ") + socket->errorString());
        co_return;
    }

    // The connection counts as made only once the hub answers the handshake.
    setState(State::Handshaking);
    m_watchdog.start(m_timing.serverTimeout);
    sendRecord(Json { { "protocol", "json" }, { "version", 1 } });
}

QCoro::Task<std::optional<QUrl>> SignalRSocket::negotiate(quint64 generation)
{
    QPointer<SignalRSocket> self(this);
    QString token = co_await m_credentials.accessToken();
    if (!self || !attemptIsCurrent(generation))
        co_return std::nullopt;

    QUrl url(m_credentials.baseUrl.toString() + QLatin1String(kHubPath) + QStringLiteral("/negotiate"));
    url.setQuery(QStringLiteral("negotiateVersion=1"));

    for (int attempt = 0; attempt < 2; ++attempt) {
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // An empty body of a declared type, as the hub's own clients send.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain;charset=UTF-8"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        TransferReply reply;
        try {
            auto sending
                = sendTransfer(m_network, request, QByteArray("POST"), QByteArray(), { m_timing.negotiateTimeout });
            reply = co_await sending;
        } catch (const TransportError& error) {
            if (!self || !attemptIsCurrent(generation))
                co_return std::nullopt;
            throw NegotiateFailure("negotiate failed: " + error.message().toStdString());
        }
        if (!self || !attemptIsCurrent(generation))
            co_return std::nullopt;

        const int status = reply.status;
        if (status == 401 && attempt == 0 && m_credentials.refreshedToken) {
            // A token the hub refuses is renewed once before backing off.
            token = co_await m_credentials.refreshedToken();
            if (!self || !attemptIsCurrent(generation))
                co_return std::nullopt;
            continue;
        }
        if (status < 200 || status > 299)
            throw NegotiateFailure("negotiate answered HTTP " + std::to_string(status));

        std::optional<QString> connectionToken;
        std::optional<QString> connectionId;
        try {
            const Json body = parseJson(std::string_view(reply.data.constData(), std::size_t(reply.data.size())));
            FieldReader r(body);
            connectionToken = r.optional<QString>("connectionToken");
            connectionId = r.optional<QString>("connectionId");
        } catch (const std::exception& error) {
            throw NegotiateFailure("negotiate reply unreadable: " + safeFailureText(error).toStdString());
        }
        // The id goes into a request header later: one with a control
        // character is dropped, never stored.
        if (connectionId && !isHeaderSafe(*connectionId))
            connectionId.reset();
        const QString socketId = connectionToken ? *connectionToken : connectionId.value_or(QString());
        if (socketId.isEmpty())
            throw NegotiateFailure("negotiate gave no connection id");
        m_connectionId = connectionId;

        QUrl socketUrl(m_credentials.baseUrl);
        socketUrl.setScheme(
            socketUrl.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
        socketUrl.setPath(QLatin1String(kHubPath));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), QString::fromUtf8(QUrl::toPercentEncoding(socketId)));
        query.addQueryItem(QStringLiteral("access_token"), QString::fromUtf8(QUrl::toPercentEncoding(token)));
        socketUrl.setQuery(query);
        if (!socketUrl.isValid())
            throw NegotiateFailure("could not build the hub address");
        co_return socketUrl;
    }
    throw NegotiateFailure("negotiate refused the token");
}

void SignalRSocket::onMessage(const QByteArray& bytes)
{
    m_watchdog.start(m_timing.serverTimeout);
    const QWebSocket* socket = m_socket;
    for (const QByteArray& part : bytes.split(kRecordSeparator)) {
        if (part.isEmpty())
            continue;
        Json record;
        try {
            record = parseJson(std::string_view(part.constData(), std::size_t(part.size())));
        } catch (const DecodeError&) {
            continue;
        }
        if (!record.is_object())
            continue;
        if (m_state == State::Handshaking) {
            completeHandshake(record);
            continue;
        }
        handleRecord(record);
        if (m_socket != socket) // a close record tore the socket down
            return;
    }
}

void SignalRSocket::completeHandshake(const Json& reply)
{
    auto error = reply.find("error");
    if (error != reply.end()) {
        failAttempt(QStringLiteral("handshake refused: ")
            + (error->is_string() ? QString::fromStdString(error->get<std::string>()) : QStringLiteral("-")));
        return;
    }
    if (m_credentials.setConnectionId && m_connectionId)
        m_credentials.setConnectionId(m_connectionId);
    m_retryDelay = m_timing.firstRetry;
    qCInfo(lcSignalR) << "connected";
    setState(State::Connected);
    AppNotices::instance().postSocketState(true);
    if (m_dispatcher)
        m_dispatcher->broadcast(DomainBroadcast::resync());
    m_pingTimer.start(m_timing.pingInterval);
}

void SignalRSocket::handleRecord(const Json& record)
{
    auto type = record.find("type");
    if (type == record.end() || !type->is_number_integer())
        return;
    switch (type->get<int>()) {
    case 1: {
        auto target = record.find("target");
        auto arguments = record.find("arguments");
        if (target == record.end() || !target->is_string() || arguments == record.end() || !arguments->is_array()
            || arguments->empty() || !arguments->front().is_object())
            return;
        const QString kind = QString::fromStdString(target->get<std::string>());
        if ((kind == QLatin1String("change") || kind == QLatin1String("notification")) && m_dispatcher)
            m_dispatcher->dispatch(kind, arguments->front());
        return;
    }
    case 6:
        sendRecord(Json { { "type", 6 } });
        return;
    case 7: {
        auto error = record.find("error");
        const QString text = error != record.end() && error->is_string()
            ? QString::fromStdString(error->get<std::string>())
            : QStringLiteral("-");
        qCInfo(lcSignalR).noquote() << "server close:" << text;
        dropAndRetry(QStringLiteral("server close"));
        return;
    }
    default:
        return;
    }
}

void SignalRSocket::sendRecord(const Json& record)
{
    if (!m_socket)
        return;
    QByteArray bytes = QByteArray::fromStdString(record.dump());
    bytes.append(kRecordSeparator);
    m_socket->sendBinaryMessage(bytes); // a failed send shows up as a drop
}

void SignalRSocket::failAttempt(const QString& reason)
{
    qCInfo(lcSignalR).noquote() << "connect failed:" << reason;
    teardown();
    if (m_wantsConnection)
        scheduleRetry();
    else
        setState(State::Idle);
    Q_EMIT connectFailed(reason);
}

void SignalRSocket::dropAndRetry(const QString& reason)
{
    qCInfo(lcSignalR).noquote() << reason;
    teardown();
    if (m_credentials.setConnectionId)
        m_credentials.setConnectionId(std::nullopt);
    AppNotices::instance().postSocketState(false);
    if (m_wantsConnection)
        scheduleRetry();
    else
        setState(State::Idle);
}

void SignalRSocket::teardown()
{
    m_pingTimer.stop();
    m_watchdog.stop();
    m_connectionId.reset();
    if (QWebSocket* socket = std::exchange(m_socket, nullptr)) {
        socket->disconnect(this);
        // An open socket tells the hub the client is going away; one still
        // opening has no web socket to close yet.
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        else
            socket->abort();
        socket->deleteLater();
    }
}

void SignalRSocket::scheduleRetry()
{
    const auto delay = m_retryDelay;
    m_retryDelay = std::min(m_timing.maxRetry, m_retryDelay * 2);
    setState(State::WaitingToRetry);
    m_retryTimer.start(delay);
}

void SignalRSocket::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace pennafor

#include "SignalRSocket.moc"
