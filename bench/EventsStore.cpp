// The events store's cost per held event and how its work grows with the
// window: merging a page of 500 older events and one live upsert plus one
// removal, in windows of 100,000 and of 1,000 events. A counting allocator
// measures the heap the store adds on top of the decoded pages it was given.
#include "core/events/EventsStore.h"
#include "support/ReadySource.h"

#include <QCoreApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <vector>

namespace {
std::atomic<long long> liveBytes { 0 };
}

void* operator new(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    liveBytes += (long long)malloc_usable_size(p);
    return p;
}
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    liveBytes -= (long long)malloc_usable_size(p);
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    ::operator delete(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    ::operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    ::operator delete(p);
}

using namespace pennafor;

namespace {

constexpr int kPage = 500;
constexpr qint64 kServerPages = 1'000'000; // far more than any window, so older pages never run out
constexpr int kPerDay = 30;

/// Text on the heap, as a decoder leaves it (no shared literals).
QString heap(const std::string& text)
{
    return QString::fromStdString(text);
}

/// A decoded event as the service sends it: ids, texts, tags, some measures.
EventDTO decodedEvent(qint64 page, int i)
{
    const qint64 n = (kServerPages - 1 - page) * kPage + (kPage - 1 - i); // 0 = newest
    EventDTO e;
    char id[40];
    std::snprintf(id, sizeof id, "3f0c8a52-1d7e-4b8a-9e2f-%012lld", (long long)n);
    e.id = heap(id);
    e.userId = heap(n % 3 ? "8a7b6c5d-0000-4000-8000-000000000001" : "8a7b6c5d-0000-4000-8000-000000000002");
    e.groupId = heap("1b2c3d4e-0000-4000-8000-000000000002");
    e.transactionAccountId = heap("5e6f7a8b-0000-4000-8000-00000000000" + std::to_string(n % 4));
    e.forDate = heap(QDate(2030, 1, 1).addDays(-n / kPerDay).toString(Qt::ISODate).toStdString());
    e.createdOn = e.forDate + heap("T" + std::to_string(10 + n % 12) + ":15:30Z");
    e.subject = heap(n % 3 ? "Groceries at the corner shop" : "Café au lait");
    e.amount = -(double(n % 997) * 1.37 + 0.5);
    e.notes = n % 5 ? QString() : heap("split with Sam");
    e.tags = QStringList { heap("tag-food-0000-4000-8000-000000000001"), heap("tag-weekly-000-4000-8000-00000000002") };
    if (n % 4 == 0)
        e.measures = EventMeasuresDTO { 2, 450.5, std::nullopt };
    if (n % 11 < 3)
        e.receiptScanId = heap("scan-" + std::to_string(n / 11));
    return e;
}

QList<EventDTO> decodedPage(qint64 page)
{
    QList<EventDTO> items;
    items.reserve(kPage);
    for (int i = 0; i < kPage; ++i)
        items.append(decodedEvent(page, i));
    return items;
}

/// A store holding `window` events (newest page first, then older pages).
std::unique_ptr<EventsStore> storeWith(int window)
{
    auto store = std::make_unique<EventsStore>(
        std::make_unique<bench::ReadySource>(kServerPages * kPage, decodedPage), nullptr, kPage);
    store->load(QStringLiteral("g"));
    while (store->visibleCount() < window)
        store->loadOlder();
    return store;
}

void BM_BytesPerEvent(benchmark::State& state)
{
    constexpr int kWindow = 100'000;
    double perEvent = 0;
    for (auto _ : state) {
        const long long before = liveBytes;
        std::vector<std::pair<qint64, QList<EventDTO>>> pages;
        for (int k = 0; k < kWindow / kPage; ++k)
            pages.emplace_back(kServerPages - 1 - k, decodedPage(kServerPages - 1 - k));
        const long long pagesOnly = liveBytes - before;

        // Pages handed over from those decoded above when there, else made.
        const auto page = [&pages](qint64 index) {
            for (auto& [p, items] : pages) {
                if (p == index)
                    return std::move(items);
            }
            return decodedPage(index);
        };
        auto source = std::make_unique<bench::ReadySource>(kServerPages * kPage, page);
        auto store = std::make_unique<EventsStore>(std::move(source), nullptr, kPage);
        store->load(QStringLiteral("g"));
        while (store->visibleCount() < kWindow)
            store->loadOlder();
        pages.clear();
        pages.shrink_to_fit();
        const long long withStore = liveBytes - before;
        perEvent = double(withStore - pagesOnly) / kWindow;
        benchmark::DoNotOptimize(store->rowCount());
    }
    state.counters["bytes_per_event"] = perEvent;
}
BENCHMARK(BM_BytesPerEvent)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Merges one older page of 500, then (untimed) drops it again so the window stays put.
double mergeOnce(EventsStore& store)
{
    const auto start = std::chrono::steady_clock::now();
    store.loadOlder();
    const auto took = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::micro>(took).count();
}

void dropOldest(EventsStore& store, int count)
{
    QSet<QString> ids;
    const auto& sections = store.sections();
    for (auto s = sections.rbegin(); s != sections.rend() && ids.size() < count; ++s) {
        for (auto e = s->events.rbegin(); e != s->events.rend() && ids.size() < count; ++e)
            ids.insert(store.eventAt(*e).id);
    }
    store.remove(ids);
}

void BM_MergeOlderPage(benchmark::State& state)
{
    auto store = storeWith(int(state.range(0)));
    for (auto _ : state) {
        store->loadOlder();
        state.PauseTiming();
        dropOldest(*store, kPage);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeOlderPage)->Arg(1'000)->Arg(100'000)->Iterations(40)->Unit(benchmark::kMicrosecond);

/// One live upsert of a new event on the newest day plus its removal.
void liveOnce(EventsStore& store, int n)
{
    EventDTO e = store.eventAt(store.sections().front().events.front());
    e.id = QStringLiteral("live-%1").arg(n);
    e.createdOn = e.forDate + QStringLiteral("T23:59:59Z");
    store.upsert(e);
    store.remove({ e.id });
}

void BM_LiveUpsertAndRemove(benchmark::State& state)
{
    auto store = storeWith(int(state.range(0)));
    int n = 0;
    for (auto _ : state)
        liveOnce(*store, n++);
}
BENCHMARK(BM_LiveUpsertAndRemove)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

/// Both sizes side by side; the ratios are what "no whole-window rebuild" means.
void BM_Ratios(benchmark::State& state)
{
    auto small = storeWith(1'000);
    auto large = storeWith(100'000);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    double merge = 0;
    double live = 0;
    for (auto _ : state) {
        std::vector<double> mergeSmall, mergeLarge, liveSmall, liveLarge;
        for (int i = 0; i < 21; ++i) {
            mergeSmall.push_back(mergeOnce(*small));
            dropOldest(*small, kPage);
            mergeLarge.push_back(mergeOnce(*large));
            dropOldest(*large, kPage);
        }
        int n = 0;
        for (int i = 0; i < 201; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            liveOnce(*small, n++);
            auto t1 = std::chrono::steady_clock::now();
            liveOnce(*large, n++);
            auto t2 = std::chrono::steady_clock::now();
            liveSmall.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            liveLarge.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        }
        merge = median(mergeLarge) / median(mergeSmall);
        live = median(liveLarge) / median(liveSmall);
    }
    state.counters["merge_ratio"] = merge;
    state.counters["live_ratio"] = live;
}
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
