/*
 * Turns hint, terms and set-up replies into records: a missing or null key gives false, 0 or an
 * empty list, except a hint's `id`, and a mistyped value throws DecodeError.
 */
#include "core/models/HintDTOs.h"

namespace pennafor {

HintDTO HintDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    HintDTO h;
    h.id = r.required<QString>("id");
    h.priority = r.zero<qint64>("priority");
    return h;
}

HintsResponseDTO HintsResponseDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    HintsResponseDTO h;
    h.showHints = r.zero<bool>("showHints");
    // A second hint without `id` fails the whole response with "hints[1].id: key missing".
    h.hints = r.zero<QList<HintDTO>>("hints");
    return h;
}

TermsAcceptanceDTO TermsAcceptanceDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    TermsAcceptanceDTO t;
    t.acceptedPrivacyPolicy = r.zero<bool>("acceptedPrivacyPolicy");
    t.acceptedTermsOfUse = r.zero<bool>("acceptedTermsOfUse");
    // Taken as sent, not worked out from the two flags above.
    t.isAccepted = r.zero<bool>("isAccepted");
    return t;
}

InitialSetupProgressDTO InitialSetupProgressDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    InitialSetupProgressDTO p;
    p.currencyCompleted = r.zero<bool>("currencyCompleted");
    p.tagsCompleted = r.zero<bool>("tagsCompleted");
    p.isCompleted = r.zero<bool>("isCompleted");
    return p;
}

} // namespace pennafor
