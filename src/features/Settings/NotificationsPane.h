#pragma once

#include "design/kit/GroupedForm.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace pennafor {

class Session;
class SystemNotifier;

/// Whether this computer shows desktop notifications, and the five push
/// switches of the user's server-side preferences.
class NotificationsPane : public GroupedForm {
    Q_OBJECT
public:
    NotificationsPane(Session& session, SystemNotifier* notifier, QWidget* parent = nullptr);

    /// The five switches in order: Events, Tags, Accounts, Group & members, Budgets.
    const QList<QCheckBox*>& switches() const { return m_switches; }
    QWidget* switchesSection() const { return m_section; }
    QWidget* preferencesSpinner() const { return m_spinner; }
    /// The permission control's page: "spinner", "allow" or "state".
    QString permissionPage() const;
    QLabel* permissionState() const { return m_state; }
    /// Why notifications are off, shown under an "Off" state.
    QLabel* permissionOffReason() const { return m_offReason; }
    QPushButton* allowButton() const { return m_allow; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshPermission();
    void syncPermission();
    void syncSwitches();

    Session& m_session;
    QPointer<SystemNotifier> m_notifier;
    QStackedWidget* m_permission;
    QWidget* m_spinnerPage;
    QPushButton* m_allow;
    QWidget* m_statePage;
    QLabel* m_state;
    QLabel* m_offReason = nullptr;
    QWidget* m_section;
    QWidget* m_spinner;
    QList<QCheckBox*> m_switches;
};

} // namespace pennafor
