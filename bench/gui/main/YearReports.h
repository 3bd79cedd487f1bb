#pragma once

#include "core/models/JsonFields.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QUrlQuery>

namespace pennafor::bench {

/// The group's tags in the canned reports: "t0" to "t19", named "Tag 0" to "Tag 19".
constexpr int kYearReportTags = 20;

/// Spending another member added on a day, on top of the group's own.
struct AddedSpending {
    QDate day;
    double amount = 0;
    int events = 0;
};

/// A report of a group of 100,000 events as large as the stand-in's for the
/// query's period and measure (a year of them: a point a day in the balance
/// line and the heat map, 53 weekly bars, 20 tags in the breakdowns, three
/// partners, 34 groups of events, about 45 KB in all), of the group or of its
/// account "a1"; `scale` sets another group's amounts apart; `added` counts
/// in every report whose period holds its day, as the service would count
/// another member's events (the day's square, its week, the running balance,
/// the totals and every share move). `name` is the
/// path after "/reporting/": "overview", "flow", "patterns", "partners",
/// "income", "currencies", "tags" (one tag's, with 40 top events of 25
/// subjects) or "events/grouped".
Json yearReport(const QString& name, const QUrlQuery& query, double scale = 1, const QList<AddedSpending>& added = {});

} // namespace pennafor::bench
