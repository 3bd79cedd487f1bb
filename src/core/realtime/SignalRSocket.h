#pragma once

#include "core/models/JsonFields.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QWebSocket;

namespace pennafor {

class RealtimeDispatcher;

/// The live channel to the service's notification hub: SignalR's JSON protocol
/// over one web socket. While wanted it negotiates, connects, completes the
/// handshake, pings, hands change notices to the dispatcher, and reconnects
/// with a doubling delay when anything fails.
class SignalRSocket : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Connecting, Handshaking, Connected, WaitingToRetry };
    Q_ENUM(State)

    /// What the socket needs of the API client.
    struct Credentials {
        QUrl baseUrl;
        /// A currently valid access token (refreshed when about to expire).
        std::function<QCoro::Task<QString>()> accessToken;
        /// A newly refreshed access token, used once after a 401 on negotiate.
        std::function<QCoro::Task<QString>()> refreshedToken;
        /// Tells the API client the hub connection id (none clears it).
        std::function<void(std::optional<QString>)> setConnectionId;
    };

    /// Intervals; tests shorten them.
    struct Timing {
        std::chrono::milliseconds pingInterval { 15000 };
        /// No record from the hub for this long (two missed pings) is a drop.
        std::chrono::milliseconds serverTimeout { 30000 };
        std::chrono::milliseconds firstRetry { 2000 };
        std::chrono::milliseconds maxRetry { 60000 };
        std::chrono::milliseconds negotiateTimeout { 60000 };
    };

    explicit SignalRSocket(Credentials credentials, RealtimeDispatcher* dispatcher, QObject* parent = nullptr);
    ~SignalRSocket() override;

    void setTiming(const Timing& timing)
    {
        m_timing = timing;
        m_retryDelay = timing.firstRetry;
    }

    /// The app wants the channel open: connects unless already connecting or connected.
    void start();
    /// The app no longer wants it: tears everything down and starts nothing.
    void stop();

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }
    /// An attempt to connect is still running: negotiating or opening the socket.
    bool isAttempting() const { return m_runningAttempt.has_value(); }
    /// The delay the next scheduled retry will wait.
    std::chrono::milliseconds retryDelay() const { return m_retryDelay; }

    static constexpr char kRecordSeparator = '\x1e';
    /// The largest hub message read; a larger one drops the connection.
    static constexpr quint64 kMaxIncomingMessageBytes = 1024 * 1024;

Q_SIGNALS:
    void stateChanged(pennafor::SignalRSocket::State state);
    /// A connect attempt failed; the reason is safe to log (no token, no URL).
    void connectFailed(const QString& reason);

private:
    QCoro::Task<> connectAttempt();
    QCoro::Task<std::optional<QUrl>> negotiate(quint64 generation);
    void onMessage(const QByteArray& bytes);
    void handleRecord(const Json& record);
    void completeHandshake(const Json& reply);
    void sendRecord(const Json& record);
    void failAttempt(const QString& reason);
    void dropAndRetry(const QString& reason);
    void teardown();
    void scheduleRetry();
    void setState(State state);
    bool attemptIsCurrent(quint64 generation) const;

    Credentials m_credentials;
    QPointer<RealtimeDispatcher> m_dispatcher;
    Timing m_timing;
    QNetworkAccessManager m_network;
    QWebSocket* m_socket = nullptr;
    QTimer m_pingTimer;
    QTimer m_watchdog;
    QTimer m_retryTimer;
    State m_state = State::Idle;
    bool m_wantsConnection = false;
    /// The generation of the attempt in flight, if any.
    std::optional<quint64> m_runningAttempt;
    quint64 m_generation = 0;
    std::optional<QString> m_connectionId;
    std::chrono::milliseconds m_retryDelay { 2000 };
};

} // namespace pennafor
