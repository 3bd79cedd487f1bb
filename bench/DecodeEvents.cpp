// Decoding a page of 500 events through the record layer, beside a bare parse
// of the same bytes, so the ratio shows what the field rules cost; and the
// same through the app's reader of reply bodies (parseJson), which looks at
// every escape before the parse.
#include "core/models/EventDTO.h"
#include "core/models/PageDTO.h"

#include <benchmark/benchmark.h>

using namespace pennafor;

namespace {

std::string pageOf500Events()
{
    Json items = Json::array();
    for (int i = 0; i < 500; ++i) {
        Json e = { { "id", "3f0c8a52-1d7e-4b8a-9e2f-" + std::to_string(100000000000 + i) },
            { "userId", "8a7b6c5d-0000-4000-8000-000000000001" }, { "groupId", "1b2c3d4e-0000-4000-8000-000000000002" },
            { "transactionAccountId", "5e6f7a8b-0000-4000-8000-00000000000" + std::to_string(i % 4) },
            { "forDate", "2026-11-" + std::to_string(10 + i % 20) }, { "createdOn", "2026-11-12T08:15:30.123Z" },
            { "subject", i % 3 ? "Groceries at the corner shop" : "Café au lait" }, { "amount", -(i * 1.37 + 0.5) },
            { "notes", i % 5 ? "" : "split with Sam" }, { "tags", Json::array({ "tag-food", "tag-weekly" }) },
            { "isHidden", false } };
        if (i % 7 == 0)
            e["attachments"]
                = Json::array({ { { "id", "att-" + std::to_string(i) }, { "url", "/attachments/x.jpg" } } });
        if (i % 4 == 0)
            e["measures"] = { { "quantity", 2 }, { "weightGrams", 450.5 }, { "volumeMl", nullptr } };
        if (i % 6 == 0)
            e["location"] = { { "latitude", 52.52 }, { "longitude", 13.405 } };
        if (i % 9 == 0)
            e["discountPercent"] = 12.5;
        items.push_back(e);
    }
    return Json { { "items", items }, { "page", 0 }, { "size", 500 } }.dump();
}

const std::string& pageText()
{
    static const std::string text = pageOf500Events();
    return text;
}

void BM_ParseOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(pageText()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pageText().size()));
}
BENCHMARK(BM_ParseOnly);

void BM_DecodePage(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PageDTO<EventDTO>::fromJson(Json::parse(pageText())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pageText().size()));
}
BENCHMARK(BM_DecodePage);

void BM_DecodePageThroughReader(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PageDTO<EventDTO>::fromJson(parseJson(pageText())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pageText().size()));
}
BENCHMARK(BM_DecodePageThroughReader);

// The reader's look at the escapes alone, the part it adds to a parse.
void BM_SurrogateScanOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(withUnpairedSurrogatesReplaced(pageText()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pageText().size()));
}
BENCHMARK(BM_SurrogateScanOnly);

} // namespace
