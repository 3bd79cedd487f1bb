/*
 * Reads a group's calendar for a month or a year, as totals and as a list of cells. Totals are
 * taken as sent and not recomputed from the cells.
 */
#include "core/models/reports/CalendarDTO.h"

namespace pennafor {

CalendarCellDTO CalendarCellDTO::fromJson(const Json& json)
{
    using C = CalendarCellDTO;
    return readZeroFields(json, zeroField("key", &C::key), zeroField("income", &C::income),
        zeroField("outgo", &C::outgo), zeroField("balance", &C::balance), zeroField("count", &C::count),
        zeroField("converted", &C::converted));
}

CalendarDTO CalendarDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    CalendarDTO c;
    c.view = r.zero<QString>("view");
    c.year = r.zero<qint64>("year");
    // Optional because a year view covers no single month; a zero reading would give month 0,
    // outside 1 to 12.
    c.month = r.optional<qint64>("month");
    c.income = r.zero<double>("income");
    c.outgo = r.zero<double>("outgo");
    c.balance = r.zero<double>("balance");
    c.count = r.zero<qint64>("count");
    c.converted = r.zero<bool>("converted");
    c.cells = r.zero<QList<CalendarCellDTO>>("cells");
    c.currencySymbol = r.zero<QString>("currencySymbol");
    c.baseCurrencyCode = r.zero<QString>("baseCurrencyCode");
    return c;
}

} // namespace pennafor
