// The value logic on the sizes the client meets: the amount field is read on
// every keystroke, the events table formats an amount for every visible row,
// and the notes field cuts what is pasted into it to 10,000 characters.
#include "core/AmountExpression.h"
#include "core/Format.h"
#include "core/TextRules.h"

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

// A note of 10,000 characters of every kind pasted into the notes field, which
// counts it and keeps what the bound holds; then the same note of letters with
// 15 marks each (160,000 units), the longest the bound lets through.
void BM_NotesPasted(benchmark::State& state)
{
    const QStringList pieces { QStringLiteral("क😀"), QStringLiteral("😀🇫🇷"), QStringLiteral("👍🏽"),
        QStringLiteral("👨‍👩‍👧‍👦"), QStringLiteral("e\u0301"), QStringLiteral("ក្ក"),
        QStringLiteral("Brot "), QStringLiteral("👩🏽‍❤️‍💋‍👨🏿"), QStringLiteral("x") };
    QString note;
    if (state.range(0) == 0) {
        while (TextRules::characterCount(note) < 10100)
            note += pieces.at(note.size() % pieces.size());
    } else {
        note = QString(QStringLiteral("a") + QString(15, QChar(0x0301))).repeated(10100);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TextRules::firstCharacters(note, 10000));
    state.SetBytesProcessed(int64_t(state.iterations()) * note.size() * 2);
}
BENCHMARK(BM_NotesPasted)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
