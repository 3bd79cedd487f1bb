#pragma once

#include "core/realtime/DomainBroadcast.h"
#include "support/ShellEnvironment.h"
#include "support/ShellSession.h"

#include <QCoro/QCoroTask>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

namespace pennafor {

/// The services the gate ties to the signed-in state.
struct GateServices {
    std::function<void()> startSocket;
    /// Tears the live channel down and clears the hub connection id.
    std::function<void()> stopSocket;
    std::function<QCoro::Task<>()> refreshInvitations;
    std::function<void(const DomainBroadcast&)> applyToInvitations;
    /// Tells the banner notifier whose banners to post.
    std::function<void(ShellSession*)> setNotifierSession;
    std::function<void()> registerFonts;
    /// Awaited once before the restore (the keychain's items are read here).
    std::function<QCoro::Task<>()> beforeRestore;
    /// Opens a new main window.
    std::function<void()> openMainWindow;
};

/// The main window's content: chooses the screen from the session, starts the
/// restore, and alone starts and stops the live channel with the signed-in state.
class LaunchGate : public QStackedWidget {
    Q_OBJECT
public:
    enum class Screen { Loading, Login, LoadFailure, Terms, Setup, Root };
    Q_ENUM(Screen)
    using ScreenFactory = std::function<QWidget*(Screen, QWidget* parent)>;

    LaunchGate(ShellEnvironment env, GateServices services, QWidget* parent = nullptr);

    /// Builds the screens; the default makes the real ones.
    void setScreenFactory(ScreenFactory factory);

    /// The screen the session's fields choose, first match wins.
    static Screen choose(ShellSession::State state, bool hasLoadError, bool termsAccepted, bool needsSetup);

    /// How long a run of event notices waits before the group context reloads.
    static constexpr int kEventReloadDelayMs = 400;

    Screen screen() const { return m_screen; }
    QWidget* screenWidget() const { return currentWidget(); }

Q_SIGNALS:
    void screenChanged(pennafor::LaunchGate::Screen screen);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    QCoro::Task<> startUp();
    void updateScreen();
    void showScreen(Screen next);
    void handleState();
    QCoro::Task<> signedInSequence();
    QCoro::Task<> reloadContext(bool alsoGroups);
    void handleBroadcast(const DomainBroadcast& broadcast);
    QWidget* makeScreen(Screen screen);

    ShellEnvironment m_env;
    GateServices m_services;
    ScreenFactory m_factory;
    Screen m_screen = Screen::Loading;
    bool m_started = false;
    bool m_switching = false;
    bool m_switchAgain = false;
    /// Events change account balances: one reload after a run of event notices.
    QTimer m_eventReload;
};

} // namespace pennafor
