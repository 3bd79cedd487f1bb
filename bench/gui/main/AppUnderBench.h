#pragma once

#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/WebAuthSession.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "shell/MainWindow.h"
#include "shell/SessionBridge.h"
#include "shell/SessionTagIcons.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellEnvironment.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace pennafor::bench {

/// The app as src/main.cpp and src/shell/AppScenes.cpp build it: the shared
/// API client, the session with its hooks, the notifications, the events
/// screen's inspector and calendar, and the main window with its launch gate
/// showing `section`; every feature's own hooks at their defaults. It runs
/// against a service at `origin`, signed in with unexpired tokens unless
/// `signedIn` is false (nothing stored: the login screen); only what needs a
/// desktop (the browser, banners, the tray, the live channel) is left out.
class AppUnderBench {
public:
    AppUnderBench(const QUrl& origin, AppSection section, bool signedIn = true);
    ~AppUnderBench();

    MainWindow& window() { return *m_window; }
    Session& session() { return m_session; }
    /// True once the main window shows its screens with the group's tags loaded.
    bool signedIn() const;

private:
    class NoBrowser : public WebAuthSession {
    public:
        bool open(const QUrl&) override { return false; }
    };

    MemoryKeychainStore m_keychain;
    NoBrowser m_browser;
    AuthService m_auth { &m_browser };
    InvitationsStore m_invitations;
    Session m_session;
    APINotificationsService m_notificationRequests;
    NotificationsStore m_notifications;
    SessionTagIcons m_tagIcons;
    SessionBridge m_bridge;
    SessionFeedAdapter m_feed;
    SearchModel m_search;
    ShellEnvironment m_env;
    std::unique_ptr<MainWindow> m_window;
};

/// Runs the event loop until `done` holds or `limitMs` has passed; gives `done`.
bool waitUntil(const std::function<bool()>& done, qint64 limitMs);

/// Runs `start`, then the event loop until `done` holds, and gives the GUI
/// thread's longest busy stretch meanwhile in milliseconds (the longest gap
/// between ticks of a 1 ms timer, `start` included); negative when `done`
/// did not hold within `limitMs`.
double longestStretchMs(const std::function<void()>& start, const std::function<bool()>& done, qint64 limitMs);

} // namespace pennafor::bench
