#include "core/MergedLoad.h"

#include "core/DetachedTask.h"

#include <coroutine>
#include <utility>
#include <vector>

namespace pennafor {

/// One run of the load and the requests that wait for its end.
class MergedLoad::Run {
public:
    void finish()
    {
        m_done = true;
        const auto waiters = std::exchange(m_waiters, {});
        for (auto handle : waiters)
            handle.resume();
    }

    auto operator co_await()
    {
        struct Awaiter {
            Run& run;
            bool await_ready() const noexcept { return run.m_done; }
            void await_suspend(std::coroutine_handle<> handle) { run.m_waiters.push_back(handle); }
            void await_resume() const noexcept { }
        };
        return Awaiter { *this };
    }

private:
    bool m_done = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

struct MergedLoad::State {
    Load load;
    bool ownerAlive = true;
    std::shared_ptr<Run> running;
    std::shared_ptr<Run> waiting;
};

MergedLoad::MergedLoad(Load load)
    : m_state(std::make_shared<State>())
{
    m_state->load = std::move(load);
}

MergedLoad::~MergedLoad()
{
    m_state->ownerAlive = false;
}

QCoro::Task<> MergedLoad::request()
{
    const std::shared_ptr<State> state = m_state;
    std::shared_ptr<Run> run;
    if (!state->running) {
        run = state->running = std::make_shared<Run>();
        detach(drive(state));
    } else {
        if (!state->waiting)
            state->waiting = std::make_shared<Run>();
        run = state->waiting;
    }
    co_await *run;
}

QCoro::Task<> MergedLoad::drive(std::shared_ptr<State> state)
{
    while (state->running) {
        if (state->ownerAlive) {
            const Load load = state->load;
            try {
                co_await load();
            } catch (...) {
                // A load reports its own failures; the runs after it still go on.
            }
        }
        // Requests made while the finished run's waiters resume wait for the next one.
        state->running->finish();
        state->running = std::exchange(state->waiting, nullptr);
    }
}

} // namespace pennafor
