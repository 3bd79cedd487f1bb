/*
 * Checks the figures behind the charts, such as rounding, signs, thresholds and leftover rows, and
 * the grouping of top events by subject. The chart functions are called directly on small
 * hand-made reports, with cases placed on both sides of a limit. The grouping is tested on short
 * lists with known results and then on a long generated list, where it must agree in each field
 * with a plain one-event-at-a-time version kept here. Tests that depend on the order of tag names
 * set the default locale first.
 */
#include "core/charts/ChartDerivations.h"
#include "core/charts/TopEventGroups.h"

#include <QCollator>
#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pennafor;
using namespace pennafor::ChartMath;

TEST(ChartMath, TileDelta)
{
    struct Case {
        double percent;
        bool goodIsUp;
        QString text;
        bool arrow;
        bool up;
        Tone tone;
    };
    // The text rounds to a whole percent, while the arrow and colour go by the unrounded size:
    // 0.04 gives none, 0.05 gives both although the text is still +0%. The tone is good when the
    // direction matches goodIsUp, so -7.5 with goodIsUp false is Positive. The sign survives
    // rounding, as -0.02 shows.
    const Case cases[] = {
        { 0.04, true, "+0%", false, false, Tone::Muted },
        { 0.05, true, "+0%", true, true, Tone::Positive },
        { 0.05, false, "+0%", true, true, Tone::Negative },
        { -7.5, false, "-8%", true, false, Tone::Positive },
        { 12.4, false, "+12%", true, true, Tone::Negative },
        { -0.02, true, "-0%", false, false, Tone::Muted },
    };
    for (const auto& c : cases) {
        const Delta d = delta(c.percent, c.goodIsUp);
        EXPECT_EQ(d.text, c.text) << c.percent;
        EXPECT_EQ(d.arrow, c.arrow) << c.percent;
        if (c.arrow) {
            EXPECT_EQ(d.up, c.up) << c.percent;
        }
        EXPECT_EQ(d.tone, c.tone) << c.percent;
    }
}

TEST(ChartMath, BarStub)
{
    EXPECT_DOUBLE_EQ(barWidth(200, 0, 10), 2);
    EXPECT_DOUBLE_EQ(barWidth(200, -5, 10), 2);
    EXPECT_DOUBLE_EQ(barWidth(200, 5, 10), 100);
    // A maximum of 0 is replaced by 0.001, so the division stays finite: 200 * 1 / 0.001 = 200000.
    // A value above the maximum is not cut off, as the next line shows: 200 * 20 / 10 = 400.
    EXPECT_DOUBLE_EQ(barWidth(200, 1, 0), 200 / 0.001);
    EXPECT_DOUBLE_EQ(barWidth(200, 20, 10), 400);
}

TEST(ChartMath, PercentText)
{
    // The value before rounding picks the format: 9.96 is below 10, so it keeps one decimal and
    // reads 10.0%, while 10 itself has none. The sign counts too, so -12 is below 10 and gets a
    // decimal.
    EXPECT_EQ(percentText(9.96), "10.0%");
    EXPECT_EQ(percentText(9.94), "9.9%");
    EXPECT_EQ(percentText(10), "10%");
    EXPECT_EQ(percentText(-12), "-12.0%");
}

TEST(ChartMath, HeatCells)
{
    // 2025-06-01 is a Sunday: row 6 of column 0; the Monday after starts column 1.
    const QList<CalendarHeatmapDay> days { { "2025-06-03", 5, 7 }, { "2025-06-01", 1, -1 }, { "2025-06-02", 2, 2 },
        { "bad", 9, 1 } };
    const auto cells = heatCells(days);
    // Cells keep the order of the input, with the unreadable date dropped. Levels are held within
    // 0 to 4, so -1 becomes 0 and 7 becomes 4.
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[1], (HeatCell { "2025-06-01", 0, 6, 0, 1 }));
    EXPECT_EQ(cells[2], (HeatCell { "2025-06-02", 1, 0, 2, 2 }));
    EXPECT_EQ(cells[0], (HeatCell { "2025-06-03", 1, 1, 4, 5 }));
    EXPECT_TRUE(heatCells({}).isEmpty());
}

