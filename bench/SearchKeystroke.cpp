// What one keystroke of the global search costs the app's own matching: the
// service matches events, the app matches the names it holds. The demo
// household's tags, accounts and budgets with its ~1,900 event subjects, and
// for headroom 100,000 subjects, are filtered through prepared name indexes
// for a 2- and a 4-letter query, a misspelling and a miss, beside a bare
// case-insensitive substring scan of the same texts. The one-time
// preparation of each list is measured too.
#include "core/FuzzySearch.h"
#include "core/models/JsonFields.h"

#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace pennafor;

namespace {

/// The household's names in the demo seed: tags, accounts, budgets, then
/// every event subject.
const QStringList& householdTexts()
{
    static const QStringList texts = [] {
        // __FILE__ may be relative to the build folder, two levels above the program.
        std::filesystem::path source(__FILE__);
        if (source.is_relative())
            source = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / source;
        const auto path = source.parent_path().parent_path() / "devserver/data/seed.json";
        QFile file(QString::fromStdString(path.string()));
        QStringList out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        const QByteArray data = file.readAll();
        const Json seed = Json::parse(data.constData(), data.constData() + data.size());
        std::string household;
        for (const auto& group : seed.at("groups")) {
            if (group.at("name") == "Household")
                household = group.at("id").get<std::string>();
        }
        for (const char* list : { "tags", "accounts", "limits", "events" }) {
            for (const auto& item : seed.at(list)) {
                if (item.value("groupId", std::string()) != household)
                    continue;
                const char* key = std::string_view(list) == "events" ? "subject" : "name";
                out << QString::fromStdString(item.value(key, std::string()));
            }
        }
        return out;
    }();
    return texts;
}

/// 100,000 subjects: the household's, numbered, over and over.
const QStringList& manyTexts()
{
    static const QStringList texts = [] {
        const QStringList& base = householdTexts();
        QStringList out;
        out.reserve(100000);
        for (int i = 0; !base.isEmpty() && i < 100000; ++i)
            out << base.at(i % base.size()) + u' ' + QString::number(i / base.size());
        return out;
    }();
    return texts;
}

const QString queries[] = { u"gr"_qs, u"groc"_qs, u"gorcer"_qs, u"zqxj"_qs };

const QStringList& textsFor(int64_t which)
{
    return which == 0 ? householdTexts() : manyTexts();
}

void preparedIndex(benchmark::State& state)
{
    const QStringList& texts = textsFor(state.range(0));
    const FuzzySearch::Index<QString> index(texts, [](const QString& text) { return text; });
    const QString& query = queries[state.range(1)];
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<QString> matches = index.filter(query);
        found = matches.size();
        benchmark::DoNotOptimize(matches);
    }
    state.SetLabel(QStringLiteral("%1 texts, \"%2\", %3 found").arg(texts.size()).arg(query).arg(found).toStdString());
}
BENCHMARK(preparedIndex)->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3 } })->Unit(benchmark::kMillisecond);

void substringScan(benchmark::State& state)
{
    const QStringList& texts = textsFor(state.range(0));
    const QString& query = queries[state.range(1)];
    qsizetype found = 0;
    for (auto _ : state) {
        QList<QString> matches;
        for (const QString& text : texts) {
            if (text.contains(query, Qt::CaseInsensitive))
                matches.append(text);
        }
        found = matches.size();
        benchmark::DoNotOptimize(matches);
    }
    state.SetLabel(QStringLiteral("%1 texts, \"%2\", %3 found").arg(texts.size()).arg(query).arg(found).toStdString());
}
BENCHMARK(substringScan)->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3 } })->Unit(benchmark::kMillisecond);

void prepareIndex(benchmark::State& state)
{
    const QStringList& texts = textsFor(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(FuzzySearch::Index<QString>(texts, [](const QString& text) { return text; }));
    state.SetLabel(QStringLiteral("%1 texts").arg(texts.size()).toStdString());
}
BENCHMARK(prepareIndex)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace
