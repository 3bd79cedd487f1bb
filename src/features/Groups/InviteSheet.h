#pragma once

#include "core/models/InvitationDTO.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace pennafor {

class BusyHolder;
class DiscardGuardButton;
class InlineFailure;
class Session;
class TokenLabel;

/// Invites someone to the active group by e-mail with a role. When nobody has
/// registered with that address yet, it turns into a nudge view that copies
/// a ready-made invite message.
class InviteSheet : public QDialog {
    Q_OBJECT
public:
    InviteSheet(Session& session, std::function<void()> onSent, QWidget* parent = nullptr);

    bool emailValid() const;
    QString role() const { return m_role; }
    void setRole(const QString& role);
    const std::optional<InvitationDTO>& unregisteredInvitee() const { return m_unregistered; }
    bool copied() const { return m_copied; }
    bool isSending() const { return m_sending; }

    QLineEdit* emailField() const { return m_email; }
    /// The address warning: its symbol and its text.
    QWidget* emailWarning() const { return m_warning; }
    QPushButton* sendButton() const { return m_send; }
    DiscardGuardButton* cancelButton() const { return m_cancel; }
    InlineFailure* failure() const { return m_failure; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* doneButton() const { return m_done; }
    TokenLabel* nudgeTitle() const { return m_nudgeTitle; }
    /// 0 the form, 1 the nudge view.
    int page() const;

    /// On the nudge view the invitation is already saved: leaving it in any way
    /// (Escape, the window's close button) does what Done does.
    void reject() override;

private:
    void refresh();
    void finishNudge();
    QCoro::Task<> send();
    void copyMessage();

    Session& m_session;
    std::function<void()> m_onSent;
    QString m_role = QStringLiteral("contributor");
    bool m_sending = false;
    std::optional<InvitationDTO> m_unregistered;
    bool m_copied = false;
    bool m_finished = false;

    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_email = nullptr;
    QWidget* m_warning = nullptr;
    QButtonGroup* m_roles = nullptr;
    InlineFailure* m_failure = nullptr;
    DiscardGuardButton* m_cancel = nullptr;
    QPushButton* m_send = nullptr;
    TokenLabel* m_nudgeTitle = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_done = nullptr;
    BusyHolder* m_busy = nullptr;
};

} // namespace pennafor
