/*
 * Accepts connections on a port the system picks and collects each socket's bytes until a whole
 * request is there. It then records the request, asks the handler for a reply, writes it and
 * closes the connection. It works through signals, so the test must run the event loop, and a
 * reply or handler has to be set before the request comes in, as without one the answer is 404.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

namespace pennafor::test {

/// A tiny HTTP/1.1 server on a free loopback port: records each request and
/// answers with the reply the test set (one request per connection).
class LoopbackHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; ///< path and query as sent
        QHash<QByteArray, QByteArray> headers; ///< names in lower case
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
    };

    LoopbackHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
    }

    QUrl url(const QString& path = {}) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    void setReply(Reply reply)
    {
        m_handler = [reply](const Request&) { return reply; };
    }
    void setHandler(std::function<Reply(const Request&)> handler) { m_handler = std::move(handler); }

    QList<Request> requests;

private:
    void onData(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // A request may arrive in pieces; until the blank line that ends the headers is there, the
        // bytes stay in the buffer for the next call.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        // Splitting at the line feed leaves a carriage return on each line, which the trimming
        // removes.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank-line marker: with end at 100 and a length of 20, the request is whole
        // at 124 bytes.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        // Ends the life of what buffer refers to, so the body has to be copied out first.
        m_buffers.remove(socket);
        requests.append(request);

        const Reply reply = m_handler ? m_handler(request) : Reply { 404, "text/plain", "not found" };
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n" + reply.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    std::function<Reply(const Request&)> m_handler;
};

} // namespace pennafor::test
