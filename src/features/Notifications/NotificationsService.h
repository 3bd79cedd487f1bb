#pragma once

#include "core/models/NotificationDTO.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace pennafor {

class APIClient;

/// The service's notification requests the store sends; each throws the
/// request's failure.
class NotificationsService {
public:
    virtual ~NotificationsService() = default;

    virtual QCoro::Task<qint64> count() = 0;
    virtual QCoro::Task<QList<NotificationDTO>> page(qint64 pageIndex, qint64 pageSize) = 0;
    virtual QCoro::Task<> markSeen(QString uptoID) = 0;
    virtual QCoro::Task<> dismiss(QString id) = 0;
    virtual QCoro::Task<> dismissAll() = 0;
};

/// The requests through the app's API client.
class APINotificationsService : public NotificationsService {
public:
    explicit APINotificationsService(APIClient& api)
        : m_api(api)
    { }

    QCoro::Task<qint64> count() override;
    QCoro::Task<QList<NotificationDTO>> page(qint64 pageIndex, qint64 pageSize) override;
    QCoro::Task<> markSeen(QString uptoID) override;
    QCoro::Task<> dismiss(QString id) override;
    QCoro::Task<> dismissAll() override;

private:
    APIClient& m_api;
};

} // namespace pennafor
