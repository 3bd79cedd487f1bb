/*
 * Turns each notification request into a call on the shared API client, which must outlive this
 * object because it is held by reference.
 */
#include "features/Notifications/NotificationsService.h"

#include "core/api/APIClient.h"

namespace pennafor {

QCoro::Task<qint64> APINotificationsService::count()
{
    const NotificationCountDTO count = co_await m_api.get<NotificationCountDTO>(QStringLiteral("/notifications/count"));
    co_return count.count;
}

QCoro::Task<QList<NotificationDTO>> APINotificationsService::page(qint64 pageIndex, qint64 pageSize)
{
    // Hands on the client's own task instead of awaiting it, so this is no coroutine itself and a
    // failure surfaces where the caller awaits.
    return m_api.notificationsPaged(pageIndex, pageSize);
}

QCoro::Task<> APINotificationsService::markSeen(QString uptoID)
{
    return m_api.markNotificationsSeen(std::move(uptoID));
}

QCoro::Task<> APINotificationsService::dismiss(QString id)
{
    return m_api.dismissNotification(std::move(id));
}

QCoro::Task<> APINotificationsService::dismissAll()
{
    co_await m_api.post<APIClient::Empty, APIClient::EmptyBody>(
        QStringLiteral("/notifications/dismissAll"), APIClient::EmptyBody {});
}

} // namespace pennafor
