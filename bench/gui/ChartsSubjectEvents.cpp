// The charts screen's "By events" section (EventsSection) in a group of
// 100,000 events: one of its groups is a subject with 9,639 events, and the
// user opens it. The app is built as it starts (AppUnderBench) against a
// canned service on a thread of its own; the service's answer for the
// group's events is about 2 MB of JSON.
//
// Each run is a fresh process. It reports the GUI thread's longest busy
// stretch from the click until the group's rows are shown (the longest gap
// between ticks of a 1 ms timer), and the resident memory once settled (no
// request for 2 s) and its peak.

#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "design/EventRowView.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/EventsSection.h"

#include <QSettings>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace pennafor;

namespace {

constexpr qint64 kGroupEvents = 100'000;
constexpr int kSubjectEvents = 9'639;
constexpr qint64 kQuietMs = 2000;
const QString kSubject = QStringLiteral("Groceries");

/// One group opened in a fresh process; prints its figures as "name value" lines.
int openGroup()
{
    bench::startChildAsTheApp();

    const auto routes = bench::CannedService::signedInRoutes(kGroupEvents, bench::CannedService::eventsPage(kSubject, 50));
    const QByteArray items = bench::CannedService::subjectEvents(kSubject, kSubjectEvents);
    const QByteArray groups = QStringLiteral(R"({"totalCount":2,"totalAmountBase":61000,"baseCurrencyCode":"EUR",)"
                                             R"("items":[{"subject":"%1","eventCount":%2,"totalAmountBase":60000,)"
                                             R"("percentage":98,"tagIds":["t1"]},{"subject":"Coffee","eventCount":40,)"
                                             R"("totalAmountBase":1000,"percentage":2,"tagIds":["t1"]}]})")
                                  .arg(kSubject)
                                  .arg(kSubjectEvents)
                                  .toUtf8();
    bench::CannedService service([&](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        if (key.endsWith("/reporting/events/grouped/items"))
            return bench::CannedService::json(items);
        if (key.endsWith("/reporting/events/grouped"))
            return bench::CannedService::json(groups);
        return bench::CannedService::route(routes, request);
    });
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Charts });

    ChartsView* charts = nullptr;
    EventsSection* section = nullptr;
    const bool shown = bench::waitUntil(
        [&] {
            charts = app.window().findChild<ChartsView*>();
            section = charts ? charts->findChild<EventsSection*>() : nullptr;
            return app.signedIn() && section && charts->store().eventGroups()
                && !charts->store().eventGroups()->items.isEmpty() && service.quietMs() > 500;
        },
        30'000);
    if (!shown) {
        std::fprintf(stderr, "the charts screen did not show its event groups\n");
        return 1;
    }

    const EventGroupItemDTO group = charts->store().eventGroups()->items.first();
    const qsizetype rowsBefore = section->findChildren<EventRowView*>().size();
    const double longest = bench::longestStretchMs([&] { section->toggle(group); },
        [&] { return section->findChildren<EventRowView*>().size() > rowsBefore; }, 60'000);
    if (longest < 0) {
        std::fprintf(stderr, "the group's events did not show\n");
        return 1;
    }
    bench::printStretchAndMemory(longest, service, kQuietMs);
    return 0;
}
const bool groupChild = pennafor::bench::registerChild("charts-subject-events", &openGroup);

void BM_ChartsOpenLargeGroup(benchmark::State& state)
{
    pennafor::bench::reportStretchAndMemory(state, "charts-subject-events");
}
BENCHMARK(BM_ChartsOpenLargeGroup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
