#pragma once

#include "features/Settings/AccountPane.h"
#include "features/Settings/GeneralPane.h"
#include "features/Settings/InterfaceLanguage.h"
#include "features/Settings/NotificationsPane.h"
#include "support/ShellEnvironment.h"

#include <QDialog>
#include <QPointer>

class QTabWidget;

namespace pennafor {

class APIClient;
class Session;
class SystemNotifier;

/// The settings window: tabs General, Notifications and Account while signed
/// in, the signed-out pane in each otherwise; it follows the session live
/// and loads missing preferences whenever the user is signed in.
class SettingsView : public QDialog {
    Q_OBJECT
public:
    SettingsView(const ShellEnvironment& env, APIClient& api, SystemNotifier* notifier,
        InterfaceLanguage language = InterfaceLanguage(), QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    GeneralPane* generalPane() const { return m_general; }
    NotificationsPane* notificationsPane() const { return m_notifications; }
    AccountPane* accountPane() const { return m_account; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void loadPreferences();
    bool signedIn() const;

    ShellEnvironment m_env;
    APIClient& m_api;
    QPointer<SystemNotifier> m_notifier;
    InterfaceLanguage m_language;
    QPointer<Session> m_session;
    QTabWidget* m_tabs;
    std::optional<bool> m_builtSignedIn;
    bool m_loadingPreferences = false;
    QPointer<GeneralPane> m_general;
    QPointer<NotificationsPane> m_notifications;
    QPointer<AccountPane> m_account;
};

} // namespace pennafor
