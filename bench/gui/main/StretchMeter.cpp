/*
 * Measures how long the GUI thread stays away from its event loop. The meter's timer can fire only
 * while the loop runs, so each tick takes the time since the one before as a gap, and joins
 * adjoining busy gaps into a run. A meter has to live on the thread it measures, as the CPU time
 * is that of the calling thread.
 */
#include "StretchMeter.h"
#include "AppUnderBench.h"

#include <algorithm>
#include <ctime>

namespace pennafor::bench {

qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

StretchMeter::StretchMeter()
{
    m_clock.start();
    restart();
    m_ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_ticks, &QTimer::timeout, &m_ticks, [this] { tick(); });
    m_ticks.start(1);
}

void StretchMeter::restart()
{
    m_lastTickNs = m_clock.nsecsElapsed();
    m_lastCpuNs = threadCpuNs();
    m_longestNs = 0;
    m_mostCpuNs = 0;
    m_calmSinceNs = m_lastTickNs;
    m_runStartNs = -1;
    m_longestRunNs = 0;
    m_longestRunCpuNs = 0;
}

void StretchMeter::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    const qint64 gap = now - m_lastTickNs;
    m_longestNs = std::max(m_longestNs, gap);
    m_mostCpuNs = std::max(m_mostCpuNs, cpu - m_lastCpuNs);
    if (gap > kCalmGapMs * 1'000'000)
        m_calmSinceNs = now;
    // Without rest: busy for most of the interval, or back a millisecond late
    // (working, or waiting for a core), as the walk's sampler counts it.
    if (5 * (cpu - m_lastCpuNs) >= 4 * gap || gap >= 2'000'000) {
        // The run starts at the previous tick so that this gap counts too: ticks at 10, 13 and 14
        // ms, the last gap with 0.9 ms of CPU, make a run of 4 ms.
        if (m_runStartNs < 0) {
            m_runStartNs = m_lastTickNs;
            m_runStartCpuNs = m_lastCpuNs;
        }
        if (now - m_runStartNs > m_longestRunNs) {
            m_longestRunNs = now - m_runStartNs;
            m_longestRunCpuNs = cpu - m_runStartCpuNs;
        }
    } else {
        m_runStartNs = -1;
    }
    m_lastTickNs = now;
    m_lastCpuNs = cpu;
}

Stretch StretchMeter::longest() const
{
    return { double(m_longestNs) / 1e6, double(m_mostCpuNs) / 1e6, double(m_longestRunNs) / 1e6,
        double(m_longestRunCpuNs) / 1e6 };
}

qint64 StretchMeter::calmMs() const
{
    return (m_clock.nsecsElapsed() - m_calmSinceNs) / 1'000'000;
}

Stretch stretchUntilIdle(
    const std::function<void()>& start, const std::function<bool()>& done, qint64 limitMs, qint64 idleMs)
{
    StretchMeter meter;
    QElapsedTimer clock;
    clock.start();
    // The meter already exists here, so work done directly in `start` falls into the first gap.
    start();
    qint64 doneSinceMs = -1;
    const bool met = waitUntil(
        [&] {
            if (!done()) {
                doneSinceMs = -1;
                return false;
            }
            if (doneSinceMs < 0)
                doneSinceMs = clock.elapsed();
            // Both times must reach `idleMs`: done for 400 ms but with a long gap 120 ms ago
            // counts as 120.
            return std::min(clock.elapsed() - doneSinceMs, meter.calmMs()) >= idleMs;
        },
        limitMs);
    return met ? meter.longest() : Stretch {};
}

} // namespace pennafor::bench
