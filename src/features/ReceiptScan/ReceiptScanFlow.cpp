/*
 * Carries a receipt from its photos to saved events, with `m_step` deciding what may happen next.
 * A new scan goes through send(), where the service's answer becomes a draft, then through summary
 * and review to save(); a batch saved before enters at the review through loadBatch() and leaves
 * through saveBatch(). The draft is the shared state that the editing, checking and saving work
 * on, and signals tell the sheet what changed. The flow can be destroyed while a request is out,
 * so its coroutines hold the service themselves and check a QPointer to the flow after a wait
 * before they touch it again.
 */
#include "features/ReceiptScan/ReceiptScanFlow.h"

#include "core/Format.h"
#include "core/api/APIError.h"
#include "core/receipts/ReceiptPhotos.h"
#include "core/receipts/ReceiptReviewFlags.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace pennafor {

namespace {

// Only marked for translation here; text() looks it up at each use, so it follows the language set
// at that time.
const char* kGeneric = QT_TRANSLATE_NOOP("ReceiptScanFlow", "Something went wrong. Try again.");

/// One translation context for every text of the flow.
QString text(const char* source)
{
    return QCoreApplication::translate("ReceiptScanFlow", source);
}

/// The service's message for an APIError, the generic text for anything else.
QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e.message();
    } catch (...) {
        return text(kGeneric);
    }
}

// An exception_ptr doesn't show its type, so the error is thrown again and caught. The pointer
// must not be null. The copy lets callers read status and code outside a catch block.
std::optional<APIError> apiErrorOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

/// The events as committed, for the feed when they cannot be read back.
QList<EventDTO> eventsOf(
    const ReceiptScanCommitRequest& request, const QString& scanID, const QString& userID, const QString& createdOn)
{
    QList<EventDTO> events;
    for (const ReceiptCommitEventRequest& r : request.events) {
        EventDTO e;
        e.id = r.id;
        e.userId = userID;
        e.groupId = request.groupId;
        e.transactionAccountId = r.transactionAccountId;
        e.forDate = r.forDate;
        e.createdOn = createdOn;
        e.subject = r.subject;
        // An amount left out of the request becomes 0 here, whereas updated() keeps the earlier
        // amount.
        e.amount = r.amount.value_or(0);
        e.notes = r.notes;
        e.tags = r.tags;
        e.isHidden = r.isHidden;
        e.receiptScanId = scanID;
        e.measures = r.measures;
        e.discountPercent = r.discountPercent;
        events.append(e);
    }
    return events;
}

/// The saved event with the request's changes: absent measures keep, empty
/// ones clear, an absent discount keeps.
EventDTO updated(EventDTO old, const ReceiptCommitEventRequest& r)
{
    old.transactionAccountId = r.transactionAccountId;
    old.forDate = r.forDate;
    old.subject = r.subject;
    // With 12.5 saved and no amount sent, the event stays at 12.5. The fields assigned without a
    // check are always taken from the request.
    if (r.amount)
        old.amount = *r.amount;
    old.notes = r.notes;
    old.tags = r.tags;
    old.isHidden = r.isHidden;
    if (r.measures)
        old.measures = r.measures->isEmpty() ? std::nullopt : r.measures;
    if (r.discountPercent)
        old.discountPercent = r.discountPercent;
    return old;
}

/// The scan's saved events when the batch holds those of `request`; none when
/// it does not or cannot be read.
QCoro::Task<std::optional<QList<EventDTO>>> committedEvents(
    std::shared_ptr<ReceiptScanService> service, QString scanID, ReceiptScanCommitRequest request)
{
    // The parameters are taken by value, so the coroutine owns them across the wait whatever
    // becomes of its caller.
    QList<EventDTO> events;
    try {
        events = (co_await service->batch(scanID)).events;
    } catch (...) {
        co_return std::nullopt;
    }
    // One shared id is enough, and letter case does not count. A batch that holds only other
    // events gives none, and so does a request without events.
    const bool holdsRequest
        = std::any_of(request.events.begin(), request.events.end(), [&](const ReceiptCommitEventRequest& sent) {
              return std::any_of(events.begin(), events.end(),
                  [&](const EventDTO& e) { return e.id.compare(sent.id, Qt::CaseInsensitive) == 0; });
          });
    if (!holdsRequest)
        co_return std::nullopt;
    co_return events;
}

} // namespace

