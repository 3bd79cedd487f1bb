/*
 * Reads the state of receipt scanning and its terms, and builds the body that accepts them. The
 * version read here is the one handed back on acceptance.
 */
#include "core/models/ReceiptScanTermsDTOs.h"

namespace pennafor {

ReceiptScanAvailabilityDTO ReceiptScanAvailabilityDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ReceiptScanAvailabilityDTO a;
    a.state = r.zero<QString>("state");
    a.termsAccepted = r.zero<bool>("termsAccepted");
    a.termsVersion = r.zero<qint64>("termsVersion");
    a.message = r.optional<QString>("message");
    return a;
}

AcceptReceiptScanTermsRequest AcceptReceiptScanTermsRequest::accepting(
    const std::optional<ReceiptScanAvailabilityDTO>& held)
{
    // A held version 3 sends 3. A held record whose version read as 0 sends 0, since the 1 applies
    // only when no record is held.
    return { held ? held->termsVersion : 1 };
}

Json AcceptReceiptScanTermsRequest::toJson() const
{
    return FieldWriter().always("version", version).take();
}

} // namespace pennafor
