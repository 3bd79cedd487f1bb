#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

// The records of the income report, all read leniently with nothing required.

/// Income grouped by one subject, identified by `subject`.
struct IncomeSourceItem {
    QString subject;
    qint64 eventCount = 0;
    double totalAmountBase = 0;
    double percentage = 0;

    const QString& id() const { return subject; }
    static IncomeSourceItem fromJson(const Json& json);
    bool operator==(const IncomeSourceItem&) const = default;
};

/// One month of income, identified by `label` ("Jan" to "Dec", maybe followed by more text).
struct MonthlyIncomeItem {
    QString label;
    double income = 0;
    bool isCurrent = false;

    const QString& id() const { return label; }
    static MonthlyIncomeItem fromJson(const Json& json);
    bool operator==(const MonthlyIncomeItem&) const = default;
};

/// What came in during one period. It carries no measure.
struct IncomeReportDTO {
    double totalIncome = 0;
    double totalOutgo = 0;
    qint64 eventCount = 0;
    double avgPerEvent = 0;
    double previousPeriodIncome = 0;
    double deltaPercent = 0;
    QList<IncomeSourceItem> sources;
    QList<MonthlyIncomeItem> monthOverMonth;
    double savingsRatePercent = 0;
    QString baseCurrencyCode;

    static IncomeReportDTO fromJson(const Json& json);
    bool operator==(const IncomeReportDTO&) const = default;
};

} // namespace pennafor
