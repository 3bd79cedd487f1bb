/*
 * Lets one process per user own a local socket and receive sign-in addresses from later ones.
 * `forward` is the sending side and `listen` the receiving side; both use the name fixed at
 * construction, and both check that the process they reach runs as this user. An address travels
 * as one encoded line, which `readFrom` reassembles, checks for the callback scheme and emits as
 * `urlReceived`.
 */
#include "support/SingleInstance.h"

#include "core/auth/AuthService.h"
#include "core/files/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace pennafor {

namespace {

// A callback address is short; anything longer is not one of ours.
constexpr qsizetype kMaxMessage = 16 * 1024;

bool isCallback(const QUrl& url)
{
    return url.isValid() && url.scheme().compare(AuthService::callbackScheme(), Qt::CaseInsensitive) == 0;
}

// Whether the process at the other end of a connected socket runs as this user.
bool peerIsThisUser(const QLocalSocket& socket)
{
    // The kernel supplies these credentials, so the peer cannot choose them. A closed socket, a
    // failed call or a short answer all count as another user.
    struct ucred peer { };
    socklen_t size = sizeof peer;
    const auto fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer
        && peer.uid == ::geteuid();
}

} // namespace

QString SingleInstance::defaultServerName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && PrivateFolder::isPrivate(runtime))
        return runtime + QStringLiteral("/pennafor2.socket");
    const QString folder = QDir::tempPath() + QStringLiteral("/pennafor2-%1").arg(::geteuid());
    if (PrivateFolder::ensure(folder))
        return folder + QStringLiteral("/instance.socket");
    // An empty name makes `forward` and `listen` both return false without touching a socket.
    return {};
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_name(serverName.isEmpty() ? defaultServerName() : std::move(serverName))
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
    // Starts at 1 because the first argument is the program's own path.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i], QUrl::StrictMode);
        if (isCallback(url))
            return url;
    }
    return std::nullopt;
}

bool SingleInstance::forward(const QUrl& url, int timeoutMs) const
{
    if (m_name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Checked before the write, so the sign-in code never reaches another user's server.
    if (!peerIsThisUser(socket)) {
        socket.abort();
        return false;
    }
    // The encoded form holds no raw line break, so the newline marks the end of the address for
    // `readFrom`.
    socket.write(url.toEncoded() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    // The disconnect may already be complete, leaving nothing to wait for. A timeout here doesn't
    // change the result, as the bytes are already written.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    m_listenError.clear();
    if (m_name.isEmpty()) {
        m_listenError = QStringLiteral("no private folder for the instance socket");
        return false;
    }
    // Listening would take the name over from a running instance, so ask first.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500)) {
        if (!peerIsThisUser(probe))
            m_listenError = QStringLiteral("the instance socket is held by another user");
        return false;
    }
    // Nobody answers: a socket left behind by an instance that crashed.
    QLocalServer::removeServer(m_name);
    if (!m_server.listen(m_name)) {
        m_listenError = m_server.errorString();
        return false;
    }
    return true;
}

void SingleInstance::release()
{
    // Without this check, an instance that never listened would remove the socket of the one that
    // does.
    if (!m_server.isListening())
        return;
    m_server.close();
    QLocalServer::removeServer(m_name);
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
