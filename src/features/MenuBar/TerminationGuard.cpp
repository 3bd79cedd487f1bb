/*
 * Switches quit-on-last-window-closed to follow the stored setting and the tray's presence, acting
 * only when the combined answer changes.
 */
#include "features/MenuBar/TerminationGuard.h"

#include "support/MenuBarExtraSetting.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace pennafor {

namespace {

class ApplicationKeepAlive : public KeepAlive {
public:
    void hold() override { QApplication::setQuitOnLastWindowClosed(false); }
    void release() override { QApplication::setQuitOnLastWindowClosed(true); }
};

} // namespace

TerminationGuard::TerminationGuard(KeepAlive& keepAlive, std::function<bool()> trayAvailable)
    : m_keepAlive(keepAlive)
    , m_trayAvailable(std::move(trayAvailable))
{ }

void TerminationGuard::update()
{
    // The tray is asked only when the setting is on; an empty callback counts as a tray being
    // present.
    const bool wanted = MenuBarExtraSetting::enabled() && (!m_trayAvailable || m_trayAvailable());
    if (wanted == m_holding)
        return;
    if (wanted)
        m_keepAlive.hold();
    else
        m_keepAlive.release();
    m_holding = wanted;
}

TerminationGuard& TerminationGuard::shared()
{
    // Declared before the guard, which keeps a reference to it, so it is destroyed after the
    // guard.
    static ApplicationKeepAlive keepAlive;
    static TerminationGuard guard(keepAlive, [] { return QSystemTrayIcon::isSystemTrayAvailable(); });
    return guard;
}

void TerminationGuard::sync()
{
    shared().update();
}

} // namespace pennafor
