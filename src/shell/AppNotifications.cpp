#include "shell/AppNotifications.h"

#include "core/api/APIClient.h"
#include "core/attachments/AttachmentImages.h"
#include "core/maps/MapTiles.h"
#include "support/Navigator.h"
#include "support/UserNotificationCenter.h"

namespace pennafor {

AppNotifications::AppNotifications(APIClient& api, Session& session, UserNotificationCenterClient& bannerCenter)
    : m_bannerCenter(bannerCenter)
    , m_notifier(&bannerCenter, &Navigator::shared())
    , m_requests(api)
    , m_store(m_requests, &m_notifier)
{
    m_notifier.setSessionPreferences([&session] { return session.preferences(); });
    m_notifier.installDelegate();
}

Session::Hooks AppNotifications::sessionHooks()
{
    return Session::Hooks { [this] { m_store.reset(); }, [this]() { return m_store.refreshCount(); },
        [this] {
            m_notifier.setSession(nullptr);
            m_bannerCenter.removeAllDelivered();
        },
        [] { Navigator::shared().reset(); },
        [] {
            AttachmentImages::shared().clear();
            MapTileSource::shared().clear();
        } };
}

} // namespace pennafor
