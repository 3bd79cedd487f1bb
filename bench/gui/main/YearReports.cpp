/*
 * Makes up the service's report answers by arithmetic, so the same query gives the same figures
 * each time. yearReport reads period, measure and account from the query, walks the days once to
 * gather totals and series, and then picks the answer by the report's name. Amounts start from
 * dayAmounts, which depends only on the day's number and a scale, and measured picks the side of
 * the day the query asks for. A single tag's report is left to tagReport, and a name not matched
 * gets the events grouped by subject.
 */
#include "YearReports.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace pennafor::bench {

namespace {

constexpr int kYearTags = kYearReportTags;
constexpr int kYearSubjects = 34;
/// The events of a day in the reports.
constexpr int kYearEventsPerDay = 48;
/// The top events of a tag's report, and the subjects they share.
constexpr int kTagTopEvents = 40;
// Fewer than the top events, so subjects repeat: events 25 to 39 have the subjects of events 0 to
// 14.
constexpr int kTagSubjects = 25;
const char* const kYearMonths[]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

/// Spending and income of day `n` of the epoch, scaled by `share` (an
/// account has part of the group's).
std::pair<double, double> dayAmounts(qint64 n, double share)
{
    // Before scaling this lies between 800 and 2444: the sine swings by 600 about every nine days,
    // and the 13-day step adds 0 to 444.
    const double outgo = (1400 + 600 * std::sin(double(n) * 0.7) + double(n % 13) * 37) * share;
    // Every 14th day brings 3100 and every 31st 900; a day that is both, such as 434, gets 3100
    // only.
    const double income = (n % 14 == 0 ? 3100 : n % 31 == 0 ? 900 : 0) * share;
    return { outgo, income };
}

/// What a measure takes of a day: its spending, its income or its balance.
double measured(const QString& measure, std::pair<double, double> day)
{
    if (measure == QStringLiteral("income"))
        return day.second;
    if (measure == QStringLiteral("balance"))
        return day.second - day.first;
    // Any measure other than the two above counts as spending.
    return day.first;
}

/// One tag's report ("t<n>" of the query): its share of the period's days,
/// the same days a period earlier, three partners and 40 top events.
Json tagReport(
    const QUrlQuery& query, const QString& measure, double total, QDate from, QDate to, int days, double share)
{
    const QString tagID = query.queryItemValue(QStringLiteral("tagId"));
    // "t7" gives 7. Text without a number gives 0, and numbers beyond the last tag are clamped to
    // it, so the weight below stays positive.
    const int t = std::clamp(tagID.mid(1).toInt(), 0, kYearTags - 1);
    // Weights fall evenly and add up to 1: with four tags they would be 0.4, 0.3, 0.2 and 0.1.
    const double part = (kYearTags - t) / (kYearTags * (kYearTags + 1) / 2.0);
    Json daily = Json::array();
    Json previous = Json::array();
    // An invalid date at either end, or an end before the start, leaves both series empty.
    for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1)) {
        const auto amounts = dayAmounts(day.toJulianDay(), share);
        daily.push_back(
            { { "date", day.toString(Qt::ISODate).toStdString() }, { "amount", measured(measure, amounts) * part } });
        // Stepping back by the period's length keeps the two series in line, entry by entry: in a
        // 30-day period, entry 0 here is the day 30 days before `from`.
        const QDate before = day.addDays(-days);
        previous.push_back({ { "date", before.toString(Qt::ISODate).toStdString() },
            { "amount", measured(measure, dayAmounts(before.toJulianDay(), share)) * part * 0.9 } });
    }
    const double tagTotal = total * part;
    Json top = Json::array();
    for (int e = 0; e < kTagTopEvents; ++e) {
        // Negative whatever the measure, and shrinking evenly: a tag total of 8000 gives -40 for
        // the first event and -1 for the last.
        const double amount = -std::abs(tagTotal) / 200 * (kTagTopEvents - e) / kTagTopEvents;
        // The tag's number in the id keeps ids apart between tags. Dates start again from `from`
        // when the period is shorter than the list, and a period without days counts as one so
        // that the remainder has a divisor.
        top.push_back({ { "id", QStringLiteral("e%1-%2").arg(t).arg(e).toStdString() },
            { "subject", QStringLiteral("Subject %1").arg(e % kTagSubjects).toStdString() },
            { "accountName", e % 3 == 0 ? "Card" : "Cash" }, { "currencyCode", "EUR" }, { "amount", amount },
            { "baseAmount", amount }, { "isHidden", false }, { "partnerName", e % 2 == 0 ? "Anna" : "Ben" },
            { "forDate", from.addDays(e % std::max(1, days)).toString(Qt::ISODate).toStdString() },
            { "tagNames", Json::array({ QStringLiteral("Tag %1").arg(t).toStdString() }) }, { "isOther", false } });
    }
    Json partners = Json::array();
    // The cuts add up to 1, so the partners' amounts add up to the tag's total.
    for (const auto& [id, who, cut] :
        { std::tuple { "u1", "Anna", 0.6 }, std::tuple { "u2", "Ben", 0.3 }, std::tuple { "u3", "Clara", 0.1 } })
        partners.push_back(
            { { "userId", id }, { "userName", who }, { "amount", tagTotal * cut }, { "percentage", 100 * cut } });
    // At least one event, as the average below divides by it. A tag with a tenth of the whole
    // group's 30 days has 30 * 48 * 0.1 = 144.
    const qint64 events = std::max<qint64>(1, qint64(days * kYearEventsPerDay * share * part));
    // The period before is put at 0.9 of this one, which is why the change is a fixed 11.1 percent
    // (1 / 0.9).
    return { { "tagId", tagID.toStdString() }, { "tagName", QStringLiteral("Tag %1").arg(t).toStdString() },
        { "total", tagTotal }, { "percentOfTotal", part * 100 }, { "eventCount", events },
        { "avgPerEvent", tagTotal / double(events) }, { "previousPeriodTotal", tagTotal * 0.9 },
        { "deltaPercent", 11.1 }, { "dailySpend", daily }, { "previousPeriodDailySpend", previous },
        { "topTransactions", Json::array() }, { "partnerBreakdown", partners }, { "topEvents", top },
        { "baseCurrencyCode", "EUR" }, { "measure", measure.toStdString() } };
}

} // namespace

