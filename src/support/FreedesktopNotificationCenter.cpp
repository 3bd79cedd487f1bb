/*
 * Sends banners over D-Bus and keeps a table from banner identifier to server id and target.
 * Adding a banner asks for the server's capabilities, builds the message and records the id that
 * comes back. That record lets a later add replace the banner, lets the remove methods close it,
 * and lets the server's signals find the target to open. Bus calls that need a reply are
 * coroutines, so the object may be gone when they resume.
 */
#include "support/FreedesktopNotificationCenter.h"

#include <QCoro/QCoroSignal>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>

#include <stdexcept>

namespace pennafor {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr qsizetype kBodyLimit = 300;

QDBusMessage notificationsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

QDBusMessage busCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method);
}

} // namespace

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QDBusConnection bus, QObject* parent)
    : UserNotificationCenterClient(parent)
    , m_bus(std::move(bus))
{
    m_bus.connect(
        kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

// Returns error replies as ordinary messages, so callers check the type before they read
// arguments. The watcher lives in the coroutine frame across the wait; a call already finished is
// not waited for.
QCoro::Task<QDBusMessage> FreedesktopNotificationCenter::call(QDBusMessage message)
{
    QDBusPendingCall pending = m_bus.asyncCall(message);
    QDBusPendingCallWatcher watcher(pending);
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

QCoro::Task<UserNotificationCenterClient::AuthorizationStatus> FreedesktopNotificationCenter::authorizationStatus()
{
    if (!m_bus.isConnected())
        co_return AuthorizationStatus::Denied;
    // Asks first whether the name has an owner right now. A failed reply counts as no at both
    // steps, which ends in Denied.
    QDBusMessage owner = busCall(QStringLiteral("NameHasOwner"));
    owner << kService;
    const QDBusMessage running = co_await call(owner);
    if (running.type() == QDBusMessage::ReplyMessage && running.arguments().value(0).toBool())
        co_return AuthorizationStatus::Authorized;
    // A service the bus starts on the first call counts too.
    const QDBusMessage activatable = co_await call(busCall(QStringLiteral("ListActivatableNames")));
    if (activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(kService))
        co_return AuthorizationStatus::Authorized;
    co_return AuthorizationStatus::Denied;
}

QCoro::Task<> FreedesktopNotificationCenter::requestAuthorization()
{
    co_return;
}

QString FreedesktopNotificationCenter::bodyText(const QString& body, bool markup)
{
    QString text = body;
    if (text.size() > kBodyLimit) {
        qsizetype cut = kBodyLimit;
        // Sizes count UTF-16 units. When index 299 holds the first half of a surrogate pair, as in
        // an emoji, the cut drops from 300 to 299 so that no lone half is sent.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    // Escaped after the cut, so an entity is never split; the result can then exceed the limit, as
    // one ampersand becomes five characters.
    return markup ? text.toHtmlEscaped() : text;
}

QCoro::Task<> FreedesktopNotificationCenter::add(SystemNotificationRequest request)
{
    // Tells after a wait whether this object still exists; members are touched only once that is
    // checked.
    QPointer<FreedesktopNotificationCenter> self(this);
    const QDBusMessage capsReply = co_await call(notificationsCall(QStringLiteral("GetCapabilities")));
    if (capsReply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error(capsReply.errorMessage().toStdString());
    const QStringList caps = capsReply.arguments().value(0).toStringList();
    if (!self)
        co_return;

    QVariantMap hints { { QStringLiteral("desktop-entry"), QStringLiteral("pennafor2") } };
    if (presentsInListOnly()) {
        // Into the list only: desktops show low-urgency notices without a pop-up.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(0)));
        hints.insert(QStringLiteral("suppress-sound"), true);
    } else if (caps.contains(QStringLiteral("sound"))) {
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    }
    QStringList actions;
    // The key must match the one onActionInvoked accepts, or a click would open nothing.
    if (caps.contains(QStringLiteral("actions")))
        actions = { QStringLiteral("default"), QStringLiteral("Open") };
    const auto shown = m_shown.constFind(request.identifier);
    // Id 0 asks for a new banner; any other id replaces that one in place.
    const uint replaces = shown == m_shown.cend() ? 0 : shown->serverID;

    QDBusMessage notify = notificationsCall(QStringLiteral("Notify"));
    notify << QStringLiteral("Pennafor²") << replaces << QString() << QStringLiteral("Pennafor²")
           << bodyText(request.body, caps.contains(QStringLiteral("body-markup"))) << actions << hints << qint32(-1);
    const QDBusMessage reply = co_await call(notify);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error(reply.errorMessage().toStdString());
    if (!self)
        co_return;
    const uint id = reply.arguments().value(0).toUInt();
    // A server may answer a replacement with a new id; the identifier keeps one entry.
    const QString previous = identifierOf(id);
    // Should the id already belong to another identifier, that entry goes first, so identifierOf
    // has one answer per id.
    if (!previous.isEmpty())
        m_shown.remove(previous);
    m_shown.insert(request.identifier, Shown { id, request.target });
}

QCoro::Task<QList<DeliveredNotification>> FreedesktopNotificationCenter::delivered()
{
    QList<DeliveredNotification> list;
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
        list.append({ it.key(), it->target.subjectID });
    co_return list;
}

void FreedesktopNotificationCenter::removeDelivered(const QStringList& identifiers)
{
    for (const QString& identifier : identifiers) {
        const auto found = m_shown.constFind(identifier);
        if (found == m_shown.cend())
            continue;
        // Copied before the erase invalidates the iterator. With the entry gone first, the
        // server's closed signal finds nothing left to remove.
        const uint id = found->serverID;
        m_shown.erase(found);
        close(id);
    }
}

void FreedesktopNotificationCenter::removeAllDelivered()
{
    const QHash<QString, Shown> shown = std::exchange(m_shown, {});
    for (const Shown& s : shown)
        close(s.serverID);
}

void FreedesktopNotificationCenter::close(uint serverID)
{
    QDBusMessage message = notificationsCall(QStringLiteral("CloseNotification"));
    message << serverID;
    // The reply is not awaited; the table has already let go of the banner.
    m_bus.asyncCall(message);
}

QString FreedesktopNotificationCenter::identifierOf(uint serverID) const
{
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        if (it->serverID == serverID)
            return it.key();
    }
    return {};
}

void FreedesktopNotificationCenter::onActionInvoked(uint id, const QString& actionKey)
{
    if (actionKey != QLatin1String("default"))
        return;
    const QString identifier = identifierOf(id);
    // Banners of another app, or of an earlier run, are not ours to open.
    if (identifier.isEmpty())
        return;
    Q_EMIT activated(m_shown.value(identifier).target);
}

void FreedesktopNotificationCenter::onClosed(uint id, uint)
{
    // After a replacement that moved from id 12 to 15, a late close of 12 matches no entry, so the
    // banner recorded under 15 stays.
    const QString identifier = identifierOf(id);
    if (!identifier.isEmpty())
        m_shown.remove(identifier);
}

} // namespace pennafor
