// What a reader hears of the charts: each named by its card's title, one
// reading per point with the titles of its axes, read from the chart as it
// stands when asked.

#include "ChartsScreenFixture.h"
#include "design/charts/ChartCard.h"
#include "design/charts/DonutView.h"
#include "design/theme/Theme.h"
#include "features/Charts/BalanceLineChart.h"
#include "features/Charts/BarChart.h"
#include "features/Charts/CategoriesSection.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// The chart of type `Chart` in the card titled `title` (inside `within`, when given).
template <class Chart>
QWidget* chartInCard(const QWidget* root, const QString& title, const char* within = nullptr)
{
    // Hidden cards are passed over, and so is a card that lacks the `within` widget or a chart of
    // this type: the search goes on to the next card with the same title. The result is null when
    // none fits, so callers check it before use.
    for (ChartCard* card : root->findChildren<ChartCard*>()) {
        if (card->title() != title || card->isHidden())
            continue;
        const QWidget* holder = within ? card->findChild<QWidget*>(QLatin1String(within)) : card;
        if (Chart* chart = holder ? holder->findChild<Chart*>() : nullptr)
            return chart;
    }
    return nullptr;
}

/// What a reader finds of a chart: its role, name, description and readings.
struct Heard {
    // Stays NoRole when the chart has no accessible interface, which makes the role check fail
    // instead of crashing.
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QStringList readings;
    // Starts true and so also holds for a chart without readings; check that there are some before
    // relying on it.
    bool pointsInside = true; ///< every reading's place lies on the chart
    bool focusable = false;
};

// Asks the chart afresh on each call and copies the answers, so a Heard taken earlier does not
// follow later changes to the chart.
Heard hear(QWidget* chart)
{
    Heard heard;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chart);
    if (!accessible)
        return heard;
    heard.role = accessible->role();
    heard.name = accessible->text(QAccessible::Name);
    heard.description = accessible->text(QAccessible::Description);
    heard.focusable = accessible->state().focusable;
    // Accessible rectangles are in screen coordinates, so the chart's own area is mapped there
    // before the two are compared.
    const QRect onScreen(chart->mapToGlobal(QPoint()), chart->size());
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* point = accessible->child(i);
        // Children of another role are left out, so there can be fewer readings than childCount()
        // tells.
        if (!point || point->role() != QAccessible::StaticText)
            continue;
        heard.readings << point->text(QAccessible::Name);
        heard.pointsInside = heard.pointsInside && onScreen.contains(point->rect().center());
    }
    return heard;
}

} // namespace

