/*
 * Holds the state of the event form, from its first values to the stored event. seed() fills the
 * fields from the target, setters change them and emit changed, and the const methods work out
 * validity, summaries and suggestions from the fields on demand. save() turns the form into a
 * request, writes the event first and its photo changes second, then tells the rest of the app.
 * The asynchronous methods keep a QPointer to the model and test it after waiting, because the
 * model may be destroyed meanwhile.
 */
#include "features/EventEditor/EventEditorModel.h"

#include "core/attachments/AttachmentImages.h"

#include "core/AmountExpression.h"
#include "core/AppNotices.h"
#include "core/Format.h"
#include "core/SubjectQuality.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/api/APIError.h"
#include "core/api/CreateOnce.h"
#include "core/session/Session.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pennafor {

// Leaves the form unfilled; seed() has to run before the fields mean anything. The session is held
// by reference and must outlive the model.
EventEditorModel::EventEditorModel(Session& session, EventEditorTarget target, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_target(std::move(target))
{
    // Connected before any view, so views read the state after this check.
    connect(this, &EventEditorModel::changed, this, &EventEditorModel::followBannerSubject);
}

// A stored value that matches no known system falls back to metric.
MeasurementSystem EventEditorModel::measurementSystem() const
{
    return enumFromRaw<MeasurementSystem>(m_session.measurementSystemRaw()).value_or(MeasurementSystem::metric);
}

// For an edit or a duplicate the group comes from the event. After a successful create the target
// becomes an edit, so the group then comes from the saved event.
QString EventEditorModel::groupID() const
{
    return m_target.kind == EventEditorTarget::Kind::Create ? m_target.groupID : m_target.event.groupId;
}

// The baselines are taken once the fields are filled; taken earlier, they would differ from the
// form before the user touched it.
void EventEditorModel::seed()
{
    switch (m_target.kind) {
    case EventEditorTarget::Kind::Edit:
        seedFromEvent(m_target.event, false);
        break;
    case EventEditorTarget::Kind::Duplicate:
        seedFromEvent(m_target.event, true);
        break;
    case EventEditorTarget::Kind::Create:
        seedFromCreate();
        break;
    }
    // An event already dated ahead keeps its day: with today the 10th and the event on the 15th,
    // the limit is the 15th, otherwise it is today.
    m_latestDay = std::max(QDate::currentDate(), m_date);
    m_seededMeasures = m_measures;
    m_seededState = currentState();
    m_seededSubject = m_subject;
    Q_EMIT changed();
}

// Shared by edit and duplicate. A duplicate starts without the original's attachments and is dated
// today; the other fields are filled the same way.
void EventEditorModel::seedFromEvent(const EventDTO& e, bool duplicate)
{
    if (!duplicate)
        m_existingAttachments = e.attachments.value_or(QList<AttachmentDTO> {});
    m_subject = e.subject;
    // The sign lives in m_isExpense and the text holds the magnitude, so -12 becomes an expense of
    // 12. signedAmount() puts the two together again.
    m_isExpense = e.amount < 0;
    m_amountText = Format::editableAmount(std::abs(e.amount), m_session.currencyDecimals(e.transactionAccountId));
    m_date = Format::wireDay().day(e.forDate).value_or(QDate::currentDate());
    m_accountID = e.transactionAccountId;
    m_notes = e.notes;
    m_isHidden = e.isHidden;
    m_selectedTags = QSet<QString>(e.tags.begin(), e.tags.end());
    m_measures = Measures::draft(e.measures, measurementSystem());
    m_discount = {};
    if (e.discountPercent && *e.discountPercent > 0) {
        // Shown to two decimals: 33.3333 becomes 3333.33, rounds to 3333 and reads 33.33.
        const double rounded = std::round(*e.discountPercent * 100) / 100; // std::round ties away from zero
        m_discount.text = Measures::inputText(rounded);
    }
    // Kept beside the editable draft because save() gives both to the edit request.
    m_seededDiscount = m_discount;
    if (duplicate)
        m_date = QDate::currentDate();
    m_focus = Field::subject;
}

// Applies the optional seed in steps, so a seed may bring just a date or tags and leave the rest
// of the form blank.
void EventEditorModel::seedFromCreate()
{
    m_accountID = m_target.accountID;
    m_focus = Field::subject;
    if (!m_target.seed)
        return;
    const EventEditorSeed& s = *m_target.seed;
    if (s.forDate) {
        // A day that cannot be read leaves m_date as it was.
        if (auto day = Format::wireDay().day(*s.forDate))
            m_date = *day;
    }
    if (!s.tags.isEmpty())
        m_selectedTags = QSet<QString>(s.tags.begin(), s.tags.end());
    // With neither a subject nor an amount, the account and sign have nothing to describe, and the
    // focus stays on the subject.
    if (s.subject.isEmpty() && s.amount == 0)
        return;
    m_subject = s.subject;
    m_isExpense = s.amount < 0;
    if (s.accountID) {
        const auto active = m_session.activeAccounts();
        // The seed's account is taken only when it is among the active ones; otherwise the
        // target's account stays.
        if (std::any_of(active.begin(), active.end(), [&](const auto& a) { return a.id == *s.accountID; }))
            m_accountID = *s.accountID;
    }
    // Comes after the account choice because decimals() depends on m_accountID.
    m_amountText = Format::editableAmount(std::abs(s.amount), decimals());
    m_focus = Field::amount;
}

void EventEditorModel::setSubject(const QString& text)
{
    // A text that grew by a character takes its capital; one whose first
    // letter was replaced by a small one, or that got shorter, stays as typed.
    // Characters as the user sees them: an emoji or an accent typed counts once.
    const QString capital = TextRules::withCapitalFirst(text);
    // Typing "m" into an empty field goes from 0 characters to 1 and gives "M"; replacing the
    // first letter of "Milk" to get "milk" keeps 4 characters and is left alone.
    const bool takesCapital = capital != text && TextRules::characterCount(text) > TextRules::characterCount(m_subject);
    m_subject = takesCapital ? capital : text;
    // Typing makes the hint possible and brings back suggestions that were dismissed for the
    // earlier text.
    m_subjectTyped = true;
    m_suggestionsDismissed = false;
    Q_EMIT changed();
}

void EventEditorModel::setAmountText(const QString& text)
{
    m_amountText = text;
    Q_EMIT changed();
}

void EventEditorModel::setExpense(bool expense)
{
    m_isExpense = expense;
    Q_EMIT changed();
}

// A later day is pulled back to the limit without a message; earlier days have no limit here.
void EventEditorModel::setDate(QDate date)
{
    m_date = std::min(date, latestDay());
    Q_EMIT changed();
}

void EventEditorModel::setAccountID(const QString& id)
{
    m_accountID = id;
    Q_EMIT changed();
}

void EventEditorModel::setNotes(const QString& text)
{
    // Cut by character, as the user counts them, never inside one.
    m_notes = TextRules::firstCharacters(text, notesLimit);
    Q_EMIT changed();
}

void EventEditorModel::setHidden(bool hidden)
{
    m_isHidden = hidden;
    Q_EMIT changed();
}

void EventEditorModel::setSelectedTags(const QSet<QString>& tags)
{
    m_selectedTags = tags;
    Q_EMIT changed();
}

// The draft is stored as typed, even when it cannot be read; isValid() and detailsHaveError()
// judge it later.
void EventEditorModel::setMeasuresDraft(const MeasuresDraft& draft)
{
    m_measures = draft;
    Q_EMIT changed();
}

void EventEditorModel::setDiscountDraft(const Discount::Draft& draft)
{
    m_discount = draft;
    Q_EMIT changed();
}

void EventEditorModel::dismissSubjectHint()
{
    m_subjectHintDismissed = true;
    Q_EMIT changed();
}

// Needs typed text, so a subject that was seeded or taken from a suggestion does not bring up the
// hint.
bool EventEditorModel::showsSubjectHint() const
{
    return m_subjectTyped && !m_subjectHintDismissed && SubjectQuality::looksLikeItemList(m_subject);
}

// The subject goes on a new line after existing notes: notes "a" and subject "b" give "a", a line
// break, then "b". The character limit applies to the joined text. A blank subject adds nothing
// but is still cleared.
void EventEditorModel::moveSubjectToNotes()
{
    const QString t = TextRules::trimHorizontal(m_subject);
    if (!t.isEmpty())
        m_notes = TextRules::firstCharacters(m_notes.isEmpty() ? t : m_notes + QLatin1Char('\n') + t, notesLimit);
    m_subject.clear();
    m_subjectTyped = false;
    m_focus = Field::subject;
    Q_EMIT focusMoved();
    Q_EMIT changed();
}

// Only marks the attachment. The server deletes it during save(), after the event itself is
// written, so leaving the form without saving loses nothing.
void EventEditorModel::removeAttachment(const QString& id)
{
    m_removedAttachmentIDs.insert(id);
    Q_EMIT changed();
}

void EventEditorModel::addPendingImage(const QByteArray& jpeg)
{
    m_pendingImages.append(jpeg);
    Q_EMIT changed();
}

// Counts what would remain after saving: 3 stored, 1 marked for removal and 2 pending give 4.
int EventEditorModel::attachmentCount() const
{
    qsizetype kept = 0;
    for (const AttachmentDTO& a : m_existingAttachments)
        kept += m_removedAttachmentIDs.contains(a.id) ? 0 : 1;
    return int(kept + m_pendingImages.size());
}

// Returns false without a message when no more photos may be added, and with an error when the
// file cannot be read. Success queues the JPEG for upload during save().
bool EventEditorModel::addPhotoFile(const QString& path)
{
    if (!canAddPhoto())
        return false;
    const std::optional<QByteArray> jpeg = AttachmentImages::preparedJPEG(path, 2000);
    if (!jpeg) {
        setError(tr("That file couldn't be read as an image."));
        return false;
    }
    addPendingImage(*jpeg);
    return true;
}

void EventEditorModel::removePendingImage(int index)
{
    // An index that no longer matches the list is ignored.
    if (index < 0 || index >= m_pendingImages.size())
        return;
    m_pendingImages.removeAt(index);
    Q_EMIT changed();
}

// A QSet has no fixed order, so the tags are sorted; without that, two equal selections could
// compare as different. Photos enter as counts, not as contents.
EventEditorSnapshot EventEditorModel::currentState() const
{
    QStringList tags(m_selectedTags.begin(), m_selectedTags.end());
    tags.sort();
    return { m_subject, m_amountText, m_isExpense, m_date, m_accountID, m_notes, m_isHidden, tags,
        m_pendingImages.size(), m_removedAttachmentIDs.size(), m_measures, m_discount };
}

// Follows the chosen account, so switching accounts can change how the same amount text is read.
int EventEditorModel::decimals() const
{
    return m_session.currencyDecimals(m_accountID);
}

std::optional<QString> EventEditorModel::currencyCode() const
{
    return m_session.currencyCode(m_accountID);
}

// Text that cannot be read counts as 0. The magnitude is taken before the sign is applied, so the
// expense switch alone decides the direction.
double EventEditorModel::signedAmount() const
{
    const double magnitude = std::abs(AmountExpression::read(m_amountText, decimals()).value.value_or(0));
    return m_isExpense ? -magnitude : magnitude;
}

// Passes when the subject is not blank, the amount is readable, nonzero and within bounds, an
// account and at least one tag are chosen, and the measures and discount read without error. Empty
// checks come first, and the first failure ends the test.
bool EventEditorModel::isValid() const
{
    if (TextRules::trimHorizontal(m_subject).isEmpty())
        return false;
    const auto value = AmountExpression::read(m_amountText, decimals()).value;
    if (!value || *value == 0 || !AmountExpression::withinBound(*value))
        return false;
    if (m_accountID.isEmpty())
        return false;
    if (m_selectedTags.isEmpty())
        return false;
    if (Measures::read(m_measures).errors.any())
        return false;
    return !Discount::read(m_discount).error;
}

// Gives a result only for text with an operator: "12+3" has one, while a plain "12" yields
// nothing, so there is nothing to apply.
std::optional<QString> EventEditorModel::expressionResult() const
{
    const auto reading = AmountExpression::read(m_amountText, decimals());
    return reading.hasOperator ? reading.text : std::nullopt;
}

void EventEditorModel::applyExpressionResult()
{
    if (auto result = expressionResult())
        setAmountText(*result);
}

bool EventEditorModel::detailsHaveError() const
{
    return Measures::read(m_measures).errors.any() || Discount::read(m_discount).error.has_value();
}

QString EventEditorModel::detailsSummary() const
{
    QStringList parts;
    const QString measures = Measures::format(Measures::read(m_measures).measures, measurementSystem());
    if (!measures.isEmpty())
        parts << measures;
    const auto discount = Discount::read(m_discount);
    // A discount with an error is left out, while the measures that could be read still show.
    if (!discount.error) {
        const QString label = Discount::discountedLabel(Discount::percent(discount.discount, signedAmount()));
        if (!label.isEmpty())
            parts << label;
    }
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<> EventEditorModel::loadSuggestions()
{
    // Copied before waiting, since the target may change while the request runs.
    const QString group = groupID();
    if (group.isEmpty())
        co_return;
    QPointer<EventEditorModel> self(this);
    QList<SubjectSuggestionDTO> loaded;
    try {
        loaded = co_await m_session.api().subjectSuggestions(group);
    } catch (const std::exception&) {
        // no suggestions, no message
    }
    // A failed request arrives here as an empty list, which replaces the earlier suggestions.
    if (self)
        setSuggestions(std::move(loaded));
}

// The normalized subjects are built before the list is moved into the index. They keep the same
// order, and tagSuggestion() relies on that when it pairs the two by position.
void EventEditorModel::setSuggestions(QList<SubjectSuggestionDTO> suggestions)
{
    m_normalizedSubjects.clear();
    for (const auto& s : suggestions)
        m_normalizedSubjects << FuzzySearch::normalize(s.subject);
    m_suggestions = FuzzySearch::Index<SubjectSuggestionDTO>(
        std::move(suggestions), [](const SubjectSuggestionDTO& s) { return s.subject; });
    Q_EMIT changed();
}

// Keeps the order of the filter and stops at 8. A suggestion equal to the typed subject after
// normalizing is skipped, since choosing it would not change the subject, and it does not use up
// one of the 8 places.
QList<SubjectSuggestionDTO> EventEditorModel::visibleSuggestions() const
{
    const QString typed = FuzzySearch::normalize(m_subject);
    QList<SubjectSuggestionDTO> visible;
    for (const auto& s : m_suggestions.filter(m_subject)) {
        if (FuzzySearch::normalize(s.subject) == typed)
            continue;
        visible.append(s);
        if (visible.size() == 8)
            break;
    }
    return visible;
}

// While an edited event still has the subject it opened with, the list stays closed. Otherwise it
// needs focus, at least two characters and something to show.
bool EventEditorModel::suggestionsShown(bool subjectHasFocus) const
{
    if (m_target.kind == EventEditorTarget::Kind::Edit
        && FuzzySearch::normalize(m_subject) == FuzzySearch::normalize(m_seededSubject))
        return false;
    if (m_suggestionsDismissed || !subjectHasFocus || TextRules::characterCount(m_subject) < 2)
        return false;
    return !visibleSuggestions().isEmpty();
}

void EventEditorModel::dismissSuggestions()
{
    m_suggestionsDismissed = true;
    Q_EMIT changed();
}

// Replaces the subject but fills the amount and tags only where they are empty, so what the user
// already entered survives. An existing event also keeps its account.
void EventEditorModel::applySuggestion(const SubjectSuggestionDTO& s)
{
    m_subject = s.subject;
    m_subjectTyped = false;
    if (m_target.kind != EventEditorTarget::Kind::Edit) {
        const auto active = m_session.activeAccounts();
        // The account is settled before the amount is formatted, because the number of decimals
        // follows it. An account that is no longer active is not selected.
        if (std::any_of(active.begin(), active.end(), [&](const auto& a) { return a.id == s.transactionAccountId; }))
            m_accountID = s.transactionAccountId;
    }
    if (m_amountText.isEmpty()) {
        m_isExpense = s.amount < 0;
        m_amountText = Format::editableAmount(std::abs(s.amount), decimals());
    }
    if (m_selectedTags.isEmpty())
        m_selectedTags = QSet<QString>(s.tagIds.begin(), s.tagIds.end());
    m_suggestionsDismissed = true;
    m_focus = Field::amount;
    Q_EMIT focusMoved();
    Q_EMIT changed();
}

void EventEditorModel::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    Q_EMIT changed();
}

// The amount arrives as read from the text, with its direction passed separately in isIncome.
EventFormValues EventEditorModel::formValues(double amount) const
{
    EventFormValues f;
    f.groupId = groupID();
    f.transactionAccountId = m_accountID;
    f.day = m_date;
    f.subject = m_subject;
    f.amount = amount;
    f.isIncome = !m_isExpense;
    f.notes = m_notes;
    f.isHidden = m_isHidden;
    f.tags = QStringList(m_selectedTags.begin(), m_selectedTags.end());
    // Each untouched input stands for the value the form opened with (an
    // edited or duplicated event's), not for the rounded text it shows.
    if (m_target.kind == EventEditorTarget::Kind::Create)
        f.measures = Measures::read(m_measures).measures;
    else
        f.measures = Measures::readKeepingUntouched(m_measures, m_seededMeasures, m_target.event.measures).measures;
    // Both the typed draft and its reading go along; save() later takes the draft as the new
    // discount baseline.
    f.discountDraft = m_discount;
    f.discount = Discount::read(m_discount).discount;
    return f;
}

// Builds the event as it should look once the request is stored, so the app has one to show
// without asking the server. An edit keeps the original's author, creation time and receipt scan;
// a new event gets the current user and time.
EventDTO EventEditorModel::assembled(const CreateEventRequest& r) const
{
    const bool edit = m_target.kind == EventEditorTarget::Kind::Edit;
    const bool duplicate = m_target.kind == EventEditorTarget::Kind::Duplicate;
    const EventDTO& original = m_target.event;
    EventDTO e;
    e.id = r.id;
    e.userId = edit ? original.userId : (m_session.user() ? m_session.user()->id : QString());
    e.groupId = r.groupId;
    e.transactionAccountId = r.transactionAccountId;
    e.forDate = r.forDate;
    e.createdOn = edit ? original.createdOn : QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    e.subject = r.subject;
    e.amount = r.amount;
    e.notes = r.notes;
    e.tags = r.tags;
    e.isHidden = r.isHidden;
    if (!m_existingAttachments.isEmpty())
        e.attachments = m_existingAttachments;
    if (edit)
        e.receiptScanId = original.receiptScanId;
    // On an edit an absent key means unchanged: the event keeps its measures.
    e.measures = edit && !r.measures ? original.measures : r.measures;
    // Measures with no quantity, weight or volume are the same as none, so the empty object is
    // dropped.
    if (e.measures && !e.measures->quantity && !e.measures->weightGrams && !e.measures->volumeMl)
        e.measures.reset();
    if (duplicate || edit)
        e.location = original.location;
    // An edit request without a discount leaves the stored percentage as it was; otherwise the
    // percentage is worked out from the request's discount and amount.
    if (edit && !r.discount)
        e.discountPercent = original.discountPercent;
    else
        e.discountPercent = Discount::percent(r.discount, r.amount);
    return e;
}

// Checks just the amount's reading and bounds and the group, so callers need isValid() for the
// other rules. The event is written before its photos, since attachments are addressed by event
// id. A failed event write stops here with the form still open, while a failed photo leaves the
// event saved and reports the failure.
QCoro::Task<> EventEditorModel::save(std::function<void(const EventDTO&)> onSave, std::function<void()> dismiss)
{
    const auto amount = AmountExpression::read(m_amountText, decimals()).value;
    if (!amount || !AmountExpression::withinBound(*amount))
        co_return;
    const QString group = groupID();
    if (group.isEmpty())
        co_return;
    m_isSaving = true;
    setError(std::nullopt);

    // Taken before the first wait: the user may go on typing while the request runs, and the later
    // baselines must match what was sent.
    const EventFormValues form = formValues(*amount);
    const MeasuresDraft sentMeasures = m_measures;
    CreateEventRequest request;
    switch (m_target.kind) {
    case EventEditorTarget::Kind::Create:
        request = CreateEventRequest::create(form, newEventID());
        break;
    case EventEditorTarget::Kind::Duplicate:
        request = CreateEventRequest::duplicate(form, m_target.event, newEventID());
        break;
    case EventEditorTarget::Kind::Edit:
        request = CreateEventRequest::edit(form, m_target.event, m_seededDiscount);
        break;
    }
    // Remembered now because the target turns into an edit below, while the broadcast at the end
    // still has to know that the event is new.
    const bool creating = m_target.kind != EventEditorTarget::Kind::Edit;
    EventDTO saved = assembled(request);
    APIClient& api = m_session.api();
    QPointer<EventEditorModel> self(this);
    try {
        // Both lambdas refer to locals of this coroutine, so they must be awaited before it ends,
        // as they are here.
        const auto post
            = [&api, &request] { return api.post<QString>(QStringLiteral("/transactions"), request.toJson()); };
        // What an earlier try stored may hold the form as it was then: all of it is written again.
        const auto overwrite = [&api, &request] {
            return api.put(QStringLiteral("/transactions"), CreateEventRequest::overwriting(request).toJson());
        };
        if (creating)
            co_await createOnce(post, overwrite);
        else
            co_await api.put(QStringLiteral("/transactions"), request.toJson());
    } catch (const std::exception& error) {
        if (self) {
            m_isSaving = false;
            setError(Session::describe(error));
        }
        co_return;
    }
    if (!self)
        co_return;
    // From here the event exists: a retry must change it, never add a second one.
    m_target = EventEditorTarget::edit(saved);
    // A further save now compares with what was just sent, not with what the form opened with.
    m_seededDiscount = form.discountDraft;
    m_seededMeasures = sentMeasures;

    // Copies, because the loops take finished entries out of the members while walking these
    // lists, and the user may change the members between waits.
    const QSet<QString> removed = m_removedAttachmentIDs;
    const QList<QByteArray> pending = m_pendingImages;
    const bool photosChanged = !removed.isEmpty() || !pending.isEmpty();
    std::optional<QString> photoFailure;
    // One failure does not stop the rest. An id leaves the member set once its deletion succeeds,
    // so a failed one is tried again on the next save.
    for (const QString& id : removed) {
        try {
            co_await api.deleteAttachment(request.groupId, request.id, id);
            if (!self)
                co_return;
            m_removedAttachmentIDs.remove(id);
            m_existingAttachments.removeIf([&](const AttachmentDTO& a) { return a.id == id; });
        } catch (const std::exception& error) {
            photoFailure = Session::describe(error);
        }
        if (!self)
            co_return;
    }
    for (const QByteArray& jpeg : pending) {
        try {
            co_await api.uploadAttachment(request.groupId, request.id, jpeg);
            if (!self)
                co_return;
            // Removed by content and not by position, as positions may have shifted during the
            // upload; of two identical images one goes at a time.
            m_pendingImages.removeOne(jpeg);
        } catch (const std::exception& error) {
            photoFailure = Session::describe(error);
        }
        if (!self)
            co_return;
    }
    // Of several failures the last one is shown. Setting the error also keeps the form from being
    // dismissed below, so the user can retry the photo.
    if (photoFailure)
        m_error = tr("Saved, but a photo failed: ") + *photoFailure;
    // Uploaded photos are known to the server and not to the assembled event, so the event is read
    // again. If that fails, the assembled one is used.
    if (photosChanged) {
        try {
            EventDTO read = co_await api.event(request.id);
            saved = read;
        } catch (const std::exception&) {
            // the assembled event stands in
        }
        if (!self)
            co_return;
        m_existingAttachments = saved.attachments.value_or(m_existingAttachments);
        m_target = EventEditorTarget::edit(saved);
    }
    // The hub does not tell this window of its own change: the app tells itself.
    AppNotices::instance().postDomain(creating
            ? DomainBroadcast::eventCreated(saved)
            : DomainBroadcast::changedHere(DomainEventType::EventUpdated, request.groupId, saved));
    // The callback may close the form and destroy the model, so self is tested again before a
    // member is touched; the same goes for dismiss.
    if (onSave)
        onSave(saved);
    if (!self)
        co_return;
    if (!m_error && dismiss)
        dismiss();
    if (!self)
        co_return;
    m_isSaving = false;
    Q_EMIT changed();
}

// Finds the first suggestion whose normalized subject equals the typed one and that has tags. A
// match without tags is passed over, and an empty subject matches nothing.
std::optional<SubjectSuggestionDTO> EventEditorModel::tagSuggestion() const
{
    const QString typed = FuzzySearch::normalize(m_subject);
    if (typed.isEmpty())
        return std::nullopt;
    const auto& all = m_suggestions.items();
    for (qsizetype i = 0; i < all.size() && i < m_normalizedSubjects.size(); ++i) {
        if (m_normalizedSubjects[i] == typed && !all[i].tagIds.isEmpty())
            return all[i];
    }
    return std::nullopt;
}

bool EventEditorModel::tagFlavoursEnabled() const
{
    const auto& preferences = m_session.preferences();
    return preferences && preferences->tagFlavoursEnabled.value_or(false);
}

// With flavours off, the banner has nothing to offer once the selected tags equal the remembered
// ones; the comparison is between sets, so order does not matter. With flavours on it stays, as a
// way to open them.
bool EventEditorModel::showTagBanner(const SubjectSuggestionDTO& suggestion) const
{
    const QSet<QString> remembered(suggestion.tagIds.begin(), suggestion.tagIds.end());
    return remembered != m_selectedTags || tagFlavoursEnabled();
}

void EventEditorModel::useSuggestionTags()
{
    const auto suggestion = tagSuggestion();
    if (suggestion)
        setSelectedTags(QSet<QString>(suggestion->tagIds.begin(), suggestion->tagIds.end()));
}

// The panel shows as open before loading starts. Emitting changed also runs followBannerSubject(),
// which may close it again, so the flag is read once more before the request.
void EventEditorModel::toggleFlavours()
{
    m_flavoursOpen = !m_flavoursOpen;
    Q_EMIT changed();
    if (m_flavoursOpen)
        loadFlavours();
}

// Runs on every changed signal and emits none itself, so it cannot loop. While the banner's
// subject stays the same nothing is reset, and other edits leave an open panel alone. Clearing the
// asked-for subject makes a reply still on its way count as outdated.
void EventEditorModel::followBannerSubject()
{
    const auto suggestion = tagSuggestion();
    const std::optional<QString> subject = suggestion ? std::optional<QString>(suggestion->subject) : std::nullopt;
    if (subject == m_bannerSubject)
        return;
    m_bannerSubject = subject;
    m_flavours.reset();
    m_flavoursOpen = false;
    m_flavoursLoading = false;
    m_flavoursAskedFor.reset();
}

// An answer is kept until the banner's subject changes, and an empty list counts as an answer. A
// failed request is stored the same way, so reopening the panel does not ask again.
QCoro::Task<> EventEditorModel::loadFlavours()
{
    if (m_flavours)
        co_return;
    const auto suggestion = tagSuggestion();
    const QString group = groupID();
    if (group.isEmpty() || !suggestion)
        co_return;
    // Reopening while the same request runs sends nothing new.
    if (m_flavoursLoading && m_flavoursAskedFor == suggestion->subject)
        co_return;
    const QString subject = suggestion->subject;
    m_flavoursLoading = true;
    // Marks which request is current: if the subject moves from A to B while A is loading, the
    // reply for A no longer matches and is ignored.
    m_flavoursAskedFor = subject;
    Q_EMIT changed();
    QPointer<EventEditorModel> self(this);
    QList<TagFlavourDTO> loaded;
    try {
        loaded = co_await m_session.api().tagFlavours(group, subject);
    } catch (const std::exception&) {
        // shown like an empty answer
    }
    // A reply for a suggestion that is no longer the banner's is dropped.
    if (!self || m_flavoursAskedFor != subject)
        co_return;
    m_flavoursAskedFor.reset();
    m_flavoursLoading = false;
    m_flavours = std::move(loaded);
    Q_EMIT changed();
}

void EventEditorModel::applyFlavour(const TagFlavourDTO& flavour)
{
    // Closed before the tags are set, so the changed signal that follows shows both at once.
    m_flavoursOpen = false;
    setSelectedTags(QSet<QString>(flavour.tagIds.begin(), flavour.tagIds.end()));
}

QString EventEditorModel::newEventID()
{
    // Kept across retries, so a create whose reply was lost is not stored twice.
    if (!m_newEventID)
        m_newEventID = CreateEventRequest::newId();
    return *m_newEventID;
}

// Before seed() has run there is no stored limit, and today is used.
QDate EventEditorModel::latestDay() const
{
    return m_latestDay.isValid() ? m_latestDay : QDate::currentDate();
}

} // namespace pennafor
