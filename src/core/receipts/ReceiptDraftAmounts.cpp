/*
 * Reads the typed amounts and derives from them what would be saved, what blocks a save and how
 * the events compare with the printed total. The typed text carries no sign, so each amount takes
 * it from the income flag. When receipt and account currencies differ, amounts() either keeps the
 * saved values or splits the charged amount in proportion to the receipt amounts. problems()
 * builds on that result, while totalCheck() stays in the receipt's currency.
 */
#include "core/receipts/ReceiptDraft.h"

#include "core/DecimalText.h"
#include "core/TextRules.h"
#include "core/receipts/ReceiptAllocation.h"

#include <cmath>
#include <numeric>

namespace pennafor {

namespace {

std::optional<double> signedAmount(const DraftEvent& e)
{
    const auto value = ReceiptDraft::validAmount(e.amountText);
    if (!value)
        return std::nullopt;
    return e.isIncome ? *value : -*value;
}

} // namespace

std::optional<double> ReceiptDraft::validAmount(const QString& text)
{
    QString t = TextRules::trimHorizontal(text);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return std::nullopt;
    const auto value = DecimalText::parseWithExponent(t.toStdString());
    // The finite test is needed as well as the range, because NaN passes both comparisons.
    if (!value || !std::isfinite(*value) || *value <= 0 || *value > 1e12)
        return std::nullopt;
    return value;
}

bool ReceiptDraft::needsConversion(const CurrencyLookup& lookup) const
{
    if (!accountId || !receiptCurrency)
        return false;
    // An account whose currency can't be found counts as needing no conversion.
    const auto accountCode = lookup.accountCurrency(accountId);
    return accountCode && *accountCode != *receiptCurrency;
}

DraftAmounts ReceiptDraft::amounts(const CurrencyLookup& lookup) const
{
    DraftAmounts a;
    for (const DraftEvent& e : events) {
        if (const auto value = signedAmount(e))
            a.receipt.insert(e.id, *value);
        else
            a.receipt.remove(e.id);
    }
    // In one currency the receipt amounts are the saved amounts, and charged stays absent.
    if (!needsConversion(lookup)) {
        for (auto it = a.receipt.cbegin(); it != a.receipt.cend(); ++it)
            a.saved.insert(it.key(), it.value());
        return a;
    }

    const int accountDigits = lookup.digits(lookup.accountCurrency(accountId));
    const int receiptDigits = lookup.digits(receiptCurrency);
    const double accountScale = std::pow(10.0, double(accountDigits));

    // One event without a saved amount is enough to force a new split.
    const bool keep = !resplit
        && std::all_of(events.begin(), events.end(), [](const DraftEvent& e) { return e.savedAmount.has_value(); });
    if (keep) {
        // Adding whole minor units keeps binary fractions from drifting into the charged sum.
        qint64 minor = 0;
        for (const DraftEvent& e : events) {
            a.saved.insert(e.id, e.savedAmount);
            const double rounded = std::round(*e.savedAmount * accountScale);
            if (std::isfinite(rounded) && std::fabs(rounded) <= 1e15)
                minor += qint64(rounded);
        }
        a.charged = double(minor) / accountScale;
        return a;
    }

    double receiptSum = 0;
    for (const DraftEvent& e : events)
        receiptSum += a.receipt.value(e.id, 0);
    // The charge is typed without a sign and takes that of the events' sum; a sum of zero counts
    // as negative. Events of -30 and 10 with "18" typed give -1800 at two digits, and the split
    // then saves -27 and 9.
    const double sign = receiptSum > 0 ? 1 : -1;

    std::optional<qint64> charge;
    if (const auto typed = validAmount(chargedText))
        charge = ReceiptAllocation::toMinor(sign * *typed, accountDigits);
    if (charge)
        a.charged = double(*charge) / accountScale;
    // Keys go in without values first, so each early return below leaves the events marked as
    // having no charged amount yet.
    for (const DraftEvent& e : events)
        a.saved.insert(e.id, std::nullopt);
    if (!charge)
        return a;

    // Weights use the receipt currency's digits and the charge the account's. Only the ratio
    // between weights matters, so the two scales need not match. No event is skipped, which keeps
    // shares and events at the same index.
    QList<qint64> weights;
    for (const DraftEvent& e : events) {
        if (!a.receipt.contains(e.id))
            return a;
        const auto weight = ReceiptAllocation::toMinor(a.receipt.value(e.id), receiptDigits);
        if (!weight)
            return a;
        weights.append(*weight);
    }
    const auto shares = ReceiptAllocation::splitCharge(*charge, weights);
    if (!shares)
        return a;
    for (qsizetype i = 0; i < events.size(); ++i)
        a.saved.insert(events[i].id, double((*shares)[i]) / accountScale);
    return a;
}

DraftProblems ReceiptDraft::problems(const CurrencyLookup& lookup) const
{
    DraftProblems p;
    for (const DraftEvent& e : events) {
        DraftProblems::EventProblems ep;
        ep.subject = TextRules::trimHorizontal(e.subject).isEmpty();
        ep.amount = !validAmount(e.amountText);
        ep.tags = e.tagIds.isEmpty();
        ep.measures = Measures::read(e.measures).errors.any();
        if (ep.any())
            p.events.insert(e.id, ep);
    }
    // In a batch without a common account, an event's own account is enough.
    p.accountMissing
        = !accountId && std::none_of(events.begin(), events.end(), [](const DraftEvent& e) { return e.accountId; });
    p.currencyMissing = !receiptCurrency && !isBatch();
    if (needsConversion(lookup)) {
        const DraftAmounts a = amounts(lookup);
        const bool allRead
            = std::all_of(events.begin(), events.end(), [&](const DraftEvent& e) { return a.receipt.contains(e.id); });
        const bool someUnsaved = std::any_of(events.begin(), events.end(),
            [&](const DraftEvent& e) { return !a.saved.value(e.id, std::nullopt).has_value(); });
        // Missing shares count against the charge only once the amounts are all readable; before
        // that the unreadable amount is already reported on its event.
        p.chargedMissing = !a.charged || (allRead && someUnsaved);
    }
    const bool headerOk = !p.accountMissing && !p.currencyMissing && !p.chargedMissing;
    // With no events left there is something to save only if saved ones were deleted, which a new
    // scan never has in its draft as built.
    if (events.isEmpty())
        p.ok = headerOk && deletedEventIds && !deletedEventIds->isEmpty();
    else
        p.ok = headerOk && p.events.isEmpty();
    return p;
}

DraftTotalCheck ReceiptDraft::totalCheck() const
{
    DraftTotalCheck check;
    QList<double> read;
    for (const DraftEvent& e : events) {
        if (const auto value = signedAmount(e))
            read << *value;
    }
    // A missing amount, or a sum beyond exact hundredths, leaves nothing to check.
    const auto hundredths = ReceiptAllocation::sumMinor(read, 2);
    const bool incomplete = read.size() != events.size() || !hundredths;
    // The fallback only gives a figure to show; without exact hundredths the check is marked
    // incomplete.
    check.eventsTotal = hundredths ? double(*hundredths) / 100 : std::accumulate(read.begin(), read.end(), 0.0);
    const auto total = receiptTotal ? ReceiptAllocation::toMinor(*receiptTotal, 2) : std::nullopt;
    if (!total) {
        check.status = DraftTotalCheck::Status::TotalNotRead;
        return check;
    }
    check.receiptTotal = receiptTotal;
    qint64 difference = 0;
    // Events minus receipt: -17.30 against -20.00 is -1730 less -2000, so 2.7. It is also set when
    // amounts are missing and then covers just those that could be read.
    if (hundredths && !__builtin_sub_overflow(*hundredths, *total, &difference))
        check.difference = double(difference) / 100;
    if (incomplete)
        check.status = DraftTotalCheck::Status::AmountsMissing;
    else if (*hundredths != *total)
        check.status = DraftTotalCheck::Status::Mismatch;
    else
        check.status = DraftTotalCheck::Status::Matches;
    return check;
}

} // namespace pennafor