/// One report of the group, or of its account "a1", for the query's period and measure.
Json yearReport(const QString& name, const QUrlQuery& query, double scale, const QList<AddedSpending>& added)
{
    const QDate from = QDate::fromString(query.queryItemValue(QStringLiteral("from")), Qt::ISODate);
    const QDate to = QDate::fromString(query.queryItemValue(QStringLiteral("to")), Qt::ISODate);
    const QString measure = query.queryItemValue(QStringLiteral("measure")).isEmpty()
        ? QStringLiteral("outgo")
        : query.queryItemValue(QStringLiteral("measure"));
    // Any account gets 0.55 of the group's amounts; which account is asked for makes no
    // difference.
    const double share = (query.hasQueryItem(QStringLiteral("accountId")) ? 0.55 : 1) * scale;
    const std::string code = "EUR";
    double income = 0;
    double outgo = 0;
    double total = 0;
    Json heatmap = Json::array();
    Json balance = Json::array();
    Json weeks = Json::array();
    double running = 0;
    double weekIncome = 0;
    double weekOutgo = 0;
    int days = 0;
    qint64 addedEvents = 0;
    // Both ends belong to the period, and `days` ends as the number of days walked, 0 for an
    // invalid or reversed period. The divisions by it below guard against that.
    for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1), ++days) {
        auto amounts = dayAmounts(day.toJulianDay(), share);
        for (const AddedSpending& spending : added) {
            // Several entries for one day add up, and those outside the period have no effect.
            // Their amounts are taken as given, not scaled by `share`.
            if (spending.day == day) {
                amounts.first += spending.amount;
                addedEvents += spending.events;
            }
        }
        income += amounts.second;
        outgo += amounts.first;
        total += measured(measure, amounts);
        // Starts from 0 at the period's first day, so the last point of the series equals the
        // "net" of the flow report.
        running += amounts.second - amounts.first;
        weekIncome += amounts.second;
        weekOutgo += amounts.first;
        const std::string date = day.toString(Qt::ISODate).toStdString();
        // The intensity goes round from 1 to 4 with the day's number and does not follow the
        // amount.
        heatmap.push_back({ { "date", date }, { "amount", measured(measure, amounts) },
            { "intensity", 1 + int(day.toJulianDay() % 4) } });
        balance.push_back({ { "label", date }, { "balance", running } });
        // A week closes on Sunday or with the period, so a last week cut short still gets its bar.
        if (day.dayOfWeek() == 7 || day == to) {
            // The label is the week's Monday even when that lies before the period: one starting
            // on Thursday, 1 January 2026 has "Dec 29" as its first bar.
            const QDate monday = day.addDays(1 - day.dayOfWeek());
            weeks.push_back(
                { { "label",
                      QStringLiteral("%1 %2").arg(kYearMonths[monday.month() - 1]).arg(monday.day()).toStdString() },
                    { "income", weekIncome }, { "outgo", weekOutgo } });
            weekIncome = 0;
            weekOutgo = 0;
        }
    }
    Json tags = Json::array();
    for (int t = 0; t < kYearTags; ++t) {
        // The same weights as in tagReport, so a tag's amount here equals the total of its own
        // report for the same query.
        const double amount = total * (kYearTags - t) / (kYearTags * (kYearTags + 1) / 2.0);
        tags.push_back({ { "tagId", QStringLiteral("t%1").arg(t).toStdString() },
            { "tagName", QStringLiteral("Tag %1").arg(t).toStdString() }, { "amount", amount },
            { "percentage", 100.0 * (kYearTags - t) / (kYearTags * (kYearTags + 1) / 2.0) } });
    }
    Json months = Json::array();
    // Six months, oldest first, ending with the month of `to`. addMonths shortens the day where
    // needed (31 March less one month is the end of February), so no month is skipped.
    for (int k = 5; k >= 0; --k) {
        const QDate month = to.addMonths(-k);
        months.push_back({ { "label", kYearMonths[month.month() - 1] },
            { measure == QStringLiteral("income") ? "income" : "outgo", outgo / 12 * (1 + 0.05 * k) },
            { "isCurrent", false } });
    }

    // The earlier period is set 4 percent higher: spending of 1000 gives 1040 before and a delta
    // of -40. Added events are counted on top of the regular 48 a day.
    if (name == QStringLiteral("overview"))
        return { { "income", income }, { "outgo", outgo }, { "balance", income - outgo },
            { "eventCount", qint64(days * kYearEventsPerDay * share) + addedEvents },
            { "previousPeriodOutgo", outgo * 1.04 }, { "outgoDelta", -outgo * 0.04 }, { "tagBreakdown", tags },
            { "baseCurrencyCode", code }, { "measure", measure.toStdString() }, { "total", total },
            { "previousPeriodTotal", total * 1.04 }, { "totalDelta", -total * 0.04 } };
    if (name == QStringLiteral("flow"))
        return { { "income", income }, { "outgo", outgo }, { "net", income - outgo }, { "weeklyBars", weeks },
            { "cumulativeBalance", balance }, { "monthOverMonth", months }, { "baseCurrencyCode", code } };
    if (name == QStringLiteral("patterns")) {
        Json weekdays = Json::array();
        // Every weekday gets the plain daily mean, and the busiest and quietest days are set 10
        // percent above and below it.
        for (const char* day : { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" })
            weekdays.push_back({ { "day", day }, { "average", total / std::max(1, days) } });
        return { { "heatmap", heatmap }, { "dayOfWeekAverages", weekdays },
            { "busiestDay", { { "day", "Wed" }, { "average", total / std::max(1, days) * 1.1 } } },
            { "quietestDay", { { "day", "Sat" }, { "average", total / std::max(1, days) * 0.9 } } },
            { "biggestSingleDay",
                { { "date", from.addDays(48).toString(Qt::ISODate).toStdString() }, { "amount", 4328.92 * share },
                    { "eventCount", kYearEventsPerDay + 1 } } },
            { "zeroSpendDays", 0 }, { "totalDays", days }, { "underBudgetStreak", 18 },
            { "dailyAvgTarget", total / std::max(1, days) }, { "baseCurrencyCode", code },
            { "measure", measure.toStdString() } };
    }
    if (name == QStringLiteral("partners")) {
        Json partners = Json::array();
        // Each partner carries the full tag breakdown again, so the answer grows with the number
        // of tags times the partners.
        for (const auto& [id, who, part] :
            { std::tuple { "u1", "Anna", 0.6 }, std::tuple { "u2", "Ben", 0.3 }, std::tuple { "u3", "Clara", 0.1 } })
            partners.push_back({ { "userId", id }, { "userName", who }, { "amount", total * part },
                { "percentage", 100 * part }, { "tagBreakdown", tags } });
        return { { "totalOutgo", outgo }, { "partners", partners }, { "fairSplitDelta", total * 0.27 },
            { "baseCurrencyCode", code }, { "measure", measure.toStdString() }, { "total", total } };
    }
    // Counts 0.6 income events a day; the average divides by at least 1 so that an empty period
    // works. The two sources' shares add up to the whole income.
    if (name == QStringLiteral("income"))
        return { { "totalIncome", income }, { "totalOutgo", outgo }, { "eventCount", qint64(days * 0.6) },
            { "avgPerEvent", income / std::max(1.0, days * 0.6) }, { "previousPeriodIncome", income * 1.1 },
            { "deltaPercent", -10 },
            { "sources",
                Json::array({ { { "subject", "Salary Anna" }, { "eventCount", 111 },
                                  { "totalAmountBase", income * 0.52 }, { "percentage", 52 } },
                    { { "subject", "Salary Ben" }, { "eventCount", 116 }, { "totalAmountBase", income * 0.48 },
                        { "percentage", 48 } } }) },
            { "monthOverMonth", months }, { "savingsRatePercent", 26.6 }, { "baseCurrencyCode", code } };
    // The base amounts add up to the period's net: EUR takes 99 percent of the spending and USD
    // the last 1 percent, which is 1.1 percent when told in USD.
    if (name == QStringLiteral("currencies"))
        return { { "items",
                     Json::array({ { { "currencyCode", "EUR" }, { "income", income }, { "outgo", outgo * 0.99 },
                                       { "net", income - outgo * 0.99 }, { "eventCount", days * kYearEventsPerDay },
                                       { "netBase", income - outgo * 0.99 } },
                         { { "currencyCode", "USD" }, { "income", 0 }, { "outgo", outgo * 0.011 },
                             { "net", -outgo * 0.011 }, { "eventCount", 40 }, { "netBase", -outgo * 0.01 } } }) },
            { "baseCurrencyCode", code } };
    if (name == QStringLiteral("tags"))
        return tagReport(query, measure, total, from, to, days, share);
    // The events grouped by subject, largest first.
    Json groups = Json::array();
    for (int s = 0; s < kYearSubjects; ++s) {
        // Evenly falling weights again: of a sum of 595, the first subject has 34 (5.7 percent)
        // and the last has 1 (0.17 percent).
        const double part = double(kYearSubjects - s) / (kYearSubjects * (kYearSubjects + 1) / 2.0);
        // Spending is listed as negative amounts and income as positive ones, while the total of
        // the whole list below is given without its sign.
        groups.push_back({ { "subject", QStringLiteral("Subject %1").arg(s).toStdString() },
            { "eventCount", std::max<qint64>(1, qint64(days * kYearEventsPerDay * share * part)) },
            { "totalAmountBase", measure == QStringLiteral("income") ? total * part : -total * part },
            { "percentage", 100 * part }, { "singleEventId", nullptr }, { "singleEventDate", nullptr },
            { "tagIds", Json::array({ QStringLiteral("t%1").arg(s % kYearTags).toStdString() }) } });
    }
    return { { "items", groups }, { "totalCount", kYearSubjects }, { "totalAmountBase", std::abs(total) },
        { "baseCurrencyCode", code }, { "measure", measure.toStdString() }, { "netAmountBase", income - outgo } };
}

} // namespace pennafor::bench
