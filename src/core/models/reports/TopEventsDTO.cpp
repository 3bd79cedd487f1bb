/*
 * Reads the top events from JSON key by key, each `TopEventsDTO` list holding `TopEventDTO` rows;
 * `id`, which identifies a row, is the one field read as required.
 */
#include "core/models/reports/TopEventsDTO.h"

namespace pennafor {

TopEventDTO TopEventDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    TopEventDTO e;
    e.id = r.required<QString>("id");
    e.subject = r.zero<QString>("subject");
    e.accountName = r.zero<QString>("accountName");
    e.currencyCode = r.zero<QString>("currencyCode");
    e.amount = r.zero<double>("amount");
    e.baseAmount = r.zero<double>("baseAmount");
    e.isHidden = r.zero<bool>("isHidden");
    // The fields read with `optional` keep "not given" apart from an empty text, which a plain
    // string can't.
    e.partnerName = r.optional<QString>("partnerName");
    e.forDate = r.zero<QString>("forDate");
    e.tagNames = r.zero<QStringList>("tagNames");
    e.isOther = r.zero<bool>("isOther");
    e.notes = r.optional<QString>("notes");
    e.quantity = r.trapped<qint64>("quantity");
    return e;
}

TopEventsDTO TopEventsDTO::fromJson(const Json& json)
{
    return readZeroFields(json, zeroField("out", &TopEventsDTO::out), zeroField("in", &TopEventsDTO::in),
        zeroField("balance", &TopEventsDTO::balance));
}

} // namespace pennafor
