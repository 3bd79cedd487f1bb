/*
 * Builds the editable draft, either from a fresh reading or from a batch of events saved earlier.
 * Both ways split a signed amount into magnitude text and an income flag, and keep a second copy
 * of the measures as first shown. A fresh reading also resolves tags, collecting proposed ones
 * across the events, and starts with resplit on. A batch instead chooses which currency its
 * amounts are shown in, keeps the saved amounts beside them and starts with resplit off.
 */
#include "core/receipts/ReceiptDraft.h"

#include "core/Format.h"
#include "core/TextRules.h"

#include <QHash>
#include <QUuid>

#include <cmath>

namespace pennafor {

namespace {

QString nameKey(const QString& name)
{
    return TextRules::trimHorizontal(name).toLower();
}

/// The amount a reading settled on: the printed one whenever it was reported
/// (null then means none), else the value.
std::optional<double> readAmount(const std::optional<ReceiptAmountFieldDTO>& field)
{
    if (!field)
        return std::nullopt;
    return field->amount();
}

/// The reading's day when it is a wire day.
std::optional<QString> readDay(const std::optional<ReceiptHeaderDTO>& header)
{
    if (!header || !header->date || !header->date->value)
        return std::nullopt;
    if (!Format::wireDay().day(*header->date->value))
        return std::nullopt;
    return *header->date->value;
}

// Resolves the tag references of one candidate after another into ids. The maps live across
// candidates, so two events proposing the same new name share one new tag. newID is held by
// reference and must outlive the collector.
struct TagCollector {
    QHash<QString, QString> byName;
    QList<DraftTag> newTags;
    QHash<QString, QString> newTagIDByName;
    const ReceiptDraft::NewID& newID;

    QStringList tagIDs(const ReceiptEventCandidateDTO& candidate)
    {
        QStringList ids;
        for (const ReceiptTagRefDTO& ref : candidate.tags) {
            QString id;
            // A given id wins over a proposal; a reference with neither, or with a blank proposed
            // name, is dropped.
            if (ref.tagId) {
                id = *ref.tagId;
            } else if (ref.proposal) {
                const QString name = TextRules::trimHorizontal(ref.proposal->name);
                if (name.isEmpty())
                    continue;
                const QString key = name.toLower();
                // Existing tags are tried before new ones. If one event proposes "Food" and a
                // later one " food", both have the key "food", so the second reuses the first id
                // and the first spelling stays.
                if (byName.contains(key)) {
                    id = byName.value(key);
                } else if (newTagIDByName.contains(key)) {
                    id = newTagIDByName.value(key);
                } else {
                    id = newID();
                    newTagIDByName.insert(key, id);
                    newTags.append(DraftTag { id, name, ref.proposal->iconId, std::nullopt });
                }
            } else {
                continue;
            }
            // An id and a proposal can lead to the same tag, which is listed once per event.
            if (!ids.contains(id))
                ids.append(id);
        }
        return ids;
    }
};

// The sign is dropped here because the draft keeps it in isIncome: -12.5 becomes "12.5". A missing
// amount gives empty text, which validAmount later rejects.
QString amountText(const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value))
        return {};
    return ReceiptDraft::textOf(std::fabs(*value), 2);
}

} // namespace