TEST(ChartMath, MonthMarksLabelEachMonthOnce)
{
    QList<CalendarHeatmapDay> days;
    // Newest day first, over 14 months. January and February 2025 repeat labels already given,
    // which leaves 12 marks, with the first January at week 0.
    for (QDate d(2024, 1, 1); d <= QDate(2025, 2, 28); d = d.addDays(1))
        days.prepend({ d.toString(Qt::ISODate), 0, 0 });
    const auto marks = monthMarks(days, QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(marks.size(), 12);
    EXPECT_EQ(marks[0].label, "Jan");
    EXPECT_EQ(marks[0].week, 0);
    EXPECT_EQ(marks[2].label, "Mar");
    EXPECT_EQ(marks[2].week, 8); // 1 March 2024 is in the ninth Monday week
    EXPECT_EQ(marks[11].label, "Dec");
}

TEST(ChartMath, HeatHoverSign)
{
    EXPECT_DOUBLE_EQ(heatHoverAmount(12, ReportMeasure::Outgo), -12);
    EXPECT_DOUBLE_EQ(heatHoverAmount(-12, ReportMeasure::Outgo), -12);
    EXPECT_DOUBLE_EQ(heatHoverAmount(-12, ReportMeasure::Income), 12);
    EXPECT_DOUBLE_EQ(heatHoverAmount(-12, ReportMeasure::Balance), -12);
}

TEST(ChartMath, PulseRules)
{
    OverviewReportDTO overview;
    overview.previousPeriodOutgo = 200;
    overview.outgoDelta = 50;
    overview.income = 300;
    overview.outgo = 350;
    // The change is taken against the previous period: 50 / 200 = 25 %. With 0 there is nothing to
    // divide by, so there is no result.
    EXPECT_DOUBLE_EQ(*spentChange(overview), 25);
    overview.previousPeriodOutgo = 0;
    EXPECT_FALSE(spentChange(overview));

    IncomeReportDTO income;
    income.deltaPercent = 12.5;
    EXPECT_FALSE(receivedChange(income));
    income.previousPeriodIncome = 100;
    EXPECT_DOUBLE_EQ(*receivedChange(income), 12.5);
    EXPECT_FALSE(receivedChange(std::nullopt));

    // Rule B: -100 -> -50 is +50 %.
    overview.previousPeriodOutgo = 200; // P = 100 - 200 = -100
    overview.income = 100;
    overview.outgo = 150; // C = -50
    // Divided by the size of P: (-50 + 100) / 100 = +50 %. Dividing by P itself would turn an
    // improvement into -50 %.
    EXPECT_DOUBLE_EQ(*balanceChange(overview, income), 50);
    EXPECT_FALSE(balanceChange(overview, std::nullopt));
    overview.previousPeriodOutgo = 100; // P = 0
    EXPECT_FALSE(balanceChange(overview, income));

    PatternsReportDTO patterns;
    patterns.dailyAvgTarget = -4;
    EXPECT_FALSE(dailyAverage(patterns));
    patterns.totalDays = 30;
    EXPECT_DOUBLE_EQ(dailyAverage(patterns)->amount, 4);
    EXPECT_EQ(dailyAverage(patterns)->tone, Tone::None);
    patterns.measure = ReportMeasure::Balance;
    EXPECT_DOUBLE_EQ(dailyAverage(patterns)->amount, -4);
    EXPECT_EQ(dailyAverage(patterns)->tone, Tone::Negative);
}

TEST(ChartMath, CategoryRows)
{
    struct Case {
        int items;
        double total;
        ReportMeasure measure;
        QStringList ids;
    };
    // Each tag is worth 10. Seven tags fit; with eight, the last one goes into others. What the
    // total has beyond the tags becomes an untagged row when it is more than 0.005, so 20.005
    // gives none and 20.006 does. Balance gets no such row, though 30 is left over, and without
    // tags there are no rows at all.
    const Case cases[] = {
        { 7, 70, ReportMeasure::Outgo, { "t0", "t1", "t2", "t3", "t4", "t5", "t6" } },
        { 8, 80, ReportMeasure::Outgo, { "t0", "t1", "t2", "t3", "t4", "t5", "t6", "others" } },
        { 2, 20.005, ReportMeasure::Outgo, { "t0", "t1" } },
        { 2, 20.006, ReportMeasure::Outgo, { "t0", "t1", "untagged" } },
        { 2, 50, ReportMeasure::Balance, { "t0", "t1" } },
        { 0, 50, ReportMeasure::Outgo, {} },
    };
    for (const auto& c : cases) {
        OverviewReportDTO overview;
        overview.total = c.total;
        overview.measure = c.measure;
        for (int i = 0; i < c.items; ++i)
            overview.tagBreakdown.append({ QStringLiteral("t%1").arg(i), "T", 10, 10 });
        QStringList ids;
        for (const auto& row : categoryRows(overview))
            ids.append(row.id);
        EXPECT_EQ(ids, c.ids) << c.items << " " << c.total;
    }
    OverviewReportDTO eight;
    eight.total = 90;
    for (int i = 0; i < 9; ++i)
        eight.tagBreakdown.append({ QStringLiteral("t%1").arg(i), "T", 10, 10 });
    const auto rows = categoryRows(eight);
    // Nine tags leave two past the first seven: 10 + 10 = 20. The row stands for no single tag, so
    // it has no tag id.
    EXPECT_DOUBLE_EQ(rows[7].amount, 20);
    EXPECT_FALSE(rows[7].tagID);
    EXPECT_EQ(rows[7].slot, kOtherSlot);
}

TEST(ChartMath, MonthsInsight)
{
    auto flow = [](QList<std::pair<double, bool>> months) {
        FlowReportDTO f;
        for (const auto& [outgo, current] : months)
            f.monthOverMonth.append({ "Jan", outgo, current });
        return std::optional<FlowReportDTO>(f);
    };
    // The current 120 is set against 100, giving 20 %. Against last month's 50 it would be 140 %,
    // and against the mean of 75 it would be 60 %.
    const auto a = monthsInsight(flow({ { 100, false }, { 50, false }, { 120, true } }));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pct, 20);
    EXPECT_EQ(a->months, 3);
    // 49.9 is cut down to 49, not rounded; a current month even slightly below the 100 gives no
    // insight, while an equal one gives 0.
    EXPECT_EQ(monthsInsight(flow({ { 100, false }, { 149.9, true } }))->pct, 49);
    EXPECT_FALSE(monthsInsight(flow({ { 100, false }, { 99.5, true } })));
    EXPECT_EQ(monthsInsight(flow({ { 100, false }, { 100, true } }))->pct, 0);
    EXPECT_FALSE(monthsInsight(flow({ { 0, false }, { 10, true } })));
    EXPECT_FALSE(monthsInsight(flow({ { 10, false }, { 20, false } })));
}

