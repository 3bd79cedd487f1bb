#pragma once

#include "core/session/Session.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/SystemNotifier.h"

namespace pennafor {

class APIClient;
class UserNotificationCenterClient;

/// The app's notifications: the list and its unseen count read through the
/// API client, and the banners shown through `bannerCenter` as the session's
/// preferences allow (a click on one comes back through the shared navigator).
class AppNotifications {
public:
    AppNotifications(APIClient& api, Session& session, UserNotificationCenterClient& bannerCenter);

    NotificationsStore& store() { return m_store; }
    SystemNotifier& notifier() { return m_notifier; }

    /// The session's hooks as the app sets them: the notifications and the
    /// banners are the signed-in member's and go with them, as do the
    /// navigation and the images and map tiles kept on disk.
    Session::Hooks sessionHooks();

private:
    UserNotificationCenterClient& m_bannerCenter;
    SystemNotifier m_notifier;
    APINotificationsService m_requests;
    NotificationsStore m_store;
};

} // namespace pennafor
