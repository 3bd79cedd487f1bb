/*
 * Test doubles for code that loads notifications and shows them on the desktop. Each request to
 * the fake service is first logged and then, while `hold` is on, suspended until release();
 * replies and failure flags are read only after that, so a test can still change them while a
 * request waits. The fake centre never waits, and keeps what it accepted apart from what is still
 * on show. Both classes use Q_OBJECT, so the header has to be processed by moc.
 */
#pragma once

// A notification service whose replies tests choose and may hold back, and a
// desktop notification centre that records what it is asked.

#include "core/api/APIError.h"
#include "features/Notifications/NotificationsService.h"
#include "support/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace pennafor::testing {

inline NotificationDTO notice(QString id, qint64 action = 100, QString createdOn = {}, QString payload = {})
{
    NotificationDTO n;
    n.id = std::move(id);
    n.action = action;
    n.createdOn = std::move(createdOn);
    n.payload = std::move(payload);
    return n;
}

/// `count` notifications with ids prefix0, prefix1, ...
inline QList<NotificationDTO> notices(int count, const QString& prefix = QStringLiteral("n"))
{
    // A count of zero or less gives an empty list.
    QList<NotificationDTO> list;
    for (int i = 0; i < count; ++i)
        list.append(notice(prefix + QString::number(i)));
    return list;
}

class FakeNotificationsService : public QObject, public NotificationsService {
    Q_OBJECT
public:
    /// Answers; an unset one fails with "Server down".
    std::function<qint64()> countReply = [] { return 0; };
    // Receives only the index. The page size asked for can be checked through `calls`.
    std::function<QList<NotificationDTO>(qint64 index)> pageReply = [](qint64) { return QList<NotificationDTO>(); };
    bool markSeenFails = false;
    bool dismissFails = false;
    bool dismissAllFails = false;
    /// While on, every request waits for `release()`.
    bool hold = false;
    // In the order the requests began, with their arguments, such as "page:0:20". A held request
    // is already listed.
    QStringList calls;

    void release()
    {
        // Cleared before the signal, so requests made by the resumed code are not held in turn.
        // The event pass then lets follow-up work run before the test goes on.
        hold = false;
        Q_EMIT released();
        QCoreApplication::processEvents();
    }

    QCoro::Task<qint64> count() override
    {
        co_await gate(QStringLiteral("count"));
        // Called after the gate. An exception thrown by the reply function becomes the failure of
        // the task.
        co_return countReply();
    }
    QCoro::Task<QList<NotificationDTO>> page(qint64 pageIndex, qint64 pageSize) override
    {
        co_await gate(QStringLiteral("page:%1:%2").arg(pageIndex).arg(pageSize));
        co_return pageReply(pageIndex);
    }
    QCoro::Task<> markSeen(QString uptoID) override
    {
        co_await gate(QStringLiteral("markSeen:") + uptoID);
        if (markSeenFails)
            throw APIError(500, std::nullopt, QStringLiteral("Server down"));
    }
    QCoro::Task<> dismiss(QString id) override
    {
        co_await gate(QStringLiteral("dismiss:") + id);
        if (dismissFails)
            throw APIError(500, std::nullopt, QStringLiteral("Server down"));
    }
    QCoro::Task<> dismissAll() override
    {
        co_await gate(QStringLiteral("dismissAll"));
        if (dismissAllFails)
            throw APIError(500, std::nullopt, QStringLiteral("Server down"));
    }

    // Declared with the result type of `countReply` so that it can be assigned there, although it
    // always throws.
    static qint64 fails() { throw APIError(500, std::nullopt, QStringLiteral("Server down")); }

Q_SIGNALS:
    void released();

private:
    // Takes the text by value, so the coroutine has its own copy while suspended. One released()
    // signal resumes each request that is waiting.
    QCoro::Task<> gate(QString call)
    {
        calls << call;
        if (hold)
            co_await qCoro(this, &FakeNotificationsService::released);
    }
};

class FakeCenter : public UserNotificationCenterClient {
    Q_OBJECT
public:
    AuthorizationStatus status = AuthorizationStatus::Authorized;
    // Only grows: removing a banner changes `shown`, not this record.
    QList<SystemNotificationRequest> added;
    /// Per banner added: whether it went into the list only (app frontmost).
    QList<bool> listOnly;
    QList<DeliveredNotification> shown;
    QStringList calls;
    /// Identifiers whose banner the desktop refuses.
    QStringList refuse;
    /// Runs before each banner is accepted (a test may sign out there).
    std::function<void()> beforeAdd;

    QCoro::Task<AuthorizationStatus> authorizationStatus() override
    {
        calls << QStringLiteral("authorizationStatus");
        // Answers with whatever the test has set. requestAuthorization() is only logged and does
        // not change it.
        co_return status;
    }
    QCoro::Task<> requestAuthorization() override
    {
        calls << QStringLiteral("requestAuthorization");
        co_return;
    }
    QCoro::Task<> add(SystemNotificationRequest request) override
    {
        // Logged before anything can fail, so a refused banner appears in `calls` but not in
        // `added` or `shown`. The hook runs ahead of the refusal check and can therefore still
        // affect it.
        calls << QStringLiteral("add:") + request.identifier;
        if (beforeAdd)
            beforeAdd();
        if (refuse.contains(request.identifier))
            throw std::runtime_error("refused");
        added.append(request);
        // Asked at the moment of acceptance, so entry i here belongs to entry i of `added`.
        listOnly.append(presentsInListOnly());
        // Appends without replacing, so an identifier added twice is listed twice.
        shown.append({ request.identifier, request.target.subjectID });
        co_return;
    }
    QCoro::Task<QList<DeliveredNotification>> delivered() override
    {
        calls << QStringLiteral("delivered");
        // A copy: QCoro moves from an lvalue given to co_return.
        co_return QList<DeliveredNotification>(shown);
    }
    void removeDelivered(const QStringList& identifiers) override
    {
        // One entry per call, such as "remove:n1,n2". Unknown identifiers are logged too but
        // remove nothing.
        calls << QStringLiteral("remove:") + identifiers.join(QLatin1Char(','));
        QList<DeliveredNotification> kept;
        for (const DeliveredNotification& d : std::as_const(shown)) {
            if (!identifiers.contains(d.identifier))
                kept.append(d);
        }
        shown = kept;
    }
    void removeAllDelivered() override
    {
        calls << QStringLiteral("removeAll");
        shown.clear();
    }
};

} // namespace pennafor::testing