TEST(ChartMath, EventShares)
{
    EventGroupsPageDTO page;
    page.totalAmountBase = 100;
    page.items = { { "A", 1, -50 }, { "Zero", 1, 0 }, { "B", 1, -30 } };
    const auto shares = eventShares(page);
    // Zero has no share of its own, so the three are A, B and the rest: 100 - 50 - 30 = 20.
    ASSERT_EQ(shares.size(), 3);
    EXPECT_EQ(shares[1].slot, 2); // the zero item still uses up its colour
    EXPECT_EQ(shares[2].id, "__others");
    EXPECT_DOUBLE_EQ(shares[2].percent, 20);
    EXPECT_DOUBLE_EQ(shares[2].base, 20);
    page.totalAmountBase = 0;
    EXPECT_TRUE(eventShares(page).isEmpty());
}

TEST(ChartMath, ShiftedPreviousMovesByTheSpanLength)
{
    TagsReportDTO report;
    for (QDate d(2025, 1, 29); d <= QDate(2025, 2, 28); d = d.addDays(1))
        report.previousPeriodDailySpend.append({ d.toString(Qt::ISODate), -1 });
    const auto span = daySpan("2025-03-01", "2025-03-28", report);
    const auto points = shiftedPrevious(report, span);
    // The span is 28 days, so 1 February lands on 1 March and 28 February on 28 March. The 31 days
    // given start on 29 January; those first three land before the span and are left out.
    ASSERT_EQ(points.size(), 28);
    EXPECT_EQ(points.first().day, QDate(2025, 3, 1));
    EXPECT_DOUBLE_EQ(points.first().amount, 1);
    const auto fallback = daySpan("2025-03-28", "2025-03-01", std::nullopt);
    EXPECT_EQ(fallback.first, QDate::currentDate());
}

