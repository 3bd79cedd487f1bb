// The charts screen's "By events" section (EventsSection) in a group of
// 100,000 events, whose subjects "Groceries", "Market" and "Coffee" hold
// many events each. The app is built as it starts (AppUnderBench) against a
// canned service on a thread of its own, its window 1120×700, the canvas
// scrolled to the section; the service's answer for a group of 9,639 events
// is about 2 MB of JSON.
//
// Three things the user does, each in a fresh process:
// - opens the group "Groceries", its size given by PENNAFOR_BENCH_GROUP_EVENTS
//   (94, 1,112, 1,687 or 9,639);
// - with "Market" (1,687 events) open, opens "Coffee" (1,112) as well;
// - with "Coffee" open, another member adds an event: its notice reaches the
//   shared realtime dispatcher and the charts reload.
// Each reports the GUI thread's longest busy stretch (the longest gap between
// ticks of a 1 ms timer) from the action until the GUI is idle again (the
// answer shown and then no stretch over 20 ms for 300 ms), how many event rows
// were built by then, and the resident memory once settled (no request for 2 s)
// and its peak.

#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "core/charts/ChartsStore.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "design/EventRowView.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/EventsSection.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

using namespace pennafor;

namespace {

constexpr qint64 kGroupEvents = 100'000;
constexpr int kMarketEvents = 1'687;
constexpr int kCoffeeEvents = 1'112;
constexpr qint64 kQuietMs = 2000;
constexpr qint64 kLimitMs = 120'000;
/// The GUI counts as idle once no stretch longer than this…
constexpr qint64 kCalmGapMs = 20;
/// …has happened for this long.
constexpr qint64 kIdleMs = 300;
const QString kGroceries = QStringLiteral("Groceries");
const QString kMarket = QStringLiteral("Market");
const QString kCoffee = QStringLiteral("Coffee");

int groceriesEvents()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("PENNAFOR_BENCH_GROUP_EVENTS", &ok);
    return ok && count > 0 ? count : 9'639;
}

/// Runs `start`, then the event loop until `done` holds and the GUI has been
/// idle since; gives the longest gap between ticks of a 1 ms timer meanwhile
/// in milliseconds, negative when that did not happen within `limitMs`.
double longestStretchUntilIdleMs(const std::function<void()>& start, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longest = 0;
    qint64 calmSince = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        if (now - lastTick > kCalmGapMs * 1'000'000)
            calmSince = now;
        lastTick = now;
    });
    ticks.start(1);
    start();
    qint64 doneSince = -1;
    const bool met = bench::waitUntil(
        [&] {
            if (!done()) {
                doneSince = -1;
                return false;
            }
            const qint64 now = clock.nsecsElapsed();
            if (doneSince < 0)
                doneSince = now;
            return now - std::max(doneSince, calmSince) >= kIdleMs * 1'000'000;
        },
        kLimitMs);
    ticks.stop();
    return met ? double(longest) / 1e6 : -1;
}

/// The service's answers: the three large groups and their events, an
/// overview with events (so the canvas shows its sections), a partner's new
/// event, the rest as a signed-in member's.
bench::CannedService::Answer answers(std::atomic<int>& groupReads)
{
    const int groceries = groceriesEvents();
    const auto routes
        = bench::CannedService::signedInRoutes(kGroupEvents, bench::CannedService::eventsPage(kGroceries, 50));
    const QByteArray groups = QStringLiteral(
        R"({"totalCount":4,"totalAmountBase":61000,"baseCurrencyCode":"EUR","items":[)"
        R"({"subject":"%1","eventCount":%2,"totalAmountBase":30000,"percentage":49,"tagIds":["t1"]},)"
        R"({"subject":"%3","eventCount":%4,"totalAmountBase":18000,"percentage":30,"tagIds":["t1"]},)"
        R"({"subject":"%5","eventCount":%6,"totalAmountBase":12000,"percentage":20,"tagIds":["t1"]},)"
        R"({"subject":"Rent","eventCount":1,"totalAmountBase":1000,"percentage":1,"singleEventId":"e-rent",)"
        R"("singleEventDate":"2026-02-01","tagIds":[]}]})")
                                  .arg(kGroceries)
                                  .arg(groceries)
                                  .arg(kMarket)
                                  .arg(kMarketEvents)
                                  .arg(kCoffee)
                                  .arg(kCoffeeEvents)
                                  .toUtf8();
    const QByteArray overview = R"({"income":0,"outgo":61000,"balance":-61000,"eventCount":100000,"total":61000,)"
                                R"("baseCurrencyCode":"EUR","measure":"outgo","tagBreakdown":[]})";
    const QHash<QString, QByteArray> items { { kGroceries, bench::CannedService::subjectEvents(kGroceries, groceries) },
        { kMarket, bench::CannedService::subjectEvents(kMarket, kMarketEvents) },
        { kCoffee, bench::CannedService::subjectEvents(kCoffee, kCoffeeEvents) } };
    const QByteArray added = R"({"id":"x1","user":{"id":"u2"},"group":{"id":"g1"},"transactionAccount":{"id":"a1"},)"
                             R"("forDate":"2026-02-27","createdOn":"2026-02-27T12:00:00Z","subject":"Coffee",)"
                             R"("amount":-3.5,"notes":"","tags":[{"id":"t1","name":"Food"}],"isHidden":false})";
    return [routes, groups, overview, items, added, &groupReads](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        if (key.endsWith("/reporting/events/grouped/items")) {
            const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
            return bench::CannedService::json(items.value(query.queryItemValue(QStringLiteral("subject")), "[]"));
        }
        if (key.endsWith("/reporting/events/grouped")) {
            ++groupReads;
            return bench::CannedService::json(groups);
        }
        if (key.endsWith("/reporting/overview"))
            return bench::CannedService::json(overview);
        if (key == "GET /transactions/x1")
            return bench::CannedService::json(added);
        return bench::CannedService::route(routes, request);
    };
}

