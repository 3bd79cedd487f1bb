// The inspector's history of a subject over its "All" range in a group of
// 100,000 events: the subject has 9,639 of them since 2000. The app is built
// as it starts (AppUnderBench) against a canned service on a thread of its
// own; the user selects an event of that subject in the events screen, and
// once the inspector shows its month, picks "All". The service's answer is
// about 2 MB of JSON.
//
// Each run is a fresh process. It reports the GUI thread's longest busy
// stretch from the pick until the history is in (the longest gap between
// ticks of a 1 ms timer), and the resident memory once settled (no request
// for 2 s) and its peak.

#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "core/events/EventsStore.h"
#include "features/Events/EventOverviewPanel.h"
#include "features/Events/EventsView.h"

#include <QSettings>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace pennafor;

namespace {

constexpr qint64 kGroupEvents = 100'000;
constexpr int kSubjectEvents = 9'639;
constexpr qint64 kQuietMs = 2000;
const QString kSubject = QStringLiteral("Groceries");

/// One pick of "All" in a fresh process; prints its figures as "name value" lines.
int allRange()
{
    bench::startChildAsTheApp();
    QSettings().setValue(QLatin1String(EventOverviewModel::kModeKey), QStringLiteral("month"));

    const auto routes = bench::CannedService::signedInRoutes(kGroupEvents, bench::CannedService::eventsPage(kSubject, 50));
    const QByteArray history = bench::CannedService::subjectEvents(kSubject, kSubjectEvents);
    bench::CannedService service([&](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        if (key.endsWith("/reporting/events/grouped/items"))
            // Only "All" reaches back to 2000; the month holds none of them.
            return bench::CannedService::json(request.target.contains("from=2000-01-01") ? history : "[]");
        return bench::CannedService::route(routes, request);
    });
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Events });

    EventsView* events = app.eventsShown(30'000);
    if (!events) {
        std::fprintf(stderr, "the events screen did not come up\n");
        return 1;
    }
    events->setSelection({ QStringLiteral("e0") });
    EventOverviewPanel* panel = nullptr;
    const bool inspecting = bench::waitUntil(
        [&] {
            panel = app.window().findChild<EventOverviewPanel*>();
            return panel && panel->isVisible() && !panel->model().loading() && service.quietMs() > 500;
        },
        30'000);
    if (!inspecting) {
        std::fprintf(stderr, "the inspector did not show the event's history\n");
        return 1;
    }

    const double longest = bench::longestStretchMs(
        [&] { panel->model().setMode(EventOverviewModel::Mode::All); },
        [&] { return !panel->model().loading() && panel->model().items().size() == kSubjectEvents; }, 60'000);
    if (longest < 0) {
        std::fprintf(stderr, "the history did not arrive\n");
        return 1;
    }
    bench::printStretchAndMemory(longest, service, kQuietMs);
    return 0;
}
const bool allChild = pennafor::bench::registerChild("subject-history-all", &allRange);

void BM_SubjectHistoryAllRange(benchmark::State& state)
{
    pennafor::bench::reportStretchAndMemory(state, "subject-history-all");
}
BENCHMARK(BM_SubjectHistoryAllRange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
