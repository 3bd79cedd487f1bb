#pragma once

#include "core/models/NotificationDTO.h"
#include "core/realtime/DomainBroadcast.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>

namespace pennafor {

/// What the shell reads of the app's notification store (unseen count, the
/// latest notifications) and the operations it starts. The notifications
/// feature provides the real store; until a store is attached the shell
/// shows no notifications.
class ShellNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual qint64 unseenCount() const = 0;
    /// Newest first.
    virtual QList<NotificationDTO> notifications() const = 0;
    /// Ids dismissed on another device.
    virtual QSet<QString> remotelyDismissed() const = 0;

    virtual QCoro::Task<> refreshCount() = 0;
    virtual QCoro::Task<> loadFirstPage() = 0;
    virtual QCoro::Task<> dismiss(const NotificationDTO& notification) = 0;
    virtual void apply(const DomainBroadcast& broadcast) = 0;

    /// The sentence shown for a notification, its symbol name and colour.
    virtual QString describe(const NotificationDTO& notification) const = 0;
    virtual QString systemImage(qint64 action) const = 0;
    virtual QColor tint(qint64 action) const = 0;

Q_SIGNALS:
    void unseenCountChanged();
    void notificationsChanged();
    void remotelyDismissedChanged();
};

/// No notifications: the count stays 0 and the list empty.
class NoNotifications : public ShellNotifications {
    Q_OBJECT
public:
    using ShellNotifications::ShellNotifications;

    qint64 unseenCount() const override { return 0; }
    QList<NotificationDTO> notifications() const override { return {}; }
    QSet<QString> remotelyDismissed() const override { return {}; }
    QCoro::Task<> refreshCount() override { co_return; }
    QCoro::Task<> loadFirstPage() override { co_return; }
    QCoro::Task<> dismiss(const NotificationDTO&) override { co_return; }
    void apply(const DomainBroadcast&) override { }
    QString describe(const NotificationDTO&) const override { return {}; }
    QString systemImage(qint64) const override { return QStringLiteral("bell"); }
    QColor tint(qint64) const override { return {}; }
};

} // namespace pennafor