enum class Action { OpenGroup, OpenSecondGroup, LiveChange };

/// One action in a fresh process; prints its figures as "name value" lines.
int run(Action action)
{
    bench::startChildAsTheApp();
    std::atomic<int> groupReads { 0 };
    bench::CannedService service(answers(groupReads));
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Charts });
    app.window().resize(1120, 700);

    ChartsView* charts = nullptr;
    EventsSection* section = nullptr;
    const bool shown = bench::waitUntil(
        [&] {
            charts = app.window().findChild<ChartsView*>();
            section = charts ? charts->findChild<EventsSection*>() : nullptr;
            return app.signedIn() && section && section->isVisible() && charts->store().eventGroups()
                && !charts->store().eventGroups()->items.isEmpty() && service.quietMs() > 500;
        },
        30'000);
    if (!shown) {
        std::fprintf(stderr, "the charts screen did not show its event groups\n");
        return 1;
    }
    // The user has scrolled down to the section.
    QScrollArea* scroll = charts->scrollArea();
    scroll->verticalScrollBar()->setValue(section->mapTo(scroll->widget(), QPoint(0, 0)).y());

    const auto groupOf = [&](const QString& subject) {
        for (const auto& g : charts->store().eventGroups()->items) {
            if (g.subject == subject)
                return g;
        }
        return EventGroupItemDTO {};
    };
    const auto quiet = [&] { return service.quietMs() > 300; };
    const auto rowsOf = [&](const QString& subject) {
        return [&, subject] { return section->items().contains(subject) && quiet(); };
    };
    const auto open = [&](const QString& subject) {
        return longestStretchUntilIdleMs([&] { section->toggle(groupOf(subject)); }, rowsOf(subject));
    };

    double longest = -1;
    if (action == Action::OpenGroup) {
        longest = open(kGroceries);
    } else if (action == Action::OpenSecondGroup) {
        if (open(kMarket) >= 0)
            longest = open(kCoffee);
    } else if (open(kCoffee) >= 0) {
        const int readsBefore = groupReads;
        longest = longestStretchUntilIdleMs(
            [] {
                RealtimeDispatcher::shared().dispatch(QStringLiteral("change"),
                    Json {
                        { "action", 100 }, { "subjectEntityId", "x1" }, { "groupId", "g1" }, { "actorUserId", "u2" } });
            },
            [&] { return groupReads > readsBefore && !charts->store().refreshing() && quiet(); });
    }
    if (longest < 0) {
        std::fprintf(stderr, "the charts screen did not settle\n");
        return 1;
    }
    const auto built = section->findChildren<EventRowView*>().size();
    bench::waitUntil([&] { return service.quietMs() > kQuietMs; }, 60'000);
    const auto [rss, peak] = bench::residentMB();
    std::printf("longest_ms %.3f\nbuilt %lld\nrss_mb %.1f\npeak_mb %.1f\n", longest, qint64(built), rss, peak);
    std::fflush(stdout);
    return 0;
}

int openGroup()
{
    return run(Action::OpenGroup);
}
int openSecondGroup()
{
    return run(Action::OpenSecondGroup);
}
int liveChange()
{
    return run(Action::LiveChange);
}
const bool openChild = pennafor::bench::registerChild("charts-subject-events", &openGroup);
const bool secondChild = pennafor::bench::registerChild("charts-second-group", &openSecondGroup);
const bool liveChild = pennafor::bench::registerChild("charts-live-change", &liveChange);

/// Runs `child` per iteration and reports the median and worst stretch, the
/// rows built and the mean memory.
void report(benchmark::State& state, const char* child)
{
    std::vector<double> longest;
    pennafor::bench::RunFigures figures;
    for (auto _ : state) {
        if (!figures.run(child)) {
            state.SkipWithError("the charts screen did not settle");
            return;
        }
        longest.push_back(figures.last().value("longest_ms"));
        state.SetIterationTime(longest.back() / 1000);
    }
    pennafor::bench::reportMedianAndWorst(state, "", std::move(longest));
    for (const char* figure : { "built", "rss_mb", "peak_mb" })
        state.counters[figure] = figures.value(figure);
}

/// range(0): the events of the group opened.
void BM_ChartsOpenLargeGroup(benchmark::State& state)
{
    qputenv("PENNAFOR_BENCH_GROUP_EVENTS", QByteArray::number(state.range(0)));
    report(state, "charts-subject-events");
}
BENCHMARK(BM_ChartsOpenLargeGroup)
    ->ArgNames({ "events" })
    ->Arg(94)
    ->Arg(1'112)
    ->Arg(1'687)
    ->Arg(9'639)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// A group of 1,112 events opened while one of 1,687 is open.
void BM_ChartsOpenSecondGroup(benchmark::State& state)
{
    report(state, "charts-second-group");
}
BENCHMARK(BM_ChartsOpenSecondGroup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Another member's new event while a group of 1,112 events is open.
void BM_ChartsLiveChangeWithGroupOpen(benchmark::State& state)
{
    report(state, "charts-live-change");
}
BENCHMARK(BM_ChartsLiveChangeWithGroupOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
