#pragma once

#include "core/models/reports/FlowReportDTO.h"
#include "core/models/reports/PartnersReportDTO.h"
#include "core/models/reports/ReportMeasure.h"
#include "core/models/reports/TopEventsDTO.h"

namespace pennafor {

/// One of a tag's largest events in short form. Lenient reading; identified by `id`.
struct TopTransactionItem {
    QString id;
    QString subject;
    QString forDate; ///< "yyyy-MM-dd"
    double amount = 0;

    static TopTransactionItem fromJson(const Json& json);
    bool operator==(const TopTransactionItem&) const = default;
};

/// The report on one tag over a period. Lenient reading with nothing required.
struct TagsReportDTO {
    /// How many short-form top events are listed when the full ones are missing.
    static constexpr qsizetype kListedTopTransactions = 8;

    QString tagId;
    QString tagName;
    double total = 0;
    double percentOfTotal = 0;
    qint64 eventCount = 0;
    double avgPerEvent = 0;
    double previousPeriodTotal = 0;
    double deltaPercent = 0;
    QList<DailySpendPoint> dailySpend;
    QList<DailySpendPoint> previousPeriodDailySpend;
    QList<TopTransactionItem> topTransactions;
    QList<PartnerTagShare> partnerBreakdown;
    QList<TopEventDTO> topEvents;
    QString baseCurrencyCode;
    ReportMeasure measure = ReportMeasure::Outgo;

    /// The short-form top events to list: the first eight, and none when the
    /// full-form `topEvents` are there to be shown instead.
    QList<TopTransactionItem> listedTopTransactions() const;

    static TagsReportDTO fromJson(const Json& json);
    bool operator==(const TagsReportDTO&) const = default;
};

} // namespace pennafor
