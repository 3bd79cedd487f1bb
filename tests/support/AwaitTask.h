#pragma once

// Waiting in tests: for a coroutine's result, or for a condition while the
// event loop runs.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include "support/WaitLimit.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace pennafor::test {

/// Runs the event loop until `task` ends and returns its result or rethrows
/// its exception (QCoro::waitFor loses exceptions). A task that has not ended
/// within `limitMs` fails the test with an exception; should it end later,
/// it finds nothing of this call left to touch.
template <class T>
T awaitTask(QCoro::Task<T>& task, int limitMs = kWaitLimitMs)
{
    struct Outcome {
        QEventLoop* loop = nullptr;
        bool done = false;
        std::optional<T> result;
        std::exception_ptr error;
    };
    auto runner = [](std::shared_ptr<Outcome> outcome, QCoro::Task<T>& awaited) -> QCoro::Task<void> {
        try {
            outcome->result = co_await awaited;
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
        if (outcome->loop)
            outcome->loop->quit();
    };
    const auto outcome = std::make_shared<Outcome>();
    auto running = runner(outcome, task);
    if (!outcome->done) {
        QEventLoop loop;
        outcome->loop = &loop;
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        loop.exec();
        outcome->loop = nullptr;
    }
    if (!outcome->done)
        throw std::runtime_error("the task did not end within " + std::to_string(limitMs / 1000) + " s");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->result);
}

template <class T>
T awaitTask(QCoro::Task<T>&& task, int limitMs = kWaitLimitMs)
{
    return awaitTask(task, limitMs);
}

/// Runs the event loop until `task` ends; rethrows its exception. Bounded as
/// `awaitTask` is.
inline void awaitVoid(QCoro::Task<void>&& task, int limitMs = kWaitLimitMs)
{
    auto done = [](QCoro::Task<void> awaited) -> QCoro::Task<bool> {
        co_await awaited;
        co_return true;
    };
    awaitTask(done(std::move(task)), limitMs);
}

/// Runs the event loop until `done` holds or `timeoutMs` passes; gives `done`.
/// A wait for something to happen keeps the default; a fixed wait that checks
/// that nothing happens passes `[] { return false; }` and its own short time.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = kWaitLimitMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

/// Runs the event loop until what was queued before this call (posted events,
/// zero-delay timers) has run, and no further: a timer or an animation step
/// that falls due meanwhile waits for the next turn.
inline void nextTurn()
{
    bool turned = false;
    QObject marker;
    QTimer::singleShot(0, &marker, [&turned] { turned = true; });
    QDeadlineTimer deadline(kWaitLimitMs);
    while (!turned && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

/// Runs the event loop for `ms` milliseconds.
inline void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace pennafor::test
