/*
 * Turns a period into its raw text, its picker label and its first and last day as wire text. Both
 * ends of a range are included, and the range reaches to the end of the month or year, even past
 * today.
 */
#include "core/info/InfoPeriod.h"

#include "core/Format.h"

#include <QCoreApplication>

namespace pennafor::InfoPeriods {

QString rawValue(InfoPeriod period)
{
    switch (period) {
    case InfoPeriod::Day:
        return QStringLiteral("day");
    case InfoPeriod::Month:
        return QStringLiteral("month");
    case InfoPeriod::Year:
        // Year leaves the switch for the final return, so each path returns a value without a
        // `default` case.
        break;
    }
    return QStringLiteral("year");
}

QString label(InfoPeriod period)
{
    switch (period) {
    case InfoPeriod::Day:
        return QCoreApplication::translate("Info", "Day");
    case InfoPeriod::Month:
        return QCoreApplication::translate("Info", "Month");
    case InfoPeriod::Year:
        break;
    }
    return QCoreApplication::translate("Info", "Year");
}

Range range(InfoPeriod period, QDate today)
{
    QDate start = today;
    QDate end = today;
    if (period == InfoPeriod::Month) {
        start = QDate(today.year(), today.month(), 1);
        // Goes to the next month's first day and one back, which handles month lengths and leap
        // years: 10 February 2024 gives 1 February, then 1 March, then 29 February.
        end = start.addMonths(1).addDays(-1);
    } else if (period == InfoPeriod::Year) {
        start = QDate(today.year(), 1, 1);
        end = start.addYears(1).addDays(-1);
    }
    // Where the calendar cannot make a bound, today stands in.
    if (!start.isValid())
        start = today;
    if (!end.isValid())
        end = today;
    return { Format::wireDay().format(start), Format::wireDay().format(end) };
}

Range range(InfoPeriod period)
{
    return range(period, QDate::currentDate());
}

} // namespace pennafor::InfoPeriods