TEST(ChartMath, PartnerVerdict)
{
    PartnersReportDTO report;
    report.partners = { { "u1", "Ann", -80, 80 }, { "u2", "Bo", -20, 20 } };
    report.fairSplitDelta = 0.004;
    EXPECT_TRUE(partnerVerdict(report)->even);
    report.fairSplitDelta = 0.005;
    EXPECT_FALSE(partnerVerdict(report)->even);
    EXPECT_EQ(partnerVerdict(report)->leader, 0);
    report.measure = ReportMeasure::Balance;
    report.partners = { { "u1", "Ann", -5, 0 }, { "u2", "Bo", 5, 0 } };
    // Under Balance the signed amounts decide: both are 5 in size, and the 5 beats the -5.
    EXPECT_EQ(partnerVerdict(report)->leader, 1);
    report.partners.removeLast();
    EXPECT_FALSE(partnerVerdict(report));
}

TEST(ChartMath, WholeNumbersAreCheckedFirst)
{
    EXPECT_EQ(wholeNumber(12.6), "13");
    // Converting a double that an integer type cannot hold is undefined in C++, so such values
    // have to be caught before the conversion.
    EXPECT_EQ(wholeNumber(std::numeric_limits<double>::infinity()), "—");
    EXPECT_EQ(wholeNumber(std::nan("")), "—");
    EXPECT_EQ(wholeNumber(1e300), "—");
}

namespace {

TopEventDTO top(QString id, QString subject, double base, QString currency = "EUR")
{
    TopEventDTO e;
    e.id = id;
    e.subject = subject;
    e.baseAmount = base;
    e.amount = base;
    e.currencyCode = currency;
    return e;
}

/// Every group at once, as the rows show them one by one.
QList<TopEventGroup> allGroups(const QList<TopEventDTO>& events, const QString& base)
{
    return TopEventGroups(events, base).all();
}

} // namespace

TEST(TopEventGroups, MergesSubjectsAndOrdersBySize)
{
    // At -999 this would come first if it were counted; it must not join the Coffee group either.
    auto other = top("o", "Coffee", -999);
    other.isOther = true;
    const QList<TopEventDTO> events { top("1", "Coffee", -3), top("2", "\u00A0coffee\t", -4), top("3", "COFFEE", -5),
        top("4", "   ", -1), top("5", "", -2), other, top("6", "Rent", 20) };
    // Sizes ignore the sign: 20, 12, 2 and 1. Events with a blank subject are not merged with each
    // other but get a group each, named after the event.
    const auto groups = allGroups(events, "EUR");
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].id, "rent");
    EXPECT_EQ(groups[1].id, "coffee");
    EXPECT_EQ(groups[1].subject, "Coffee");
    EXPECT_EQ(groups[1].eventIndexes, (QList<qsizetype> { 0, 1, 2 }));
    EXPECT_DOUBLE_EQ(groups[1].totalBase, -12);
    EXPECT_EQ(groups[2].id, "solo:5");
    EXPECT_EQ(groups[3].id, "solo:4");
}

