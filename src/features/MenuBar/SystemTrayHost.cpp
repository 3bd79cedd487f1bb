/*
 * Puts a tray icon and its menu behind the host interface, forwarding clicks and the panel entry
 * as the host's signals, while opening the window goes through the callback given at construction.
 */
#include "features/MenuBar/SystemTrayHost.h"

#include "features/MenuBar/StatusIcon.h"

#include <QApplication>
#include <QMenu>

namespace pennafor {

SystemTrayHost::SystemTrayHost(std::function<void()> openMainWindow, QObject* parent)
    : TrayIconHost(parent)
    , m_icon(new QSystemTrayIcon(StatusIcon::icon(), this))
    , m_menu(new QMenu)
{
    // The status icon's description; Qt's tray icon has no other accessible text.
    m_icon->setToolTip(QStringLiteral("Pennafor"));
    m_menu->addAction(tr("Open Pennafor²"), this, [open = std::move(openMainWindow)] {
        if (open)
            open();
    });
    m_menu->addAction(tr("Show Panel"), this, &TrayIconHost::showPanelRequested);
    m_menu->addSeparator();
    m_menu->addAction(tr("Quit"), qApp, &QApplication::quit);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIconHost::activated);
    m_icon->show();
}

SystemTrayHost::~SystemTrayHost()
{
    // The icon goes first because it still refers to the menu. The menu has no parent and
    // setContextMenu() takes no ownership, so it is deleted here.
    delete m_icon;
    delete m_menu;
}

QRect SystemTrayHost::geometry() const
{
    return m_icon->geometry();
}

} // namespace pennafor
