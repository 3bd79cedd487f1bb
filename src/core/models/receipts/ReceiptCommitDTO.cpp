/*
 * Writes the body that saves a reviewed receipt, with its new tags, new accounts and events, and
 * reads the ids the service answers with. The tag and event requests also serve the batch update,
 * so a change to their keys affects both calls.
 */
#include "core/models/receipts/ReceiptCommitDTO.h"

namespace pennafor {

Json ReceiptCommitEventRequest::toJson() const
{
    // A missing amount makes this write fail, whereas a missing receiptAmount, measures or
    // discountPercent just drops its key.
    return FieldWriter()
        .always("id", id)
        .always("subject", subject)
        .present("amount", amount)
        .always("forDate", forDate)
        .always("notes", notes)
        .always("transactionAccountId", transactionAccountId)
        .always("tags", tags)
        .always("isHidden", isHidden)
        .omitIfAbsent("receiptAmount", receiptAmount)
        .omitIfAbsent("measures", measures)
        .omitIfAbsent("discountPercent", discountPercent)
        .take();
}

std::size_t ReceiptCommitEventRequest::hash() const
{
    // Lists all eleven fields that the defaulted operator== compares. Hashing anything that
    // equality ignores would let equal requests get different hashes.
    return hashFields(id, subject, amount, forDate, notes, transactionAccountId, tags, isHidden, receiptAmount,
        measures, discountPercent);
}

Json ReceiptCommitTagRequest::toJson() const
{
    // A tag with neither icon nor kind is written with three keys: id, name and a null iconId.
    return FieldWriter()
        .always("id", id)
        .always("name", name)
        .nullIfAbsent("iconId", iconId)
        .omitIfAbsent("kind", kind)
        .take();
}

Json ReceiptCommitAccountRequest::toJson() const
{
    return FieldWriter().always("id", id).always("name", name).always("currencyCode", currencyCode).take();
}

Json ReceiptScanCommitRequest::toJson() const
{
    return FieldWriter()
        .always("groupId", groupId)
        .always("newTags", newTags)
        .always("newAccounts", newAccounts)
        .always("events", events)
        .omitIfAbsent("receiptCurrencyCode", receiptCurrencyCode)
        .omitIfAbsent("chargedAmount", chargedAmount)
        .take();
}

ReceiptScanCommitResultDTO ReceiptScanCommitResultDTO::fromJson(const Json& json)
{
    using C = ReceiptScanCommitResultDTO;
    return readZeroFields(json, zeroField("scanId", &C::scanId), zeroField("eventIds", &C::eventIds),
        zeroField("tagIds", &C::tagIds), zeroField("accountIds", &C::accountIds));
}

} // namespace pennafor
