// The information sheet's event list grouped into day sections, in list mode
// (one section per day) and in search mode (days merged within blocks of 50
// results), over 2,000 and 100,000 events. Measured beside a bare single pass
// over the same events (summing amounts and day lengths) in the same run, so the
// ratio says what the grouping costs above touching every event once.

#include "core/info/ItemInfoStore.h"

#include <benchmark/benchmark.h>

#include <QDate>

#include <random>

using namespace pennafor;

namespace {

/// Newest first, a few a day, as the feed pages deliver them; search results
/// come in relevance order, so their days jump about.
QList<EventDTO> listOfEvents(int count, bool searchOrder)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> perDay(1, 6);
    std::uniform_int_distribution<int> anyDay(0, count / 3);
    QList<EventDTO> events;
    events.reserve(count);
    QDate day(2026, 12, 10);
    int left = perDay(random);
    for (int i = 0; i < count; ++i) {
        EventDTO e;
        e.id = QString::number(i);
        e.subject = QStringLiteral("Subject %1").arg(i % 300);
        e.amount = -double(i % 97) - 0.5;
        if (searchOrder) {
            e.forDate = QDate(2026, 12, 10).addDays(-anyDay(random)).toString(Qt::ISODate);
        } else {
            if (left-- == 0) {
                day = day.addDays(-1);
                left = perDay(random);
            }
            e.forDate = day.toString(Qt::ISODate);
        }
        events.append(e);
    }
    return events;
}

void BM_ListSections(benchmark::State& state)
{
    const auto events = listOfEvents(int(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(ItemInfoStore::sections(events, false));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SearchSections(benchmark::State& state)
{
    const auto events = listOfEvents(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ItemInfoStore::sections(events, true));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SinglePass(benchmark::State& state)
{
    const auto events = listOfEvents(int(state.range(0)), false);
    for (auto _ : state) {
        double total = 0;
        qsizetype length = 0;
        for (const auto& e : events) {
            total += e.amount;
            length += e.forDate.size();
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ListSections)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchSections)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SinglePass)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);
