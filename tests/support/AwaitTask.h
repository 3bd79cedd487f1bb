#pragma once

// Waiting in tests: for a coroutine's result, or for a condition while the
// event loop runs.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace pennafor::test {

/// Runs the event loop until `task` ends and returns its result or rethrows
/// its exception (QCoro::waitFor loses exceptions).
template <class T>
T awaitTask(QCoro::Task<T>& task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> result;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            result = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

template <class T>
T awaitTask(QCoro::Task<T>&& task)
{
    return awaitTask(task);
}

/// Runs the event loop until `task` ends; rethrows its exception.
inline void awaitVoid(QCoro::Task<void>&& task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

/// Runs the event loop until `done` holds or `timeoutMs` passes; gives `done`.
/// The default is generous: it ends as soon as `done` holds, and replies come
/// late when the machine is busy with parallel tests.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

/// Runs the event loop for `ms` milliseconds.
inline void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace pennafor::test
