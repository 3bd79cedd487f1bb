/*
 * Reads pages of events grouped by subject, and the single events listed once a group is opened.
 * The page reader also settles the sign of the period's net amount when the JSON does not give it,
 * using the measure it has just read.
 */
#include "core/models/reports/EventGroupsDTO.h"

namespace pennafor {

EventGroupItemDTO EventGroupItemDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    EventGroupItemDTO g;
    g.subject = r.zero<QString>("subject");
    g.eventCount = r.zero<qint64>("eventCount");
    g.totalAmountBase = r.zero<double>("totalAmountBase");
    g.percentage = r.zero<double>("percentage");
    // Both single-event fields stay absent when not sent, so an empty text is never mistaken for
    // an event id.
    g.singleEventId = r.optional<QString>("singleEventId");
    g.singleEventDate = r.optional<QString>("singleEventDate");
    g.tagIds = r.zero<QStringList>("tagIds");
    return g;
}

EventGroupsPageDTO EventGroupsPageDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    EventGroupsPageDTO p;
    p.items = r.zero<QList<EventGroupItemDTO>>("items");
    p.totalCount = r.zero<qint64>("totalCount");
    p.totalAmountBase = r.zero<double>("totalAmountBase");
    p.baseCurrencyCode = r.zero<QString>("baseCurrencyCode");
    p.measure = readMeasure(r);
    // Spending totals arrive positive but lower the net, hence the sign change: a total of 120
    // gives -120 for outgo, and 120 for income or balance. The measure and the total must both be
    // read before this line.
    const double derivedNet = p.measure == ReportMeasure::Outgo ? -p.totalAmountBase : p.totalAmountBase;
    p.netAmountBase = r.zero<double>("netAmountBase", derivedNet);
    return p;
}

TagTransactionItem TagTransactionItem::fromJson(const Json& json)
{
    FieldReader r(json);
    TagTransactionItem t;
    t.id = r.required<QString>("id");
    t.subject = r.zero<QString>("subject");
    t.forDate = r.zero<QString>("forDate");
    t.amount = r.zero<double>("amount");
    t.currencyCode = r.zero<QString>("currencyCode");
    t.accountId = r.zero<QString>("accountId");
    t.amountBase = r.zero<double>("amountBase");
    t.notes = r.optional<QString>("notes");
    t.tagIds = r.zero<QStringList>("tagIds");
    // A malformed quantity becomes absent without costing the whole event.
    t.quantity = r.trapped<qint64>("quantity");
    return t;
}

} // namespace pennafor