TEST_F(ChartsScreen, EveryChartIsNamedByItsTitleAndReadsItsValuesAfterTheirAxes)
{
    open();
    view->show();
    view->selectTag("t0");
    // The daily spend chart needs the selected tag's report, which arrives asynchronously; looking
    // before it is in could find no chart.
    ASSERT_TRUE(waitUntil([&] { return view->store().tagsReport().has_value() && !view->store().tagLoading(); }));
    QApplication::processEvents();

    struct Case {
        const char* what;
        // Looked up when its case runs, not when the table is built.
        std::function<QWidget*()> chart;
        QString name;
        // A negative count leaves the number of readings unchecked, as an empty `first` or `last`
        // does for the text.
        qsizetype readings;
        QString first;
        QString last;
    };
    // The daily spend line reads two series one after the other: 31 days of this period and 31 of
    // the previous make 62, from the first "Spent" to the last "Prev". The shares are rounded to
    // whole percents: 1,520 of 2,600 is 58.46, read as 58%.
    const Case cases[] = {
        { "weekly in vs out", [&] { return chartInCard<BarChart>(view.get(), "Weekly in vs out"); }, "Weekly in vs out",
            5, "Week: Jan 1, In: 2,800, Out: 400", "Week: Jan 29, In: 400, Out: 760" },
        { "cumulative balance", [&] { return chartInCard<BalanceLineChart>(view.get(), "Cumulative balance"); },
            "Cumulative balance", 31, "Day: 2025-01-01, Balance: 2,694.76", {} },
        { "month over month", [&] { return chartInCard<BarChart>(view.get(), "Month over month"); }, "Month over month",
            6, "Month: Aug, Spent: 2,100", "Month: Jan, Spent: 2,600" },
        { "income by month", [&] { return chartInCard<BarChart>(view.get(), "Income", "incomeMonths"); }, "Income", 3,
            "Month: Nov, Income: 3,000", "Month: Jan, Income: 3,200" },
        { "share of spending", [&] { return chartInCard<BarChart>(view.get(), "Share of spending"); },
            "Share of spending", 2, "Person: Ada Lovelace, Amount: 1,520, 58%", "Person: Bob, Amount: 1,080, 42%" },
        { "daily spend", [&] { return chartInCard<BalanceLineChart>(view.get(), "Daily spend"); }, "Daily spend", 62,
            "Day: Jan 1, 2025, Spent: 21", "Day: Jan 31, 2025, Prev: 25" },
        { "by event", [&] { return chartInCard<DonutView>(view.get(), "By event"); }, "By event", -1, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* chart = c.chart();
        ASSERT_TRUE(chart);
        const Heard heard = hear(chart);
        EXPECT_EQ(heard.role, QAccessible::Chart);
        EXPECT_EQ(heard.name, c.name);
        // A reader walks its points; the keyboard passes it by.
        EXPECT_FALSE(heard.focusable);
        EXPECT_TRUE(heard.pointsInside);
        // Stops here on an empty list, since first() and last() below need at least one entry.
        ASSERT_FALSE(heard.readings.isEmpty());
        if (c.readings >= 0) {
            EXPECT_EQ(heard.readings.size(), c.readings);
        }
        if (!c.first.isEmpty()) {
            EXPECT_EQ(heard.readings.first(), c.first);
        }
        if (!c.last.isEmpty()) {
            EXPECT_EQ(heard.readings.last(), c.last);
        }
    }

    // The donut reads each slice by its subject, with its value, and its
    // centre beside its name.
    const Heard byEvent = hear(chartInCard<DonutView>(view.get(), "By event"));
    // The helper found the widget as a DonutView and only returns it as a QWidget, so the static
    // cast holds. The loop above has already stopped the test if this chart is absent.
    const auto* donut = static_cast<DonutView*>(chartInCard<DonutView>(view.get(), "By event"));
    // Equal sizes are required before the loop indexes both lists with the same `i`.
    ASSERT_EQ(byEvent.readings.size(), donut->slices().size());
    for (qsizetype i = 0; i < donut->slices().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(byEvent.readings[i].startsWith(donut->slices()[i].label + QStringLiteral(": ")))
            << byEvent.readings[i].toStdString();
    }
    // Only the caption is pinned here; the amount before it is checked in the categories donut's
    // test.
    EXPECT_TRUE(byEvent.description.endsWith(QStringLiteral(", Spent"))) << byEvent.description.toStdString();
}

// Builds the section by itself from a hand-made report, without the screen or its store, so the
// exact texts can be compared.
TEST(ChartReadings, TheCategoriesDonutReadsEachTagsAmountAndItsCentre)
{
    OverviewReportDTO overview;
    overview.baseCurrencyCode = "EUR";
    overview.tagBreakdown
        = { TagBreakdownItem { "t0", "Groceries", 300, 60 }, TagBreakdownItem { "t1", "Rent", 200, 40 } };
    overview.total = 500;
    overview.outgo = 500;
    CategoriesSection::Inputs inputs;
    inputs.overview = overview;
    inputs.mode = CategoriesSection::Mode::Donut;
    CategoriesSection section(
        inputs, [](const QString&) {}, [](CategoriesSection::Mode) {}, [] {});
    section.resize(700, section.sizeHint().height());
    section.show();
    QApplication::processEvents();

    auto* donut = section.findChild<DonutView*>("categoriesDonut");
    ASSERT_TRUE(donut);
    const Heard heard = hear(donut);
    EXPECT_EQ(heard.role, QAccessible::Chart);
    EXPECT_EQ(heard.name, "Spending by tag");
    // The centre reads the total as money, with currency sign and two decimals, while the slices
    // below read plain amounts without their percentages.
    EXPECT_EQ(heard.description, "€500.00, Spent");
    EXPECT_EQ(heard.readings, QStringList({ "Groceries: 300", "Rent: 200" }));
    EXPECT_TRUE(heard.pointsInside);
}

// Changes the points of a living chart and listens again, to show that readings are not kept from
// the first time they were asked for.
TEST(ChartReadings, ALineGivenNewPointsInPlaceReadsThemAtOnce)
{
    // A chart of its own, outside any card: it reads the name it is given.
    BalanceLineChart::Options options;
    options.color = Theme::accent();
    BalanceLineChart line({ { QDate(2025, 1, 1), 10 }, { QDate(2025, 1, 2), 12.5 } }, options);
    line.setAccessibleName(QStringLiteral("Daily spend"));
    line.setAxisTitles(QStringLiteral("Day"), QStringLiteral("Spent"));
    line.resize(400, 170);
    line.show();
    QApplication::processEvents();
    // Taken before the points change and held until the end, so the last check asks the same
    // interface rather than a newly fetched one.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&line);
    ASSERT_TRUE(accessible);
    // Whole amounts read without decimals and others with two: 10 stays "10", 12.5 becomes
    // "12.50".
    EXPECT_EQ(hear(&line).readings, QStringList({ "Day: Jan 1, 2025, Spent: 10", "Day: Jan 2, 2025, Spent: 12.50" }));

    // A new period in place: one point fewer, the first a new value.
    line.setPoints({ { QDate(2025, 2, 1), -3 } }, options);
    // New points leave the name given earlier in place; the axis titles stay too, as the next
    // reading shows.
    EXPECT_EQ(hear(&line).name, "Daily spend");
    EXPECT_EQ(hear(&line).readings, QStringList({ "Day: Feb 1, 2025, Spent: -3" }));
    // The interface held since before the change now counts one child where there were two
    // readings, so no point of the old period lingers.
    EXPECT_EQ(accessible->childCount(), 1);
}
