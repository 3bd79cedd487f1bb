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
    /// The text of the last failed refresh or answer; none when there is none.
    const std::optional<QString>& error() const { return m_error; }
    void clearError() { setError(std::nullopt); }

    /// Reloads the pending invitations. A failure keeps the list it had and
    /// shows its text; a later success clears it.
    QCoro::Task<> refresh();
    /// Accept, decline (both false) or block an invitation. After an accepted
    /// one the groups are reloaded and its group becomes the active one.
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
    quint64 m_refreshGeneration = 0;
};

} // namespace pennafor
