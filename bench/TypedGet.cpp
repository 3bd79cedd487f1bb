// One typed GET of a page of 500 events against a loopback server, end to end
// (build, send, receive, decode), beside the bare decode of the same bytes.
#include "core/api/LoopbackServer.h"

#include "core/api/APIClient.h"
#include "core/auth/Keychain.h"
#include "core/models/EventDTO.h"
#include "core/models/PageDTO.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

using namespace pennafor;

namespace {

// Varies the events by their number so that the decoder meets optional keys both present and
// absent, a null, empty and filled notes, and text beyond ASCII.
QByteArray pageOf500Events()
{
    Json items = Json::array();
    for (int i = 0; i < 500; ++i) {
        // Starting from a 12-digit number keeps the last id group at 12 digits: event 499 ends in
        // 100000000499.
        Json e = { { "id", "3f0c8a52-1d7e-4b8a-9e2f-" + std::to_string(100000000000 + i) },
            { "userId", "8a7b6c5d-0000-4000-8000-000000000001" }, { "groupId", "1b2c3d4e-0000-4000-8000-000000000002" },
            { "transactionAccountId", "5e6f7a8b-0000-4000-8000-00000000000" + std::to_string(i % 4) },
            { "forDate", "2026-11-" + std::to_string(10 + i % 20) }, { "createdOn", "2026-11-12T08:15:30.123Z" },
            { "subject", i % 3 ? "Groceries at the corner shop" : "Café au lait" }, { "amount", -(i * 1.37 + 0.5) },
            { "notes", i % 5 ? "" : "split with Sam" }, { "tags", Json::array({ "tag-food", "tag-weekly" }) },
            { "isHidden", false } };
        // 72 of the 500 events carry an attachment and 125 carry measures; the others lack the key
        // altogether.
        if (i % 7 == 0)
            e["attachments"]
                = Json::array({ { { "id", "att-" + std::to_string(i) }, { "url", "/attachments/x.jpg" } } });
        if (i % 4 == 0)
            e["measures"] = { { "quantity", 2 }, { "weightGrams", 450.5 }, { "volumeMl", nullptr } };
        items.push_back(e);
    }
    return QByteArray::fromStdString(Json { { "items", items }, { "page", 0 }, { "size", 500 } }.dump());
}

// Built once, so the server's reply and the bare decode work on identical bytes.
const QByteArray& pageBytes()
{
    static const QByteArray bytes = pageOf500Events();
    return bytes;
}

// QCoreApplication keeps referring to argc and argv, so they are static like the instance itself.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_TypedGet";
    static char* argv[] = { name, nullptr };
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Returns the number of events decoded, or -1 on failure. The client is held by reference across
// the suspension, so it must outlive the task; the caller ensures this by waiting for it.
QCoro::Task<qint64> fetchPage(APIClient& client)
{
    try {
        const auto page = co_await client.get<PageDTO<EventDTO>>(
            QStringLiteral("/groups/g1/transactions/paged?pageIndex=0&pageSize=500"));
        co_return qint64(page.items.size());
    } catch (const std::exception&) {
        co_return -1; // waitFor must see the task end
    }
}

void BM_TypedGetPage(benchmark::State& state)
{
    app();
    MemoryKeychainStore keychain;
    // The memory store goes in before the tokens are set, so they land there. The expiry lies an
    // hour ahead of the start.
    Keychain::setStore(&keychain);
    Keychain::set(QStringLiteral("bench-token"), Keychain::Key::AccessToken);
    Keychain::set(QStringLiteral("refresh"), Keychain::Key::RefreshToken);
    Keychain::set(QString::number(double(QDateTime::currentSecsSinceEpoch() + 3600), 'f', 1), Keychain::Key::ExpiresAt);

    testing::LoopbackServer server;
    // The same page answers any request, whatever its path or query.
    server.setHandler([](const testing::RecordedRequest&) {
        return testing::CannedReply { 200, pageBytes(), "application/json", {} };
    });
    APIClient client({ server.baseURL(), QUrl(), QString() });

    for (auto _ : state) {
        const qint64 count = QCoro::waitFor(fetchPage(client));
        if (count != 500)
            state.SkipWithError("unexpected page");
        // Drops the recorded request, which would otherwise pile up by one per pass.
        server.requests.clear();
    }
    // Counts body bytes only, as the bare decode does, so the two rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pageBytes().size()));
    // The store is a local object, so it is unset before it goes out of scope.
    Keychain::setStore(nullptr);
}
BENCHMARK(BM_TypedGetPage)->Unit(benchmark::kMicrosecond);

void BM_DecodePageOnly(benchmark::State& state)
{
    const QByteArray& bytes = pageBytes();
    // The view reads the static bytes in place, so no copy of the input is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            fromJson<PageDTO<EventDTO>>(parseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())))));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodePageOnly)->Unit(benchmark::kMicrosecond);

} // namespace
