/*
 * Reads what the service found on the receipt as a whole: merchant, date, currency, total,
 * payment, account, location and discount. The header's fromJson reads each part through that
 * part's own fromJson and leaves a missing part absent. Confidence labels and review flags are
 * stored as received, and the currency code is only cleaned up when reviewCode is called.
 */
#include "core/models/receipts/ReceiptHeaderDTO.h"

namespace pennafor {

namespace {
constexpr qsizetype kCurrencyCodeLength = 3;
}

ReceiptTextFieldDTO ReceiptTextFieldDTO::fromJson(const Json& json)
{
    using T = ReceiptTextFieldDTO;
    return readZeroFields(json, zeroField("value", &T::value), zeroField("confidence", &T::confidence),
        zeroField("needsReview", &T::needsReview));
}

ReceiptDateFieldDTO ReceiptDateFieldDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptDateFieldDTO d;
    // Absent when no day was read, so a reader can tell that from a date given as text.
    d.value = r.optional<QString>("value");
    d.confidence = r.zero<QString>("confidence");
    d.needsReview = r.zero<bool>("needsReview");
    d.note = r.optional<QString>("note");
    return d;
}

ReceiptAmountFieldDTO ReceiptAmountFieldDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptAmountFieldDTO a;
    a.value = r.optional<double>("value");
    // Read as given to keep a null apart from a missing key, which amount() relies on. With value
    // 12.5, a missing printed gives 12.5, a null gives no amount and 13 gives 13.
    a.printed = r.given<double>("printed");
    // Must stay optional: marksForReview falls back to needsReview only when this is absent, so a
    // present false overrides a general true.
    a.printedNeedsReview = r.optional<bool>("printedNeedsReview");
    a.confidence = r.zero<QString>("confidence");
    a.needsReview = r.zero<bool>("needsReview");
    a.note = r.optional<QString>("note");
    return a;
}

std::optional<QString> ReceiptCurrencyDTO::reviewCode(const QStringList& knownCodes) const
{
    // Normalised before either check, so " eur " becomes "EUR" and passes the length test.
    const QString taken = code.trimmed().toUpper();
    if (taken.size() != kCurrencyCodeLength)
        return std::nullopt;
    // An empty list means there is nothing to check against, so any three characters pass. The
    // comparison is case-sensitive and the code is upper-case by now, so knownCodes must be
    // upper-case too.
    if (!knownCodes.isEmpty() && !knownCodes.contains(taken))
        return std::nullopt;
    return taken;
}

ReceiptCurrencyDTO ReceiptCurrencyDTO::fromJson(const Json& json)
{
    using C = ReceiptCurrencyDTO;
    return readZeroFields(json, zeroField("code", &C::code), zeroField("confidence", &C::confidence),
        zeroField("needsReview", &C::needsReview), zeroField("evidence", &C::evidence));
}

ReceiptPaymentDTO ReceiptPaymentDTO::fromJson(const Json& json)
{
    return readZeroFields(
        json, zeroField("method", &ReceiptPaymentDTO::method), zeroField("cardLast4", &ReceiptPaymentDTO::cardLast4));
}

ReceiptAccountProposalDTO ReceiptAccountProposalDTO::fromJson(const Json& json)
{
    return readZeroFields(json, zeroField("name", &ReceiptAccountProposalDTO::name),
        zeroField("currencyCode", &ReceiptAccountProposalDTO::currencyCode));
}

ReceiptAccountDTO ReceiptAccountDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptAccountDTO a;
    a.accountId = r.optional<QString>("accountId");
    a.proposal = r.optional<ReceiptAccountProposalDTO>("proposal");
    a.confidence = r.zero<QString>("confidence");
    a.needsReview = r.zero<bool>("needsReview");
    a.reason = r.zero<QString>("reason");
    return a;
}

ReceiptLocationDTO ReceiptLocationDTO::fromJson(const Json& json)
{
    using L = ReceiptLocationDTO;
    return readZeroFields(json, zeroField("latitude", &L::latitude), zeroField("longitude", &L::longitude),
        zeroField("address", &L::address), zeroField("attribution", &L::attribution));
}

ReceiptDiscountDTO ReceiptDiscountDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptDiscountDTO d;
    // Amount and percent are independent: either, both or neither may be present, and none is
    // derived from the other.
    d.amount = r.optional<double>("amount");
    d.percent = r.optional<double>("percent");
    return d;
}

ReceiptHeaderDTO ReceiptHeaderDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptHeaderDTO h;
    h.merchant = r.optional<ReceiptTextFieldDTO>("merchant");
    h.date = r.optional<ReceiptDateFieldDTO>("date");
    h.currency = r.optional<ReceiptCurrencyDTO>("currency");
    h.total = r.optional<ReceiptAmountFieldDTO>("total");
    h.payment = r.optional<ReceiptPaymentDTO>("payment");
    h.account = r.optional<ReceiptAccountDTO>("account");
    // Location and discount are extras, so a malformed one is dropped here, while a failure in any
    // part above fails the header.
    h.location = r.trapped<ReceiptLocationDTO>("location");
    h.discount = r.trapped<ReceiptDiscountDTO>("discount");
    return h;
}

} // namespace pennafor
