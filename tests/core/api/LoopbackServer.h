#pragma once

// A small HTTP/1.1 server on a free loopback port that records every request
// (method, target, headers in order, body) and answers from a handler, so
// the client's requests cross a real socket. Header-only and without moc so
// that the benchmarks can use it too.

#include "support/WaitLimit.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pennafor::testing {

struct RecordedRequest {
    QByteArray method;
    QByteArray target; ///< path and query as sent
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool has(const QByteArray& name) const { return header(name).has_value(); }
    std::optional<QByteArray> header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return std::nullopt;
    }
    QByteArray path() const
    {
        const auto mark = target.indexOf('?');
        return mark < 0 ? target : target.left(mark);
    }
};

/// Whole replies a test holds back until it lets them go: a request that
/// stays open for as long as the test looks at what waits for it.
class ReplyHold {
public:
    bool released() const { return m_released; }
    /// Sends the replies held so far, and from now on answers at once.
    void release()
    {
        m_released = true;
        for (auto& send : std::exchange(m_waiting, {}))
            send();
    }
    void whenReleased(std::function<void()> send)
    {
        if (m_released)
            send();
        else
            m_waiting.push_back(std::move(send));
    }

private:
    bool m_released = false;
    std::vector<std::function<void()>> m_waiting;
};

struct CannedReply {
    /// How the reply ends: whole, or after `sentBodyBytes` of the body with
    /// the connection reset or left silent (a stalled peer); or not at all,
    /// the connection closed once the request is in (a keep-alive connection
    /// the server dropped as the request came).
    enum class Ending { Whole, ResetMidBody, StallMidBody, CloseWithoutReply };

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<std::pair<QByteArray, QByteArray>> headers;
    Ending ending = Ending::Whole;
    qsizetype sentBodyBytes = 0;
    /// How long the server waits before answering (whole replies only).
    int delayMs = 0;
    /// Holds a whole reply back until the test releases it.
    std::shared_ptr<ReplyHold> hold;
};

class LoopbackServer {
public:
    using Handler = std::function<CannedReply(const RecordedRequest&)>;

    LoopbackServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    QUrl baseURL() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    quint16 port() const { return m_server.serverPort(); }

    void setHandler(Handler handler) { m_handler = std::move(handler); }

    QList<RecordedRequest> requests;
    /// The requests whose path (without query) is `path`.
    QList<RecordedRequest> to(const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const auto& r : requests) {
            if (r.path() == path)
                found.append(r);
        }
        return found;
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                serve(socket, *buffer);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void serve(QTcpSocket* socket, QByteArray& buffer)
    {
        for (;;) {
            const auto end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            RecordedRequest request;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const auto colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.append({ name, value });
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);

            requests.append(request);
            const CannedReply reply
                = m_handler ? m_handler(request) : CannedReply { 200, "{}", "application/json", {} };
            if (reply.ending == CannedReply::Ending::CloseWithoutReply) {
                buffer.clear();
                socket->disconnectFromHost();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Reply\r\n";
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            if (!reply.contentType.isEmpty())
                out += "Content-Type: " + reply.contentType + "\r\n";
            for (const auto& [name, value] : reply.headers)
                out += name + ": " + value + "\r\n";
            if (reply.ending == CannedReply::Ending::Whole) {
                out += "\r\n" + reply.body;
                if (reply.hold)
                    reply.hold->whenReleased([socket = QPointer<QTcpSocket>(socket), out] {
                        if (socket)
                            socket->write(out);
                    });
                else if (reply.delayMs > 0)
                    QTimer::singleShot(reply.delayMs, socket, [socket, out] { socket->write(out); });
                else
                    socket->write(out);
                continue;
            }
            out += "\r\n" + reply.body.left(reply.sentBodyBytes);
            socket->write(out);
            socket->flush();
            if (reply.ending == CannedReply::Ending::ResetMidBody) {
                socket->waitForBytesWritten(test::kWaitLimitMs);
                socket->abort();
            }
            return;
        }
    }

    QTcpServer m_server;
    Handler m_handler;
};

} // namespace pennafor::testing
