// A storm of 1 000 hub change notices within one second through the realtime
// dispatcher, on a simulated clock with an event source that only counts.
// Its timers run on that clock too, as the event loop would run them. Reports
// per storm how many events were fetched, how many broadcasts and resyncs went
// out, and the dispatcher's own time per notice.

#include "core/realtime/RealtimeDispatcher.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pennafor;
using namespace std::chrono_literals;

constexpr int kRecords = 1000;
constexpr auto kStormLength = 1s;

QCoro::Task<EventDTO> countedFetch(qint64* requests, QString id)
{
    ++*requests;
    EventDTO event;
    event.id = std::move(id);
    co_return event;
}

/// range(0): how many different events the notices are about (1 000: every
/// notice a new event; fewer: the same events changed again and again).
/// range(1): the notices' action: 100 (event created, fetched and broadcast)
/// or 999 (no event type: only the repeat rule's bookkeeping runs, so its
/// cost per notice shows alone).
void DispatcherStorm(benchmark::State& state)
{
    const auto distinct = int(state.range(0));
    const auto action = int(state.range(1));
    std::vector<Json> notices;
    notices.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        notices.push_back(Json { { "action", action }, { "subjectEntityId", "event-" + std::to_string(i % distinct) },
            { "groupId", "group-1" }, { "actorUserId", "user-2" } });
    }
    const QString change = QStringLiteral("change");

    RealtimeDispatcher dispatcher;
    auto now = std::chrono::steady_clock::time_point {};
    dispatcher.setClock([&now] { return now; });
    // The dispatcher's timers (held repeats, a storm's quiet, the rest between
    // fetched events), run once the simulated clock passes them.
    struct Timer {
        std::chrono::steady_clock::time_point due;
        std::function<void()> action;
    };
    std::vector<Timer> timers;
    dispatcher.setDelay([&](std::chrono::milliseconds wait, QObject*, std::function<void()> action) {
        timers.push_back({ now + wait, std::move(action) });
    });
    const auto runDueTimers = [&] {
        for (std::size_t i = 0; i < timers.size();) {
            if (timers[i].due > now) {
                ++i;
                continue;
            }
            const std::function<void()> action = std::move(timers[i].action);
            timers.erase(timers.begin() + std::ptrdiff_t(i));
            action();
            i = 0; // an action may have set a timer that is due already
        }
    };
    qint64 requests = 0;
    dispatcher.setEventFetcher([&requests](QString id) { return countedFetch(&requests, std::move(id)); });
    qint64 broadcasts = 0;
    qint64 resyncs = 0;
    QObject::connect(&dispatcher, &RealtimeDispatcher::broadcasted, &dispatcher, [&](const DomainBroadcast& broadcast) {
        ++broadcasts;
        if (broadcast.type == DomainEventType::Resync)
            ++resyncs;
    });

    for (auto _ : state) {
        // Each storm starts well after the last one, when every window has passed.
        now += 10s;
        runDueTimers();
        const auto start = now;
        for (int i = 0; i < kRecords; ++i) {
            now = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(kStormLength) * i / kRecords;
            runDueTimers();
            dispatcher.dispatch(change, notices[std::size_t(i)]);
        }
    }

    using benchmark::Counter;
    state.counters["hydration_requests"] = Counter(double(requests), Counter::kAvgIterations);
    state.counters["broadcasts"] = Counter(double(broadcasts), Counter::kAvgIterations);
    state.counters["resyncs"] = Counter(double(resyncs), Counter::kAvgIterations);
    state.counters["time_per_record"]
        = Counter(double(kRecords), Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(DispatcherStorm)
    ->ArgNames({ "distinct_events", "action" })
    ->Args({ 1000, 100 })
    ->Args({ 10, 100 })
    ->Args({ 1000, 999 })
    ->Args({ 100, 999 })
    ->Args({ 10, 999 });

} // namespace
