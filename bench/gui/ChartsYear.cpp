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
//   then the measure switched to income, balance and spending again; then
//   "This month";
// - an account's insights (as the account's name in the events opens them):
//   "Year" picked, then stepped back to the year before.
// Each step is timed from the click until the GUI is idle again (the reports
// shown, no request for 300 ms, then no stretch over 20 ms for 300 ms); each
// reports the GUI thread's longest busy stretch, the most CPU time the thread
// used in one stretch, and the peak resident memory from the first step on;
// "Year" and "This month" also the sections built and kept
// ("<step>_builds_<Section>", "<step>_kept_<Section>") and the frames of the
// cards' fade back from dimmed ("<step>_fade_frames").

#include "AppUnderBench.h"
#include "CannedService.h"
#include "ChartsShown.h"
#include "GuiBench.h"
#include "SectionCount.h"
#include "StretchMeter.h"
#include "YearReports.h"
#include "core/charts/ChartsPeriod.h"
#include "core/charts/ChartsStore.h"
#include "design/kit/IconSegmentedPicker.h"
#include "features/Charts/AccountInsightsPage.h"
#include "features/Charts/ChartsChoices.h"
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
constexpr qint64 kLimitMs = 120'000;

/// The service's answers: the reports of any period, the group's 20 tags, the rest as a signed-in member's.
bench::CannedService::Answer answers()
{
    auto routes = bench::CannedService::signedInRoutes(kGroupEvents, bench::CannedService::eventsPage("Groceries", 50));
    routes["GET /groups/g1/tags"]
        = bench::CannedService::json('[' + bench::CannedService::tagItems(0, bench::kYearReportTags) + ']');
    return [routes](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        const QByteArray prefix = "GET /groups/g1/reporting/";
        if (!key.startsWith(prefix))
            return bench::CannedService::route(routes, request, false);
        const QString name = QString::fromUtf8(key.mid(prefix.size()));
        if (name == QStringLiteral("events/grouped/items"))
            return bench::CannedService::json("[]");
        const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
        return bench::CannedService::json(QByteArray::fromStdString(bench::yearReport(name, query).dump()));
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

    ChartsView* charts = bench::chartsShown(app, service);
    if (!charts)
        return 1;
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

    QWidget* screen = insights ? static_cast<QWidget*>(insights) : charts;
    bench::resetPeakMemory();
    bench::Stretch year;
    {
        const bench::SectionCount sections(screen);
        year = bench::stretchUntilIdle(
            [&] { bar->periodPicker()->pickSegment(presetIndex(ChartsPeriod::Preset::Year)); },
            shows(thisYear, ReportMeasure::Outgo), kLimitMs);
        sections.print("year");
    }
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
        // The month of the period's anchor, as the preset picks it.
        ChartsPeriod monthPeriod = charts->choices().period();
        monthPeriod.preset = ChartsPeriod::Preset::Month;
        const QString thisMonth = monthPeriod.range().from;
        const bench::SectionCount sections(screen);
        const bench::Stretch month = bench::stretchUntilIdle(
            [&] { bar->periodPicker()->pickSegment(presetIndex(ChartsPeriod::Preset::Month)); },
            shows(thisMonth, ReportMeasure::Outgo), kLimitMs);
        if (!month.met()) {
            std::fprintf(stderr, "this month did not show\n");
            return 1;
        }
        std::printf("month_ms %.3f\nmonth_cpu_ms %.3f\n", month.wallMs, month.cpuMs);
        sections.print("month");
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

/// Charts: "Year", the year before, three measure switches (the worst of
/// them), then "This month".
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