QString ReceiptDraft::randomID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QString ReceiptDraft::textOf(double value, int digits)
{
    if (!std::isfinite(value))
        return {};
    if (value == std::trunc(value))
        return QString::number(value, 'f', 0);
    QString text = QString::number(value, 'f', std::max(digits, 0));
    // Zeros are only stripped behind a decimal point; 9.6 with no fraction digits is "10" and must
    // not shrink to "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative value rounds to "-0.00" and is stripped to "-0", so the sign is removed
    // last.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

ReceiptDraft ReceiptDraft::build(const ReceiptScanResultDTO& result, const QString& groupID, const QString& today,
    const QList<TagDTO>& existingTags, MeasurementSystem system, const std::optional<QSet<QString>>& knownCurrencies,
    const NewID& newID)
{
    TagCollector tags { {}, {}, {}, newID };
    for (const TagDTO& tag : existingTags) {
        const QString key = nameKey(tag.name);
        // When two existing tags share a key, the first in the list keeps it.
        if (!tags.byName.contains(key))
            tags.byName.insert(key, tag.id);
    }

    const std::optional<ReceiptHeaderDTO>& receipt = result.receipt;
    const std::optional<QString> day = readDay(receipt);
    const QString date = day.value_or(today);

    ReceiptDraft draft;
    for (const ReceiptEventCandidateDTO& candidate : result.events) {
        DraftEvent event;
        event.id = newID();
        event.candidateId = candidate.candidateId;
        event.subject = candidate.subject ? candidate.subject->text : QString();
        event.subjectRequired = TextRules::trimHorizontal(event.subject).isEmpty();
        const std::optional<double> value = readAmount(candidate.amount);
        event.amountText = amountText(value);
        // The sign of the reading decides; zero and a missing amount count as expense.
        event.isIncome = value && *value > 0;
        event.tagIds = tags.tagIDs(candidate);
        event.notes = candidate.notes;
        if (candidate.subject && candidate.subject->needsReview)
            event.check.append(ReviewField::Subject);
        if (candidate.amount && candidate.amount->marksForReview())
            event.check.append(ReviewField::Amount);
        for (const ReceiptLineItemDTO& item : candidate.items)
            event.items.append(DraftEvent::DraftItem { item.text, item.amount });
        event.date = date;
        event.measures = Measures::draft(candidate.measures, system);
        // Copied from the finished measures so that a later comparison of the two shows whether
        // the user changed the inputs.
        event.openedMeasures = event.measures;
        event.originalMeasures = candidate.measures;
        event.discountPercent = candidate.discountPercent;
        draft.events.append(std::move(event));
    }

    draft.scanId = result.scanId;
    draft.groupId = groupID;
    if (receipt && receipt->account) {
        draft.accountId = receipt->account->accountId;
        if (receipt->account->proposal) {
            draft.proposalName = receipt->account->proposal->name;
            draft.proposalCurrency = receipt->account->proposal->currencyCode;
        }
    }
    if (receipt && receipt->currency) {
        const QString code = TextRules::trimHorizontal(receipt->currency->code).toUpper();
        // A code that is not three characters long or not among the known ones leaves the receipt
        // currency absent. The unknown flag looks at the raw code instead and is set only when
        // that is empty or no currency was read.
        if (code.size() == 3 && (!knownCurrencies || knownCurrencies->contains(code)))
            draft.receiptCurrency = code;
        draft.currencyUnknown = receipt->currency->code.isEmpty();
    } else {
        draft.currencyUnknown = true;
    }
    draft.chargedText.clear();
    // A scan has no saved amounts to keep, so a converted charge has to be divided over the
    // events.
    draft.resplit = true;
    draft.date = date;
    // readDay gives a day only if the receipt and its date exist, so the short circuit keeps the
    // dereference away from absent values.
    draft.dateNeedsReview = !day || receipt->date->needsReview;
    if (receipt && receipt->total)
        draft.receiptTotal = readAmount(receipt->total);
    if (receipt && receipt->discount) {
        draft.receiptDiscountPercent = receipt->discount->percent;
        draft.receiptDiscountAmount = receipt->discount->amount;
    }
    // Taken after the loop, because tagIDs adds to the list while events are being built.
    draft.newTags = tags.newTags;
    return draft;
}

ReceiptDraft ReceiptDraft::fromBatch(
    const ReceiptScanBatchDTO& batch, const QString& today, const CurrencyLookup& lookup, MeasurementSystem system)
{
    // The draft has one account only if the events agree on it. One differing event, or an empty
    // batch, leaves it absent, and each event then still carries its own account.
    std::optional<QString> common;
    if (!batch.events.isEmpty()) {
        common = batch.events.first().transactionAccountId;
        for (const EventDTO& e : batch.events) {
            if (e.transactionAccountId != *common) {
                common.reset();
                break;
            }
        }
    }
    const std::optional<QString> accountCurrency = lookup.accountCurrency(common);

    std::optional<QString> batchCode;
    if (batch.currencyCode) {
        const QString code = TextRules::trimHorizontal(*batch.currencyCode).toUpper();
        if (!code.isEmpty())
            batchCode = code;
    }
    bool hasReceiptAmounts = false;
    if (batchCode) {
        // One event without a receipt amount turns this off for the whole batch, so the draft
        // doesn't mix stored receipt amounts with saved ones.
        hasReceiptAmounts = std::all_of(batch.events.begin(), batch.events.end(),
            [&](const EventDTO& e) { return batch.receiptAmounts.contains(e.id); });
    }

    ReceiptDraft draft;
    // The batch currency applies when the amounts can be shown in it. Otherwise the saved amounts
    // are shown, so the common account's currency comes first and the batch code is the fallback.
    if (batchCode && (hasReceiptAmounts || batch.events.isEmpty()))
        draft.receiptCurrency = batchCode;
    else
        draft.receiptCurrency = accountCurrency ? accountCurrency : batchCode;
    const bool foreign = hasReceiptAmounts && accountCurrency && accountCurrency != batchCode;

    double savedSum = 0;
    for (const EventDTO& saved : batch.events) {
        double shown = saved.amount;
        if (hasReceiptAmounts) {
            const std::optional<QString> own = lookup.accountCurrency(saved.transactionAccountId);
            // An account in the batch currency already holds the receipt amount. For a EUR account
            // and a USD receipt, an event saved as -9.20 with a receipt amount of -10.00 shows
            // "10", while savedAmount stays -9.20.
            if (!own || own != batchCode)
                shown = batch.receiptAmounts.value(saved.id, saved.amount);
        }
        DraftEvent event;
        event.id = saved.id;
        event.candidateId = saved.id;
        event.subject = saved.subject;
        event.subjectRequired = false;
        event.amountText = amountText(shown);
        event.isIncome = shown > 0;
        event.tagIds = saved.tags;
        event.notes = saved.notes;
        event.date = saved.forDate;
        event.hidden = saved.isHidden;
        event.measures = Measures::draft(saved.measures, system);
        event.openedMeasures = event.measures;
        event.discountPercent = saved.discountPercent;
        event.accountId = saved.transactionAccountId;
        event.savedAmount = saved.amount;
        event.originalMeasures = saved.measures;
        draft.events.append(std::move(event));
        savedSum += saved.amount;
    }

    // The charged field is filled only when a conversion is involved. It holds the magnitude of
    // the signed sum: -12.5 and 2.5 give "10".
    if (foreign) {
        const int digits = lookup.digits(accountCurrency);
        draft.chargedText = textOf(std::fabs(savedSum), digits < 1 ? 0 : digits);
    }
    draft.date = batch.events.isEmpty() ? today : batch.events.first().forDate;
    // If the draft fell back to another currency, the batch's total is left out, since totalCheck
    // compares it directly with the shown amounts.
    if (draft.receiptCurrency == batchCode)
        draft.receiptTotal = batch.receiptTotal;
    draft.scanId = batch.scanId;
    draft.groupId = batch.groupId;
    draft.accountId = common;
    draft.proposalCurrency.clear();
    draft.currencyUnknown = false;
    // Lets amounts() return the saved amounts unchanged instead of dividing the charge again.
    draft.resplit = false;
    draft.dateNeedsReview = false;
    draft.receiptDiscountPercent = batch.discountPercent;
    // An empty list, not an absent one, is what makes isBatch() true.
    draft.deletedEventIds = QStringList();
    return draft;
}

} // namespace pennafor
