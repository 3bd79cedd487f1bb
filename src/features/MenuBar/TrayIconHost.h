#pragma once

#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

namespace pennafor {

/// What the tray panel needs of the tray icon: its clicks and where it sits.
/// The app wraps a QSystemTrayIcon; tests drive a fake (offscreen has no tray).
class TrayIconHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    /// The icon's place on screen; empty where the host does not tell it.
    virtual QRect geometry() const = 0;

Q_SIGNALS:
    void activated(QSystemTrayIcon::ActivationReason reason);
    /// "Show Panel" from the icon's menu, for hosts that send no activation.
    void showPanelRequested();
};

} // namespace pennafor
