// Long lists on screen: the Budgets section with 100 budgets, and the window's
// search suggestions for a text that matches 1,000 tags. The app is built as
// it starts, its main window opened through its scenes (AppUnderBench), against
// a canned service on a thread of its own.
//
// Each run is a fresh process; it reports the GUI thread's longest busy
// stretch (the longest gap between ticks of a 1 ms timer, from the section
// switch or the first key until the screen has settled: everything shown and
// no request for 500 ms) and how many cards or tag rows were built by then.
// The benchmark gives the median and the worst of nine runs.
//
// A third benchmark opens Budgets again and again, as a user going back and
// forth between sections does: the section is built afresh on every visit
// (from its first state, loading anew). With 100 budgets it opens Budgets,
// then Events, then Budgets again, three times; each switch to Budgets is
// timed until the GUI is idle (the budgets shown, no request for 300 ms, every
// widget let go of deleted, then no stretch over 20 ms for 300 ms). It reports
// the first opening's and the worst reopening's most CPU in one stretch and
// their longest stretch, and the cards built on a visit.

#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "StretchMeter.h"
#include "design/lists/LetGo.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitsView.h"
#include "features/Search/SearchColumns.h"
#include "features/Search/SuggestionRowButton.h"
#include "shell/MainWindow.h"
#include "support/Navigator.h"
#include "support/WindowSearchField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pennafor;

namespace {

constexpr int kBudgets = 100;
constexpr int kTags = 1000;
constexpr int kQuietMs = 500;
constexpr qint64 kLimitMs = 60'000;

/// The service's answers: `routes`, 30 events for any search, no grouped report.
auto answers(const bench::CannedService::Routes& routes)
{
    return [&routes](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        if (key.contains("/transactions/search"))
            return bench::CannedService::json(
                key.contains("pageIndex=") ? "[]" : bench::CannedService::numberedEvents("Tag market", 30));
        if (key.contains("/reporting/events/grouped"))
            return bench::CannedService::json(R"({"totalCount":0,"items":[]})");
        return bench::CannedService::route(routes, request);
    };
}

enum class Screen { Budgets, Search };

/// One screen in a fresh process; prints its figures as "name value" lines.
int show(Screen screen)
{
    bench::startChildAsTheApp();

    auto routes = bench::CannedService::signedInRoutes(50, bench::CannedService::numberedEvents("Tag market", 50));
    routes["GET /groups/g1/tags"] = bench::CannedService::json('[' + bench::CannedService::tagItems(0, kTags) + ']');
    routes["GET /groups/g1/limits"] = bench::CannedService::json(bench::CannedService::limits(kBudgets));
    bench::CannedService service(answers(routes));
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Events, .scenes = true });
    MainWindow* window = &app.window();
    window->resize(1120, 700);
    const auto quiet = [&] { return service.quietMs() > kQuietMs; };
    const bool signedIn = bench::waitUntil(
        [&] { return app.session().tags().size() == kTags && window->findChild<WindowSearchField*>() && quiet(); },
        30'000);
    if (!signedIn) {
        std::fprintf(stderr, "the main window did not come up\n");
        return 1;
    }

    double longest = -1;
    int built = 0;
    if (screen == Screen::Budgets) {
        longest = bench::longestStretchMs([] { Navigator::shared().setSection(AppSection::Limits); },
            [&] {
                auto* view = window->findChild<LimitsView*>();
                return view && view->limits().size() == kBudgets && quiet();
            },
            kLimitMs);
        built = int(window->findChildren<LimitCard*>().size());
    } else {
        auto* field = window->findChild<WindowSearchField*>();
        field->setFocus();
        longest = bench::longestStretchMs(
            [&] {
                for (const QChar key : QStringLiteral("Tag")) {
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
                    QApplication::sendEvent(field, &press);
                }
            },
            [&] {
                auto* columns = window->findChild<SearchColumns*>();
                return columns && columns->title(SearchColumns::Column::Tags) == QStringLiteral("Tags (%1)").arg(kTags)
                    && columns->title(SearchColumns::Column::Events).startsWith(QStringLiteral("Events (30"))
                    && quiet();
            },
            kLimitMs);
        if (auto* columns = window->findChild<SearchColumns*>())
            built = int(columns->scrollArea(SearchColumns::Column::Tags)->findChildren<SuggestionRowButton*>().size());
    }

    std::printf("longest_ms %.3f\nbuilt %d\n", longest, built);
    std::fflush(stdout);
    return longest >= 0 ? 0 : 1;
}

