/*
 * Writes the bodies that create or change a transfer and reads the ids of a new one. Each toJson
 * writes its own identifying key first and hands the writer to a shared template for the rest.
 */
#include "core/models/TransferDTOs.h"

namespace pennafor {

namespace {

// Both bodies share every key after the first.
template <class Request>
Json writeTransfer(FieldWriter& writer, const Request& r)
{
    // Works for both bodies because their members share names; renaming one in a single struct
    // stops the build. The second amount is left out when absent, not written as 0.
    return writer.always("groupId", r.groupId)
        .always("sourceAccountId", r.sourceAccountId)
        .always("destinationAccountId", r.destinationAccountId)
        .always("amount", r.amount)
        .omitIfAbsent("destinationAmount", r.destinationAmount)
        .always("forDate", r.forDate)
        .always("notes", r.notes)
        .always("isHidden", r.isHidden)
        .always("tags", r.tags)
        .take();
}

} // namespace

Json CreateTransferRequest::toJson() const
{
    FieldWriter writer;
    writer.always("id", id);
    return writeTransfer(writer, *this);
}

Json UpdateTransferRequest::toJson() const
{
    FieldWriter writer;
    writer.always("debitId", debitId);
    return writeTransfer(writer, *this);
}

TransferCreatedDTO TransferCreatedDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    TransferCreatedDTO t;
    // Both ids are required, so a reply naming only one leg fails.
    t.debitId = r.required<QString>("debitId");
    t.creditId = r.required<QString>("creditId");
    return t;
}

} // namespace pennafor
