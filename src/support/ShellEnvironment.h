#pragma once

#include "support/Delay.h"

#include <memory>

#include <QString>

#include <functional>

namespace pennafor {

class EventsPageSource;
class FeedSession;
class AppRelauncher;
class Navigator;
class SearchModel;
class Session;
class ShellNotifications;
class ShellSession;

/// The app-wide objects a window's screens read, handed down from the entry.
struct ShellEnvironment {
    ShellSession* session = nullptr;
    Navigator* navigator = nullptr;
    ShellNotifications* notifications = nullptr;
    SearchModel* search = nullptr;
    /// Opens the settings window (or brings it forward).
    std::function<void()> openSettings;
    /// Opens the single window with that identifier ("converter",
    /// "groupManagement") or brings it forward.
    std::function<void(const QString& identifier)> openWindow;
    /// Stores the appearance choice ("system", "light", "dark") and applies it.
    std::function<void(const QString& appearance)> setAppearance;
    /// Timed highlights and dismissals.
    Delay delay = realDelay();
    /// The app's full session (accounts, tags, currencies, rates, preferences);
    /// absent in tests that only need what `ShellSession` offers.
    Session* appSession = nullptr;
    /// The session as the events feed reads it; absent in tests without a feed.
    FeedSession* feedSession = nullptr;
    /// Where the events feed's requests go; the app's API client when unset.
    std::function<std::unique_ptr<EventsPageSource>()> eventsSource;
    /// Shows or removes the tray icon after "pennafor2.menuBarExtra".
    std::function<void()> syncTray;
    /// Starts a new instance and quits this one; absent in tests that do not relaunch.
    AppRelauncher* relauncher = nullptr;
};

} // namespace pennafor
