/*
 * Starts a dbus-daemon child process, reads the address it prints and opens named Qt connections
 * to it, so D-Bus code can run apart from the desktop's session bus. The notification server goes
 * on one such connection through serve(), which has to come before invoke() or closeByUser(), as
 * both send through the connection it stores. Client calls arrive in handleMessage(), which
 * records them in public lists for a test to read and replies on the connection they came in on.
 */
#pragma once

// A private D-Bus message bus for one test process (dbus-daemon started with
// --session --nofork --print-address), and an in-test notification server
// speaking org.freedesktop.Notifications on it.

#include "support/WaitLimit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace pennafor::test {

class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address") });
        if (!m_daemon.waitForStarted(kWaitLimitMs))
            return;
        // The address is read only once a whole line is there, polled in steps of 100 ms up to the
        // limit. When the daemon does not start or prints nothing in time, the address stays empty
        // and isUp() is false.
        QDeadlineTimer deadline(kWaitLimitMs);
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt holds named connections in a process-wide registry, where they would outlast this
        // object, so each is dropped before its daemon is killed.
        for (const QString& name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isUp() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    /// A new connection to the bus under its own name.
    QDBusConnection connect(const QString& name)
    {
        // Names must be unique within the process: for a name already open, Qt returns that
        // existing connection, whatever the address.
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

/// Records what clients ask and answers like a desktop notification daemon.
/// A virtual object, so it needs no generated code of its own.
class NotificationServer : public QDBusVirtualObject {
public:
    struct Notify {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit NotificationServer(QStringList capabilities)
        : m_capabilities(std::move(capabilities))
    { }

    /// Registers as the notification service on `bus`.
    bool serve(QDBusConnection bus)
    {
        m_bus = std::make_unique<QDBusConnection>(bus);
        // The object is registered before the service name is claimed, so a client that finds the
        // name also finds the object behind it.
        return bus.registerVirtualObject(path(), this) && bus.registerService(service());
    }

    /// The user clicks banner `id` (or picks another action).
    void invoke(uint id, const QString& actionKey = QStringLiteral("default"))
    {
        QDBusMessage signal = QDBusMessage::createSignal(path(), service(), QStringLiteral("ActionInvoked"));
        signal << id << actionKey;
        m_bus->send(signal);
    }
    /// The user closes banner `id`.
    void closeByUser(uint id) { emitClosed(id, 2); }

    QList<Notify> notified;
    QList<uint> closed;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        if (member == QLatin1String("GetCapabilities")) {
            connection.send(message.createReply(QVariant(m_capabilities)));
        } else if (member == QLatin1String("Notify") && args.size() == 8) {
            // The hints arrive as a still marshalled D-Bus map, which qdbus_cast unpacks; the
            // other arguments are plain variants.
            Notify n { args[0].toString(), args[1].toUInt(), args[2].toString(), args[3].toString(), args[4].toString(),
                args[5].toStringList(), qdbus_cast<QVariantMap>(args[6]), args[7].toInt() };
            notified.append(n);
            // A replaced banner keeps its id. Two new banners get 1 and 2, a call replacing 1 gets
            // 1 again, and the next new one gets 3. Counting starts at 1 because 0 means nothing
            // is replaced.
            const uint id = n.replacesId != 0 ? n.replacesId : m_next++;
            connection.send(message.createReply(QVariant::fromValue(id)));
        } else if (member == QLatin1String("CloseNotification") && args.size() == 1) {
            closed.append(args[0].toUInt());
            // The reply goes out before the closed signal, so the caller has its answer first.
            connection.send(message.createReply());
            emitClosed(args[0].toUInt(), 3);
        } else {
            // Also reached by a known method with the wrong number of arguments; false makes
            // QtDBus answer with an error.
            return false;
        }
        return true;
    }

private:
    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }
    static QString service() { return QStringLiteral("org.freedesktop.Notifications"); }
    void emitClosed(uint id, uint reason)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path(), service(), QStringLiteral("NotificationClosed"));
        signal << id << reason;
        m_bus->send(signal);
    }

    QStringList m_capabilities;
    // Null until serve() has run.
    std::unique_ptr<QDBusConnection> m_bus;
    uint m_next = 1;
};

} // namespace pennafor::test
