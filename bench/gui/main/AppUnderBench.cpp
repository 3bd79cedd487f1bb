/*
 * Builds the app's objects around a canned service and gives benchmarks the means to drive and
 * time them. The constructor wires the session, the shared API client and the dispatcher first and
 * opens a window last, so the window starts against finished hooks. Waiting is done by polling a
 * condition in a nested event loop, which keeps the GUI thread running the app meanwhile. The API
 * client, dispatcher, navigator and keychain are process-wide, so the constructor changes state
 * beyond its own object.
 */
#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "StretchMeter.h"

#include "core/PluralForms.h"
#include "core/api/APIClient.h"
#include "core/events/EventsStore.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "features/Events/EventsView.h"
#include "shell/AppSheets.h"
#include "support/CannedTokens.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace pennafor::bench {

AppUnderBench::AppUnderBench(const QUrl& origin, const AppOpening& opening)
    : m_invitations(APIClient::shared())
    , m_session(APIClient::shared(), m_auth, m_invitations)
    , m_notices(APIClient::shared(), m_session, m_bannerCenter)
    , m_tagIcons(m_session)
    , m_bridge(m_session)
    , m_feed(m_session)
{
    // Set before the tokens are stored, so that they land in m_keychain and not in the desktop's
    // keychain.
    Keychain::setStore(&m_keychain);
    if (opening.signedIn)
        testing::storeUnexpiredTokens();
    APIClient& api = APIClient::shared();
    api.setEndpoints(APIClient::Endpoints { origin, origin.resolved(QUrl("/token")), "client" });
    m_session.setHooks(m_notices.sessionHooks());
    // The shared client is not owned here and may still hold this check when the session is gone;
    // the QPointer then turns null and the check answers false.
    api.setSessionCheck(
        [held = QPointer<Session>(&m_session)] { return held && held->state() != Session::State::SignedOut; });
    // The capture refers to the shared client itself, not to this object or to the local name, so
    // it stays valid after the constructor returns.
    RealtimeDispatcher::shared().setEventFetcher([&api](QString id) { return api.event(std::move(id)); });

    // No live channel: a benchmark hands notices to the dispatcher as the socket does.
    GateServices services;
    services.refreshInvitations = [this] { return m_invitations.refresh(); };
    services.applyToInvitations = [this](const DomainBroadcast& b) { m_invitations.apply(b); };
    services.setNotifierSession = [this](ShellSession* signedIn) { m_notices.notifier().setSession(signedIn); };
    services.registerFonts = [] { BrandFonts::registerFonts(); };
    Navigator::shared().setSection(opening.section);

    // This branch leaves m_window null, and window() goes by m_scenes to pick its source. The main
    // window has to be opened here, since window() dereferences it unchecked.
    if (opening.scenes) {
        m_scenes = std::make_unique<AppScenes>(&m_bridge, &m_notices.store(), services);
        m_scenes->setAppSession(&m_session);
        installAppSheets(m_session, [this] { m_scenes->openWindow(QStringLiteral("settings")); });
        m_scenes->setFeedSession(&m_feed);
        m_scenes->openWindow(QStringLiteral("main"));
        return;
    }
    installAppSheets(m_session, [] {});
    // The environment holds plain pointers to members of this object, so they must outlive the
    // window built from it.
    m_env.session = &m_bridge;
    m_env.navigator = &Navigator::shared();
    m_env.notifications = &m_notices.store();
    m_env.search = &m_search;
    m_env.openSettings = [] {};
    m_env.openWindow = [](const QString&) {};
    m_env.setAppearance = [](const QString&) {};
    m_env.syncTray = [] {};
    m_env.appSession = &m_session;
    m_env.feedSession = &m_feed;
    m_window = std::make_unique<MainWindow>(m_env, services);
    m_window->show();
}

AppUnderBench::~AppUnderBench()
{
    // The windows go first, while the members their environment and service callbacks point to are
    // still alive. The keychain store is unset last, before m_keychain itself is destroyed.
    m_window.reset();
    m_scenes.reset();
    Keychain::setStore(nullptr);
}

bool AppUnderBench::signedIn() const
{
    return window().gate()->screen() == LaunchGate::Screen::Root && !m_session.tags().isEmpty();
}

EventsView* AppUnderBench::eventsShown(qint64 limitMs)
{
    EventsView* events = nullptr;
    const bool shown = waitUntil(
        [&] {
            // Looked up again at each poll, because the view may not exist yet when the wait
            // begins.
            events = window().findChild<EventsView*>();
            return signedIn() && events && !events->store().loadedEvents().isEmpty();
        },
        limitMs);
    // A view that was found but had no events in time also gives null.
    return shown ? events : nullptr;
}

void printStretchAndMemory(double longestMs, const CannedService& service, qint64 quietMs)
{
    // The result is ignored: after 60 s the figures are printed even if requests keep coming.
    waitUntil([&] { return service.quietMs() > quietMs; }, 60'000);
    const auto [rss, peak] = residentMB();
    std::printf("longest_ms %.3f\nrss_mb %.1f\npeak_mb %.1f\n", longestMs, rss, peak);
    std::fflush(stdout);
}

void startChildAsTheApp()
{
    installPluralForms();
    initDesignResources();
    BrandFonts::registerFonts();
    QSettings().clear();
    // Must follow the clear, which would wipe it. "g1" is the one group that signedInRoutes()
    // lists.
    QSettings().setValue("pennafor2.lastGroupID", "g1");
}

bool waitUntil(const std::function<bool()>& done, qint64 limitMs)
{
    // A condition that already holds returns at once, without running the event loop.
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    bool met = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The condition is tested before the limit, so one that comes true on the last tick still
        // counts as met. With a 10 ms poll, success can be noticed some 10 ms late, or later if
        // the GUI thread is busy.
        met = done();
        if (met || timer.elapsed() > limitMs)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return met;
}

double longestStretchMs(const std::function<void()>& start, const std::function<bool()>& done, qint64 limitMs)
{
    StretchMeter meter;
    start();
    const bool met = waitUntil(done, limitMs);
    // The turn that met the condition is counted too.
    waitUntil([] { return false; }, 50);
    // No real stretch is negative, so -1 can't be mistaken for a measurement.
    return met ? meter.longest().wallMs : -1;
}

} // namespace pennafor::bench
