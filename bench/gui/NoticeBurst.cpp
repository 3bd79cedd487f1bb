// Another member's burst of changes, told to this app notice by notice:
//  - 5,000 tags made one after another (a tag notice each);
//  - a receipt of 4,500 events committed at once (the hub sends, per event, its
//    change notice and then its notification notice).
// The app is built as it starts (AppUnderBench, its main window opened through
// its scenes: session and its hooks, notifications store and notifier, the
// shared realtime dispatcher fetching events through the API client, the main
// window with its launch gate), against a canned service on a thread of its
// own whose tags, events and notifications grow with every notice. Only what
// stands for the desktop is replaced: the keychain, the browser and the banner
// centre. The notices arrive ten every 10 ms at the shared dispatcher, as the
// hub socket hands them over.
//
// Each run is a fresh process; it reports the GUI thread's longest busy
// stretch (the longest gap between ticks of a 1 ms timer, from the first
// notice until the app has settled: no request for 5 s and everything
// loaded), the resident memory then and its peak, how long it took to settle,
// and how many times the group's tags, single events and the notifications'
// count and first page were fetched.
// PENNAFOR_BENCH_TAG_NOTICES and PENNAFOR_BENCH_EVENT_NOTICES set other numbers.

#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "NoticeStream.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "shell/LaunchGate.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>

using namespace pennafor;

namespace {

// Longer than the dispatcher waits for a storm to end before its resync.
constexpr int kQuietMs = 5000;
constexpr qint64 kLimitMs = 900'000;
constexpr int kBaseTags = 20;
constexpr int kBaseEvents = 200;

/// What the other member does.
enum class Burst { Tags, Events };

int noticeCount(Burst burst)
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue(
        burst == Burst::Tags ? "PENNAFOR_BENCH_TAG_NOTICES" : "PENNAFOR_BENCH_EVENT_NOTICES", &ok);
    return ok && count > 0 ? count : (burst == Burst::Tags ? 5000 : 4500);
}

/// One of the receipt's events, as "GET /transactions/{id}" gives it.
QByteArray receiptEventJson(const QByteArray& id)
{
    return R"({"id":")" + id
        + R"(","user":{"id":"u2"},"group":{"id":"g1"},"transactionAccount":{"id":"a1"},)"
          R"("forDate":"2026-03-10","createdOn":"2026-03-10T12:00:00Z","subject":"Receipt line )"
        + id
        + R"(","amount":-3.5,"notes":"","tags":[{"id":"t1","name":"Tag 1"}],"isHidden":false,"receiptScanId":"s1"})";
}

/// What the canned service has made and been asked so far. Tags "t0" …
/// "t<n-1>" exist, n growing as the other member makes them; so do the
/// receipt's events "r0" … and their notifications.
struct ServiceState {
    std::atomic<int> tagCount { kBaseTags };
    /// The receipt's events made so far; each has its notification.
    std::atomic<int> receiptEvents { 0 };
    std::atomic<int> tagLoads { 0 };
    std::atomic<int> eventLoads { 0 };
    std::atomic<int> countLoads { 0 };
    std::atomic<int> pageLoads { 0 };
};

/// The service's answers to the burst's reads; the rest as a signed-in member's.
bench::CannedService::Answer burstAnswers(ServiceState& state)
{
    // The tag list as the service sends it, grown on from the last one asked
    // for; only the service's thread touches it.
    auto tags = std::make_shared<std::pair<QByteArray, int>>();
    const auto routes
        = bench::CannedService::signedInRoutes(0, bench::CannedService::numberedEvents("Market stall", 50));
    return [&state, tags, routes](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        if (key == "GET /groups/g1/tags") {
            ++state.tagLoads;
            auto& [listed, count] = *tags;
            const int wanted = state.tagCount;
            if (count < wanted) {
                listed += (count > 0 ? "," : "") + bench::CannedService::tagItems(count, wanted);
                count = wanted;
            }
            return bench::CannedService::json('[' + listed + ']');
        }
        if (key == "GET /groups/g1/transactions/count")
            return bench::CannedService::json(QByteArray::number(kBaseEvents + state.receiptEvents));
        if (key.startsWith("GET /transactions/r")) {
            ++state.eventLoads;
            return bench::CannedService::json(receiptEventJson(key.mid(int(qstrlen("GET /transactions/")))));
        }
        if (key == "GET /notifications/count") {
            ++state.countLoads;
            return bench::CannedService::json(R"({"count":)" + QByteArray::number(int(state.receiptEvents)) + "}");
        }
        if (key == "GET /notifications/paged") {
            ++state.pageLoads;
            const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
            return bench::CannedService::json(bench::CannedService::eventNotifications(
                state.receiptEvents, query.queryItemValue(QStringLiteral("pageIndex")).toInt()));
        }
        if (key.contains("/reporting/events/grouped"))
            return bench::CannedService::json(R"({"totalCount":0,"items":[]})");
        return bench::CannedService::route(routes, request);
    };
}

