// The one per-event aggregation on the client: merging a year of top events by
// subject. Measured beside a bare single pass over the same events (summing
// base amounts and subject lengths) in the same run, so the ratio says what the
// grouping costs above touching every event once.

#include "core/charts/TopEventGroups.h"

#include <benchmark/benchmark.h>

#include <QDate>

#include <random>

using namespace pennafor;

namespace {

QList<TopEventDTO> yearOfEvents(int count)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> subject(0, std::max(20, count / 8));
    std::uniform_int_distribution<int> day(0, 364);
    std::uniform_real_distribution<double> amount(1, 250);
    const QStringList tags { "Groceries", "Rent", "Dining", "Transport", "Fun", "Health", "Gifts", "Books" };
    QList<TopEventDTO> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        TopEventDTO e;
        e.id = QString::number(i);
        const int s = subject(random);
        // Case and blank variants of one subject, and now and then no subject.
        QString text = QStringLiteral("Subject %1").arg(s);
        if (i % 3 == 1)
            text = text.toUpper();
        if (i % 5 == 2)
            text = QStringLiteral("  ") + text + QStringLiteral("\t");
        if (i % 97 == 0)
            text = QStringLiteral("   ");
        e.subject = text;
        e.currencyCode = i % 4 == 0 ? QStringLiteral("USD") : QStringLiteral("EUR");
        e.amount = -amount(random);
        e.baseAmount = e.currencyCode == QStringLiteral("USD") ? e.amount * 0.92 : e.amount;
        e.forDate = QDate(2025, 1, 1).addDays(day(random)).toString(Qt::ISODate);
        e.accountName = i % 2 ? QStringLiteral("Joint") : QStringLiteral("Cash");
        e.tagNames = { tags[i % 8], tags[(i + 3) % 8] };
        events.append(e);
    }
    return events;
}

void BM_GroupTopEvents(benchmark::State& state)
{
    const auto events = yearOfEvents(int(state.range(0)));
    // As a list shows them: the groups made, and the first ten rows asked for.
    for (auto _ : state) {
        const TopEventGroups groups(events, QStringLiteral("EUR"));
        for (qsizetype i = 0; i < std::min<qsizetype>(10, groups.size()); ++i)
            benchmark::DoNotOptimize(groups.at(i));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SinglePass(benchmark::State& state)
{
    const auto events = yearOfEvents(int(state.range(0)));
    for (auto _ : state) {
        double total = 0;
        qsizetype length = 0;
        for (const auto& e : events) {
            total += e.baseAmount;
            length += e.subject.size();
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_GroupTopEvents)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SinglePass)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);
