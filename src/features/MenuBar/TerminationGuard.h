#pragma once

#include <functional>

namespace pennafor {

/// What keeps the process running with no window open. The app's form turns
/// quit-on-last-window-closed off while held.
class KeepAlive {
public:
    virtual ~KeepAlive() = default;
    virtual void hold() = 0;
    virtual void release() = 0;
};

/// Keeps the app alive while the tray panel is switched on
/// ("pennafor2.menuBarExtra") and a tray exists to reach it from: without a
/// tray a windowless process would linger out of reach. Each hold is matched
/// by one release; a sync without a change does nothing.
class TerminationGuard {
public:
    TerminationGuard(KeepAlive& keepAlive, std::function<bool()> trayAvailable);

    /// Follows the stored switch and the tray's presence.
    void update();
    bool holding() const { return m_holding; }

    /// The app's guard over QApplication and the system tray.
    static TerminationGuard& shared();
    /// `shared().update()`: at start-up and after the switch is stored.
    static void sync();

private:
    KeepAlive& m_keepAlive;
    std::function<bool()> m_trayAvailable;
    bool m_holding = false;
};

} // namespace pennafor
