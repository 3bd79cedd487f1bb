/*
 * Reads the spending rhythm of one period: a heat map by date, averages by weekday, a few
 * highlighted days and some day counts. The highlights are separate optional records, sent by the
 * service and not picked out of the series here.
 */
#include "core/models/reports/PatternsReportDTO.h"

namespace pennafor {

CalendarHeatmapDay CalendarHeatmapDay::fromJson(const Json& json)
{
    using H = CalendarHeatmapDay;
    // The intensity is stored as sent, without a range check, so code that uses it as an index
    // must limit it to 0 to 4 itself.
    return readZeroFields(
        json, zeroField("date", &H::date), zeroField("amount", &H::amount), zeroField("intensity", &H::intensity));
}

DayOfWeekAverage DayOfWeekAverage::fromJson(const Json& json)
{
    using A = DayOfWeekAverage;
    return readZeroFields(json, zeroField("day", &A::day), zeroField("average", &A::average));
}

DayInsight DayInsight::fromJson(const Json& json)
{
    return readZeroFields(json, zeroField("day", &DayInsight::day), zeroField("average", &DayInsight::average));
}

BiggestDayInsight BiggestDayInsight::fromJson(const Json& json)
{
    using B = BiggestDayInsight;
    return readZeroFields(
        json, zeroField("date", &B::date), zeroField("amount", &B::amount), zeroField("eventCount", &B::eventCount));
}

PatternsReportDTO PatternsReportDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    PatternsReportDTO p;
    p.heatmap = r.zero<QList<CalendarHeatmapDay>>("heatmap");
    p.dayOfWeekAverages = r.zero<QList<DayOfWeekAverage>>("dayOfWeekAverages");
    // A period may have no day worth naming. Absence says so, where a zero record would show a day
    // with an empty name and an average of 0.
    p.busiestDay = r.optional<DayInsight>("busiestDay");
    p.quietestDay = r.optional<DayInsight>("quietestDay");
    p.biggestSingleDay = r.optional<BiggestDayInsight>("biggestSingleDay");
    p.zeroSpendDays = r.zero<qint64>("zeroSpendDays");
    p.totalDays = r.zero<qint64>("totalDays");
    p.underBudgetStreak = r.zero<qint64>("underBudgetStreak");
    p.dailyAvgTarget = r.zero<double>("dailyAvgTarget");
    p.baseCurrencyCode = r.zero<QString>("baseCurrencyCode");
    // Falls back to outgo when the measure is not stated, so the amounts above are then taken as
    // spending.
    p.measure = readMeasure(r);
    return p;
}

} // namespace pennafor
