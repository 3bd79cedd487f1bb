// Parsing and reading an event object that carries 100,000 keys the record
// does not name, beside a plain parse of the same bytes into the library's
// unordered (sorted) type. A peer can send such a body; reading it must stay
// within 3x of the plain parse ("ratio" below), not grow with the square of
// the key count.
#include "core/models/EventDTO.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

using namespace pennafor;

namespace {

constexpr double kBound = 3.0;

std::string eventWithExtraKeys(int extra)
{
    std::string text = "{";
    for (int i = 0; i < extra; ++i)
        text.append("\"extra").append(std::to_string(i)).append("\":").append(std::to_string(i)).append(",");
    // The event's own keys come last, where a scan finds them latest.
    text += R"("id":"3f0c8a52-1d7e-4b8a-9e2f-100000000000","userId":"u1","groupId":"g1",)"
            R"("transactionAccountId":"a1","forDate":"2026-11-12","createdOn":"2026-11-12T08:15:30.123Z",)"
            R"("subject":"Groceries","amount":-12.5,"notes":"","tags":["t1","t2"],"isHidden":false,)"
            R"("measures":{"quantity":2,"weightGrams":450.5,"volumeMl":null},)"
            R"("location":{"latitude":52.52,"longitude":13.405},"discountPercent":12.5})";
    return text;
}

const std::string& text()
{
    static const std::string bytes = eventWithExtraKeys(100'000);
    return bytes;
}

void BM_PlainUnorderedParse(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}
BENCHMARK(BM_PlainUnorderedParse)->Unit(benchmark::kMillisecond);

void BM_ParseAndReadEvent(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(EventDTO::fromJson(parseJson(text())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text().size()));
}
BENCHMARK(BM_ParseAndReadEvent)->Unit(benchmark::kMillisecond);

/// Both in turn within each iteration, so the ratio compares like with like;
/// over the bound the run is reported as an error.
void BM_ParseAndReadEventRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration plain {};
    Clock::duration read {};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(nlohmann::json::parse(text()));
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(EventDTO::fromJson(parseJson(text())));
        const auto end = Clock::now();
        plain += middle - start;
        read += end - middle;
    }
    const double ratio = double(read.count()) / double(plain.count());
    state.counters["ratio"] = ratio;
    if (ratio > kBound)
        state.SkipWithError("reading takes more than 3x a plain unordered parse");
}
BENCHMARK(BM_ParseAndReadEventRatio)->Unit(benchmark::kMillisecond);

} // namespace
