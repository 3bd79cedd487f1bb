/*
 * Turns a receipt draft into the requests that save it. A commit puts all events on the draft's
 * one account; a batch update lets events keep their own and also carries the deletions. Both work
 * out the amounts once for the whole draft, fill the common fields through `eventRequest` and send
 * just the new tags that some event carries. Either gives nothing when an account is missing.
 */
#include "core/receipts/ReceiptDraft.h"

#include "core/TextRules.h"

namespace pennafor {

namespace {

QList<ReceiptCommitTagRequest> tagRequests(const QList<DraftTag>& tags)
{
    QList<ReceiptCommitTagRequest> out;
    for (const DraftTag& t : tags)
        out.append(ReceiptCommitTagRequest { t.id, t.name, t.iconId, t.kind });
    return out;
}

// Fills what both requests share. Measures are left to the callers, because a commit sends them as
// read while an update sends them only when they changed.
ReceiptCommitEventRequest eventRequest(const DraftEvent& e, const DraftAmounts& a, const QString& accountID)
{
    ReceiptCommitEventRequest r;
    r.id = e.id;
    r.subject = TextRules::trimHorizontal(e.subject);
    // An event without an amount cannot be written: it is never sent as 0.
    r.amount = a.saved.value(e.id, std::nullopt);
    r.forDate = e.date;
    r.notes = e.notes.trimmed();
    r.transactionAccountId = accountID;
    r.tags = e.tagIds;
    r.isHidden = e.hidden;
    // Unlike `amount`, which stays absent when unknown, a missing receipt amount goes out as 0.
    r.receiptAmount = a.receipt.contains(e.id) ? a.receipt.value(e.id) : 0.0;
    r.discountPercent = e.discountPercent;
    return r;
}

} // namespace

std::optional<ReceiptScanCommitRequest> ReceiptDraft::commitRequest(const CurrencyLookup& lookup) const
{
    if (!accountId)
        return std::nullopt;
    const DraftAmounts a = amounts(lookup);
    ReceiptScanCommitRequest request;
    request.groupId = groupId;
    request.newTags = tagRequests(usedNewTags());
    for (const DraftEvent& e : events) {
        ReceiptCommitEventRequest r = eventRequest(e, a, *accountId);
        // Untouched inputs send what was read from the receipt, not the rounded text they show.
        r.measures = Measures::readKeepingUntouched(e.measures, e.openedMeasures, e.originalMeasures).measures;
        request.events.append(std::move(r));
    }
    request.receiptCurrencyCode = receiptCurrency;
    request.chargedAmount = a.charged;
    return request;
}

std::optional<ReceiptScanBatchUpdateRequest> ReceiptDraft::batchUpdateRequest(const CurrencyLookup& lookup) const
{
    const DraftAmounts a = amounts(lookup);
    ReceiptScanBatchUpdateRequest request;
    request.groupId = groupId;
    request.newTags = tagRequests(usedNewTags());
    for (const DraftEvent& e : events) {
        // The draft's account, when set, overrides the event's own. One event with neither stops
        // the whole request, so a partial update is never built.
        const std::optional<QString> account = accountId ? accountId : e.accountId;
        if (!account)
            return std::nullopt;
        ReceiptCommitEventRequest r = eventRequest(e, a, *account);
        // Untouched inputs keep the stored values exactly; when all are, the key is left out.
        const std::optional<EventMeasuresDTO> read
            = Measures::readKeepingUntouched(e.measures, e.openedMeasures, e.originalMeasures).measures;
        // An absent key already stands for unchanged measures, so when `read` is absent but the
        // original was not, an empty object is sent to tell the two apart.
        if (!Measures::same(read, e.originalMeasures))
            r.measures = read ? *read : EventMeasuresDTO {};
        request.events.append(std::move(r));
    }
    request.deletedEventIds = deletedEventIds.value_or(QStringList());
    request.receiptCurrencyCode = receiptCurrency;
    request.chargedAmount = a.charged;
    return request;
}

// Picks the event with the latest date. The comparison is strict, so among events sharing that
// date the first in the list wins; an empty list gives none.
std::optional<LandingEvent> ReceiptDraft::landingEvent(const QList<ReceiptCommitEventRequest>& events)
{
    const ReceiptCommitEventRequest* best = nullptr;
    for (const ReceiptCommitEventRequest& e : events) {
        if (!best || e.forDate > best->forDate)
            best = &e;
    }
    if (!best)
        return std::nullopt;
    return LandingEvent { best->id, best->forDate };
}

} // namespace pennafor
