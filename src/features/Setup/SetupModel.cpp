/*
 * Holds the state of the set-up screen and runs its requests. start() loads currencies and
 * invitations and resolvePhase() picks the page; from there completeFresh(), completeResume() or
 * join() lead to the Done phase, and finish() tells the session. Setters send changed, from which
 * the pages redraw. The requests are coroutines, and both model and session may vanish while one
 * waits, so each is held by QPointer and checked again before use. m_created records which steps
 * of a fresh set-up succeeded, so another press carries on where the last one failed.
 */
#include "features/Setup/SetupModel.h"

#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/api/CreateOnce.h"
#include "core/api/PathEncoding.h"
#include "core/models/HintDTOs.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Setup/StarterTags.h"

#include <QLocale>
#include <QUuid>

namespace pennafor {

namespace {

// Ids are made on this side, before sending, so a repeated request can carry the same id as the
// first.
QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QString localeCurrency()
{
    const QString code = QLocale().currencySymbol(QLocale::CurrencyIsoCode);
    // A locale may name no currency; the picker still needs a code to start from.
    return code.isEmpty() ? QStringLiteral("USD") : code;
}

/// Whether a failed request may still have reached the service: no reply, a
/// server failure, or a success reply that did not read.
bool outcomeUnknown(const std::exception& error)
{
    const auto* api = dynamic_cast<const APIError*>(&error);
    // An error of another type carries no status, so nothing proves that the request was refused.
    if (!api)
        return true;
    // A 404 or 422 is a clear refusal and gives false; 503, or a 200 whose body did not read,
    // gives true.
    return api->status() < 400 || api->status() >= 500;
}

QString groupPath(const QString& groupID)
{
    return QStringLiteral("/groups/") + PathEncoding::id(groupID);
}

} // namespace

// These are the values the form opens with. The currency is a guess from the locale, which start()
// replaces when the preferences already hold one.
SetupModel::SetupModel(Session& session, APIClient& api, QObject* parent)
    : QObject(parent)
    , m_session(&session)
    , m_api(api)
    , m_groupName(QStringLiteral("My budget"))
    , m_currencyCode(localeCurrency())
    , m_accountName(QStringLiteral("Cash"))
    , m_tags(StarterTags::initiallySelected())
{ }

Session* SetupModel::session() const
{
    return m_session;
}

QString SetupModel::subtitle() const
{
    switch (m_phase.kind) {
    case Phase::Kind::Fresh:
        return tr("Let's set up your ledger");
    case Phase::Kind::Resume:
        return tr("Almost there — just a couple of things to finish");
    case Phase::Kind::Done:
        return tr("You're all set");
    }
    return {};
}

// Like the other setters, returns early on an equal value, so a page that writes back what it was
// just shown causes no endless round of signals.
void SetupModel::setGroupName(const QString& name)
{
    if (m_groupName == name)
        return;
    m_groupName = name;
    Q_EMIT changed();
}

void SetupModel::setCurrencyCode(const QString& code)
{
    if (m_currencyCode == code)
        return;
    m_currencyCode = code;
    Q_EMIT changed();
}

void SetupModel::setAccountName(const QString& name)
{
    if (m_accountName == name)
        return;
    m_accountName = name;
    Q_EMIT changed();
}

void SetupModel::setNewTag(const QString& text)
{
    if (m_newTag == text)
        return;
    m_newTag = text;
    // Blank text, typed or set after a tag was added, puts the kind back to Category, so a choice
    // made for one tag does not carry over to the next. This happens before the signal, so
    // listeners see both changes together.
    if (TextRules::trimHorizontal(text).isEmpty())
        m_newTagKind = TagKind::Category;
    Q_EMIT changed();
}

void SetupModel::setNewTagKind(TagKind kind)
{
    if (m_newTagKind == kind)
        return;
    m_newTagKind = kind;
    Q_EMIT changed();
}

void SetupModel::setPhase(const Phase& phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT changed();
}

void SetupModel::setWorking(bool working)
{
    if (m_isWorking == working)
        return;
    m_isWorking = working;
    Q_EMIT changed();
}

void SetupModel::setError(const std::optional<QString>& error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT changed();
}

void SetupModel::setTagError(const std::optional<QString>& error)
{
    if (m_tagError == error)
        return;
    m_tagError = error;
    Q_EMIT changed();
}

// Runs the loads one after the other, checking after each wait that model and session still exist.
// The phase is resolved last, so the page it selects finds currencies, invitations and currency
// code in place.
QCoro::Task<> SetupModel::start()
{
    QPointer<SetupModel> self(this);
    QPointer<Session> session(m_session);
    if (!session)
        co_return;
    co_await session->loadCurrencies();
    if (!self || !session)
        co_return;
    InvitationsStore& store = session->invitations();
    co_await store.refresh();
    if (!self || !session)
        co_return;
    // A copy, so the list on screen does not shift when the store changes later.
    m_invitations = store.pending();
    if (session->preferences() && session->preferences()->baseCurrency)
        m_currencyCode = *session->preferences()->baseCurrency;
    // The members above were written directly, not through setters, so the signal is sent by hand.
    Q_EMIT changed();
    resolvePhase();
}

// Picks the page from the session. No group means a fresh set-up, whatever the progress says. With
// a group, missing progress counts as finished; currency done but tags open gives resume(false,
// true).
void SetupModel::resolvePhase()
{
    if (!m_session)
        return;
    const auto& progress = m_session->setupProgress();
    if (m_session->groups().isEmpty())
        setPhase(Phase::fresh());
    else if (!progress || (progress->currencyCompleted && progress->tagsCompleted))
        setPhase(Phase::done());
    else
        setPhase(Phase::resume(!progress->currencyCompleted, !progress->tagsCompleted));
}

// Names of nothing but blanks count as empty, matching the trimming done before they are sent.
bool SetupModel::canStartFresh() const
{
    return !m_isWorking && !TextRules::trimHorizontal(m_groupName).isEmpty()
        && !TextRules::trimHorizontal(m_accountName).isEmpty();
}

void SetupModel::setStarterTag(const QString& name, bool on)
{
    if (on) {
        if (!m_tags.contains(name))
            m_tags.append(name);
    } else {
        m_tags.removeAll(name);
        // Forgets the custom kind too, so a tag switched off and on again goes out without one.
        m_customTagKinds.remove(name);
    }
    Q_EMIT changed();
}

void SetupModel::addSelectedTag(const QString& name, TagKind kind)
{
    if (!m_tags.contains(name))
        m_tags.append(name);
    // Replaces an earlier kind for the same name, while the name itself is listed once.
    m_customTagKinds.insert(name, kind);
    Q_EMIT changed();
}

// Checks the typed tag and passes it to `add`, which decides whether it is merely selected or
// created at once. Blank input is ignored. Case is ignored in the comparison, so " food " is
// refused when "Food" exists; the text then stays in the field for correction.
void SetupModel::submitCustomTag(const QStringList& existing, const std::function<void(const QString&, TagKind)>& add)
{
    const QString name = TextRules::trimHorizontal(m_newTag);
    if (name.isEmpty())
        return;
    const QString folded = name.toLower();
    for (const QString& entry : existing) {
        if (entry.toLower() == folded) {
            setTagError(tr("You already have that tag."));
            return;
        }
    }
    setTagError(std::nullopt);
    add(name, m_newTagKind);
    // Clearing comes last, because it also resets the kind that `add` has just been given.
    setNewTag(QString());
}

void SetupModel::submitFreshCustomTag()
{
    // There is no group yet, so the tag joins the selection and is sent by completeFresh().
    submitCustomTag(m_tags, [this](const QString& name, TagKind kind) { addSelectedTag(name, kind); });
}

void SetupModel::submitResumeCustomTag()
{
    // The group exists, so the tag is compared with the group's own and created right away. The
    // task is not awaited; it runs on by itself.
    submitCustomTag(groupTagNames(), [this](const QString& name, TagKind kind) { createTag(name, kind); });
}

QStringList SetupModel::groupTagNames() const
{
    QStringList names;
    if (m_session) {
        for (const TagDTO& tag : m_session->tags())
            names.append(tag.name);
    }
    return names;
}

// Takes path and body by value, because the coroutine outlives the caller's expressions; the
// lambdas below refer to these copies, which last until the wait is over.
QCoro::Task<> SetupModel::postOnce(QString path, Json body)
{
    APIClient& api = m_api;
    // The reply names the new record; the id made here is the one kept.
    const auto post = [&api, &path, &body] { return api.post<QString>(path, body); };
    // What an earlier try stored is kept as it is.
    const auto keep = []() -> QCoro::Task<> { co_return; };
    co_await createOnce(post, keep);
}

// Shared end of a failed completion. Model and session come as guarded pointers, so it can run
// when either is gone.
QCoro::Task<> SetupModel::stepFailed(
    QPointer<SetupModel> self, QPointer<Session> session, QString failure, bool currencyFailed)
{
    if (self) {
        self->setError(failure);
        self->setWorking(false);
    }
    // With the list failed too the picker would have no choices and the
    // user no way on: the list is read again at once.
    if (currencyFailed && session)
        co_await session->loadCurrenciesIfNone();
}

// Creates group, account and tags, then reports the currency and tags steps as complete, in that
// order, since the later requests need the group's id. Each success is noted in m_created at once.
// If the third tag fails, the next press skips the group, the account and two tags and starts
// again at the third.
QCoro::Task<> SetupModel::completeFresh()
{
    QPointer<SetupModel> self(this);
    QPointer<Session> session(m_session);
    if (!session)
        co_return;
    setWorking(true);
    setError(std::nullopt);
    bool currencyFailed = false;
    std::optional<QString> failure;
    try {
        // A group request that may have reached the service: take the group it made.
        if (!m_created.groupID && m_created.uncertainGroupName) {
            auto reading = m_api.get<QList<GroupDTO>>(QStringLiteral("/groups/my"));
            const QList<GroupDTO> groups = co_await reading;
            if (!self)
                co_return;
            for (const GroupDTO& group : groups) {
                // The name alone is not enough, as an older group may share it. If "Trip" was sent
                // while groups A and B existed, a "Trip" with id C is taken, but A is passed over
                // even if it is called "Trip".
                if (group.name == *m_created.uncertainGroupName && !m_created.groupIDsBefore.contains(group.id)) {
                    m_created.groupID = group.id;
                    break;
                }
            }
            // Reached only after the list was read. When reading fails, the doubt remains and the
            // next press looks again before creating a group.
            m_created.uncertainGroupName.reset();
        }
        if (!m_created.groupID) {
            const QString name = TextRules::trimHorizontal(m_groupName);
            // Records the known groups before the request goes out; a later search can then tell a
            // new group from an old one.
            m_created.groupIDsBefore.clear();
            for (const GroupDTO& group : session->groups())
                m_created.groupIDsBefore.append(group.id);
            try {
                auto creating = m_api.createGroup(name);
                const GroupDTO group = co_await creating;
                if (!self)
                    co_return;
                m_created.groupID = group.id;
            } catch (const std::exception& error) {
                // Stores the trimmed name as it was sent, since the field may hold other text by
                // the next press. After a clear refusal nothing is noted, and the next press
                // simply creates the group.
                if (self && outcomeUnknown(error))
                    m_created.uncertainGroupName = name;
                throw;
            }
        }
        const QString groupID = *m_created.groupID;

        if (!m_created.account && session) {
            // Stays empty when no listed currency has the chosen code; the request then goes out
            // without a currency id.
            std::optional<QString> currencyID;
            for (const CurrencyDTO& currency : session->currencies()) {
                if (currency.code == m_currencyCode) {
                    currencyID = currency.id;
                    break;
                }
            }
            // Made once and kept across presses, so a repeat refers to the same account.
            if (m_created.accountID.isEmpty())
                m_created.accountID = newID();
            const SaveAccountRequest request { m_created.accountID, groupID, currencyID,
                TextRules::trimHorizontal(m_accountName), QString() };
            auto sending = postOnce(groupPath(groupID) + QStringLiteral("/transactionAccounts"), request.toJson());
            co_await sending;
            if (!self)
                co_return;
            m_created.account = true;
        }

        // A copy, because the selection can change while a request is waiting and the loop must
        // not run over a changing list.
        const QStringList names = m_tags;
        for (const QString& name : names) {
            if (m_created.tags.contains(name))
                continue;
            // A reference into the map, so the new id is stored there and used again on a later
            // press. It is not touched after the wait.
            QString& id = m_created.tagIDs[name];
            if (id.isEmpty())
                id = newID();
            SaveTagRequest request;
            request.id = id;
            request.groupId = groupID;
            request.name = name;
            request.icon = StarterTags::iconForNewTag(name);
            // Starter tags carry no kind; one is set only for names added through
            // addSelectedTag().
            if (m_customTagKinds.contains(name))
                request.kind = m_customTagKinds.value(name);
            auto sending = postOnce(groupPath(groupID) + QStringLiteral("/tags"), request.toJson());
            co_await sending;
            if (!self)
                co_return;
            m_created.tags.insert(name);
        }

        // Unlike a lost tag, a step the service never recorded would leave the set-up
        // unfinished for good: a failure here is shown and the next press repeats it.
        if (!m_created.currency) {
            // Copied before the wait, so the session gets the code that was sent even if the
            // picker has moved on.
            const QString code = m_currencyCode;
            // Raised before the request and lowered after it: an exception in between skips the
            // lowering, which tells stepFailed() that this was the step that failed.
            currencyFailed = true;
            auto sending = m_api.completeSetupCurrency(code);
            co_await sending;
            currencyFailed = false;
            if (!self)
                co_return;
            m_created.currency = true;
            // The service stored it as the base currency; keep the session's copy in step.
            if (session)
                session->savePreferences([code](UserPreferencesDTO& preferences) { preferences.baseCurrency = code; });
        }
        if (!m_created.tagsCompleted) {
            auto sending = m_api.post<APIClient::Empty>(
                QStringLiteral("/users/me/initial-setup/tags-complete"), APIClient::EmptyBody {});
            co_await sending;
            if (!self)
                co_return;
            m_created.tagsCompleted = true;
        }
    } catch (const std::exception& error) {
        // Only the text is kept here, as C++ does not allow co_await inside a catch block; the
        // waiting is done below.
        failure = Session::describe(error);
    }
    if (failure) {
        co_await stepFailed(self, session, *failure, currencyFailed);
        co_return;
    }

    // Copied while the model is known to exist, since the steps below may go on without it.
    const QString groupID = *m_created.groupID;
    // The session's last steps run even if the gate has left the set-up meanwhile.
    if (session)
        co_await session->reloadGroups();
    // Comes after the reload, so the session's list has been read again before the new group is
    // made active.
    if (session)
        session->setActiveGroupID(groupID);
    if (!self)
        co_return;
    setPhase(Phase::done());
    setWorking(false);
}

// Sends the steps the phase marks as open, then reads the progress again. Phase, code and client
// are copied first, so the requests go on when the model is gone. Completed steps are not
// remembered as in completeFresh(): after a failure the next press sends all open steps again.
QCoro::Task<> SetupModel::completeResume()
{
    QPointer<SetupModel> self(this);
    QPointer<Session> session(m_session);
    if (!session)
        co_return;
    const Phase phase = m_phase;
    const QString code = m_currencyCode;
    APIClient& api = m_api;
    setWorking(true);
    setError(std::nullopt);
    bool currencyFailed = false;
    std::optional<QString> failure;
    try {
        if (phase.needsCurrency) {
            currencyFailed = true;
            auto sending = api.completeSetupCurrency(code);
            co_await sending;
            currencyFailed = false;
            if (session)
                session->savePreferences([code](UserPreferencesDTO& preferences) { preferences.baseCurrency = code; });
        }
        if (phase.needsTags) {
            auto sending = api.post<APIClient::Empty>(
                QStringLiteral("/users/me/initial-setup/tags-complete"), APIClient::EmptyBody {});
            co_await sending;
        }
    } catch (const std::exception& error) {
        failure = Session::describe(error);
    }
    if (failure) {
        co_await stepFailed(self, session, *failure, currencyFailed);
        co_return;
    }
    // Stays empty when the reading fails, and resolvePhase() takes empty progress with a group as
    // done.
    std::optional<InitialSetupProgressDTO> progress;
    try {
        auto reading = api.get<InitialSetupProgressDTO>(QStringLiteral("/users/me/initial-setup"));
        progress = co_await reading;
    } catch (const std::exception&) {
        // Read as finished: the gate stops asking for set-up.
    }
    if (session)
        session->setSetupProgress(progress);
    if (!self)
        co_return;
    setPhase(Phase::done());
    setWorking(false);
}

// Accepts an invitation, then reports both set-up steps. A failed answer ends here with its
// message and leaves the phase alone. Once the answer is in, later failures no longer undo it:
// they only decide which steps the resume page opens.
QCoro::Task<> SetupModel::join(InvitationDTO invitation)
{
    QPointer<SetupModel> self(this);
    QPointer<Session> session(m_session);
    if (!session)
        co_return;
    // Locals, since the gate may leave the set-up (and drop this model) once the group is in.
    APIClient& api = m_api;
    const QString code = m_currencyCode;
    QPointer<InvitationsStore> store(&session->invitations());
    setWorking(true);
    // The store's error also holds earlier failures; only this answer's may show.
    store->clearError();
    co_await store->respond(invitation, true, false, *session);
    if (!store)
        co_return;
    if (store->error()) {
        const std::optional<QString> failure = store->error();
        // Cleared once copied, so the message is shown here and does not linger in the store.
        store->clearError();
        if (self) {
            setError(failure);
            setWorking(false);
        }
        co_return;
    }

    // The join stands; a step the service did not record is left for the resume page.
    std::optional<QString> failure;
    bool currencyOpen = false;
    bool tagsOpen = false;
    try {
        auto sending = api.completeSetupCurrency(code);
        co_await sending;
        // The service stored it as the base currency. Joining saves no
        // preferences, but the session's copy must not hold the old value
        // for the next save of another preference to write back.
        if (session)
            session->notePreferencesStored(
                [code](UserPreferencesDTO& preferences) { preferences.baseCurrency = code; });
    } catch (const std::exception& error) {
        currencyOpen = true;
        failure = Session::describe(error);
    }
    // A block of its own, so the tags step is tried even when the currency step failed. If only
    // the currency failed, the phase becomes resume(true, false).
    try {
        auto sending = api.post<APIClient::Empty>(
            QStringLiteral("/users/me/initial-setup/tags-complete"), APIClient::EmptyBody {});
        co_await sending;
    } catch (const std::exception& error) {
        tagsOpen = true;
        // The first failure is the one shown; a second does not replace it.
        if (!failure)
            failure = Session::describe(error);
    }
    if (!self)
        co_return;
    if (failure) {
        setError(failure);
        setPhase(Phase::resume(currencyOpen, tagsOpen));
    } else {
        setPhase(Phase::done());
    }
    setWorking(false);
    // Without a list of currencies the resume page would have an empty picker, so it is read again
    // if there is none.
    if (currencyOpen && session)
        co_await session->loadCurrenciesIfNone();
}

// Creates one tag in the active group and reloads. Without a session or an active group it does
// nothing. After the request only the guarded session is used, so the model may go meanwhile.
QCoro::Task<> SetupModel::createTag(QString name, TagKind kind)
{
    QPointer<Session> session(m_session);
    if (!session || !session->activeGroupID())
        co_return;
    const QString groupID = *session->activeGroupID();
    SaveTagRequest request;
    request.id = newID();
    request.groupId = groupID;
    request.name = name;
    request.icon = StarterTags::iconForNewTag(name);
    request.kind = kind;
    try {
        auto sending = m_api.post<QString>(groupPath(groupID) + QStringLiteral("/tags"), request);
        co_await sending;
    } catch (const std::exception&) {
        // The reload below shows the service's truth.
    }
    if (session)
        co_await session->loadGroupContext();
}

// Asks first whether deleting the tag would leave events without one. No such events and a count
// of 0 lead straight to deleteTag(); otherwise the signal hands the tag to the fuller dialogue.
QCoro::Task<> SetupModel::removeTag(TagDTO tag)
{
    QPointer<SetupModel> self(this);
    QPointer<Session> session(m_session);
    if (!session || !session->activeGroupID())
        co_return;
    const QString groupID = *session->activeGroupID();
    // Starts as true, so a failed check leads to the question and not to a silent deletion.
    bool onEvents = true;
    try {
        auto checking = m_api.deleteTagPreCheck(groupID, tag.id);
        const DeleteTagPreCheckResponse check = co_await checking;
        onEvents = check.hasOrphanedEvents || check.orphanedEventCount > 0;
    } catch (const std::exception&) {
        // Unknown: the full flow asks what to do with the events.
    }
    // The model itself is needed from here on, to send the signal or start the deletion.
    if (!self)
        co_return;
    if (onEvents)
        Q_EMIT tagDeleteFlowRequested(tag);
    else
        co_await deleteTag(std::move(tag));
}

// Deletes without asking, so the caller must have settled what happens to the events, as
// removeTag() does. The group's data is reloaded after success and failure alike.
QCoro::Task<> SetupModel::deleteTag(TagDTO tag)
{
    QPointer<Session> session(m_session);
    if (!session || !session->activeGroupID())
        co_return;
    const QString groupID = *session->activeGroupID();
    const DeleteTagRequest request { tag.id, groupID, QStringLiteral("delete"), std::nullopt };
    try {
        auto sending = m_api.del(groupPath(groupID) + QStringLiteral("/tags/") + PathEncoding::id(tag.id), request);
        co_await sending;
    } catch (const std::exception&) {
        // The reload below leaves the chip in place.
    }
    if (session)
        co_await session->loadGroupContext();
}

// Only sets the session's flag; the phase stays as it is, and nothing is sent from here.
void SetupModel::finish()
{
    if (m_session)
        m_session->setSetupFinished(true);
}

} // namespace pennafor
