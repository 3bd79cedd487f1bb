// The value logic on the sizes the client meets: the amount field is read on
// every keystroke, and the events table formats an amount for every visible row.
#include "core/AmountExpression.h"
#include "core/Format.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QLocale>
#include <QString>

using namespace pennafor;

namespace {

constexpr int count = 10000;

QList<QString> typicalInputs()
{
    const QList<QString> shapes {
        QStringLiteral("12,50"),
        QStringLiteral("1 250.75"),
        QStringLiteral("12.50+3*2"),
        QStringLiteral("(40\u22125)/2"),
        QStringLiteral("3\u00D74.25"),
        QStringLiteral("7/3"),
        QStringLiteral("0.1+0.2"),
        QStringLiteral("abc"),
        QStringLiteral("99.99"),
        QStringLiteral("--5"),
    };
    QList<QString> inputs;
    inputs.reserve(count);
    for (int i = 0; i < count; ++i)
        inputs.append(shapes[i % shapes.size()] + QString::number(i % 97));
    return inputs;
}

QList<double> typicalAmounts()
{
    QList<double> amounts;
    amounts.reserve(count);
    for (int i = 0; i < count; ++i)
        amounts.append((i % 2 ? -1 : 1) * (i * 13.37 + 0.005 * (i % 7)));
    return amounts;
}

void BM_AmountExpressionRead(benchmark::State& state)
{
    const auto inputs = typicalInputs();
    for (auto _ : state) {
        for (const auto& input : inputs)
            benchmark::DoNotOptimize(AmountExpression::read(input, 2));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_AmountExpressionRead)->Unit(benchmark::kMillisecond);

void BM_FormatAmount(benchmark::State& state)
{
    const auto amounts = typicalAmounts();
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const std::optional<QString> currency = QStringLiteral("EUR");
    for (auto _ : state) {
        for (double amount : amounts)
            benchmark::DoNotOptimize(Format::amount(amount, currency, locale));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_FormatAmount)->Unit(benchmark::kMillisecond);

} // namespace
