#pragma once

#include "core/MergedLoad.h"
#include "core/models/GroupDTO.h"
#include "core/models/InvitationDTO.h"
#include "support/AppSection.h"
#include "support/SectionFrame.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMessageBox>
#include <QPointer>

#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pennafor {

class GroupedForm;
class InlineFailure;
template <typename Record>
class KeyedRows;
class Session;
class TokenLabel;
struct DomainBroadcast;

/// The active group's page: its name and creation day, the user's role, the
/// members and their roles, the invitations the group sent and those sent to
/// the user. An admin renames, invites, changes roles, removes members and
/// withdraws invitations; anyone creates a group; a member added by someone
/// else leaves. Also the content of the "groupManagement" window.
class GroupsView : public SectionFrame {
    Q_OBJECT
public:
    struct RoleChange {
        GroupUserDTO member;
        QString newRole;
        bool operator==(const RoleChange&) const = default;
    };

    explicit GroupsView(const ShellEnvironment& env, QWidget* parent = nullptr);
    ~GroupsView() override;

    /// The user's role in the active group, or "—".
    QString myRole() const;
    QList<InvitationDTO> pendingOutgoing() const;
    const QList<InvitationDTO>& invitations() const { return m_invitations; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& inviteCopied() const { return m_inviteCopied; }
    const std::optional<RoleChange>& roleChange() const { return m_roleChange; }
    /// What a member's role picker shows: the pending pick, else the role.
    QString roleBinding(const GroupUserDTO& member) const;
    /// A pick in a member's picker: a different role asks first.
    void pickRole(const GroupUserDTO& member, const QString& role);

    QCoro::Task<> loadInvitations();
    /// Copies the invite message of an outgoing invitation.
    void copyInvite(const InvitationDTO& invitation);

    // Opening the sheets and confirmations, as the buttons do.
    void presentInvite();
    void presentRename();
    void presentCreate();
    void confirmLeave();
    void confirmRemove(const GroupUserDTO& member);
    void confirmWithdraw(const InvitationDTO& invitation);

    // What is on screen, for tests.
    QWidget* observerNotice() const { return m_observerNotice; }
    QWidget* incomingSection() const { return m_incomingSection; }
    QWidget* outgoingSection() const { return m_outgoingSection; }
    TokenLabel* nameValue() const { return m_nameValue; }
    TokenLabel* roleValue() const { return m_roleValue; }
    TokenLabel* createdValue() const { return m_createdValue; }
    QPushButton* renameButton() const { return m_rename; }
    QPushButton* inviteButton() const { return m_invite; }
    QPushButton* newGroupButton() const { return m_newGroup; }
    QPushButton* leaveButton() const { return m_leave; }
    InlineFailure* failure() const { return m_failure; }
    /// By membership id: the role picker, the remove button, the role text.
    QComboBox* rolePicker(const QString& membershipID) const { return m_pickers.value(membershipID); }
    QToolButton* removeButton(const QString& membershipID) const { return m_removers.value(membershipID); }
    TokenLabel* memberRoleText(const QString& membershipID) const { return m_roleTexts.value(membershipID); }
    QStringList memberLines(const QString& membershipID) const { return m_memberLines.value(membershipID); }
    /// By invitation id.
    QStringList outgoingLines(const QString& invitationID) const { return m_outgoingLines.value(invitationID); }
    QToolButton* copyButton(const QString& invitationID) const { return m_copyButtons.value(invitationID); }
    QPushButton* withdrawButton(const QString& invitationID) const { return m_withdrawButtons.value(invitationID); }
    QStringList incomingLines(const QString& invitationID) const { return m_incomingLines.value(invitationID); }
    QWidget* incomingRow(const QString& invitationID) const;
    QMessageBox* confirmation() const { return m_confirmation; }
    QDialog* sheet() const { return m_sheet; }
    /// Builds the page now instead of on the next turn of the event loop,
    /// where what it shows has changed.
    void renderNow();

protected:
    void endLiveWork() override;

private:
    /// Everything the page shows: a render that would show the same again
    /// leaves the page standing.
    struct Shown {
        std::optional<QString> sessionRole;
        QString role;
        std::optional<GroupDTO> group;
        QString renameTip;
        std::optional<GroupUserDTO> mine;
        QList<GroupUserDTO> members;
        std::optional<RoleChange> roleChange;
        QList<InvitationDTO> outgoing;
        std::optional<QString> inviteCopied;
        std::optional<QString> error;
        bool operator==(const Shown&) const = default;
    };
    Shown whatShows() const;
    /// The section of the invitations the group sent, still pending; none
    /// where there are none or the member may not see them (`admin`).
    QWidget* buildOutgoingSection(bool admin);
    /// Builds the outgoing invitations' section anew in its place, the rest of the page standing.
    void renderOutgoing();
    void scheduleRender();
    void showIncoming();
    QWidget* buildIncomingRow(const InvitationDTO& invitation);
    void onDomain(const DomainBroadcast& broadcast);
    QCoro::Task<> reloadAfterChange();
    void onGroupChanged();
    QMessageBox* ask(const QString& action, const QString& title, const QString& message, const QString& confirm,
        const QString& symbol, bool destructive, std::function<void()> onConfirm, std::function<void()> onClose);
    void presentSheet(QDialog* sheet);
    QCoro::Task<> changeRole(RoleChange change);
    QCoro::Task<bool> shownFailure(QCoro::Task<> request);
    QCoro::Task<> remove(GroupUserDTO member);
    QCoro::Task<> cancel(InvitationDTO invitation);
    QCoro::Task<> leave();
    std::optional<GroupUserDTO> myMembership() const;

    ShellEnvironment m_env;
    Session* m_session = nullptr;
    QList<InvitationDTO> m_invitations;
    std::optional<QString> m_invitationsGroup;
    std::optional<RoleChange> m_roleChange;
    std::optional<QString> m_inviteCopied;
    std::optional<QString> m_error;
    quint64 m_invitationsGeneration = 0;
    /// Group changes and resyncs come in bursts: one reload runs, one waits.
    MergedLoad m_changeReloads { [this] { return reloadAfterChange(); } };
    bool m_renderQueued = false;
    std::optional<Shown> m_shown; ///< what the page built last shows

    GroupedForm* m_page = nullptr;
    QVBoxLayout* m_sections = nullptr;
    QWidget* m_observerNotice = nullptr;
    QWidget* m_incomingSection = nullptr;
    QWidget* m_outgoingSection = nullptr;
    QWidget* m_buttonsSection = nullptr; ///< the last but the failure: the outgoing invitations stand before it
    TokenLabel* m_nameValue = nullptr;
    TokenLabel* m_roleValue = nullptr;
    TokenLabel* m_createdValue = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_invite = nullptr;
    QPushButton* m_newGroup = nullptr;
    QPushButton* m_leave = nullptr;
    InlineFailure* m_failure = nullptr;
    QHash<QString, QComboBox*> m_pickers;
    QHash<QString, QToolButton*> m_removers;
    QHash<QString, TokenLabel*> m_roleTexts;
    QHash<QString, QStringList> m_memberLines;
    QHash<QString, QStringList> m_outgoingLines;
    QHash<QString, QToolButton*> m_copyButtons;
    QHash<QString, QPushButton*> m_withdrawButtons;
    QHash<QString, QStringList> m_incomingLines;
    std::unique_ptr<KeyedRows<InvitationDTO>> m_incomingRows;
    QPointer<QMessageBox> m_confirmation;
    QPointer<QDialog> m_sheet;
};

} // namespace pennafor
