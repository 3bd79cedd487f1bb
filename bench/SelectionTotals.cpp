// A select-all of 2,000 loaded events (three accounts, two currencies) as the
// inspector recomputes it: the layout choice over an id index of the loaded
// events, then the selection total with conversion into the base currency,
// beside a bare sum of the same amounts. One recompute should stay well under
// 2 ms.
#include "core/events/FeedSession.h"
#include "core/events/InspectorLayout.h"
#include "core/events/SelectionTotal.h"

#include <QHash>

#include <benchmark/benchmark.h>

using namespace pennafor;

namespace {

// Stands in for a live session with fixed answers: accounts, currencies, preferences and rates
// come straight from the public fields below, and the rest is constant or empty. SelectionTotal
// takes its session through this interface, so the benchmark needs neither network nor sign-in.
class ListSession : public FeedSession {
public:
    std::optional<QString> activeGroupID() const override { return QStringLiteral("g"); }
    std::optional<GroupDTO> activeGroup() const override { return std::nullopt; }
    QList<TransactionAccountDTO> accounts() const override { return accountList; }
    QList<TagDTO> tags() const override { return {}; }
    QList<GroupUserDTO> members() const override { return {}; }
    QList<CurrencyDTO> currencies() const override { return currencyList; }
    std::optional<UserPreferencesDTO> preferences() const override { return prefs; }
    std::optional<CurrencyRatesResponseDTO> rates() const override { return rateTable; }
    std::optional<ReceiptScanAvailabilityDTO> receiptScanning() const override { return std::nullopt; }
    bool canEdit() const override { return true; }
    bool canModify(const std::optional<QString>&) const override { return true; }
    QString roleExplanation(const std::optional<QString>&) const override { return {}; }
    // The four loads finish at once and change nothing, so the figures stay as Loaded set them.
    QCoro::Task<> loadRates() override { co_return; }
    QCoro::Task<> loadCurrencies() override { co_return; }
    QCoro::Task<> loadReceiptScanAvailability() override { co_return; }
    QCoro::Task<> loadGroupContext() override { co_return; }

    QList<TransactionAccountDTO> accountList;
    QList<CurrencyDTO> currencyList;
    std::optional<UserPreferencesDTO> prefs;
    std::optional<CurrencyRatesResponseDTO> rateTable;
};

// The fixture shared by the four benchmarks. For each event, index holds its position in events
// and selection holds its id, so a change to events must be carried into both.
struct Loaded {
    ListSession session;
    QList<EventDTO> events;
    QHash<QString, int> index;
    QSet<QString> selection;

    Loaded()
    {
        session.currencyList = { { "c-eur", "EUR", "Euro", 2 }, { "c-usd", "USD", "US Dollar", 2 } };
        // Accounts 0 and 1 are in EUR and account 2 in USD. Events take account i % 3, so 666 of
        // the 2,000 are in a currency other than the EUR base.
        const char* currencies[] = { "c-eur", "c-eur", "c-usd" };
        for (int i = 0; i < 3; ++i) {
            TransactionAccountDTO a;
            a.id = QStringLiteral("account-%1").arg(i);
            a.currencyId = QString::fromLatin1(currencies[i]);
            session.accountList.append(a);
        }
        UserPreferencesDTO prefs;
        prefs.baseCurrency = QStringLiteral("EUR");
        session.prefs = prefs;
        CurrencyRatesResponseDTO rates;
        // Both currencies need a rate here, since the totals mix them.
        rates.rates = { { "EUR", 0.92 }, { "USD", 1 } };
        session.rateTable = rates;
        for (int i = 0; i < 2000; ++i) {
            EventDTO e;
            // Padding to 12 digits keeps the ids equally long and distinct: event 7 ends in
            // 000000000007.
            e.id = QStringLiteral("7f3c2a10-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
            e.transactionAccountId = QStringLiteral("account-%1").arg(i % 3);
            // Every seventh event is income, the others spending: i = 7 gives 1207, i = 1 gives
            // -(3.5 + 37) = -40.5. Both signs therefore reach the total.
            e.amount = i % 7 == 0 ? 1200.0 + i : -(3.5 + (i * 37) % 250);
            e.subject = QStringLiteral("Subject %1").arg(i % 40);
            // Must come before the append: the list's size is then the position this event is
            // about to take.
            index.insert(e.id, int(events.size()));
            events.append(e);
            selection.insert(e.id);
        }
    }
};

Loaded& loaded()
{
    // Built on the first call and kept for the whole run. The benchmarks call this before their
    // timed loops, so the setup is not measured; they share the one object and must leave it
    // unchanged.
    static Loaded data;
    return data;
}

void LayoutAndTotal(benchmark::State& state)
{
    Loaded& d = loaded();
    // Turns an id into a pointer into d.events, or null for an id not in the index. The pointers
    // hold only while that list is neither grown nor replaced.
    const InspectorLayout::Lookup lookup = [&d](const QString& id) -> const EventDTO* {
        const auto found = d.index.constFind(id);
        return found == d.index.constEnd() ? nullptr : &d.events[*found];
    };
    for (auto _ : state) {
        const InspectorLayout layout = InspectorLayout::choose(d.selection, lookup);
        // The total is taken over the events the layout has just resolved, so the ids are not
        // looked up again here.
        const SelectionTotal total = SelectionTotal::computeOver(layout.events, d.session);
        benchmark::DoNotOptimize(total.balance);
    }
}
BENCHMARK(LayoutAndTotal)->Unit(benchmark::kMicrosecond);

// The first half of LayoutAndTotal by itself. The layout is a temporary, so destroying it is timed
// as well.
void LayoutOnly(benchmark::State& state)
{
    Loaded& d = loaded();
    const InspectorLayout::Lookup lookup = [&d](const QString& id) -> const EventDTO* {
        const auto found = d.index.constFind(id);
        return found == d.index.constEnd() ? nullptr : &d.events[*found];
    };
    for (auto _ : state)
        benchmark::DoNotOptimize(InspectorLayout::choose(d.selection, lookup).events.size());
}
BENCHMARK(LayoutOnly)->Unit(benchmark::kMicrosecond);

// Totals the loaded list directly. As the selection holds every loaded id, these are the same
// events as in LayoutAndTotal, without the id lookups.
void TotalOnly(benchmark::State& state)
{
    Loaded& d = loaded();
    for (auto _ : state)
        benchmark::DoNotOptimize(SelectionTotal::compute(d.events, d.session).balance);
}
BENCHMARK(TotalOnly)->Unit(benchmark::kMicrosecond);

// The floor for the others: EUR and USD amounts are added as plain numbers, so the sum has no
// meaning as money and serves only as a measure of walking the list.
void BareSum(benchmark::State& state)
{
    Loaded& d = loaded();
    for (auto _ : state) {
        double sum = 0;
        for (const EventDTO& e : d.events)
            sum += e.amount;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BareSum)->Unit(benchmark::kMicrosecond);

} // namespace
