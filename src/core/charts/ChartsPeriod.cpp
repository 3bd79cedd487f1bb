/*
 * Turns a preset and an anchor instant, or a custom pair of instants, into an inclusive pair of
 * wire days. The label, the zoom to a month and the seeding of the custom pair are all worked out
 * from the result of range(), so they agree with the days a report is asked for. Stepping moves
 * the stored instants, and the range follows on the next call because nothing is cached.
 */
#include "core/charts/ChartsPeriod.h"

#include "core/Format.h"
#include "core/IcuSupport.h"

#include <QCoreApplication>

#include <unicode/udat.h>

namespace pennafor {

namespace {

// The instant is converted first because date() reads the day in the instant's own zone: 23:30 UTC
// on 31 January is already 1 February at UTC+1.
QDate localDay(const QDateTime& instant, const QTimeZone& zone)
{
    return instant.toTimeZone(zone).date();
}

QDate monthStart(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}
// Going a month on and a day back copes with every month length: a day in February of a leap year
// gives 1 March, then 29 February.
QDate monthEnd(QDate day)
{
    return monthStart(day).addMonths(1).addDays(-1);
}

} // namespace

QString ChartsPeriod::rawValue(Preset preset)
{
    switch (preset) {
    case Preset::Month:
        return QStringLiteral("month");
    case Preset::LastMonth:
        return QStringLiteral("lastMonth");
    case Preset::Quarter:
        return QStringLiteral("quarter");
    case Preset::SixMonths:
        return QStringLiteral("sixMonths");
    case Preset::Year:
        return QStringLiteral("year");
    case Preset::Custom:
        return QStringLiteral("custom");
    }
    return {};
}

QString ChartsPeriod::title(Preset preset)
{
    switch (preset) {
    case Preset::Month:
        return QCoreApplication::translate("Charts", "This month");
    case Preset::LastMonth:
        return QCoreApplication::translate("Charts", "Last month");
    case Preset::Quarter:
        return QCoreApplication::translate("Charts", "Quarter");
    case Preset::SixMonths:
        return QCoreApplication::translate("Charts", "6M");
    case Preset::Year:
        return QCoreApplication::translate("Charts", "Year");
    case Preset::Custom:
        return QCoreApplication::translate("Charts", "Custom");
    }
    return {};
}

ChartsPeriod::ChartsPeriod()
    : ChartsPeriod(QDateTime::currentDateTime())
{ }

// In the initialisers, zone is the parameter and not the member, which is declared last and so is
// not yet set when the three instants are built.
ChartsPeriod::ChartsPeriod(const QDateTime& now, const QTimeZone& zone)
    : anchor(now.toTimeZone(zone))
    , customFrom(now.toTimeZone(zone).addDays(-30))
    , customTo(now.toTimeZone(zone))
    , zone(zone)
{ }

ChartsPeriod::Range ChartsPeriod::range() const
{
    const auto& wire = Format::wireDay();
    const QDate day = localDay(anchor, zone);
    QDate from;
    QDate to;
    switch (preset) {
    case Preset::Month:
        from = monthStart(day);
        to = monthEnd(day);
        break;
    case Preset::LastMonth: {
        // addMonths shortens the day where needed, so 31 March goes to the end of February and
        // cannot skip that month.
        const QDate previous = localDay(anchor.toTimeZone(zone).addMonths(-1), zone);
        from = monthStart(previous);
        to = monthEnd(previous);
        break;
    }
    case Preset::Quarter: {
        // First month of the quarter: August gives 8 - (7 % 3) = 7, so the range is 1 July to 30
        // September.
        const int q = day.month() - ((day.month() - 1) % 3);
        from = QDate(day.year(), q, 1);
        to = from.addMonths(3).addDays(-1);
        break;
    }
    case Preset::SixMonths:
        from = monthStart(day).addMonths(-5);
        to = monthEnd(day);
        break;
    case Preset::Year:
        from = QDate(day.year(), 1, 1);
        to = from.addYears(1).addDays(-1);
        break;
    case Preset::Custom:
        from = localDay(customFrom, zone);
        to = localDay(customTo, zone);
        break;
    }
    return { wire.format(from), wire.format(to) };
}

QString ChartsPeriod::label(const QLocale& locale) const
{
    const Range r = range();
    const auto& wire = Format::wireDay();
    const auto from = wire.parse(r.from, zone);
    const auto to = wire.parse(r.to, zone);
    if (!from || !to)
        return {};
    // Medium date style without time: the skeleton of an abbreviated month, day and year.
    return IcuSupport::formatInterval(*from, *to, QStringLiteral(UDAT_YEAR_ABBR_MONTH_DAY), locale, zone);
}

void ChartsPeriod::step(int n)
{
    switch (preset) {
    case Preset::Month:
    case Preset::LastMonth:
        anchor = anchor.addMonths(n);
        break;
    case Preset::Quarter:
        anchor = anchor.addMonths(3 * n);
        break;
    case Preset::SixMonths:
        anchor = anchor.addMonths(6 * n);
        break;
    case Preset::Year:
        anchor = anchor.addYears(n);
        break;
    case Preset::Custom: {
        qint64 d = localDay(customFrom, zone).daysTo(localDay(customTo, zone));
        if (!customFrom.isValid() || !customTo.isValid())
            d = 30;
        // Both ends are inclusive, so a range of the 1st to the 10th has d = 9 and must move by 10
        // days to land on the 11th to the 20th without overlap.
        const qint64 shift = qint64(n) * (d + 1);
        customFrom = customFrom.addDays(shift);
        customTo = customTo.addDays(shift);
        break;
    }
    }
}

void ChartsPeriod::zoomToMonth(int index, int count)
{
    // The range has to be read before the preset changes below. Months count back from its last
    // one: with six ending in August, index 0 gives k = 5 and lands in March.
    const auto last = Format::wireDay().parse(range().to, zone);
    const QDateTime base = last ? *last : QDateTime::currentDateTime().toTimeZone(zone);
    const int k = count - index - 1;
    anchor = base.addMonths(-k);
    preset = Preset::Month;
}

void ChartsPeriod::seedCustomFromCurrentRange()
{
    const Range r = range();
    if (const auto from = Format::wireDay().parse(r.from, zone))
        customFrom = *from;
    if (const auto to = Format::wireDay().parse(r.to, zone))
        customTo = *to;
}

} // namespace pennafor