// Begins at Photos in either mode; for a batch, loadBatch() moves on to the review. The day and
// the photo reading go through `m_today` and `m_prepare`, not through direct calls.
ReceiptScanFlow::ReceiptScanFlow(ReceiptScanMode mode, std::shared_ptr<ReceiptScanService> service, QObject* parent)
    : QObject(parent)
    , m_mode(std::move(mode))
    , m_service(std::move(service))
    , m_today([] { return Format::wireDay().format(QDate::currentDate()); })
    , m_prepare(&ReceiptPhotos::prepare)
    , m_step(ReceiptScanStep::of(ReceiptScanStep::Kind::Photos))
{ }

ReceiptScanFlow::~ReceiptScanFlow() = default;

// ---- State helpers

bool ReceiptScanFlow::canDismiss() const
{
    return m_step.kind != ReceiptScanStep::Kind::Sending && !m_step.isSaving();
}

void ReceiptScanFlow::setStep(ReceiptScanStep step)
{
    if (m_step == step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

// There is one alert at a time, and a new one replaces it. The signal goes out even when the text
// is the same.
void ReceiptScanFlow::setAlert(ReceiptScanAlert::Kind kind, const QString& title, const QString& message)
{
    m_alert = ReceiptScanAlert { kind, title, message };
    Q_EMIT alertChanged();
}

// Drops the result and the draft when the attempt no longer counts as answered, so that they don't
// outlive the photos they were read from. The methods that change the photos call it after the
// change.
void ReceiptScanFlow::clearUnanswered()
{
    if (m_attempt.answered || (!m_result && !m_draft))
        return;
    m_result.reset();
    m_draft.reset();
    Q_EMIT draftChanged();
}

QString ReceiptScanFlow::today() const
{
    return m_today();
}

SessionCurrencies ReceiptScanFlow::lookup() const
{
    // Built anew from the service's present lists, so a list loaded later counts at the next call.
    return SessionCurrencies(m_service->accounts(), m_service->currencies());
}

// ---- Derived

QString ReceiptScanFlow::groupName() const
{
    const QList<GroupDTO> groups = m_service->groups();
    for (const GroupDTO& group : groups) {
        if (group.id == m_mode.groupID)
            return group.name;
    }
    return {};
}

std::optional<QString> ReceiptScanFlow::receiptCurrencyID() const
{
    if (!m_draft)
        return std::nullopt;
    // The proposal's currency counts only if the draft has no receipt currency and the proposal
    // has a name. With no receipt currency and a named proposal in EUR, the result is the id of
    // the EUR entry, or none if the list lacks it. A code that is present but empty gives none
    // without trying the proposal.
    std::optional<QString> code = m_draft->receiptCurrency;
    if (!code && m_draft->proposalName)
        code = m_draft->proposalCurrency;
    if (!code || code->isEmpty())
        return std::nullopt;
    const QList<CurrencyDTO> currencies = m_service->currencies();
    for (const CurrencyDTO& currency : currencies) {
        if (currency.code == *code)
            return currency.id;
    }
    return std::nullopt;
}

ReceiptScanFlow::LanguageChange ReceiptScanFlow::languageChange()
{
    // The invisible U+2060 marks the gap between the two pieces, so a translation must keep it.
    // Without the mark the whole text lands in the first piece and the second is empty.
    const QStringList pieces = text("Prefer another language? Change it in \u2060.").split(QChar(0x2060));
    return { pieces.value(0), pieces.value(1) };
}

std::optional<ReceiptScanBatchUpdateRequest> ReceiptScanFlow::currentBatchRequest() const
{
    if (!m_draft)
        return std::nullopt;
    return m_draft->batchUpdateRequest(lookup());
}

bool ReceiptScanFlow::batchChanged() const
{
    if (!m_draft || !m_savedBaseline)
        return false;
    const auto request = currentBatchRequest();
    if (!request)
        return false;
    // Compares what would be sent, not which fields were touched: an edit that is undone gives the
    // same request again and does not count as a change.
    return ReceiptDraft::canonical(*request) != *m_savedBaseline;
}

QString ReceiptScanFlow::deletionsTitle() const
{
    const qsizetype n = m_draft && m_draft->deletedEventIds ? m_draft->deletedEventIds->size() : 0;
    return text("Delete %1 events?").arg(n);
}

QString ReceiptScanFlow::deletionsBody() const
{
    const qsizetype n = m_draft && m_draft->deletedEventIds ? m_draft->deletedEventIds->size() : 0;
    return text("The %1 events you removed from this receipt will be deleted. This can't be undone.").arg(n);
}

// ---- Photos

void ReceiptScanFlow::addPhotos(const QList<QUrl>& files)
{
    // The photos being read stay as they are until the answer is in.
    if (m_step.kind == ReceiptScanStep::Kind::Sending)
        return;
    QList<ReceiptSegment> prepared;
    for (const QUrl& file : files) {
        // Counts the photos held and those just prepared. With one place left and three readable
        // files, the first is taken and the others are skipped without being read or raising an
        // alert. An unreadable file uses up no place.
        if (m_attempt.segments.size() + prepared.size() >= ReceiptScanAttempt::kMaxPhotos)
            continue;
        std::optional<ReceiptSegment> segment;
        // A file that isn't local leaves `segment` empty and is reported like an unreadable one.
        if (file.isLocalFile())
            segment = m_prepare(file.toLocalFile());
        if (segment)
            prepared.append(std::move(*segment));
        else
            setAlert(ReceiptScanAlert::Kind::Failed, text("Couldn't process the receipt"),
                text("The photos couldn't be read. Try again."));
    }
    // Kept for comparison: if no file could be read, for instance, the attempt stays the same and
    // photosChanged() is not sent.
    const ReceiptScanAttempt before = m_attempt;
    m_attempt.add(prepared);
    clearUnanswered();
    if (!(before == m_attempt))
        Q_EMIT photosChanged();
}

void ReceiptScanFlow::adoptInitialSegments(const QList<ReceiptSegment>& segments)
{
    // Only an attempt without photos takes these, so a later call cannot mix them with what the
    // member has chosen.
    if (!m_attempt.segments.isEmpty() || segments.isEmpty())
        return;
    m_attempt.add(segments);
    clearUnanswered();
    Q_EMIT photosChanged();
}

void ReceiptScanFlow::clearPhotos()
{
    if (m_step.kind == ReceiptScanStep::Kind::Sending)
        return;
    const ReceiptScanAttempt before = m_attempt;
    m_attempt.clear();
    clearUnanswered();
    if (!(before == m_attempt))
        Q_EMIT photosChanged();
}

void ReceiptScanFlow::remove(const QString& segmentID)
{
    if (m_step.kind == ReceiptScanStep::Kind::Sending)
        return;
    const ReceiptScanAttempt before = m_attempt;
    m_attempt.remove(segmentID);
    clearUnanswered();
    if (!(before == m_attempt))
        Q_EMIT photosChanged();
}

QCoro::Task<> ReceiptScanFlow::send()
{
    if (m_step.kind != ReceiptScanStep::Kind::Photos || m_attempt.segments.isEmpty())
        co_return;
    // Set before the first wait, so a second send() is turned away by the check above and the
    // photos can't be changed meanwhile.
    setStep(ReceiptScanStep::of(ReceiptScanStep::Kind::Sending));
    QPointer<ReceiptScanFlow> self(this);
    // The local pointer keeps the service alive through the waits, and the copies below are used
    // instead of members that may be gone by then. Both rounds send the same scan id and photos.
    const std::shared_ptr<ReceiptScanService> service = m_service;
    const QString scanID = m_attempt.scanID;
    const QString groupID = m_mode.groupID;
    QList<QByteArray> photos;
    for (const ReceiptSegment& segment : m_attempt.segments)
        photos.append(segment.data);

    // At most two requests go out. Status 0 in the first round starts the second; in the second
    // round it is handled like other failures.
    for (int round = 0; round < 2; ++round) {
        std::optional<ReceiptScanResultDTO> answer;
        std::exception_ptr error;
        try {
            answer = co_await service->scan(scanID, groupID, photos);
        } catch (...) {
            // C++ allows no co_await inside a catch block, so the error is kept and dealt with
            // after it.
            error = std::current_exception();
        }
        if (!self)
            co_return;
        if (answer) {
            handleReading(*answer);
            co_return;
        }
        const std::optional<APIError> apiError = apiErrorOf(error);
        // No answer at all: one silent retry of the same request.
        if (round == 0 && apiError && apiError->status() == 0)
            continue;
        if (apiError && apiError->code() && ReceiptReviewFlags::unavailableCodes().contains(*apiError->code())) {
            // The step stays at Sending until the availability is loaded; only then do the alert
            // and the way back to the photos follow.
            co_await service->loadAvailability();
            if (!self)
                co_return;
            setAlert(ReceiptScanAlert::Kind::Disabled, text("Receipt scanning is temporarily disabled"),
                ReceiptReviewFlags::serverMessage(*apiError).value_or(text("Try again later.")));
            setStep(ReceiptScanStep::of(ReceiptScanStep::Kind::Photos));
            co_return;
        }
        handleSendFailure(error);
        co_return;
    }
}

// Only "ok" leads on to a draft and the summary. The other outcomes raise an alert and return to
// the photos, and an outcome not named here is treated as refused.
void ReceiptScanFlow::handleReading(const ReceiptScanResultDTO& answer)
{
    m_result = answer;
    m_attempt.answered = true;
    const QString outcome = answer.outcome;
    const auto issues = answer.quality ? std::optional<QStringList>(answer.quality->issues) : std::nullopt;
    auto withIssues = [&](const QString& message) {
        // Adds the described issues on a line of their own; with none to describe, the message
        // stays as it is.
        const auto described = ReceiptReviewFlags::describeIssues(issues);
        return described ? message + QLatin1Char('\n') + *described : message;
    };
    if (outcome == QLatin1String("ok")) {
        // Stays absent when the service has no currencies, so build() can tell a missing list from
        // a set of known codes.
        std::optional<QSet<QString>> known;
        const QList<CurrencyDTO> currencies = m_service->currencies();
        if (!currencies.isEmpty()) {
            known = QSet<QString>();
            for (const CurrencyDTO& c : currencies)
                known->insert(c.code);
        }
        m_draft = ReceiptDraft::build(
            answer, m_mode.groupID, today(), m_service->tags(), m_service->measurementSystem(), known);
        // Announced before the step changes, so the draft is in place when the sheet turns to the
        // summary.
        Q_EMIT draftChanged();
        setStep(ReceiptScanStep::of(ReceiptScanStep::Kind::Summary));
        return;
    }
    Q_EMIT draftChanged();
    if (outcome == QLatin1String("retake"))
        setAlert(ReceiptScanAlert::Kind::Retake, text("Take a better photo"),
            withIssues(text("The receipt couldn't be read well enough.")));
    else if (outcome == QLatin1String("not_receipt"))
        setAlert(ReceiptScanAlert::Kind::NotReceipt, text("Not a receipt"),
            withIssues(text("The photo doesn't look like a purchase receipt.")));
    else
        setAlert(ReceiptScanAlert::Kind::Refused, text("Couldn't process this receipt"),
            text("The processor declined this photo. Try another receipt."));
    setStep(ReceiptScanStep::of(ReceiptScanStep::Kind::Photos));
}

void ReceiptScanFlow::handleSendFailure(const std::exception_ptr& error)
{
    const std::optional<APIError> apiError = apiErrorOf(error);
    // The service's message shows only when it comes with validation errors; other failures get
    // the generic text. messageOf(), used for saving and loading, shows it for each APIError.
    const QString message = apiError && !apiError->validationErrors().isEmpty() ? apiError->message() : text(kGeneric);
    setAlert(ReceiptScanAlert::Kind::Failed, text("Couldn't process the receipt"), message);
    setStep(ReceiptScanStep::of(ReceiptScanStep::Kind::Photos));
}

// ---- Review, save, close

void ReceiptScanFlow::reviewEvents()
{
    if (m_step.kind == ReceiptScanStep::Kind::Summary && m_draft)
        setStep(ReceiptScanStep::of(ReceiptScanStep::Kind::Review));
}

void ReceiptScanFlow::backToSummary()
{
    // A batch enters at the review and has no summary to go back to.
    if (!isBatch() && m_step.kind == ReceiptScanStep::Kind::Review)
        setStep(ReceiptScanStep::of(ReceiptScanStep::Kind::Summary));
}

void ReceiptScanFlow::editDraft(const std::function<void(ReceiptDraft&)>& change)
{
    // No edits while saving, so the draft stays the one that was sent and is still right if the
    // save fails. Otherwise draftChanged() goes out whether or not `change` altered something.
    if (!m_draft || m_step.isSaving())
        return;
    change(*m_draft);
    Q_EMIT draftChanged();
}

QCoro::Task<> ReceiptScanFlow::save()
{
    if (!m_draft || m_step.kind != ReceiptScanStep::Kind::Review)
        co_return;
    const SessionCurrencies currencies = lookup();
    const DraftProblems problems = m_draft->problems(currencies);
    if (!problems.ok) {
        m_attempted = true;
        // The target is the first faulty event in the draft's order: with A, B and C, of which B
        // and C have problems, it is B. It stays empty when only receipt-wide fields are at fault.
        m_scrollToEventID.reset();
        for (const DraftEvent& e : m_draft->events) {
            if (problems.events.contains(e.id)) {
                m_scrollToEventID = e.id;
                break;
            }
        }
        Q_EMIT problemsShown();
        co_return;
    }
    if (isBatch()) {
        // The batch has passed the same check by now; `false` makes it ask before it deletes
        // events.
        co_await saveBatch(false);
        co_return;
    }
    // Lives in the coroutine's frame, so it can be sent, compared with the read-back and turned
    // into events later, even if the draft is gone.
    const std::optional<ReceiptScanCommitRequest> request = m_draft->commitRequest(currencies);
    if (!request)
        co_return;

    setStep(ReceiptScanStep::saving(ReceiptSaveStep::Saving));
    QPointer<ReceiptScanFlow> self(this);
    const std::shared_ptr<ReceiptScanService> service = m_service;
    const QString scanID = m_draft->scanId;
    std::exception_ptr error;
    try {
        co_await service->commit(scanID, *request);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    std::optional<QList<EventDTO>> readBack;
    if (error) {
        // A commit whose reply was lost leaves the scan saved, and sending it
        // again is refused as not open: when its events read back, it was saved.
        if (const auto refused = apiErrorOf(error); refused && refused->status() == 409)
            readBack = co_await committedEvents(service, scanID, *request);
        if (!self)
            co_return;
        // Reached with an error other than 409, or with a 409 whose events could not be matched.
        // The draft is kept, so the member can try again from the review.
        if (!readBack) {
            setAlert(ReceiptScanAlert::Kind::SaveFailed, text("Couldn't save the events"), messageOf(error));
            setStep(ReceiptScanStep::of(ReceiptScanStep::Kind::Review));
            co_return;
        }
    }
    if (!request->newTags.isEmpty()) {
        // The commit carried new tags, so the group's context is loaded again before the events
        // that may bear them are handed out.
        co_await service->loadGroupContext();
        if (!self)
            co_return;
    }
    setStep(ReceiptScanStep::saving(ReceiptSaveStep::Placing));

    // After a 409 the events are here already and are not read twice. A failure to read them is
    // swallowed, because the commit itself has gone through.
    if (!readBack) {
        try {
            readBack = (co_await service->batch(scanID)).events;
        } catch (...) { }
        if (!self)
            co_return;
    }
    // The save went through: without a read-back the feed still gets the events as sent.
    const QList<EventDTO> events = readBack
        ? *readBack
        : eventsOf(*request, scanID, service->userID(), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    Q_EMIT saved(ReceiptSaveOutcome::saved(events, ReceiptDraft::landingEvent(request->events)));
    // A slot connected to saved() may have destroyed the flow, so it is checked again before the
    // next signal.
    if (self)
        Q_EMIT dismissRequested();
}

void ReceiptScanFlow::close()
{
    // Fire and forget: the task holds nothing of this flow.
    auto discarding = m_service->discard(m_attempt.scanID);
    Q_UNUSED(discarding);
    Q_EMIT dismissRequested();
}

void ReceiptScanFlow::dismissAlert()
{
    if (!m_alert)
        return;
    // Read before the reset, which destroys the alert.
    const bool closes = m_alert->closesSheet();
    m_alert.reset();
    Q_EMIT alertChanged();
    if (closes)
        Q_EMIT dismissRequested();
}

void ReceiptScanFlow::chooseAgain()
{
    // Cleared here and not through dismissAlert(), which would ask to leave the sheet for an alert
    // that closes it.
    if (m_alert) {
        m_alert.reset();
        Q_EMIT alertChanged();
    }
    clearPhotos();
    Q_EMIT importerRequested();
}

// ---- Batch

QCoro::Task<> ReceiptScanFlow::loadBatch()
{
    if (!isBatch())
        co_return;
    // Set before the step changes, so whoever hears stepChanged() finds the review marked as
    // loading.
    m_batchLoading = true;
    setStep(ReceiptScanStep::of(ReceiptScanStep::Kind::Review));
    Q_EMIT draftChanged();
    QPointer<ReceiptScanFlow> self(this);
    const std::shared_ptr<ReceiptScanService> service = m_service;
    std::optional<ReceiptScanBatchDTO> answer;
    std::exception_ptr error;
    try {
        answer = co_await service->batch(m_mode.scanID);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (!answer) {
        // The step stays at Review without a new draft; the alert tells the member why.
        setAlert(ReceiptScanAlert::Kind::BatchLoadFailed, text("Couldn't open the scanned batch"), messageOf(error));
        m_batchLoading = false;
        Q_EMIT draftChanged();
        co_return;
    }
    m_batch = answer;
    ReceiptDraft draft = ReceiptDraft::fromBatch(*answer, today(), lookup(), service->measurementSystem());
    // The baseline comes from the fresh draft, not from the answer itself, so whatever fromBatch()
    // fills in or adapts does not look like an edit.
    const auto request = draft.batchUpdateRequest(lookup());
    m_savedBaseline = request ? ReceiptDraft::canonical(*request) : QString();
    m_draft = std::move(draft);
    m_batchLoading = false;
    Q_EMIT draftChanged();
}

void ReceiptScanFlow::cancelDeletions()
{
    if (!m_confirmingDeletions)
        return;
    m_confirmingDeletions = false;
    Q_EMIT confirmingDeletionsChanged();
}

QCoro::Task<> ReceiptScanFlow::saveBatch(bool confirmed)
{
    if (!isBatch() || !m_draft || m_step.isSaving())
        co_return;
    const std::optional<ReceiptScanBatchUpdateRequest> request = currentBatchRequest();
    if (!request)
        co_return;
    // Removed events take two calls. The first, unconfirmed, only raises the question and leaves
    // the step alone; the second, with `confirmed` true, builds the request afresh from the draft
    // and sends it.
    if (!request->deletedEventIds.isEmpty() && !confirmed) {
        m_confirmingDeletions = true;
        Q_EMIT confirmingDeletionsChanged();
        co_return;
    }
    // Closes the question if it is open; otherwise it does nothing.
    cancelDeletions();
    setStep(ReceiptScanStep::saving(ReceiptSaveStep::Saving));
    QPointer<ReceiptScanFlow> self(this);
    const std::shared_ptr<ReceiptScanService> service = m_service;
    std::optional<ReceiptScanBatchUpdateResultDTO> answer;
    std::exception_ptr error;
    try {
        answer = co_await service->updateBatch(m_mode.scanID, *request);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (!answer) {
        setAlert(ReceiptScanAlert::Kind::SaveFailed, text("Couldn't save the events"), messageOf(error));
        setStep(ReceiptScanStep::of(ReceiptScanStep::Kind::Review));
        co_return;
    }
    setStep(ReceiptScanStep::saving(ReceiptSaveStep::Placing));
    if (!answer->tagIds.isEmpty()) {
        co_await service->loadGroupContext();
        if (!self)
            co_return;
    }
    // The answer names events only by id, so the new ones are put together from the batch as
    // loaded and the request as sent.
    QHash<QString, EventDTO> old;
    for (const EventDTO& e : m_batch ? m_batch->events : QList<EventDTO>())
        old.insert(e.id, e);
    QHash<QString, ReceiptCommitEventRequest> sent;
    for (const ReceiptCommitEventRequest& e : request->events)
        sent.insert(e.id, e);
    QList<EventDTO> changed;
    for (const QString& id : answer->updatedEventIds) {
        // An id missing on either side is passed over. If A, B and C were sent and the answer
        // names A and C, `changed` holds those two, in the answer's order.
        if (old.contains(id) && sent.contains(id))
            changed.append(updated(old.value(id), sent.value(id)));
    }
    Q_EMIT saved(ReceiptSaveOutcome::batch(changed, answer->deletedEventIds));
    if (self)
        Q_EMIT dismissRequested();
}

} // namespace pennafor
