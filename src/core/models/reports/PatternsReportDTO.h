#pragma once

#include "core/models/reports/ReportMeasure.h"

namespace pennafor {

// The records of the patterns report, all read leniently with nothing required.

/// One day of the heat map, identified by `date`.
struct CalendarHeatmapDay {
    QString date; ///< "yyyy-MM-dd"
    double amount = 0;
    qint64 intensity = 0; ///< heat level 0 to 4; the heat map clamps anything else

    const QString& id() const { return date; }
    static CalendarHeatmapDay fromJson(const Json& json);
    bool operator==(const CalendarHeatmapDay&) const = default;
};

/// The average of one weekday ("Mon" to "Sun"), identified by `day`.
struct DayOfWeekAverage {
    QString day;
    double average = 0;

    const QString& id() const { return day; }
    static DayOfWeekAverage fromJson(const Json& json);
    bool operator==(const DayOfWeekAverage&) const = default;
};

/// The busiest or quietest weekday with its average.
struct DayInsight {
    QString day;
    double average = 0;

    static DayInsight fromJson(const Json& json);
    bool operator==(const DayInsight&) const = default;
};

/// The single day with the largest amount.
struct BiggestDayInsight {
    QString date; ///< "yyyy-MM-dd"
    double amount = 0;
    qint64 eventCount = 0;

    static BiggestDayInsight fromJson(const Json& json);
    bool operator==(const BiggestDayInsight&) const = default;
};

/// The rhythm of one period for the chosen measure.
struct PatternsReportDTO {
    QList<CalendarHeatmapDay> heatmap;
    QList<DayOfWeekAverage> dayOfWeekAverages;
    std::optional<DayInsight> busiestDay;
    std::optional<DayInsight> quietestDay;
    std::optional<BiggestDayInsight> biggestSingleDay;
    qint64 zeroSpendDays = 0;
    qint64 totalDays = 0;
    qint64 underBudgetStreak = 0;
    double dailyAvgTarget = 0;
    QString baseCurrencyCode;
    ReportMeasure measure = ReportMeasure::Outgo;

    static PatternsReportDTO fromJson(const Json& json);
    bool operator==(const PatternsReportDTO&) const = default;
};

} // namespace pennafor
