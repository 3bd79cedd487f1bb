#pragma once

#include "support/UserNotificationCenter.h"

#include <QDBusConnection>
#include <QHash>

namespace pennafor {

/// Desktop banners through the freedesktop notification service
/// (org.freedesktop.Notifications) on the given bus. The protocol neither
/// lists shown banners nor hands back what a banner carries, so the client
/// remembers each banner it showed, until the server reports it closed.
class FreedesktopNotificationCenter : public UserNotificationCenterClient {
    Q_OBJECT
public:
    explicit FreedesktopNotificationCenter(QDBusConnection bus, QObject* parent = nullptr);

    /// Authorized while a notification service runs (or can be started), else denied.
    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    /// There is no question to ask: the next status read probes again.
    QCoro::Task<> requestAuthorization() override;
    QCoro::Task<> add(SystemNotificationRequest request) override;
    QCoro::Task<QList<DeliveredNotification>> delivered() override;
    void removeDelivered(const QStringList& identifiers) override;
    void removeAllDelivered() override;

    /// The body as sent: cut at 300 characters, escaped where the server reads markup.
    static QString bodyText(const QString& body, bool markup);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onClosed(uint id, uint reason);

private:
    struct Shown {
        uint serverID = 0;
        SystemNotificationTarget target;
    };
    QCoro::Task<QDBusMessage> call(QDBusMessage message);
    QString identifierOf(uint serverID) const;
    void close(uint serverID);

    QDBusConnection m_bus;
    QHash<QString, Shown> m_shown; ///< by banner identifier
};

} // namespace pennafor
