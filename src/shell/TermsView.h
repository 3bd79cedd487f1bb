#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QPushButton;

namespace pennafor {

class BusyHolder;
class ShellSession;

/// Asks the signed-in user to accept the privacy policy and the terms of use
/// before going on; declining signs out. Built anew each time, switches off.
class TermsView : public QWidget {
    Q_OBJECT
public:
    explicit TermsView(ShellSession* session, QWidget* parent = nullptr);

    QCheckBox* privacySwitch() const { return m_privacy; }
    QCheckBox* termsSwitch() const { return m_terms; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* declineButton() const { return m_decline; }
    bool isWorking() const { return m_working; }
    /// Where the keyboard waits while the acceptance runs.
    BusyHolder* busyHolder() const { return m_busy; }

private:
    QCoro::Task<> accept();
    void refresh();

    QPointer<ShellSession> m_session;
    QCheckBox* m_privacy = nullptr;
    QCheckBox* m_terms = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_decline = nullptr;
    BusyHolder* m_busy = nullptr;
    bool m_working = false;
};

} // namespace pennafor