/// One burst in a fresh process; prints its figures as "name value" lines.
int burst(AppSection section, Burst kind)
{
    bench::startChildAsTheApp();
    const int notices = noticeCount(kind);

    ServiceState state;
    bench::CannedService service(burstAnswers(state));
    bench::AppUnderBench app(service.startServing(), { .section = section, .scenes = true });
    RealtimeDispatcher& dispatcher = RealtimeDispatcher::shared();
    const bool signedIn = bench::waitUntil(
        [&] {
            return app.window().gate()->screen() == LaunchGate::Screen::Root && app.session().tags().size() == kBaseTags
                && service.quietMs() > 500;
        },
        30'000);
    if (!signedIn) {
        std::fprintf(stderr, "the main window did not come up\n");
        return 1;
    }

    const QString change = QStringLiteral("change");
    const QString notification = QStringLiteral("notification");
    const int tagLoadsBefore = state.tagLoads;
    const int countLoadsBefore = state.countLoads;
    const int pageLoadsBefore = state.pageLoads;
    const int servedBefore = service.served;

    bench::NoticeStream stream(notices, [&](int n) {
        // What a notice is about exists before it goes out.
        if (kind == Burst::Tags) {
            state.tagCount = kBaseTags + n + 1;
            const std::string tag = QStringLiteral("t%1").arg(kBaseTags + n).toStdString();
            dispatcher.dispatch(change,
                Json { { "action", 200 }, { "subjectEntityId", tag }, { "groupId", "g1" }, { "actorUserId", "u2" } });
        } else {
            state.receiptEvents = n + 1;
            const Json notice { { "action", 100 }, { "subjectEntityId", QStringLiteral("r%1").arg(n).toStdString() },
                { "groupId", "g1" }, { "actorUserId", "u2" } };
            dispatcher.dispatch(change, notice);
            dispatcher.dispatch(notification, notice);
        }
    });
    QElapsedTimer clock;
    clock.start();
    qint64 settledMs = 0;
    const double longest = bench::longestStretchMs([&] { stream.start(); },
        [&] {
            const bool loaded = kind == Burst::Tags ? app.session().tags().size() == kBaseTags + notices
                                                    : app.notifications().unseenCount() == notices;
            if (!stream.done() || !loaded || service.quietMs() <= kQuietMs)
                return false;
            settledMs = clock.elapsed();
            return true;
        },
        kLimitMs);
    // The quiet stretch at the end is waiting, not work.
    const double seconds = double((longest >= 0 ? settledMs : clock.elapsed()) - kQuietMs) / 1000;

    const auto [rss, peak] = pennafor::bench::residentMB();
    std::printf("longest_ms %.3f\nrss_mb %.1f\npeak_mb %.1f\nseconds %.3f\ntag_loads %d\nevent_loads %d\n"
                "count_loads %d\npage_loads %d\nrequests %d\n",
        longest, rss, peak, seconds, int(state.tagLoads) - tagLoadsBefore, int(state.eventLoads),
        int(state.countLoads) - countLoadsBefore, int(state.pageLoads) - pageLoadsBefore,
        int(service.served) - servedBefore);
    std::fflush(stdout);
    return longest >= 0 ? 0 : 1;
}

int tagsInEvents()
{
    return burst(AppSection::Events, Burst::Tags);
}
int tagsInCharts()
{
    return burst(AppSection::Charts, Burst::Tags);
}
int receiptInEvents()
{
    return burst(AppSection::Events, Burst::Events);
}
const bool tagsEventsChild = pennafor::bench::registerChild("tag-burst-events", &tagsInEvents);
const bool tagsChartsChild = pennafor::bench::registerChild("tag-burst-charts", &tagsInCharts);
const bool receiptChild = pennafor::bench::registerChild("receipt-burst-events", &receiptInEvents);

void report(benchmark::State& state, const char* child, Burst kind)
{
    pennafor::bench::RunFigures figures;
    for (auto _ : state) {
        if (!figures.run(child)) {
            state.SkipWithError("the burst did not settle");
            return;
        }
        state.SetIterationTime(figures.last().value("seconds"));
    }
    state.counters["notices"] = noticeCount(kind);
    state.counters["settle_s"] = figures.value("seconds");
    for (const char* figure :
        { "longest_ms", "rss_mb", "peak_mb", "tag_loads", "event_loads", "count_loads", "page_loads", "requests" })
        state.counters[figure] = figures.value(figure);
}

/// range(0): the section the main window shows (0: events, 1: charts).
void BM_TagNoticeBurst(benchmark::State& state)
{
    report(state, state.range(0) == 0 ? "tag-burst-events" : "tag-burst-charts", Burst::Tags);
}
BENCHMARK(BM_TagNoticeBurst)
    ->ArgNames({ "charts" })
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// A receipt's events, each with its notification, while the events show.
void BM_ReceiptNoticeBurst(benchmark::State& state)
{
    report(state, "receipt-burst-events", Burst::Events);
}
BENCHMARK(BM_ReceiptNoticeBurst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