TEST(TopEventGroups, EqualSizesKeepFirstSeenOrder)
{
    const auto a = allGroups({ top("1", "A", -120), top("2", "B", 120) }, "EUR");
    EXPECT_EQ(a[0].id, "a");
    const auto b = allGroups({ top("1", "A", 20), top("2", "B", -50) }, "EUR");
    EXPECT_EQ(b[0].id, "b");
}

TEST(TopEventGroups, CurrenciesPartnersAndTags)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto e1 = top("1", "X", -10, "EUR");
    auto e2 = top("2", "X", -10, "");
    auto e3 = top("3", "X", -10, "EUR");
    e1.partnerName = "Ann";
    e1.tagNames = { "Zoo", "éclair" };
    e2.tagNames = { "eclair", "Zoo" };
    // An empty currency stands for the base, so the three do not count as mixed. The partner is
    // dropped because not all events share it, and éclair and eclair are different tags.
    auto g = allGroups({ e1, e2, e3 }, "EUR").first();
    EXPECT_FALSE(g.mixedCurrency);
    EXPECT_EQ(g.currencyCode, "EUR");
    EXPECT_FALSE(g.partnerName);
    EXPECT_EQ(g.tagNames.size(), 3);
    EXPECT_EQ(g.tagNames.last(), "Zoo");

    auto usd = top("4", "X", -12, "USD");
    usd.amount = -13;
    g = allGroups({ top("1", "X", -10, "EUR"), usd }, "EUR").first();
    EXPECT_TRUE(g.mixedCurrency);
    // With mixed currencies the sum is taken from the base amounts, -10 - 12 = -22; adding -13
    // would mix dollars and euros.
    EXPECT_DOUBLE_EQ(g.amount, -22);
    EXPECT_EQ(g.currencyCode, "EUR");
}

TEST(TopEventGroups, KeysLowerEveryAlphabetAndGroupsKeepEveryTag)
{
    // Beyond ASCII the full lowering applies: the Kelvin sign lowers to a plain "k".
    const auto groups = allGroups({ top("1", "ÉCLAIR", -1), top("2", "\u212Aiwi", -2), top("3", " éclair", -3),
                                      top("4", "kiwi", -4), top("5", "Éclair ", -5) },
        "EUR");
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].id, "éclair");
    EXPECT_EQ(groups[0].eventIndexes, (QList<qsizetype> { 0, 2, 4 }));
    EXPECT_EQ(groups[1].id, "kiwi");
    EXPECT_EQ(groups[1].subject, "\u212Aiwi");

    // More tag names than fit one group's quick set: each still listed once.
    QList<TopEventDTO> many;
    for (int i = 0; i < 80; ++i) {
        auto e = top(QString::number(i), i < 70 ? "Filler" : "Tagged", -1);
        // t075 is in every event, so it joins a group out of order and is met again as event 75's
        // own tag. Filler ends up with t000 to t069 and t075, which makes 71.
        e.tagNames = { QStringLiteral("t%1").arg(i, 3, 10, QChar('0')), QStringLiteral("t075") };
        many.append(e);
    }
    const auto tagged = allGroups(many, "EUR");
    ASSERT_EQ(tagged.size(), 2);
    EXPECT_EQ(tagged[1].id, "tagged");
    EXPECT_EQ(tagged[1].tagNames,
        (QStringList { "t070", "t071", "t072", "t073", "t074", "t075", "t076", "t077", "t078", "t079" }));
    EXPECT_EQ(tagged[0].tagNames.size(), 71);
}

