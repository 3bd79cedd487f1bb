/*
 * Keeps the notification list, unseen count and paging state in step with the service and with
 * broadcasts from other devices. Requests are coroutines that suspend, so after each wait they
 * check a weak pointer to the store, and page loads also check the generation, before writing.
 * Writes go through the setters, which signal the model and the view. A dismissal made here
 * removes the row once the service confirms it, while one synced from elsewhere only marks the id,
 * so the row stays and fades.
 */
#include "features/Notifications/NotificationsStore.h"

#include "core/DetachedTask.h"
#include "core/session/Session.h"
#include "features/Notifications/NotificationText.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/SystemNotifier.h"

namespace pennafor {

namespace {

QPointer<NotificationsStore>& sharedStore()
{
    static QPointer<NotificationsStore> store;
    return store;
}

} // namespace

NotificationsStore::NotificationsStore(NotificationsService& service, SystemNotifier* notifier, QObject* parent)
    : ShellNotifications(parent)
    , m_service(service)
    , m_notifier(notifier)
{
    // A later store replaces an earlier one here; the weak pointer turns null when the store it
    // names is destroyed.
    sharedStore() = this;
}

NotificationsStore::~NotificationsStore() = default;

NotificationsStore* NotificationsStore::shared()
{
    return sharedStore();
}

// Folds a failure into none, so callers can tell it from a true count of zero.
QCoro::Task<std::optional<qint64>> NotificationsStore::readCount()
{
    try {
        auto request = m_service.count();
        co_return co_await request;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<> NotificationsStore::refreshCount()
{
    QPointer<NotificationsStore> self(this);
    const std::optional<qint64> count = co_await readCount();
    // A failed request leaves the old count standing.
    if (self && count)
        self->setUnseenCount(*count);
}

void NotificationsStore::reset()
{
    // Makes a page request still out stale, so its reply cannot add the previous user's rows to
    // the emptied list.
    ++m_generation;
    setNotifications({});
    setUnseenCount(0);
    setLoading(false);
    setHasMore(true);
    setError(std::nullopt);
    m_pageIndex = 0;
    if (!m_remotelyDismissed.isEmpty()) {
        m_remotelyDismissed.clear();
        Q_EMIT remotelyDismissedChanged();
    }
}

QCoro::Task<> NotificationsStore::loadFirstPage()
{
    // A request still out belongs to the previous start: it is dropped on
    // arrival, so this one need not wait behind it.
    ++m_generation;
    // loadMore returns at once while loading is set or no more pages are expected, so both flags
    // must be put back before it is called.
    setLoading(false);
    m_pageIndex = 0;
    setHasMore(true);
    setNotifications({});
    co_await loadMore();
}

QCoro::Task<> NotificationsStore::loadMore()
{
    if (!m_hasMore || m_isLoading)
        co_return;
    QPointer<NotificationsStore> self(this);
    // Taken before the wait: a restart meanwhile changes the members, and the reply must be judged
    // by the values it was sent with.
    const quint64 generation = m_generation;
    const qint64 index = m_pageIndex;
    setLoading(true);
    QList<NotificationDTO> page;
    std::optional<QString> failure;
    try {
        auto request = m_service.page(index, pageSize);
        page = co_await request;
    } catch (const std::exception& error) {
        failure = Session::describe(error);
    }
    // A stale reply leaves the loading flag alone too, since that may now belong to a newer
    // request.
    if (!self || generation != self->m_generation)
        co_return;
    if (failure) {
        // The page index stays as it was, so the next loadMore asks for the same page again.
        self->setError(failure);
        self->setLoading(false);
        co_return;
    }
    self->setNotifications(self->m_notifications + page);
    // A full page of 30 suggests another, a page of 12 is the last. With exactly 60 notifications
    // a third request comes back empty and ends the paging.
    self->setHasMore(page.size() == pageSize);
    // Just the newest page can hold something to announce; later pages are older entries.
    if (index == 0 && self->m_notifier)
        self->m_notifier->consider(page);
    // Moved on before loading is cleared: a listener that calls loadMore on that signal then gets
    // the next page, not this one twice.
    self->m_pageIndex = index + 1;
    self->setLoading(false);
}

QCoro::Task<> NotificationsStore::markSeen()
{
    if (m_notifications.isEmpty())
        co_return;
    QPointer<NotificationsStore> self(this);
    // The list is newest first, so this id covers all the loaded rows. The count drops to zero at
    // once, and the old one is kept in case the request fails.
    const QString newest = m_notifications.first().id;
    const qint64 previous = m_unseenCount;
    setUnseenCount(0);
    bool marked = true;
    try {
        auto request = m_service.markSeen(newest);
        co_await request;
    } catch (const std::exception&) {
        marked = false;
    }
    if (!self)
        co_return;
    if (marked)
        self->removeAllBanners();
    const std::optional<qint64> count = co_await self->readCount();
    // The service's answer wins. Without one, a count that was 5 becomes 0 if the marking
    // succeeded and goes back to 5 if it failed.
    if (self)
        self->setUnseenCount(count.value_or(marked ? 0 : previous));
}

QCoro::Task<> NotificationsStore::dismiss(const NotificationDTO& notification)
{
    QPointer<NotificationsStore> self(this);
    // Copied before the first wait, because the caller's notification may be a temporary that is
    // gone when the coroutine resumes.
    const QString id = notification.id;
    try {
        auto request = m_service.dismiss(id);
        co_await request;
    } catch (const std::exception& error) {
        if (self)
            self->setError(Session::describe(error));
        co_return;
    }
    if (!self)
        co_return;
    self->removeBanner(id);
    QList<NotificationDTO> rest;
    for (const NotificationDTO& n : std::as_const(self->m_notifications)) {
        if (n.id != id)
            rest.append(n);
    }
    self->setNotifications(rest);
    self->setUnseenCount(std::max<qint64>(0, self->m_unseenCount - 1));
    // The count fell by one whether or not this one was unseen; the service knows.
    co_await self->refreshCount();
}

QCoro::Task<> NotificationsStore::dismissAll()
{
    QPointer<NotificationsStore> self(this);
    try {
        auto request = m_service.dismissAll();
        co_await request;
    } catch (const std::exception& error) {
        if (self)
            self->setError(Session::describe(error));
        co_return;
    }
    if (!self)
        co_return;
    self->removeAllBanners();
    self->setNotifications({});
    // Stops scrolling from asking for a page beyond a list that is now empty.
    self->setHasMore(false);
    self->setUnseenCount(0);
}

void NotificationsStore::retract(const std::optional<QString>& subjectID)
{
    if (!subjectID)
        return;
    QList<NotificationDTO> rest;
    for (const NotificationDTO& n : std::as_const(m_notifications)) {
        if (n.subjectEntityId != subjectID)
            rest.append(n);
    }
    // setNotifications signals even for an equal list, so a retraction that matches no row must
    // not reach it.
    if (rest.size() != m_notifications.size())
        setNotifications(rest);
}

QCoro::Task<> NotificationsStore::refreshThenLoad()
{
    QPointer<NotificationsStore> self(this);
    co_await refreshCount();
    if (self)
        co_await self->loadFirstPage();
}

void NotificationsStore::apply(const DomainBroadcast& broadcast)
{
    switch (broadcast.type) {
    case DomainEventType::Notification:
    case DomainEventType::Resync:
        detach(m_noticeReloads.request());
        break;
    case DomainEventType::NotificationSynced:
        // An id names one notification dismissed elsewhere; without one, all the loaded ones are
        // taken as dismissed.
        if (broadcast.entityId) {
            addRemotelyDismissed({ *broadcast.entityId });
            removeBanner(*broadcast.entityId);
        } else {
            QStringList ids;
            for (const NotificationDTO& n : std::as_const(m_notifications))
                ids.append(n.id);
            addRemotelyDismissed(ids);
            removeAllBanners();
        }
        // Not awaited: the task starts at once and runs on by itself, and readCount absorbs a
        // failure.
        refreshCount();
        break;
    case DomainEventType::NotificationSeen:
        setUnseenCount(0);
        removeAllBanners();
        break;
    case DomainEventType::NotificationRetracted:
        retract(broadcast.entityId);
        if (broadcast.entityId && m_notifier)
            m_notifier->removeDelivered(broadcast.entityId);
        refreshCount();
        break;
    default:
        break;
    }
}

QString NotificationsStore::describe(const NotificationDTO& notification) const
{
    return NotificationText::describe(notification);
}

QString NotificationsStore::systemImage(qint64 action) const
{
    return NotificationText::systemImage(action);
}

QColor NotificationsStore::tint(qint64 action) const
{
    return NotificationText::tint(action).resolve();
}

// Like the next three setters, stores the value before signalling, so a listener reads the new
// state, and stays silent when nothing changed.
void NotificationsStore::setUnseenCount(qint64 count)
{
    if (count == m_unseenCount)
        return;
    m_unseenCount = count;
    Q_EMIT unseenCountChanged();
}

void NotificationsStore::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void NotificationsStore::setHasMore(bool hasMore)
{
    if (hasMore == m_hasMore)
        return;
    m_hasMore = hasMore;
    Q_EMIT hasMoreChanged();
}

void NotificationsStore::setError(const std::optional<QString>& error)
{
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void NotificationsStore::setNotifications(QList<NotificationDTO> list)
{
    // Every write notifies, even an equal one.
    m_notifications = std::move(list);
    Q_EMIT notificationsChanged();
}

void NotificationsStore::addRemotelyDismissed(const QStringList& ids)
{
    // The set ignores ids it already has, so comparing sizes shows whether any was new: adding a
    // and b to a set holding a gives 2 against 1 and signals.
    const qsizetype before = m_remotelyDismissed.size();
    for (const QString& id : ids)
        m_remotelyDismissed.insert(id);
    if (m_remotelyDismissed.size() != before)
        Q_EMIT remotelyDismissedChanged();
}

void NotificationsStore::removeAllBanners()
{
    // The notifier may be absent or have no center; either way there are no banners to take down.
    if (m_notifier && m_notifier->center())
        m_notifier->center()->removeAllDelivered();
}

void NotificationsStore::removeBanner(const QString& id)
{
    if (m_notifier && m_notifier->center())
        m_notifier->center()->removeDelivered({ id });
}

} // namespace pennafor
