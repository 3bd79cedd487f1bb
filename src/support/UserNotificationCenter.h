#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace pennafor {

/// Where a click on a desktop banner leads.
struct SystemNotificationTarget {
    std::optional<qint64> action;
    std::optional<QString> subjectID;
    std::optional<QString> forDate; ///< wire day

    /// "action", "subjectEntityId" and "forDate", each only when set.
    QVariantMap userInfo() const;
    /// Reads those three keys back; a value of the wrong kind is left out.
    static SystemNotificationTarget fromUserInfo(const QVariantMap& userInfo);

    bool operator==(const SystemNotificationTarget&) const = default;
};

/// One banner to show.
struct SystemNotificationRequest {
    QString identifier;
    QString body;
    std::optional<QString> threadID;
    SystemNotificationTarget target;

    bool operator==(const SystemNotificationRequest&) const = default;
};

/// A banner still shown.
struct DeliveredNotification {
    QString identifier;
    std::optional<QString> subjectID;

    bool operator==(const DeliveredNotification&) const = default;
};

/// The desktop's notification centre as the banner notifier uses it.
class UserNotificationCenterClient : public QObject {
    Q_OBJECT
public:
    enum class AuthorizationStatus { NotDetermined, Denied, Authorized, Provisional, Ephemeral };

    using QObject::QObject;

    virtual QCoro::Task<AuthorizationStatus> authorizationStatus() = 0;
    /// Throws when the desktop refuses the question.
    virtual QCoro::Task<> requestAuthorization() = 0;
    /// Throws when the banner is refused. A banner with the identifier of one
    /// still shown takes its place.
    virtual QCoro::Task<> add(SystemNotificationRequest request) = 0;
    virtual QCoro::Task<QList<DeliveredNotification>> delivered() = 0;
    virtual void removeDelivered(const QStringList& identifiers) = 0;
    virtual void removeAllDelivered() = 0;

    /// Asked as each banner is added: while it answers true (the app is
    /// frontmost), the banner goes into the desktop's list only, without a
    /// pop-up and without sound.
    void setListOnlyWhile(std::function<bool()> frontmost) { m_listOnlyWhile = std::move(frontmost); }

Q_SIGNALS:
    /// The user clicked a banner (its default action).
    void activated(const pennafor::SystemNotificationTarget& target);

protected:
    /// Whether the banner being added now goes into the list only.
    bool presentsInListOnly() const { return m_listOnlyWhile && m_listOnlyWhile(); }

private:
    std::function<bool()> m_listOnlyWhile;
};

} // namespace pennafor
