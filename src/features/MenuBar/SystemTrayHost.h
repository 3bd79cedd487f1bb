#pragma once

#include "features/MenuBar/TrayIconHost.h"

#include <functional>

class QMenu;

namespace pennafor {

/// The desktop's tray icon behind `TrayIconHost`, with its context menu
/// "Open Pennafor²", "Show Panel" and "Quit".
class SystemTrayHost : public TrayIconHost {
    Q_OBJECT
public:
    explicit SystemTrayHost(std::function<void()> openMainWindow, QObject* parent = nullptr);
    ~SystemTrayHost() override;

    QRect geometry() const override;
    QSystemTrayIcon* icon() const { return m_icon; }

private:
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace pennafor
