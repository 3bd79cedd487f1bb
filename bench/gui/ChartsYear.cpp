// A full year of a group of 100,000 events on the charts: the Charts screen
// switching its measure, and an account's insight page set to a year. The app
// is built as it starts (AppUnderBench, its main window opened through its
// scenes), its window 1120×700, against a canned service on a thread of its
// own whose reports are as large as the stand-in's for such a year: a day a
// point in the balance line and the heat map, 53 weekly bars, 20 tags in the
// breakdowns, three partners, 34 groups of events (about 45 KB in all).
//
// Two paths, each in a fresh process:
// - Charts: the period set to "Year" and stepped back to the year before;
//   then the measure switched to income, balance and spending again;
// - an account's insights (as the account's name in the events opens them):
//   "Year" picked, then stepped back to the year before.
// Each step is timed from the click until the GUI is idle again (the reports
// shown, no request for 300 ms, then no stretch over 20 ms for 300 ms); each
// reports the GUI thread's longest busy stretch, the most CPU time the thread
// used in one stretch, and the peak resident memory from the first step on.

#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "StretchMeter.h"
#include "core/charts/ChartsPeriod.h"
#include "core/charts/ChartsStore.h"
#include "design/IconSegmentedPicker.h"
#include "features/Charts/AccountInsightsPage.h"
#include "features/Charts/ChartsCommandBar.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/InsightCommandBar.h"
#include "support/Navigator.h"

#include <QDate>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

using namespace pennafor;

namespace {

constexpr qint64 kGroupEvents = 100'000;
constexpr int kTags = 20;
constexpr int kSubjects = 34;
constexpr qint64 kLimitMs = 120'000;
/// The events of a day in the reports.
constexpr int kEventsPerDay = 48;
const char* const kMonths[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

/// Spending and income of day `n` of the epoch, scaled by `share` (an
/// account has part of the group's).
std::pair<double, double> dayAmounts(qint64 n, double share)
{
    const double outgo = (1400 + 600 * std::sin(double(n) * 0.7) + double(n % 13) * 37) * share;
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
    return day.first;
}

/// One report of the group, or of its account "a1", for the query's period and measure.
Json report(const QString& name, const QUrlQuery& query)
{
    const QDate from = QDate::fromString(query.queryItemValue(QStringLiteral("from")), Qt::ISODate);
    const QDate to = QDate::fromString(query.queryItemValue(QStringLiteral("to")), Qt::ISODate);
    const QString measure = query.queryItemValue(QStringLiteral("measure")).isEmpty()
        ? QStringLiteral("outgo")
        : query.queryItemValue(QStringLiteral("measure"));
    const double share = query.hasQueryItem(QStringLiteral("accountId")) ? 0.55 : 1;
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
    for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1), ++days) {
        const auto amounts = dayAmounts(day.toJulianDay(), share);
        income += amounts.second;
        outgo += amounts.first;
        total += measured(measure, amounts);
        running += amounts.second - amounts.first;
        weekIncome += amounts.second;
        weekOutgo += amounts.first;
        const std::string date = day.toString(Qt::ISODate).toStdString();
        heatmap.push_back({ { "date", date }, { "amount", measured(measure, amounts) },
            { "intensity", 1 + int(day.toJulianDay() % 4) } });
        balance.push_back({ { "label", date }, { "balance", running } });
        if (day.dayOfWeek() == 7 || day == to) {
            const QDate monday = day.addDays(1 - day.dayOfWeek());
            weeks.push_back(
                { { "label", QStringLiteral("%1 %2").arg(kMonths[monday.month() - 1]).arg(monday.day()).toStdString() },
                    { "income", weekIncome }, { "outgo", weekOutgo } });
            weekIncome = 0;
            weekOutgo = 0;
        }
    }
    Json tags = Json::array();
    for (int t = 0; t < kTags; ++t) {
        const double amount = total * (kTags - t) / (kTags * (kTags + 1) / 2.0);
        tags.push_back({ { "tagId", QStringLiteral("t%1").arg(t).toStdString() },
            { "tagName", QStringLiteral("Tag %1").arg(t).toStdString() }, { "amount", amount },
            { "percentage", 100.0 * (kTags - t) / (kTags * (kTags + 1) / 2.0) } });
    }
    Json months = Json::array();
    for (int k = 5; k >= 0; --k) {
        const QDate month = to.addMonths(-k);
        months.push_back({ { "label", kMonths[month.month() - 1] },
            { measure == QStringLiteral("income") ? "income" : "outgo", outgo / 12 * (1 + 0.05 * k) },
            { "isCurrent", false } });
    }

