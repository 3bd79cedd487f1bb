#pragma once

#include <QCoro/QCoroTask>

#include <utility>

namespace pennafor {

/// Lets a started task run to its end without anyone awaiting it. Callers
/// guard what the task touches (a QPointer or a generation count), since the
/// object that started it may be gone when it resumes.
template <class T>
void detach(QCoro::Task<T>&& task)
{
    QCoro::Task<T> running = std::move(task);
}

} // namespace pennafor
