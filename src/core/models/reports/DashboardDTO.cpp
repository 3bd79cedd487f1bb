/*
 * Turns the dashboard JSON into plain value records, with DashboardDTO::fromJson as the entry
 * point and the smaller records as the elements of its lists. Account, event and budget records
 * demand an "id", while the tag record and the dashboard itself require nothing. The remaining
 * keys either take a zero value when missing or stay absent, depending on whether the difference
 * matters to the reader of the record.
 */
#include "core/models/reports/DashboardDTO.h"

namespace pennafor {

TagSpendingDTO TagSpendingDTO::fromJson(const Json& json)
{
    return readZeroFields(json, zeroField("tagId", &TagSpendingDTO::tagId),
        zeroField("tagName", &TagSpendingDTO::tagName), zeroField("amount", &TagSpendingDTO::amount));
}

AccountSummaryDTO AccountSummaryDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    AccountSummaryDTO a;
    // The id is the one key this record cannot do without: accounts are told apart by it, and an
    // empty default would make two of them look the same.
    a.id = r.required<QString>("id");
    a.name = r.zero<QString>("name");
    a.currencyCode = r.zero<QString>("currencyCode");
    a.balance = r.zero<double>("balance");
    // The month flows are optional so that an unreported flow stays distinct from a reported 0;
    // the balance above makes no such distinction.
    a.spending = r.optional<double>("spending");
    a.income = r.optional<double>("income");
    return a;
}

RecentEventDTO RecentEventDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    RecentEventDTO e;
    e.id = r.required<QString>("id");
    e.subject = r.zero<QString>("subject");
    e.accountName = r.zero<QString>("accountName");
    e.currencyCode = r.zero<QString>("currencyCode");
    e.amount = r.zero<double>("amount");
    e.isHidden = r.zero<bool>("isHidden");
    e.isTransfer = r.zero<bool>("isTransfer");
    e.forDate = r.zero<QString>("forDate");
    e.tagNames = r.zero<QStringList>("tagNames");
    // Trapped rather than zero or optional: a malformed quantity leaves just this field absent,
    // and the rest of the event is kept.
    e.quantity = r.trapped<qint64>("quantity");
    return e;
}

BudgetSummaryDTO BudgetSummaryDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    BudgetSummaryDTO b;
    // As for accounts and events, the id is required while the figures below default to zero, so a
    // missing limit reads as 0.
    b.id = r.required<QString>("id");
    b.name = r.zero<QString>("name");
    b.amountLimit = r.zero<double>("amountLimit");
    b.currentSpending = r.zero<double>("currentSpending");
    b.currentPercentage = r.zero<double>("currentPercentage");
    b.isTriggered = r.zero<bool>("isTriggered");
    b.type = r.zero<QString>("type");
    b.periodEnd = r.zero<QString>("periodEnd");
    return b;
}

DashboardDTO DashboardDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    DashboardDTO d;
    d.period = r.zero<QString>("period");
    d.groupName = r.zero<QString>("groupName");
    d.totalSpending = r.zero<double>("totalSpending");
    d.baseCurrency = r.zero<QString>("baseCurrency");
    d.eventCount = r.zero<qint64>("eventCount");
    d.totalEventCount = r.zero<qint64>("totalEventCount");
    d.accountCount = r.zero<qint64>("accountCount");
    d.spendingToday = r.zero<double>("spendingToday");
    d.spendingThisWeek = r.zero<double>("spendingThisWeek");
    d.spendingLastMonth = r.zero<double>("spendingLastMonth");
    d.spendingThisMonth = r.zero<double>("spendingThisMonth");
    // The three income figures can be absent, unlike the spending figures above, which read as 0
    // when missing.
    d.totalIncome = r.optional<double>("totalIncome");
    d.incomeThisMonth = r.optional<double>("incomeThisMonth");
    d.incomeLastMonth = r.optional<double>("incomeLastMonth");
    d.spendingByTags = r.zero<QList<TagSpendingDTO>>("spendingByTags");
    d.accounts = r.zero<QList<AccountSummaryDTO>>("accounts");
    d.recentEvents = r.zero<QList<RecentEventDTO>>("recentEvents");
    // An absent list of budgets is kept apart from an empty one, whereas the three lists above
    // merge both cases into an empty list.
    d.budgets = r.optional<QList<BudgetSummaryDTO>>("budgets");
    d.topEvents = r.optional<TopEventsDTO>("topEvents");
    return d;
}

} // namespace pennafor
