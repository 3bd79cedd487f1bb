#pragma once

#include "core/models/NotificationDTO.h"
#include "core/models/UserPreferencesDTO.h"
#include "support/Navigator.h"
#include "support/ShellSession.h"
#include "support/UserNotificationCenter.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace pennafor {

Q_DECLARE_LOGGING_CATEGORY(lcNotifications)

/// Desktop banners for other members' changes while the app is in the
/// background, and the way back from a clicked banner. It has no timer of its
/// own: the notifications store hands it every first page it loads.
class SystemNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(Authorization authorization READ authorization NOTIFY authorizationChanged)
public:
    enum class Authorization { Unknown, NotDetermined, Denied, Allowed };
    Q_ENUM(Authorization)

    SystemNotifier(UserNotificationCenterClient* center, Navigator* navigator, QObject* parent = nullptr);
    ~SystemNotifier() override;

    /// The app's notifier (the last one made); weak.
    static SystemNotifier* shared();

    Authorization authorization() const { return m_authorization; }
    UserNotificationCenterClient* center() const { return m_center; }

    /// Whose banners to post; the notifier never keeps the session alive.
    void setSession(ShellSession* session) { m_session = session; }
    ShellSession* session() const { return m_session; }
    /// The session's preferences as last loaded, used when the server read fails.
    void setSessionPreferences(std::function<std::optional<UserPreferencesDTO>()> read)
    {
        m_sessionPreferences = std::move(read);
    }
    /// Reads the user's preferences from the server.
    void setPreferencesReader(std::function<QCoro::Task<UserPreferencesDTO>(QString userID)> read)
    {
        m_readPreferences = std::move(read);
    }
    void setIsAppActive(std::function<bool()> isActive) { m_isAppActive = std::move(isActive); }
    void setBringAppForward(std::function<void()> bring) { m_bringAppForward = std::move(bring); }

    /// Routes clicked banners to `open`, and sends a banner added while the app
    /// is frontmost into the desktop's list only.
    void installDelegate();

    QCoro::Task<> refreshAuthorization();
    QCoro::Task<> requestAuthorization();
    /// The desktop has no page of per-app banner settings to open.
    bool canOpenSystemSettings() const { return false; }
    void openSystemSettings() { }

    /// Moves the user's watermark over a freshly loaded first page and, while
    /// the app is in the background, posts banners for what is newer.
    void consider(const QList<NotificationDTO>& page);
    /// Removes the shown banners about that subject.
    void removeDelivered(const std::optional<QString>& subjectID);
    /// A clicked banner: the main window comes forward at its place.
    void open(const SystemNotificationTarget& target);

    static QString watermarkKey(const QString& userID);

Q_SIGNALS:
    void authorizationChanged();

private:
    QCoro::Task<> post(QList<NotificationDTO> fresh, QString userID, std::optional<UserPreferencesDTO> fallback);
    bool stillFor(const QString& userID) const;

    QPointer<UserNotificationCenterClient> m_center;
    QPointer<Navigator> m_navigator;
    QPointer<ShellSession> m_session;
    Authorization m_authorization = Authorization::Unknown;
    std::function<std::optional<UserPreferencesDTO>()> m_sessionPreferences;
    std::function<QCoro::Task<UserPreferencesDTO>(QString)> m_readPreferences;
    std::function<bool()> m_isAppActive;
    std::function<void()> m_bringAppForward;
};

} // namespace pennafor
