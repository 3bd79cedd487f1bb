#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace pennafor {

/// Runs `action` once after `delay`, unless `context` is gone by then. The
/// shell's timed highlights and dismissals go through this so tests can run
/// them with a clock of their own.
using Delay = std::function<void(std::chrono::milliseconds delay, QObject* context, std::function<void()> action)>;

/// The real one: a single-shot timer.
Delay realDelay();

} // namespace pennafor
