#include "support/SingleInstance.h"

#include "core/auth/AuthService.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

namespace pennafor {

namespace {

// A callback address is short; anything longer is not one of ours.
constexpr qsizetype kMaxMessage = 16 * 1024;

bool isCallback(const QUrl& url)
{
    return url.isValid() && url.scheme().compare(AuthService::callbackScheme(), Qt::CaseInsensitive) == 0;
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_name(serverName.isEmpty() ? QStringLiteral("pennafor2-%1").arg(::getuid()) : std::move(serverName))
{
    // Only this user's processes may connect.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        }
    });
}

std::optional<QUrl> SingleInstance::callbackArgument(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i], QUrl::StrictMode);
        if (isCallback(url))
            return url;
    }
    return std::nullopt;
}

bool SingleInstance::forward(const QUrl& url, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(url.toEncoded() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    // Listening would take the name over from a running instance, so ask first.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500))
        return false;
    // Nobody answers: a socket left behind by an instance that crashed.
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxMessage) {
        socket->abort();
        return;
    }
    qsizetype end;
    while ((end = buffer.indexOf('\n')) >= 0) {
        const QUrl url = QUrl::fromEncoded(buffer.left(end), QUrl::StrictMode);
        buffer.remove(0, end + 1);
        if (isCallback(url))
            Q_EMIT urlReceived(url);
    }
    socket->setProperty("pending", buffer);
}

} // namespace pennafor
