#pragma once

#include <QByteArray>
#include <QHash>

#include <string>
#include <utility>
#include <vector>

namespace benchmark {
class State;
}

namespace pennafor::bench {

/// A part of a widget benchmark that runs alone in a fresh process of the same
/// program (under its own offscreen QApplication, without the design resources
/// the benchmarks' main loads), for what only a cold process shows.
using ChildRun = int (*)();

/// Registers `run` under `name`; call at namespace scope: `const bool x = registerChild(...)`.
bool registerChild(const char* name, ChildRun run);

/// Starts this program as a child running `name`, waits for it and returns its wall time in
/// seconds, or a negative number when it failed. What the child wrote to its standard output
/// goes to `output` when given.
double runChild(const char* name, QByteArray* output = nullptr);

/// The figures a child printed, one "name value" line each.
QHash<QByteArray, double> childFigures(const QByteArray& output);

/// The figures of several runs of a child: the longest busy stretch
/// ("longest_ms") is the worst of the runs, every other figure their mean.
class RunFigures {
public:
    /// Runs child `name` once and adds the figures it printed; false when it failed.
    bool run(const char* name);
    double value(const QByteArray& figure) const;
    /// The figures of the last run.
    const QHash<QByteArray, double>& last() const { return m_last; }

private:
    QHash<QByteArray, double> m_sum;
    QHash<QByteArray, double> m_last;
    int m_runs = 0;
};

/// Runs child `name` once per iteration, timed by its longest busy stretch,
/// and reports the worst stretch ("longest_ms") and the mean resident memory
/// once settled ("rss_mb") and its peak ("peak_mb").
void reportStretchAndMemory(benchmark::State& state, const char* name);

/// Reports a figure of several runs as "<name>median_ms", which stands for a
/// run, and "<name>worst_ms", which shows what a busy machine adds.
void reportMedianAndWorst(benchmark::State& state, const std::string& name, std::vector<double> runs);

/// Runs child `name` once per iteration, timed by its figure `timedBy`, and
/// reports every figure the child printed: each stretch (a figure named
/// "<what>_ms") as its median and worst over the runs (see
/// reportMedianAndWorst: "<what>_median_ms", "<what>_worst_ms"), every other
/// figure as its mean.
void reportChildFigures(benchmark::State& state, const char* name, const QByteArray& timedBy);

/// The process's resident memory and its peak, in MB.
std::pair<double, double> residentMB();

/// Starts the peak that residentMB() gives again from the memory resident
/// now, so that it tells what one action needed at most.
void resetPeakMemory();

} // namespace pennafor::bench
