/*
 * Turns budget JSON into a record that can be compared and hashed, and turns a save request back
 * into JSON. Reading insists only on the id and gives other fields a zero value when their key is
 * missing. The two directions are not mirror images: the window and spending figures are read but
 * never written, and writing adjusts the name and the end date.
 */
#include "core/models/LimitDTO.h"

#include "core/TextRules.h"

namespace pennafor {

LimitDTO LimitDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    LimitDTO l;
    l.id = r.required<QString>("id");
    l.groupId = r.zero<QString>("groupId");
    l.createdByUserId = r.zero<QString>("createdByUserId");
    l.name = r.zero<QString>("name");
    l.amountLimit = r.zero<double>("amountLimit");
    l.triggerPercentage = r.zero<double>("triggerPercentage");
    l.startDate = r.zero<QString>("startDate");
    l.endDate = r.zero<QString>("endDate");
    l.scope = r.zero<QString>("scope");
    l.type = r.zero<QString>("type");
    l.periodStart = r.zero<QString>("periodStart");
    l.periodEnd = r.zero<QString>("periodEnd");
    l.transactionAccountIds = r.zero<QStringList>("transactionAccountIds");
    l.tagIds = r.zero<QStringList>("tagIds");
    l.currentSpending = r.zero<double>("currentSpending");
    l.currentPercentage = r.zero<double>("currentPercentage");
    l.isTriggered = r.zero<bool>("isTriggered");
    l.createdOn = r.zero<QString>("createdOn");
    return l;
}

// Takes in the same 18 fields that the defaulted operator== compares, so equal budgets hash alike.
// A new field joins the equality by itself but has to be added here by hand.
std::size_t LimitDTO::hash() const
{
    return hashFields(id, groupId, createdByUserId, name, amountLimit, triggerPercentage, startDate, endDate, scope,
        type, periodStart, periodEnd, transactionAccountIds, tagIds, currentSpending, currentPercentage, isTriggered,
        createdOn);
}

Json SaveLimitRequest::toJson() const
{
    // The match is exact, so "Monthly" keeps its own endDate. With "monthly", a start on day 1 and
    // an end on day 31 writes day 1 under both keys.
    const bool monthly = type == QLatin1String("monthly");
    return FieldWriter()
        .always("id", id)
        .always("groupId", groupId)
        .always("name", TextRules::trimHorizontal(name))
        .always("amountLimit", amountLimit)
        .always("triggerPercentage", triggerPercentage)
        .always("startDate", startDate)
        .always("endDate", monthly ? startDate : endDate)
        .always("scope", scope)
        .always("type", type)
        .always("transactionAccountIds", transactionAccountIds)
        .always("tagIds", tagIds)
        .take();
}

} // namespace pennafor
