/*
 * Reads today's predictions from the outside in: the response reader has the eligibility and each
 * prediction read by their own fromJson. Only the eligibility key must be there; a missing
 * prediction list becomes an empty one. The recurrence pattern goes through a helper that accepts
 * two spellings and always yields an enum value.
 */
#include "core/models/PredictionDTOs.h"

namespace pennafor {

namespace {

// The service has sent the pattern both as a number (0 monthly, 1 weekly,
// 2 daily) and as a name in any letter case; whatever else comes is "other".
PredictionPattern readPattern(const FieldReader& r, const char* key)
{
    // The number is tried first, and a trapped read gives no value instead of failing, which lets
    // the text attempt below run. Code 1 gives Weekly; code 7 gives Other at once, without trying
    // the text.
    if (const auto code = r.trapped<qint64>(key)) {
        switch (*code) {
        case 0:
            return PredictionPattern::Monthly;
        case 1:
            return PredictionPattern::Weekly;
        case 2:
            return PredictionPattern::Daily;
        default:
            return PredictionPattern::Other;
        }
    }
    // Lower-casing comes before the comparisons, so "WEEKLY" matches "weekly". A value readable
    // neither as number nor as text matches no name and ends as Other.
    const QString name = r.trapped<QString>(key).value_or(QString()).toLower();
    if (name == QLatin1String("monthly"))
        return PredictionPattern::Monthly;
    if (name == QLatin1String("weekly"))
        return PredictionPattern::Weekly;
    if (name == QLatin1String("daily"))
        return PredictionPattern::Daily;
    return PredictionPattern::Other;
}

} // namespace

EligibilityResultDTO EligibilityResultDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    EligibilityResultDTO e;
    e.eligible = r.zero<bool>("eligible");
    e.reason = r.optional<QString>("reason");
    e.totalEvents = r.zero<qint64>("totalEvents");
    return e;
}

PredictionDTO PredictionDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    PredictionDTO p;
    p.subject = r.zero<QString>("subject");
    p.expectedAmount = r.zero<double>("expectedAmount");
    p.patternType = readPattern(r, "patternType");
    p.confidence = r.zero<double>("confidence");
    p.accountId = r.optional<QString>("accountId");
    p.currencyCode = r.optional<QString>("currencyCode");
    p.sampleEventId = r.optional<QString>("sampleEventId");
    return p;
}

TodayPredictionsResponseDTO TodayPredictionsResponseDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    TodayPredictionsResponseDTO t;
    t.eligibility = r.required<EligibilityResultDTO>("eligibility");
    t.predictions = r.zero<QList<PredictionDTO>>("predictions");
    return t;
}

} // namespace pennafor
