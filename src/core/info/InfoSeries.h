#pragma once

#include "core/models/reports/FlowReportDTO.h"

#include <QList>
#include <QString>

namespace pennafor {

/// One day of the information sheet's spend chart.
struct SpendPoint {
    QString date; ///< wire day
    double amount = 0;
    bool operator==(const SpendPoint&) const = default;
};

namespace InfoSeries {

/// Up to this many points draw bars; more draw an area under a line.
constexpr qsizetype kBarLimit = 40;
/// The day walk stops once it holds more than this many points.
constexpr qsizetype kWalkLimit = 400;

/// The report's series, one point per calendar day from its earliest to its
/// latest day, missing days as 0 and a later duplicate winning. When the
/// earliest or latest day is not a wire day the series is drawn as delivered.
QList<SpendPoint> points(const QList<DailySpendPoint>& dailySpend);

/// A wire day as "d MMM" in the current locale; any other text unchanged.
QString shortDay(const QString& day);

} // namespace InfoSeries
} // namespace pennafor