    if (name == QStringLiteral("overview"))
        return { { "income", income }, { "outgo", outgo }, { "balance", income - outgo },
            { "eventCount", qint64(days * kEventsPerDay * share) }, { "previousPeriodOutgo", outgo * 1.04 },
            { "outgoDelta", -outgo * 0.04 }, { "tagBreakdown", tags }, { "baseCurrencyCode", code },
            { "measure", measure.toStdString() }, { "total", total }, { "previousPeriodTotal", total * 1.04 },
            { "totalDelta", -total * 0.04 } };
    if (name == QStringLiteral("flow"))
        return { { "income", income }, { "outgo", outgo }, { "net", income - outgo }, { "weeklyBars", weeks },
            { "cumulativeBalance", balance }, { "monthOverMonth", months }, { "baseCurrencyCode", code } };
    if (name == QStringLiteral("patterns")) {
        Json weekdays = Json::array();
        for (const char* day : { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" })
            weekdays.push_back({ { "day", day }, { "average", total / std::max(1, days) } });
        return { { "heatmap", heatmap }, { "dayOfWeekAverages", weekdays },
            { "busiestDay", { { "day", "Wed" }, { "average", total / std::max(1, days) * 1.1 } } },
            { "quietestDay", { { "day", "Sat" }, { "average", total / std::max(1, days) * 0.9 } } },
            { "biggestSingleDay",
                { { "date", from.addDays(48).toString(Qt::ISODate).toStdString() }, { "amount", 4328.92 * share },
                    { "eventCount", kEventsPerDay + 1 } } },
            { "zeroSpendDays", 0 }, { "totalDays", days }, { "underBudgetStreak", 18 },
            { "dailyAvgTarget", total / std::max(1, days) }, { "baseCurrencyCode", code },
            { "measure", measure.toStdString() } };
    }
    if (name == QStringLiteral("partners")) {
        Json partners = Json::array();
        for (const auto& [id, who, part] :
            { std::tuple { "u1", "Anna", 0.6 }, std::tuple { "u2", "Ben", 0.3 }, std::tuple { "u3", "Clara", 0.1 } })
            partners.push_back({ { "userId", id }, { "userName", who }, { "amount", total * part },
                { "percentage", 100 * part }, { "tagBreakdown", tags } });
        return { { "totalOutgo", outgo }, { "partners", partners }, { "fairSplitDelta", total * 0.27 },
            { "baseCurrencyCode", code }, { "measure", measure.toStdString() }, { "total", total } };
    }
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
    if (name == QStringLiteral("currencies"))
        return { { "items",
                     Json::array({ { { "currencyCode", "EUR" }, { "income", income }, { "outgo", outgo * 0.99 },
                                       { "net", income - outgo * 0.99 }, { "eventCount", days * kEventsPerDay },
                                       { "netBase", income - outgo * 0.99 } },
                         { { "currencyCode", "USD" }, { "income", 0 }, { "outgo", outgo * 0.011 },
                             { "net", -outgo * 0.011 }, { "eventCount", 40 }, { "netBase", -outgo * 0.01 } } }) },
            { "baseCurrencyCode", code } };
    // The events grouped by subject, largest first.
    Json groups = Json::array();
    for (int s = 0; s < kSubjects; ++s) {
        const double part = double(kSubjects - s) / (kSubjects * (kSubjects + 1) / 2.0);
        groups.push_back({ { "subject", QStringLiteral("Subject %1").arg(s).toStdString() },
            { "eventCount", std::max<qint64>(1, qint64(days * kEventsPerDay * share * part)) },
            { "totalAmountBase", measure == QStringLiteral("income") ? total * part : -total * part },
            { "percentage", 100 * part }, { "singleEventId", nullptr }, { "singleEventDate", nullptr },
            { "tagIds", Json::array({ QStringLiteral("t%1").arg(s % kTags).toStdString() }) } });
    }
    return { { "items", groups }, { "totalCount", kSubjects }, { "totalAmountBase", std::abs(total) },
        { "baseCurrencyCode", code }, { "measure", measure.toStdString() }, { "netAmountBase", income - outgo } };
}

/// The service's answers: the reports of any period, the group's 20 tags, the rest as a signed-in member's.
bench::CannedService::Answer answers()
{
    auto routes = bench::CannedService::signedInRoutes(kGroupEvents, bench::CannedService::eventsPage("Groceries", 50));
    routes["GET /groups/g1/tags"] = bench::CannedService::json('[' + bench::CannedService::tagItems(0, kTags) + ']');
    return [routes](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        const QByteArray prefix = "GET /groups/g1/reporting/";
        if (!key.startsWith(prefix))
            return bench::CannedService::route(routes, request, false);
        const QString name = QString::fromUtf8(key.mid(prefix.size()));
        if (name == QStringLiteral("events/grouped/items"))
            return bench::CannedService::json("[]");
        const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
        return bench::CannedService::json(QByteArray::fromStdString(report(name, query).dump()));
    };
}

/// The command bar's "Earlier" step.
QToolButton* earlierButton(const ChartsCommandBar* bar)
{
    for (auto* button : bar->findChildren<QToolButton*>()) {
        if (button->accessibleName() == QStringLiteral("Earlier"))
            return button;
    }
    return nullptr;
}

int presetIndex(ChartsPeriod::Preset preset)
{
    return int(std::find(ChartsPeriod::allPresets.begin(), ChartsPeriod::allPresets.end(), preset)
        - ChartsPeriod::allPresets.begin());
}

enum class Page { Charts, AccountInsights };

/// One path in a fresh process; prints its figures as "name value" lines.
int run(Page page)
{
    bench::startChildAsTheApp();
    bench::CannedService service(answers());
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Charts, .scenes = true });
    app.window().resize(1120, 700);
    const auto quiet = [&] { return service.quietMs() > 300; };