TEST(TopEventGroups, AllZeroTotalsGiveEmptyBars)
{
    const TopEventGroups groups({ top("1", "A", 0), top("2", "B", 0) }, "EUR");
    const double max = groups.maxBase();
    EXPECT_DOUBLE_EQ(max, 0);
    // With a maximum of 0 the share must be 0, not 0 / 0. With no groups at all the maximum is 1.
    EXPECT_DOUBLE_EQ(topEventShare(groups.at(0), max), 0);
    EXPECT_DOUBLE_EQ(TopEventGroups().maxBase(), 1);
    EXPECT_DOUBLE_EQ(TopEventGroups({}, "EUR").maxBase(), 1);
}

namespace {

/// The grouping done the plain way, one event after another, to hold the
/// quick one to on long lists.
QList<TopEventGroup> groupOneByOne(const QList<TopEventDTO>& events, const QString& base)
{
    QList<TopEventGroup> groups;
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const auto& e = events[i];
        if (e.isOther)
            continue;
        // Spaces (every space separator) and tabs at either end go.
        const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
        QString key = e.subject;
        while (!key.isEmpty() && blank(key.front()))
            key.remove(0, 1);
        while (!key.isEmpty() && blank(key.back()))
            key.chop(1);
        key = key.toLower();
        const QString currency = e.currencyCode.isEmpty() ? base : e.currencyCode;
        // A blank key opens a new group each time and is never entered in the index, so two blank
        // subjects cannot meet.
        if (key.isEmpty() || !byKey.contains(key)) {
            if (!key.isEmpty())
                byKey.insert(key, groups.size());
            TopEventGroup g;
            g.id = key.isEmpty() ? "solo:" + e.id : key;
            g.currencyCode = currency;
            g.subject = e.subject;
            g.accountName = e.accountName;
            g.partnerName = e.partnerName;
            // Starts true because it is and-ed with each event's flag below; one visible event
            // turns it off.
            g.allHidden = true;
            groups.append(g);
        }
        auto& g = groups[key.isEmpty() ? groups.size() - 1 : byKey.value(key)];
        // The first event has just supplied these fields, so there is nothing to compare yet.
        // Later ones can mark the currencies as mixed or clear a name, and neither is undone.
        if (!g.eventIndexes.isEmpty()) {
            g.mixedCurrency = g.mixedCurrency || currency != g.currencyCode;
            if (g.accountName && *g.accountName != e.accountName)
                g.accountName.reset();
            if (g.partnerName != e.partnerName)
                g.partnerName = std::nullopt;
        }
        g.eventIndexes.append(i);
        g.totalBase += e.baseAmount;
        g.amount += e.amount;
        g.allHidden = g.allHidden && e.isHidden;
        for (const auto& tag : e.tagNames) {
            if (!g.tagNames.contains(tag))
                g.tagNames.append(tag);
        }
    }
    QCollator collator;
    for (auto& g : groups) {
        std::stable_sort(g.tagNames.begin(), g.tagNames.end(),
            [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        if (g.mixedCurrency) {
            g.amount = g.totalBase;
            g.currencyCode = base;
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
        [](const auto& a, const auto& b) { return std::abs(a.totalBase) > std::abs(b.totalBase); });
    return groups;
}

} // namespace

TEST(TopEventGroups, NamesThatCollateAlikeKeepTheGroupsFirstSeenOrder)
{
    // A soft hyphen is ignored in collation, so "Cafe" and "Ca\u00ADfe" sort as one
    // name; each group lists them in the order its own events first had them, not
    // in the order the whole list first had them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString plainName = "Cafe";
    const QString hyphened = "Ca\u00ADfe";
    // The test proves nothing unless the two names really collate as equal, so it stops here if
    // they do not.
    ASSERT_EQ(QCollator().compare(plainName, hyphened), 0);
    auto e0 = top("0", "Other", -50);
    e0.tagNames = { plainName, hyphened };
    auto e1 = top("1", "X", -10);
    // The whole list has the plain name first, but this group meets the hyphened one first; Art
    // and Zoo sort around the tied pair.
    e1.tagNames = { "Zoo", hyphened };
    auto e2 = top("2", "x", -10);
    e2.tagNames = { plainName, "Art" };
    const QList<TopEventDTO> events { e0, e1, e2 };
    const auto groups = allGroups(events, "EUR");
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].tagNames, (QStringList { plainName, hyphened }));
    EXPECT_EQ(groups[1].tagNames, (QStringList { "Art", hyphened, plainName, "Zoo" }));
    EXPECT_EQ(groups[1].tagNames, groupOneByOne(events, "EUR")[1].tagNames);
}

