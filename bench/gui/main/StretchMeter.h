#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace pennafor::bench {

/// The CPU time the calling thread has used, in nanoseconds.
qint64 threadCpuNs();

/// How long the GUI thread kept away from its event loop, in milliseconds.
struct Stretch {
    /// The longest stretch (wall time); negative when what was awaited did
    /// not happen in time.
    double wallMs = -1;
    /// The most CPU time the GUI thread spent within one stretch.
    double cpuMs = 0;
    /// The longest the thread went on without rest, pass after pass (busy for
    /// at least 80% of every millisecond, or back to its event loop a
    /// millisecond late, as the walk's sampler counts it), and the CPU time it
    /// used meanwhile.
    double unrestedMs = 0;
    double unrestedCpuMs = 0;

    bool met() const { return wallMs >= 0; }
};

/// Watches the GUI thread while it lives: a 1 ms timer ticks, and each gap
/// between two ticks is a stretch the thread spent away from its event loop.
/// Keeps the longest gap, and the most CPU time the thread used within one
/// gap (the gap's wall time includes waiting for a busy machine's cores).
class StretchMeter {
public:
    /// A gap longer than this ends the GUI's calm (see `calmMs`).
    static constexpr qint64 kCalmGapMs = 20;

    StretchMeter();

    /// Forgets the stretches so far.
    void restart();
    /// The longest stretch since the last restart, and the most CPU in one.
    Stretch longest() const;
    /// Milliseconds since the last gap longer than `kCalmGapMs`, or since the restart.
    qint64 calmMs() const;

private:
    void tick();

    QTimer m_ticks;
    QElapsedTimer m_clock;
    qint64 m_lastTickNs = 0;
    qint64 m_lastCpuNs = 0;
    qint64 m_longestNs = 0;
    qint64 m_mostCpuNs = 0;
    qint64 m_calmSinceNs = 0;
    /// The run without rest going on (its start; -1 when resting), and the longest one.
    qint64 m_runStartNs = -1;
    qint64 m_runStartCpuNs = 0;
    qint64 m_longestRunNs = 0;
    qint64 m_longestRunCpuNs = 0;
};

/// Runs `start`, then the event loop until `done` holds and the GUI has been
/// calm since for `idleMs` (no stretch over `StretchMeter::kCalmGapMs`), and
/// gives the longest stretch meanwhile, `start` included. Not met when that
/// did not happen within `limitMs`.
Stretch stretchUntilIdle(
    const std::function<void()>& start, const std::function<bool()>& done, qint64 limitMs, qint64 idleMs = 300);

} // namespace pennafor::bench
