#include "AppUnderBench.h"

#include "core/api/APIClient.h"
#include "core/attachments/AttachmentImages.h"
#include "core/maps/MapTiles.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/InspectorSheets.h"
#include "support/CannedTokens.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace pennafor::bench {

AppUnderBench::AppUnderBench(const QUrl& origin, AppSection section, bool signedIn)
    : m_invitations(APIClient::shared())
    , m_session(APIClient::shared(), m_auth, m_invitations)
    , m_notificationRequests(APIClient::shared())
    , m_notifications(m_notificationRequests, nullptr)
    , m_tagIcons(m_session)
    , m_bridge(m_session)
    , m_feed(m_session)
{
    Keychain::setStore(&m_keychain);
    if (signedIn)
        testing::storeUnexpiredTokens();
    APIClient::shared().setEndpoints(APIClient::Endpoints { origin, origin.resolved(QUrl("/token")), "client" });
    m_session.setHooks(Session::Hooks { [this] { m_notifications.reset(); },
        [this]() { return m_notifications.refreshCount(); }, [] {}, [] { Navigator::shared().reset(); },
        [] {
            AttachmentImages::shared().clear();
            MapTileSource::shared().clear();
        } });

    EventsSheets sheets = EventsSheets::installed();
    installInspectorAndCalendar(sheets, m_session, &Navigator::shared());
    EventsSheets::install(std::move(sheets));

    m_env.session = &m_bridge;
    m_env.navigator = &Navigator::shared();
    m_env.notifications = &m_notifications;
    m_env.search = &m_search;
    m_env.openSettings = [] {};
    m_env.openWindow = [](const QString&) {};
    m_env.setAppearance = [](const QString&) {};
    m_env.syncTray = [] {};
    m_env.appSession = &m_session;
    m_env.feedSession = &m_feed;

    GateServices services;
    services.refreshInvitations = [this] { return m_invitations.refresh(); };
    services.applyToInvitations = [this](const DomainBroadcast& b) { m_invitations.apply(b); };
    Navigator::shared().setSection(section);
    m_window = std::make_unique<MainWindow>(m_env, services);
    m_window->show();
}

AppUnderBench::~AppUnderBench()
{
    m_window.reset();
    Keychain::setStore(nullptr);
}

bool AppUnderBench::signedIn() const
{
    return m_window->gate()->screen() == LaunchGate::Screen::Root && !m_session.tags().isEmpty();
}

bool waitUntil(const std::function<bool()>& done, qint64 limitMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    bool met = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        met = done();
        if (met || timer.elapsed() > limitMs)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return met;
}

} // namespace pennafor::bench

namespace pennafor::bench {

double longestStretchMs(const std::function<void()>& start, const std::function<bool()>& done, qint64 limitMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    ticks.start(1);
    start();
    const bool met = waitUntil(done, limitMs);
    // The turn that met the condition is counted too.
    waitUntil([] { return false; }, 50);
    ticks.stop();
    return met ? double(longest) / 1e6 : -1;
}

} // namespace pennafor::bench