TEST(TopEventGroups, LongListsGroupAsOneEventAtATime)
{
    // Case, blank and alphabet variants of a few subjects, some without one,
    // texts that are alike in separate buffers and in one shared buffer, and
    // partners that differ from the first event's only now and then.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList subjects { "Coffee", " COFFEE", "coffee\t", "Éclair", "éclair ", "\u212Aiwi", "kiwi", "", "   ",
        "Rent", "Taxi", "taxi\u3000", "Ünïcode Ünïcode Ünïcode", "Book shop", "\u00A0BOOK SHOP " };
    const QStringList sharedTags { "Zoo", "éclair", "eclair", "Dining", "dining" };
    QList<TopEventDTO> events;
    for (int i = 0; i < 700; ++i) {
        // Adding i / 11 shifts the cycle through the 15 subjects, so a subject does not stay tied
        // to one pattern of the other fields. Base amounts are multiples of 0.25, which a double
        // holds exactly: i = 34 gives -8 - 0.25 = -8.25 in USD.
        auto e = top(QString::number(i), subjects[(i * 7 + i / 11) % subjects.size()], -(i % 13) - 0.25 * (i % 3),
            i % 5 == 0 ? "" : (i % 17 == 0 ? "USD" : "EUR"));
        e.amount = e.baseAmount * (e.currencyCode == "USD" ? 1.1 : 1);
        e.accountName = i % 23 == 0 ? "Cash" : "Joint";
        if (i % 29 == 3)
            e.partnerName = i % 2 ? "Ann" : "";
        e.isHidden = i % 4 != 1;
        // Skipped events still take up a place in the list, so the indexes of the groups must
        // count them.
        e.isOther = i % 31 == 30;
        // fromUtf8 makes a new buffer each time, while the entries of sharedTags share theirs. At
        // i = 10 Zoo comes once from each, and has to be listed once.
        e.tagNames = { sharedTags[i % 5], QString::fromUtf8(i % 3 ? "Zoo" : "Market"), sharedTags[(i + 2) % 5] };
        events.append(e);
    }
    const auto quick = allGroups(events, "EUR");
    const auto plain = groupOneByOne(events, "EUR");
    ASSERT_EQ(quick.size(), plain.size());
    for (qsizetype g = 0; g < quick.size(); ++g) {
        SCOPED_TRACE(quick[g].id.toStdString());
        EXPECT_EQ(quick[g].id, plain[g].id);
        EXPECT_EQ(quick[g].eventIndexes, plain[g].eventIndexes);
        EXPECT_EQ(quick[g].totalBase, plain[g].totalBase);
        EXPECT_EQ(quick[g].amount, plain[g].amount);
        EXPECT_EQ(quick[g].currencyCode, plain[g].currencyCode);
        EXPECT_EQ(quick[g].mixedCurrency, plain[g].mixedCurrency);
        EXPECT_EQ(quick[g].subject, plain[g].subject);
        EXPECT_EQ(quick[g].accountName, plain[g].accountName);
        EXPECT_EQ(quick[g].partnerName, plain[g].partnerName);
        EXPECT_EQ(quick[g].tagNames, plain[g].tagNames);
        EXPECT_EQ(quick[g].allHidden, plain[g].allHidden);
    }
}