    ChartsView* charts = nullptr;
    const bool shown = bench::waitUntil(
        [&] {
            charts = app.window().findChild<ChartsView*>();
            return app.signedIn() && charts && charts->isVisible() && !charts->store().firstLoad()
                && !charts->store().refreshing() && service.quietMs() > 500;
        },
        30'000);
    if (!shown) {
        std::fprintf(stderr, "the charts screen did not come up\n");
        return 1;
    }
    AccountInsightsPage* insights = nullptr;
    if (page == Page::AccountInsights) {
        Navigator::shared().openAccountInsights(QStringLiteral("a1"));
        const bool opened = bench::waitUntil(
            [&] {
                insights = app.window().findChild<AccountInsightsPage*>();
                return insights && insights->isVisible() && insights->body() == AccountInsightsPage::Body::Sections
                    && !insights->store().refreshing() && quiet();
            },
            30'000);
        if (!opened) {
            std::fprintf(stderr, "the account's insights did not come up\n");
            return 1;
        }
    }
    ChartsCommandBar* bar = insights ? static_cast<ChartsCommandBar*>(insights->commandBar()) : charts->commandBar();
    ChartsStore& store = insights ? insights->store() : charts->store();
    const auto shows = [&](const QString& from, ReportMeasure measure) {
        return [&, from, measure] {
            return store.params() && store.params()->from == from && store.params()->measure == measure
                && !store.refreshing() && quiet();
        };
    };
    const QString thisYear = QStringLiteral("%1-01-01").arg(QDate::currentDate().year());
    const QString lastYear = QStringLiteral("%1-01-01").arg(QDate::currentDate().year() - 1);
    QToolButton* earlier = earlierButton(bar);
    if (!earlier) {
        std::fprintf(stderr, "no Earlier button\n");
        return 1;
    }

    bench::resetPeakMemory();
    const bench::Stretch year
        = bench::stretchUntilIdle([&] { bar->periodPicker()->pickSegment(presetIndex(ChartsPeriod::Preset::Year)); },
            shows(thisYear, ReportMeasure::Outgo), kLimitMs);
    const bench::Stretch previous = year.met()
        ? bench::stretchUntilIdle([&] { earlier->click(); }, shows(lastYear, ReportMeasure::Outgo), kLimitMs)
        : bench::Stretch {};
    if (!previous.met()) {
        std::fprintf(stderr, "the year did not show\n");
        return 1;
    }
    std::printf("year_ms %.3f\nyear_cpu_ms %.3f\nprevious_ms %.3f\nprevious_cpu_ms %.3f\n", year.wallMs, year.cpuMs,
        previous.wallMs, previous.cpuMs);
    if (page == Page::Charts) {
        // Income, balance, and back to spending: the worst of the three.
        bench::Stretch worst { 0, 0 };
        for (const ReportMeasure measure : { ReportMeasure::Income, ReportMeasure::Balance, ReportMeasure::Outgo }) {
            const bench::Stretch one = bench::stretchUntilIdle(
                [&] { bar->measurePicker()->pickSegment(int(measure)); }, shows(lastYear, measure), kLimitMs);
            if (!one.met()) {
                std::fprintf(stderr, "the measure did not show\n");
                return 1;
            }
            worst.wallMs = std::max(worst.wallMs, one.wallMs);
            worst.cpuMs = std::max(worst.cpuMs, one.cpuMs);
        }
        std::printf("measure_ms %.3f\nmeasure_cpu_ms %.3f\n", worst.wallMs, worst.cpuMs);
    }
    const auto [rss, peak] = bench::residentMB();
    std::printf("rss_mb %.1f\npeak_mb %.1f\n", rss, peak);
    std::fflush(stdout);
    return 0;
}

int chartsYear()
{
    return run(Page::Charts);
}
int accountYear()
{
    return run(Page::AccountInsights);
}
const bool chartsChild = pennafor::bench::registerChild("charts-year-measures", &chartsYear);
const bool accountChild = pennafor::bench::registerChild("account-insights-year", &accountYear);

/// Charts: "Year", the year before, then three measure switches (the worst of them).
void BM_ChartsYearMeasures(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "charts-year-measures", "measure_ms");
}
BENCHMARK(BM_ChartsYearMeasures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

/// An account's insights: "Year", then the year before.
void BM_AccountInsightsYear(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "account-insights-year", "previous_ms");
}
BENCHMARK(BM_AccountInsightsYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
