// Filtering 10 000 names as a picker does on each keystroke: texts prepared
// once, then a 1-, 3- and 6-letter query. The unprepared filter, which
// normalizes every text per call, and the preparation itself are measured
// beside it.
#include "core/FuzzySearch.h"

#include <QStringList>

#include <benchmark/benchmark.h>

using namespace pennafor;

namespace {

const QStringList& names()
{
    // Built on the first call and kept, so every benchmark filters the same 10,000 names.
    static const QStringList list = [] {
        const QStringList first { u"Café"_qs, u"Épicerie"_qs, u"Bäckerei"_qs, u"Supermarché"_qs, u"Pharmacie"_qs,
            u"Кафе"_qs, u"Продукты"_qs, u"Аптека"_qs, u"Щука"_qs, u"Хлебный"_qs, u"Grocery"_qs, u"Hotel"_qs,
            u"Restaurant"_qs, u"Straße"_qs, u"Łódź"_qs, u"Kiosk"_qs, u"Groery"_qs, u"Resturant"_qs, u"Єва"_qs,
            u"Björk"_qs };
        const QStringList second { u"Central"_qs, u"du Marché"_qs, u"на углу"_qs, u"Nord"_qs, u"Müller"_qs,
            u"Express"_qs, u"Бар"_qs, u"& Co"_qs, u"Großmarkt"_qs, u"São Paulo"_qs, u"Plaza"_qs, u"Дом"_qs };
        QStringList result;
        for (int i = 0; i < 10000; ++i) {
            // The second word moves on only after all 20 first words have been used: i = 25 gives
            // "Кафе du Marché 25". Word pairs repeat every 240 names, but the number repeats every
            // 97, so no name occurs twice in 10,000.
            result.append(first.at(i % first.size()) + u' ' + second.at((i / first.size()) % second.size()) + u' '
                + QString::number(i % 97));
        }
        return result;
    }();
    return list;
}

// Indexed by the benchmark argument; a query added here runs only once both DenseRange(0, 2) calls
// are widened.
const QString queries[] = { u"a"_qs, u"kaf"_qs, u"aptaka"_qs };

void preparedFilter(benchmark::State& state)
{
    // Built ahead of the timed loop, so the result leaves out the preparation that prepareAll
    // times.
    const FuzzySearch::Index<QString> index(names(), [](const QString& name) { return name; });
    const QString& query = queries[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(index.filter(query));
    state.SetLabel(query.toStdString());
}
BENCHMARK(preparedFilter)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void unpreparedFilter(benchmark::State& state)
{
    const QString& query = queries[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(FuzzySearch::filter(names(), query, [](const QString& name) { return name; }));
    state.SetLabel(query.toStdString());
}
// Reported in milliseconds, the prepared filter in microseconds; convert before comparing.
BENCHMARK(unpreparedFilter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void prepareAll(benchmark::State& state)
{
    // The index is a temporary, so its destruction is timed too.
    for (auto _ : state)
        benchmark::DoNotOptimize(FuzzySearch::Index<QString>(names(), [](const QString& name) { return name; }));
}
BENCHMARK(prepareAll)->Unit(benchmark::kMillisecond);

} // namespace
