/*
 * Reads the events the service proposes for a receipt. A candidate pulls in its subject, tags,
 * amount and printed lines through their own fromJson, so a failure in one of those fails the
 * candidate, except where a field is read as trapped.
 */
#include "core/models/receipts/ReceiptEventCandidateDTO.h"

namespace pennafor {

ReceiptSubjectDTO ReceiptSubjectDTO::fromJson(const Json& json)
{
    using S = ReceiptSubjectDTO;
    return readZeroFields(json, zeroField("text", &S::text), zeroField("isExisting", &S::isExisting),
        zeroField("confidence", &S::confidence), zeroField("needsReview", &S::needsReview));
}

ReceiptTagProposalDTO ReceiptTagProposalDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptTagProposalDTO p;
    p.name = r.zero<QString>("name");
    p.iconHint = r.zero<QString>("iconHint");
    // Trapped so that a bad icon id costs only the icon; otherwise it would fail the proposal, and
    // with it the tag and the whole candidate.
    p.iconId = r.trapped<qint64>("iconId");
    return p;
}

ReceiptTagRefDTO ReceiptTagRefDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptTagRefDTO t;
    // Neither field is required and the pair is not checked here, so a reader must handle both or
    // none being set, with tagId winning.
    t.tagId = r.optional<QString>("tagId");
    t.proposal = r.optional<ReceiptTagProposalDTO>("proposal");
    return t;
}

ReceiptLineItemDTO ReceiptLineItemDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptLineItemDTO l;
    l.text = r.zero<QString>("text");
    // Optional, so a line without an amount stays distinct from one printed as 0.
    l.amount = r.optional<double>("amount");
    l.confidence = r.zero<QString>("confidence");
    l.needsReview = r.zero<bool>("needsReview");
    return l;
}

ReceiptEventCandidateDTO ReceiptEventCandidateDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptEventCandidateDTO c;
    c.candidateId = r.zero<QString>("candidateId");
    c.subject = r.optional<ReceiptSubjectDTO>("subject");
    c.details = r.zero<QString>("details");
    c.notes = r.zero<QString>("notes");
    c.tags = r.zero<QList<ReceiptTagRefDTO>>("tags");
    c.amount = r.optional<ReceiptAmountFieldDTO>("amount");
    c.measures = r.trapped<EventMeasuresDTO>("measures");
    c.discountPercent = r.trapped<double>("discountPercent");
    c.items = r.zero<QList<ReceiptLineItemDTO>>("items");
    return c;
}

} // namespace pennafor
