/*
 * Reads the report on one tag, with its daily series, the members' shares and its largest
 * transactions. Those come in two forms, topEvents and topTransactions, and listedTopTransactions
 * decides whether the second is shown.
 */
#include "core/models/reports/TagsReportDTO.h"

namespace pennafor {

TopTransactionItem TopTransactionItem::fromJson(const Json& json)
{
    FieldReader r(json);
    TopTransactionItem t;
    // The sole required key of the tags report's own records; the report below requires none.
    t.id = r.required<QString>("id");
    t.subject = r.zero<QString>("subject");
    t.forDate = r.zero<QString>("forDate");
    t.amount = r.zero<double>("amount");
    return t;
}

QList<TopTransactionItem> TagsReportDTO::listedTopTransactions() const
{
    // The two lists are alternatives: once topEvents has an entry, the plain transactions are held
    // back so that both are not listed together.
    if (!topEvents.isEmpty())
        return {};
    // QList::first needs a count no greater than the size, so the limit is capped: a list shorter
    // than kListedTopTransactions is returned whole, and an empty one stays empty.
    return topTransactions.first(std::min(topTransactions.size(), kListedTopTransactions));
}

TagsReportDTO TagsReportDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    TagsReportDTO t;
    t.tagId = r.zero<QString>("tagId");
    t.tagName = r.zero<QString>("tagName");
    t.total = r.zero<double>("total");
    t.percentOfTotal = r.zero<double>("percentOfTotal");
    t.eventCount = r.zero<qint64>("eventCount");
    t.avgPerEvent = r.zero<double>("avgPerEvent");
    t.previousPeriodTotal = r.zero<double>("previousPeriodTotal");
    t.deltaPercent = r.zero<double>("deltaPercent");
    t.dailySpend = r.zero<QList<DailySpendPoint>>("dailySpend");
    t.previousPeriodDailySpend = r.zero<QList<DailySpendPoint>>("previousPeriodDailySpend");
    t.topTransactions = r.zero<QList<TopTransactionItem>>("topTransactions");
    t.partnerBreakdown = r.zero<QList<PartnerTagShare>>("partnerBreakdown");
    t.topEvents = r.zero<QList<TopEventDTO>>("topEvents");
    t.baseCurrencyCode = r.zero<QString>("baseCurrencyCode");
    t.measure = readMeasure(r);
    return t;
}

} // namespace pennafor
