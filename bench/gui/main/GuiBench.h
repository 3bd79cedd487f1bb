#pragma once

#include <QByteArray>
#include <QHash>

#include <utility>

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

/// The process's resident memory and its peak, in MB.
std::pair<double, double> residentMB();

} // namespace pennafor::bench
