/*
 * Reads the information page of one item, combining figures for its whole life with those of the
 * chosen period.
 */
#include "core/models/reports/InfoReportDTO.h"

namespace pennafor {

InfoReportDTO InfoReportDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    InfoReportDTO i;
    i.kind = r.zero<QString>("kind");
    i.title = r.zero<QString>("title");
    i.firstEventDate = r.optional<QString>("firstEventDate");
    i.lastEventDate = r.optional<QString>("lastEventDate");
    // Lifetime figures stay absent when not sent, so an unknown total differs from a total of 0;
    // the period figures further down read as 0 instead.
    i.lifetimeTotalBase = r.optional<double>("lifetimeTotalBase");
    i.lifetimeEventCount = r.optional<qint64>("lifetimeEventCount");
    i.lifetimeBalance = r.optional<double>("lifetimeBalance");
    i.lifetimeBalanceCurrencyCode = r.optional<QString>("lifetimeBalanceCurrencyCode");
    i.lifetimeTotal = r.optional<double>("lifetimeTotal");
    i.periodTotalBase = r.zero<double>("periodTotalBase");
    i.periodEventCount = r.zero<qint64>("periodEventCount");
    i.dailySpend = r.zero<QList<DailySpendPoint>>("dailySpend");
    i.baseCurrencyCode = r.zero<QString>("baseCurrencyCode");
    // The optional variant keeps an unstated measure absent, where readMeasure would report outgo.
    i.measure = readOptionalMeasure(r);
    return i;
}

} // namespace pennafor
