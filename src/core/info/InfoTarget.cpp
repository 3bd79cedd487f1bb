/*
 * Copies an event into a self-contained target for the information sheet. Tag names and the
 * currency code are looked up in the session now, so later changes there do not reach the target.
 */
#include "core/info/InfoTarget.h"

#include "core/session/Session.h"

namespace pennafor {

InfoTarget InfoTarget::event(const EventDTO& e, const Session& session, bool canEditBatch)
{
    InfoTarget t;
    t.kind = Kind::Event;
    // Events are grouped by subject, so the subject text serves as both id and title.
    t.id = e.subject;
    t.title = e.subject;
    t.createdOn = e.createdOn;
    t.createdByUserID = e.userId;
    t.tagNames = session.tagNames(e.tags);
    t.quantity = e.measures ? e.measures->quantity : std::nullopt;
    t.amount = e.amount;
    t.currencyCode = session.currencyCode(e.transactionAccountId);
    t.isTransfer = e.isTransfer();
    t.isHidden = e.isHidden;
    t.receiptScanId = e.receiptScanId;
    t.canEditBatch = canEditBatch;
    t.groupID = e.groupId;
    t.notes = e.notes;
    t.measures = e.measures;
    t.location = e.location;
    t.discountPercent = e.discountPercent;
    return t;
}

} // namespace pennafor
