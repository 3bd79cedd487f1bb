/*
 * Answers the events feed's reads and loads from a `Session` held through a guarded pointer, and
 * passes the session's change signals on as the feed's own. Nothing is cached here: a read goes
 * straight to the session, so a listener that reads again on a signal gets whatever the session
 * holds at that moment. Once the session is destroyed the reads fall back to empty values, the
 * permission checks to false, and the loads finish without doing anything.
 */
#include "core/events/SessionFeedAdapter.h"

#include "core/session/Session.h"

namespace pennafor {

SessionFeedAdapter::SessionFeedAdapter(Session& session, QObject* parent)
    : FeedSession(parent)
    , m_session(&session)
{
    // Signals are connected to signals, so Qt itself removes the links when either object is
    // destroyed. Connections to one signal fire in the order they were made, so feed listeners
    // hear of the new ID before they hear of the new group.
    connect(&session, &Session::activeGroupIDChanged, this, &FeedSession::activeGroupIDChanged);
    connect(&session, &Session::activeGroupIDChanged, this, &FeedSession::activeGroupChanged);
    // The active group's own data can change while its ID stays the same, so a change of the group
    // list counts as a change of the active group too.
    connect(&session, &Session::groupsChanged, this, &FeedSession::activeGroupChanged);
    connect(&session, &Session::accountsChanged, this, &FeedSession::accountsChanged);
    connect(&session, &Session::tagsChanged, this, &FeedSession::tagsChanged);
    // One change of the members reaches the feed twice: as this signal, and then as
    // `canEditChanged` through the connection made further down.
    connect(&session, &Session::membersChanged, this, &FeedSession::membersChanged);
    connect(&session, &Session::currenciesChanged, this, &FeedSession::currenciesChanged);
    connect(&session, &Session::preferencesChanged, this, &FeedSession::preferencesChanged);
    connect(&session, &Session::ratesChanged, this, &FeedSession::ratesChanged);
    connect(&session, &Session::receiptScanningChanged, this, &FeedSession::receiptScanningChanged);
    // The role comes from the members and the user.
    connect(&session, &Session::membersChanged, this, &FeedSession::canEditChanged);
    connect(&session, &Session::userChanged, this, &FeedSession::canEditChanged);
}

std::optional<QString> SessionFeedAdapter::activeGroupID() const
{
    // The guarded pointer turns null when the session is destroyed, so each read tests it before
    // use. "No session" and "a session with no active group" look the same to the caller.
    return m_session ? m_session->activeGroupID() : std::nullopt;
}

std::optional<GroupDTO> SessionFeedAdapter::activeGroup() const
{
    return m_session ? m_session->activeGroup() : std::nullopt;
}

QList<TransactionAccountDTO> SessionFeedAdapter::accounts() const
{
    return m_session ? m_session->accounts() : QList<TransactionAccountDTO> {};
}

QList<TagDTO> SessionFeedAdapter::tags() const
{
    return m_session ? m_session->tags() : QList<TagDTO> {};
}

QList<GroupUserDTO> SessionFeedAdapter::members() const
{
    return m_session ? m_session->members() : QList<GroupUserDTO> {};
}

QList<CurrencyDTO> SessionFeedAdapter::currencies() const
{
    return m_session ? m_session->currencies() : QList<CurrencyDTO> {};
}

std::optional<UserPreferencesDTO> SessionFeedAdapter::preferences() const
{
    return m_session ? m_session->preferences() : std::nullopt;
}

std::optional<CurrencyRatesResponseDTO> SessionFeedAdapter::rates() const
{
    return m_session ? m_session->rates() : std::nullopt;
}

std::optional<ReceiptScanAvailabilityDTO> SessionFeedAdapter::receiptScanning() const
{
    return m_session ? m_session->receiptScanning() : std::nullopt;
}

bool SessionFeedAdapter::canEdit() const
{
    // Without a session editing is refused, so a feed that outlives the session becomes read-only.
    return m_session && m_session->canEdit();
}

bool SessionFeedAdapter::canModify(const std::optional<QString>& ownerID) const
{
    return m_session && m_session->canModify(ownerID);
}

QString SessionFeedAdapter::roleExplanation(const std::optional<QString>& ownerID) const
{
    return m_session ? m_session->roleExplanation(ownerID) : QString();
}

std::optional<QString> SessionFeedAdapter::eventIcon(const QStringList& tagIDs) const
{
    return m_session ? m_session->eventIcon(tagIDs) : std::nullopt;
}

std::optional<QString> SessionFeedAdapter::eventIconForTagNames(const QStringList& tagNames) const
{
    return m_session ? m_session->eventIconForTagNames(tagNames) : std::nullopt;
}

std::optional<QString> SessionFeedAdapter::tagIcon(const std::optional<QString>& tagID) const
{
    return m_session ? m_session->tagIcon(tagID) : std::nullopt;
}

QCoro::Task<> SessionFeedAdapter::loadRates()
{
    // The pointer is copied into the coroutine and tested before the first suspension; nothing
    // after the await touches this adapter or the session. With no session the task completes at
    // once, which a caller cannot tell from a finished load.
    if (QPointer<Session> s = m_session)
        co_await s->loadRates();
}

QCoro::Task<> SessionFeedAdapter::loadCurrencies()
{
    if (QPointer<Session> s = m_session)
        co_await s->loadCurrencies();
}

QCoro::Task<> SessionFeedAdapter::loadReceiptScanAvailability()
{
    if (QPointer<Session> s = m_session)
        co_await s->loadReceiptScanAvailability();
}

QCoro::Task<> SessionFeedAdapter::loadGroupContext()
{
    if (QPointer<Session> s = m_session)
        co_await s->loadGroupContext();
}

} // namespace pennafor
