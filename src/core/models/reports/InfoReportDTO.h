#pragma once

#include "core/models/reports/FlowReportDTO.h"
#include "core/models/reports/ReportMeasure.h"

namespace pennafor {

/// One item of a group (an account, a tag or a subject) over a period and over
/// its whole life. Lenient reading with nothing required. Unlike the other
/// reports, a missing or null "measure" stays absent.
struct InfoReportDTO {
    QString kind;
    QString title;
    std::optional<QString> firstEventDate; ///< "yyyy-MM-dd"
    std::optional<QString> lastEventDate; ///< "yyyy-MM-dd"
    std::optional<double> lifetimeTotalBase;
    std::optional<qint64> lifetimeEventCount;
    std::optional<double> lifetimeBalance; ///< an account's current balance
    std::optional<QString> lifetimeBalanceCurrencyCode;
    std::optional<double> lifetimeTotal; ///< not converted into the base currency
    double periodTotalBase = 0;
    qint64 periodEventCount = 0;
    QList<DailySpendPoint> dailySpend;
    QString baseCurrencyCode;
    std::optional<ReportMeasure> measure;

    static InfoReportDTO fromJson(const Json& json);
};

} // namespace pennafor
