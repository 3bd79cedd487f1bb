#pragma once

#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/WebAuthSession.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "shell/AppNotifications.h"
#include "shell/AppScenes.h"
#include "shell/MainWindow.h"
#include "shell/SessionBridge.h"
#include "shell/SessionTagIcons.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellEnvironment.h"
#include "support/UserNotificationCenter.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace pennafor {
class EventsView;
}

namespace pennafor::bench {

class CannedService;

/// How a benchmark opens the app.
struct AppOpening {
    /// The section the main window shows first.
    AppSection section = AppSection::Overview;
    /// Signed in with unexpired tokens; otherwise nothing is stored (the login screen).
    bool signedIn = true;
    /// The main window opened through AppScenes, as the app opens it (with the
    /// appearance portal, the tray setting and the window search's
    /// suggestions); otherwise the main window alone.
    bool scenes = false;
};

/// The app as src/main.cpp and src/shell/AppScenes.cpp build it: the shared
/// API client, the session with the app's hooks, the notifications with their
/// notifier, the shared realtime dispatcher fetching events through the API
/// client, the events screen's sheets, and the main window with its launch
/// gate; every feature's own hooks at their defaults. It runs against a
/// service at `origin`. Only what stands for the desktop is replaced or left
/// out: the keychain, the browser, the banner centre (it shows nothing), the
/// live channel (notices go to the dispatcher directly) and the relauncher.
class AppUnderBench {
public:
    AppUnderBench(const QUrl& origin, const AppOpening& opening);
    ~AppUnderBench();

    MainWindow& window() const { return m_scenes ? *m_scenes->mainWindow() : *m_window; }
    Session& session() { return m_session; }
    NotificationsStore& notifications() { return m_notices.store(); }
    /// True once the main window shows its screens with the group's tags loaded.
    bool signedIn() const;
    /// The events screen once signed in with its newest events loaded, within
    /// `limitMs`; null otherwise.
    EventsView* eventsShown(qint64 limitMs);

private:
    class NoBrowser : public WebAuthSession {
    public:
        bool open(const QUrl&) override { return false; }
    };

    /// The desktop's banner service: takes every banner and shows none.
    class QuietCenter : public UserNotificationCenterClient {
    public:
        QCoro::Task<AuthorizationStatus> authorizationStatus() override { co_return AuthorizationStatus::Authorized; }
        QCoro::Task<> requestAuthorization() override { co_return; }
        QCoro::Task<> add(SystemNotificationRequest) override { co_return; }
        QCoro::Task<QList<DeliveredNotification>> delivered() override { co_return QList<DeliveredNotification> {}; }
        void removeDelivered(const QStringList&) override { }
        void removeAllDelivered() override { }
    };

    MemoryKeychainStore m_keychain;
    NoBrowser m_browser;
    QuietCenter m_bannerCenter;
    AuthService m_auth { &m_browser };
    InvitationsStore m_invitations;
    Session m_session;
    AppNotifications m_notices;
    SessionTagIcons m_tagIcons;
    SessionBridge m_bridge;
    SessionFeedAdapter m_feed;
    SearchModel m_search;
    ShellEnvironment m_env;
    std::unique_ptr<AppScenes> m_scenes;
    std::unique_ptr<MainWindow> m_window;
};

/// Readies a child process as src/main.cpp readies the app before its first
/// window (plural forms, design resources, brand fonts), with fresh settings
/// that remember the group "g1" as the last one open.
void startChildAsTheApp();

/// Once `service` has had no request for `quietMs`, prints a child's figures:
/// the longest busy stretch `longestMs`, the resident memory and its peak.
void printStretchAndMemory(double longestMs, const CannedService& service, qint64 quietMs);

/// Runs the event loop until `done` holds or `limitMs` has passed; gives `done`.
bool waitUntil(const std::function<bool()>& done, qint64 limitMs);

/// Runs `start`, then the event loop until `done` holds, and gives the GUI
/// thread's longest busy stretch meanwhile in milliseconds (the longest gap
/// between ticks of a 1 ms timer, `start` included); negative when `done`
/// did not hold within `limitMs`.
double longestStretchMs(const std::function<void()>& start, const std::function<bool()>& done, qint64 limitMs);

} // namespace pennafor::bench
