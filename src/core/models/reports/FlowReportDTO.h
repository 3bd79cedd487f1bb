#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

// The records of the flow report and the one-day point of amount series. All
// are read leniently with nothing required; the identifiable ones take their
// first field as `id`, so two items with the same label share one.

/// One week of the "in vs out" bars.
struct WeeklyFlowItem {
    QString label;
    double income = 0;
    double outgo = 0;

    const QString& id() const { return label; }
    static WeeklyFlowItem fromJson(const Json& json);
    bool operator==(const WeeklyFlowItem&) const = default;
};

/// One point of the running balance.
struct CumulativeBalancePoint {
    QString label;
    double balance = 0;

    const QString& id() const { return label; }
    static CumulativeBalancePoint fromJson(const Json& json);
    bool operator==(const CumulativeBalancePoint&) const = default;
};

/// One month of spending; `label` is "Jan" to "Dec", maybe followed by more text.
struct MonthOverMonthItem {
    QString label;
    double outgo = 0;
    bool isCurrent = false;

    const QString& id() const { return label; }
    static MonthOverMonthItem fromJson(const Json& json);
    bool operator==(const MonthOverMonthItem&) const = default;
};

/// One day of an amount series (held by the tags and item information reports).
struct DailySpendPoint {
    QString date; ///< "yyyy-MM-dd"
    double amount = 0;

    const QString& id() const { return date; }
    static DailySpendPoint fromJson(const Json& json);
    bool operator==(const DailySpendPoint&) const = default;
};

/// How money moved through one period. It carries no measure.
struct FlowReportDTO {
    double income = 0;
    double outgo = 0;
    double net = 0;
    QList<WeeklyFlowItem> weeklyBars;
    QList<CumulativeBalancePoint> cumulativeBalance;
    QList<MonthOverMonthItem> monthOverMonth; ///< oldest first; the last is the period's own month
    QString baseCurrencyCode;

    static FlowReportDTO fromJson(const Json& json);
    bool operator==(const FlowReportDTO&) const = default;
};

} // namespace pennafor
