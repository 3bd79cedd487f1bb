/*
 * Runs the widget benchmarks, and the parts of them that need a cold process. A part is registered
 * by name before main starts; runChild starts this same executable again with a flag naming it,
 * and main in that process runs the part and exits with its result. The "name value" lines the
 * child prints come back over its standard output, are parsed into figures and end as benchmark
 * counters. Memory figures are read from Linux's /proc and concern the calling process only.
 */
#include "GuiBench.h"
#include "core/attachments/ImageDecodeLimit.h"
#include "design/keyboard/SpokenAccessibles.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

namespace pennafor::bench {

namespace {
const char kChildFlag[] = "--bench-child=";

// The map is made on first use, so registrations from static initialisers in other files work in
// whatever order those run.
QMap<QString, ChildRun>& children()
{
    static QMap<QString, ChildRun> map;
    return map;
}
} // namespace

bool registerChild(const char* name, ChildRun run)
{
    children().insert(QString::fromLatin1(name), run);
    return true;
}

double runChild(const char* name, QByteArray* output)
{
    QProcess child;
    // Standard output is captured for the figures, while the child's errors go straight to this
    // process's stderr.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(
        QCoreApplication::applicationFilePath(), { QString::fromLatin1(kChildFlag) + QString::fromLatin1(name) });
    // A child that does not start, runs for over three minutes, crashes or exits with a code other
    // than 0 counts as failed, and `output` stays untouched.
    if (!child.waitForFinished(180000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (output)
        *output = child.readAllStandardOutput();
    return seconds;
}

QHash<QByteArray, double> childFigures(const QByteArray& output)
{
    QHash<QByteArray, double> values;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Lines that are not exactly two words are skipped, the empty one after the last newline
        // included.
        if (parts.size() == 2)
            values.insert(parts[0], parts[1].toDouble());
    }
    return values;
}

bool RunFigures::run(const char* name)
{
    QByteArray output;
    if (runChild(name, &output) < 0)
        return false;
    m_last = childFigures(output);
    ++m_runs;
    for (auto it = m_last.cbegin(); it != m_last.cend(); ++it) {
        // Two runs with "longest_ms" 12 and 30 and "rss_mb" 80 and 90 leave 30 and 170 here;
        // value() then gives 30 and 85.
        if (it.key() == "longest_ms")
            m_sum[it.key()] = std::max(m_sum.value(it.key()), it.value());
        else
            m_sum[it.key()] += it.value();
    }
    return true;
}

double RunFigures::value(const QByteArray& figure) const
{
    // Without runs there is nothing to divide by, and the lookup gives 0.
    if (figure == "longest_ms" || m_runs == 0)
        return m_sum.value(figure);
    return m_sum.value(figure) / m_runs;
}

void reportStretchAndMemory(benchmark::State& state, const char* name)
{
    RunFigures figures;
    for (auto _ : state) {
        if (!figures.run(name)) {
            state.SkipWithError("the child process failed");
            return;
        }
        // The library wants seconds, and uses this time only for benchmarks registered with manual
        // timing.
        state.SetIterationTime(figures.last().value("longest_ms") / 1000);
    }
    for (const char* figure : { "longest_ms", "rss_mb", "peak_mb" })
        state.counters[figure] = figures.value(figure);
}

void reportMedianAndWorst(benchmark::State& state, const std::string& name, std::vector<double> runs)
{
    if (runs.empty())
        return;
    std::sort(runs.begin(), runs.end());
    // For an even number of runs this is the upper of the two middle ones: 10, 12, 15 and 40 give
    // 15 as median and 40 as worst.
    state.counters[name + "median_ms"] = runs[runs.size() / 2];
    state.counters[name + "worst_ms"] = runs.back();
}

void reportChildFigures(benchmark::State& state, const char* name, const QByteArray& timedBy)
{
    QHash<QByteArray, std::vector<double>> runs;
    for (auto _ : state) {
        QByteArray output;
        if (runChild(name, &output) < 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        const auto figures = childFigures(output);
        for (auto it = figures.cbegin(); it != figures.cend(); ++it)
            runs[it.key()].push_back(it.value());
        state.SetIterationTime(figures.value(timedBy) / 1000);
    }
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        const std::string figure = it.key().toStdString();
        if (it.key().endsWith("_ms")) {
            // Only "ms" is cut off and the underscore stays, so "open_ms" becomes "open_median_ms"
            // and "open_worst_ms".
            reportMedianAndWorst(state, figure.substr(0, figure.size() - 2), std::move(it.value()));
            continue;
        }
        double sum = 0;
        for (double value : it.value())
            sum += value;
        // The mean is over the runs that printed this figure, whereas RunFigures divides by all
        // runs.
        state.counters[figure] = sum / double(it.value().size());
    }
}

std::pair<double, double> residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return { 0, 0 };
    double rss = 0;
    double peak = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   102400 kB" is squeezed to single spaces, its second word taken
        // and divided by 1024: 100 MB.
        const auto kB = [&line] { return line.simplified().split(' ').value(1).toDouble() / 1024; };
        if (line.startsWith("VmRSS:"))
            rss = kB();
        else if (line.startsWith("VmHWM:"))
            peak = kB();
    }
    return { rss, peak };
}

void resetPeakMemory()
{
    // "5" sets the peak resident size back to the resident size now.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

} // namespace pennafor::bench

// The main of every widget benchmark: an offscreen QApplication with the
// design resources loaded, as the app has them before its first window.
// With --bench-child=<name> it runs only that registered part instead.
int main(int argc, char* argv[])
{
    // Must come before the QApplication, which picks its platform plugin when constructed; a
    // platform set from outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("PennaforBench"));
    QCoreApplication::setApplicationName(QStringLiteral("pennafor-bench"));
    QStandardPaths::setTestModeEnabled(true);
    pennafor::ImageDecodeLimit::install();
    pennafor::SpokenAccessibles::install();
    // Settings live in a directory removed when main returns, so a run neither reads nor changes
    // the user's own.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    if (argc == 2
        && std::strncmp(argv[1], pennafor::bench::kChildFlag, std::strlen(pennafor::bench::kChildFlag)) == 0) {
        const QString name = QString::fromLatin1(argv[1] + std::strlen(pennafor::bench::kChildFlag));
        const auto run = pennafor::bench::children().value(name);
        // An unknown name exits with 2, which runChild in the parent reports as a failure.
        return run ? run() : 2;
    }
    pennafor::initDesignResources();
    pennafor::BrandFonts::registerFonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
