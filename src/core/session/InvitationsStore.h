#pragma once

#include "core/models/InvitationDTO.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace pennafor {

class APIClient;
class Session;
struct DomainBroadcast;

/// The invitations to groups that wait for the signed-in user's answer.
class InvitationsStore : public QObject {
    Q_OBJECT
public:
    explicit InvitationsStore(APIClient& api, QObject* parent = nullptr);

    const QList<InvitationDTO>& pending() const { return m_pending; }
    /// The text of the last failed answer; none when there is none. Only a
    /// caller (or a reset) clears it: neither a refresh nor a later answer does.
    const std::optional<QString>& error() const { return m_error; }
    void clearError() { setError(std::nullopt); }

    /// Reloads the pending invitations. A failure of any kind empties the list
    /// and reports nothing: the error stays as it was. Overlapping refreshes
    /// each replace the list when they finish; one that a reset overtook
    /// changes nothing.
    QCoro::Task<> refresh();
    /// Accept, decline (both false) or block an invitation. After an accepted
    /// one the groups are reloaded and its group becomes the active one. A
    /// refusal with status 400 drops the invitation as answered, with the
    /// "no longer valid" text as the error; any other failure keeps it, with
    /// the failure's own text.
    QCoro::Task<> respond(InvitationDTO invitation, bool accept, bool block, Session& session);
    /// Applies an app-wide change broadcast.
    void apply(const DomainBroadcast& broadcast);
    /// Sign-out: forgets everything.
    void reset();

Q_SIGNALS:
    void pendingChanged();
    void errorChanged();

private:
    void setPending(QList<InvitationDTO> pending);
    void setError(const std::optional<QString>& error);
    void removeInvitation(const QString& id);

    APIClient& m_api;
    QList<InvitationDTO> m_pending;
    std::optional<QString> m_error;
    /// Counts the resets, so that an answer asked for before one is dropped.
    quint64 m_resets = 0;
};

} // namespace pennafor
