/*
 * Builds each reply as a JSON byte string, from raw literals and arrays assembled in loops, and
 * picks it by an exact match on the report's name. The replies share their main figures: income
 * 3200, outgo 2600, EUR and January 2025 come back in several of them, and so do tag t0, partners
 * u1 and u2 and the subject FreshMart, so a test can go from a summary into its detail. Besides
 * the name, only the overview depends on an argument, its event count. Some tests cut or replace
 * pieces of this text, so the order and spelling of keys matter as well as the values.
 */
#pragma once

// Fixed report replies for the Charts screen's tests and screenshots, keyed by
// the report's path after "/reporting/".

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cmath>

namespace pennafor::testing {

// An eventCount of 0 is how a test gets the screen's empty state; the other reports ignore it, and
// the income reply keeps its own count of 3.
inline QByteArray chartsFixture(const QString& report, int eventCount = 42)
{
    if (report == "overview") {
        QByteArray tags;
        const char* names[]
            = { "Groceries", "Rent", "Dining", "Transport", "Utilities", "Fun", "Health", "Gifts", "Books" };
        // These add up to 2445 against the reply's total of 2600, which leaves 155 that no listed
        // tag accounts for. Both arrays need an entry for each of the loop's nine rounds.
        const double amounts[] = { 820, 640, 310, 220, 180, 120, 90, 40, 25 };
        // The comma goes before each entry but the first, as JSON allows none at the end. The
        // QByteArray around the first literal turns the chain into byte-array concatenation; two
        // bare char pointers cannot be added. The first share comes out as 820 / 2600 * 100,
        // written 31.5385.
        for (int i = 0; i < 9; ++i)
            tags += (i ? "," : "") + QByteArray(R"({"tagId":"t)") + QByteArray::number(i) + R"(","tagName":")"
                + names[i] + R"(","amount":)" + QByteArray::number(amounts[i]) + R"(,"percentage":)"
                + QByteArray::number(amounts[i] / 2600 * 100) + "}";
        return R"({"income":3200,"outgo":2600,"balance":600,"eventCount":)" + QByteArray::number(eventCount)
            + R"(,"previousPeriodOutgo":2400,"outgoDelta":200,"total":2600,"baseCurrencyCode":"EUR","measure":"outgo","tagBreakdown":[)"
            + tags + "]}";
    }
    if (report == "flow") {
        QByteArray weeks;
        // Gives the labels Jan 1, 8, 15, 22 and 29. The first week takes an income of 2800 and the
        // others 100 to 400, while outgo climbs from 400 to 760 in steps of 90.
        for (int i = 0; i < 5; ++i)
            weeks += (i ? "," : "") + QByteArray(R"({"label":"Jan )") + QByteArray::number(1 + 7 * i) + R"(","income":)"
                + QByteArray::number(i == 0 ? 2800 : 100 * i) + R"(,"outgo":)" + QByteArray::number(400 + 90 * i) + "}";
        QByteArray points;
        double balance = 0;
        for (int d = 1; d <= 31; ++d) {
            // A running balance with a wave on it, the same at each run: day 1 gives 2800 - 80 -
            // 30 * sin(1), about 2694.76, and later days lose 80 give or take 30.
            balance += (d == 1 ? 2800 : 0) - 80 - 30 * std::sin(d);
            points += (d > 1 ? "," : "") + QByteArray(R"({"label":")")
                + QDate(2025, 1, d).toString(Qt::ISODate).toUtf8() + R"(","balance":)" + QByteArray::number(balance)
                + "}";
        }
        // January, the marked month, is the highest of the six. A test searches this text for the
        // outgo of 2600 directly followed by isCurrent, so those two keys have to stay side by
        // side in that order.
        return R"({"income":3200,"outgo":2600,"net":600,"baseCurrencyCode":"EUR","weeklyBars":[)" + weeks
            + R"(],"cumulativeBalance":[)" + points
            + R"(],"monthOverMonth":[{"label":"Aug","outgo":2100},{"label":"Sep","outgo":2300},{"label":"Oct","outgo":1900},)"
              R"({"label":"Nov","outgo":2200},{"label":"Dec","outgo":2500},{"label":"Jan","outgo":2600,"isCurrent":true}]})";
    }
    if (report == "patterns") {
        QByteArray days;
        // Days divisible by 5 get amount 0 and intensity 0. The intensity of the others runs from
        // 1 to 4: day 3 has amount 60 and intensity 4, day 9 has 40 and 2.
        for (int d = 1; d <= 31; ++d)
            days += (d > 1 ? "," : "") + QByteArray(R"({"date":")") + QDate(2025, 1, d).toString(Qt::ISODate).toUtf8()
                + R"(","amount":)" + QByteArray::number(d % 5 == 0 ? 0 : 20 * (d % 7)) + R"(,"intensity":)"
                + QByteArray::number(d % 5 == 0 ? 0 : 1 + d % 4) + "}";
        // The heatmap must stay the first array of the reply and its entries free of square
        // brackets: a test swaps in a whole year by cutting between the first opening and the
        // first closing bracket.
        return R"({"heatmap":[)" + days
            + R"(],"dayOfWeekAverages":[{"day":"Mon","average":60},{"day":"Tue","average":80},{"day":"Wed","average":40},)"
              R"({"day":"Thu","average":95},{"day":"Fri","average":120},{"day":"Sat","average":70},{"day":"Sun","average":30}],)"
              R"("busiestDay":{"day":"Fri","average":120},"quietestDay":{"day":"Sun","average":30},)"
              R"("biggestSingleDay":{"date":"2025-01-03","amount":310,"eventCount":4},"zeroSpendDays":6,"totalDays":31,)"
              R"("underBudgetStreak":3,"dailyAvgTarget":83.87,"baseCurrencyCode":"EUR","measure":"outgo"})";
    }
    // The two amounts make up the total of 2600, and fairSplitDelta is what the first partner
    // spent beyond half of it: 1520 - 1300 = 220.
    if (report == "partners")
        return R"({"totalOutgo":2600,"total":2600,"fairSplitDelta":220,"baseCurrencyCode":"EUR","measure":"outgo","partners":[)"
               R"({"userId":"u1","userName":"Ada Lovelace","amount":1520,"percentage":58.5,"tagBreakdown":[{"tagId":"t0","tagName":"Groceries","amount":600},{"tagId":"t1","tagName":"Rent","amount":320}]},)"
               R"({"userId":"u2","userName":"Bob","amount":1080,"percentage":41.5,"tagBreakdown":[{"tagId":"t2","tagName":"Dining","amount":310}]}]})";
    if (report == "events/grouped") {
        QByteArray items;
        const char* subjects[] = { "FreshMart", "Rent", "Corner Cafe", "Metro pass", "Power bill", "Cinema", "Pharmacy",
            "Book shop", "Bakery", "Taxi", "Gift", "Parking" };
        // Twelve groups, two more than the events section shows at first. Rent, at index 1, stands
        // for one event and names it; FreshMart counts 2, as many as the items reply lists.
        // Amounts go from -700 to -95, and dividing by 26 gives the percentage of 2600.
        for (int i = 0; i < 12; ++i)
            items += (i ? "," : "") + QByteArray(R"({"subject":")") + subjects[i] + R"(","eventCount":)"
                + QByteArray::number(i == 1 ? 1 : 2 + i % 3) + R"(,"totalAmountBase":)"
                + QByteArray::number(-(700 - 55 * i)) + R"(,"percentage":)" + QByteArray::number((700 - 55 * i) / 26.0)
                + (i == 1 ? R"(,"singleEventId":"e-rent","singleEventDate":"2025-01-01")" : "") + "}";
        return R"({"totalCount":12,"totalAmountBase":2600,"netAmountBase":-2600,"baseCurrencyCode":"EUR","measure":"outgo","items":[)"
            + items + "]}";
    }
    // The same two FreshMart events come back whatever subject was asked for, so any group that is
    // opened lists two rows.
    if (report == "events/grouped/items")
        return R"([{"id":"e1","subject":"FreshMart","forDate":"2025-01-04","amount":-63.5,"currencyCode":"EUR","amountBase":-63.5},)"
               R"({"id":"e2","subject":"FreshMart","forDate":"2025-01-11","amount":-48.2,"currencyCode":"EUR","amountBase":-48.2}])";
    // The derived figures follow from the totals: 3200 / 3 is 1066.67 per event, 3200 against 3000
    // is up 6.7 percent, and 600 kept of 3200 is 18.75 percent.
    if (report == "income")
        return R"({"totalIncome":3200,"totalOutgo":2600,"eventCount":3,"avgPerEvent":1066.67,"previousPeriodIncome":3000,)"
               R"("deltaPercent":6.7,"savingsRatePercent":18.75,"baseCurrencyCode":"EUR","sources":[)"
               R"({"subject":"Salary","eventCount":1,"totalAmountBase":2800,"percentage":87.5},)"
               R"({"subject":"Refund","eventCount":2,"totalAmountBase":400,"percentage":12.5}],)"
               R"("monthOverMonth":[{"label":"Nov","income":3000},{"label":"Dec","income":3100},{"label":"Jan","income":3200,"isCurrent":true}]})";
    if (report == "currencies")
        return R"({"baseCurrencyCode":"EUR","items":[{"currencyCode":"EUR","income":3200,"outgo":2400,"net":800,"eventCount":38,"netBase":800},)"
               R"({"currencyCode":"USD","income":0,"outgo":216,"net":-216,"eventCount":4,"netBase":-198.72}]})";
    if (report == "tags") {
        QByteArray now;
        QByteArray before;
        // One loop serves both series because January and the December before it have 31 days
        // each. The gaps fall on different days: day 3 is 0 now and 25 before, day 4 is 24 now and
        // 0 before.
        for (int d = 1; d <= 31; ++d) {
            now += (d > 1 ? "," : "") + QByteArray(R"({"date":")") + QDate(2025, 1, d).toString(Qt::ISODate).toUtf8()
                + R"(","amount":)" + QByteArray::number(d % 3 ? 20 + d : 0) + "}";
            before += (d > 1 ? "," : "") + QByteArray(R"({"date":")")
                + QDate(2024, 12, d).toString(Qt::ISODate).toUtf8() + R"(","amount":)"
                + QByteArray::number(d % 4 ? 25 : 0) + "}";
        }
        // The total is that of t0 in the overview, and the partners' 600 and 220 add up to it. Two
        // top events differ in subject only by case and a trailing space, and the list is expected
        // to join them into one group row.
        return R"({"tagId":"t0","tagName":"Groceries","total":820,"percentOfTotal":31.5,"eventCount":14,"avgPerEvent":58.57,)"
               R"("previousPeriodTotal":760,"deltaPercent":7.9,"baseCurrencyCode":"EUR","measure":"outgo","dailySpend":[)"
            + now + R"(],"previousPeriodDailySpend":[)" + before
            + R"(],"partnerBreakdown":[{"userId":"u1","userName":"Ada Lovelace","amount":600,"percentage":73},{"userId":"u2","userName":"Bob","amount":220,"percentage":27}],)"
              R"("topEvents":[{"id":"e1","subject":"FreshMart","accountName":"Joint","currencyCode":"EUR","amount":-63.5,"baseAmount":-63.5,"forDate":"2025-01-04","tagNames":["Groceries"]},)"
              R"({"id":"e2","subject":"freshmart ","accountName":"Joint","currencyCode":"EUR","amount":-48.2,"baseAmount":-48.2,"forDate":"2025-01-11","tagNames":["Groceries"]},)"
              R"({"id":"e3","subject":"Farm stand","accountName":"Cash","currencyCode":"EUR","amount":-31,"baseAmount":-31,"forDate":"2025-01-18","tagNames":["Groceries","Market"]}]})";
    }
    return "{}";
}

} // namespace pennafor::testing
