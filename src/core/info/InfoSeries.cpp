/*
 * Prepares the spend chart's data: `points` fills the gaps between the reported days, and
 * `shortDay` labels a day for display.
 */
#include "core/info/InfoSeries.h"

#include "core/Format.h"
#include "core/IcuSupport.h"

#include <QLocale>
#include <QMap>

namespace pennafor::InfoSeries {

QList<SpendPoint> points(const QList<DailySpendPoint>& dailySpend)
{
    if (dailySpend.isEmpty())
        return {};
    QMap<QString, double> byDay; // wire days sort in date order as text
    for (const DailySpendPoint& p : dailySpend)
        byDay.insert(p.date, p.amount);
    // Only the earliest and latest keys are parsed. The days between are looked up by their text.
    const auto first = Format::wireDay().day(byDay.firstKey());
    const auto last = Format::wireDay().day(byDay.lastKey());
    if (!first || !last) {
        QList<SpendPoint> delivered;
        for (const DailySpendPoint& p : dailySpend)
            delivered.append({ p.date, p.amount });
        return delivered;
    }
    if (*first > *last)
        return {};
    QList<SpendPoint> out;
    QDate day = *first;
    // The size is tested before the append, so a long series ends at 401 points, not 400.
    while (out.size() <= kWalkLimit) {
        const QString text = Format::wireDay().format(day);
        out.append({ text, byDay.value(text, 0.0) });
        day = day.addDays(1);
        if (!day.isValid() || day > *last)
            break;
    }
    return out;
}

QString shortDay(const QString& day)
{
    const auto date = Format::wireDay().day(day);
    if (!date)
        return day;
    // The time and the formatter use the same zone, with noon as the hour, so no zone offset can
    // move the label to a neighbouring day.
    const QTimeZone utc = QTimeZone::utc();
    return IcuSupport::formatSkeleton(QDateTime(*date, QTime(12, 0), utc), QStringLiteral("dMMM"), QLocale(), utc);
}

} // namespace pennafor::InfoSeries