int budgets()
{
    return show(Screen::Budgets);
}
int search()
{
    return show(Screen::Search);
}
const bool budgetsChild = pennafor::bench::registerChild("lazy-budgets", &budgets);
const bool searchChild = pennafor::bench::registerChild("lazy-search", &search);

constexpr int kVisitsAgain = 3;

/// Budgets opened, left and opened again in a fresh process; prints its figures.
int budgetsAgain()
{
    bench::startChildAsTheApp();
    auto routes = bench::CannedService::signedInRoutes(50, bench::CannedService::numberedEvents("Tag market", 50));
    routes["GET /groups/g1/limits"] = bench::CannedService::json(bench::CannedService::limits(kBudgets));
    bench::CannedService service(answers(routes));
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Events, .scenes = true });
    MainWindow* window = &app.window();
    window->resize(1120, 700);
    const auto quiet = [&] { return service.quietMs() > 300; };
    if (!bench::waitUntil([&] { return app.signedIn() && quiet(); }, 30'000)) {
        std::fprintf(stderr, "the main window did not come up\n");
        return 1;
    }
    const auto shown = [&] {
        auto* view = window->findChild<LimitsView*>();
        return view && view->isVisible() && view->limits().size() == kBudgets && quiet() && LetGo::waiting() == 0;
    };
    const auto left = [&] { return !window->findChild<LimitsView*>() && quiet() && LetGo::waiting() == 0; };
    const auto visit = [&](AppSection section) {
        return bench::stretchUntilIdle([section] { Navigator::shared().setSection(section); },
            section == AppSection::Limits ? std::function<bool()>(shown) : std::function<bool()>(left), kLimitMs);
    };
    const bench::Stretch first = visit(AppSection::Limits);
    bench::Stretch again { 0, 0 };
    int built = 0;
    for (int round = 0; first.met() && round < kVisitsAgain; ++round) {
        if (!visit(AppSection::Events).met()) {
            std::fprintf(stderr, "Events did not settle\n");
            return 1;
        }
        const bench::Stretch one = visit(AppSection::Limits);
        if (!one.met()) {
            std::fprintf(stderr, "Budgets did not settle\n");
            return 1;
        }
        again.wallMs = std::max(again.wallMs, one.wallMs);
        again.cpuMs = std::max(again.cpuMs, one.cpuMs);
        built = int(window->findChild<LimitsView*>()->builtCards().size());
    }
    if (!first.met()) {
        std::fprintf(stderr, "Budgets did not show\n");
        return 1;
    }
    std::printf("first_ms %.3f\nfirst_cpu_ms %.3f\nagain_ms %.3f\nagain_cpu_ms %.3f\nbuilt %d\n", first.wallMs,
        first.cpuMs, again.wallMs, again.cpuMs, built);
    std::fflush(stdout);
    return 0;
}
const bool budgetsAgainChild = pennafor::bench::registerChild("budgets-again", &budgetsAgain);

void BM_BudgetsOpenedAgain(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "budgets-again", "again_cpu_ms");
}
BENCHMARK(BM_BudgetsOpenedAgain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

/// range(0): the screen (0: 100 budgets, 1: suggestions matching 1,000 tags).
void BM_LongListShown(benchmark::State& state)
{
    const char* child = state.range(0) == 0 ? "lazy-budgets" : "lazy-search";
    std::vector<double> longest;
    double built = 0;
    for (auto _ : state) {
        QByteArray output;
        if (pennafor::bench::runChild(child, &output) < 0) {
            state.SkipWithError("the screen did not settle");
            return;
        }
        const auto run = pennafor::bench::childFigures(output);
        longest.push_back(run.value("longest_ms"));
        built = run.value("built");
        state.SetIterationTime(run.value("longest_ms") / 1000);
    }
    pennafor::bench::reportMedianAndWorst(state, "", std::move(longest));
    state.counters["built"] = built;
}
BENCHMARK(BM_LongListShown)
    ->ArgNames({ "search" })
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

} // namespace
