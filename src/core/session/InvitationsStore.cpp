/*
 * Keeps the pending invitations and the last error, signalling only when either really changes.
 * Loading and answering are coroutines, and the store or session may be destroyed while they wait,
 * so guarded pointers are checked after each wait before members are touched. Broadcasts either
 * drop one invitation or start a reload.
 */
#include "core/session/InvitationsStore.h"

#include "core/api/APIClient.h"
#include "core/realtime/DomainBroadcast.h"
#include "core/session/Session.h"

#include <QCoreApplication>
#include <QPointer>

namespace pennafor {

InvitationsStore::InvitationsStore(APIClient& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{ }

void InvitationsStore::setPending(QList<InvitationDTO> pending)
{
    // Every screen that lists them refreshes on showing: the same list again changes nothing.
    if (pending == m_pending)
        return;
    m_pending = std::move(pending);
    Q_EMIT pendingChanged();
}

void InvitationsStore::setError(const std::optional<QString>& error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void InvitationsStore::removeInvitation(const QString& id)
{
    QList<InvitationDTO> kept;
    for (const auto& invitation : std::as_const(m_pending)) {
        if (invitation.id != id)
            kept.append(invitation);
    }
    // An equal size means the id was not in the list.
    if (kept.size() != m_pending.size())
        setPending(kept);
}

QCoro::Task<> InvitationsStore::refresh()
{
    QPointer<InvitationsStore> self(this);
    // Refreshes that overlap each write their own answer, the last to finish
    // winning; one asked for before a sign-out never fills the next user's list.
    const quint64 signedInAs = m_resets;
    // The error belongs to the answers; a refresh neither sets nor clears it.
    QList<InvitationDTO> pending;
    try {
        const auto all = co_await m_api.get<QList<InvitationDTO>>(QStringLiteral("/invitations/pending"));
        for (const auto& invitation : all) {
            if (invitation.isPending())
                pending.append(invitation);
        }
    } catch (const std::exception&) {
        // A failed load shows no invitations.
    }
    // `self` must be tested first, since reading `m_resets` of a destroyed store would be invalid.
    if (!self || signedInAs != m_resets)
        co_return;
    setPending(pending);
}

// The invitation is taken by value because it is used after the waits, when a caller's object
// could be gone. The session comes by reference and is guarded before the first wait.
QCoro::Task<> InvitationsStore::respond(InvitationDTO invitation, bool accept, bool block, Session& session)
{
    QPointer<InvitationsStore> self(this);
    QPointer<Session> guardedSession(&session);
    try {
        auto answering = m_api.respondToInvitation(invitation.id, accept, block);
        co_await answering;
    } catch (const APIError& error) {
        if (!self)
            co_return;
        // Here the invitation goes too, as it can no longer be answered; with other errors it
        // stays so the user can try again.
        if (error.status() == 400) {
            removeInvitation(invitation.id);
            setError(QCoreApplication::translate("InvitationsStore",
                "That invitation is no longer valid — it was withdrawn or already answered elsewhere."));
        } else {
            setError(error.message());
        }
        co_return;
    } catch (const std::exception& error) {
        if (self)
            setError(Session::describe(error));
        co_return;
    }
    if (!self)
        co_return;
    // Dropped before the groups reload, so the list does not wait for them. Declining or blocking
    // ends here.
    removeInvitation(invitation.id);
    if (!accept || !guardedSession)
        co_return;
    co_await guardedSession->reloadGroups();
    // The reload is another wait, so the session is checked again. The group is made active only
    // afterwards, once the reload has had its chance to bring it in.
    if (guardedSession)
        guardedSession->setActiveGroupID(invitation.groupId);
}

void InvitationsStore::apply(const DomainBroadcast& broadcast)
{
    if (broadcast.type == DomainEventType::NotificationRetracted) {
        // The entity id is compared with invitation ids, so a retraction of something else removes
        // nothing.
        if (broadcast.entityId)
            removeInvitation(*broadcast.entityId);
    } else if (broadcast.type == DomainEventType::GroupChanged) {
        // Not awaited: a QCoro task starts at once and runs on after its handle is dropped.
        refresh();
    }
}

void InvitationsStore::reset()
{
    // Refreshes still waiting see the changed count and discard their answers, so they cannot
    // refill the list cleared here.
    ++m_resets;
    setPending({});
    setError(std::nullopt);
}

} // namespace pennafor
