#pragma once

// Requests a fake service holds until the test lets them go, oldest first
// (or the newest, to answer out of order).

#include <QHash>
#include <QSet>

#include <coroutine>
#include <vector>

namespace pennafor::testing {

class HeldRequests {
public:
    /// Suspends an awaiting request until `release` lets it go.
    struct Wait {
        HeldRequests* requests;
        int id;
        bool await_ready() const { return requests->m_released.contains(id); }
        void await_suspend(std::coroutine_handle<> h) { requests->m_handles.insert(id, h); }
        void await_resume() const { }
    };

    int count() const { return int(m_waiting.size()); }

    /// Queues a request: `co_await` the result.
    Wait hold()
    {
        const int id = m_next++;
        m_waiting.push_back(id);
        return Wait { this, id };
    }

    /// Lets the `count` oldest held requests go on.
    void release(int count)
    {
        for (int i = 0; i < count && !m_waiting.empty(); ++i) {
            const int id = m_waiting.front();
            m_waiting.erase(m_waiting.begin());
            m_released.insert(id);
            if (auto h = m_handles.take(id))
                h.resume();
        }
    }

    /// Lets the newest held request go on, ahead of those held before it.
    void releaseNewest()
    {
        if (m_waiting.empty())
            return;
        const int id = m_waiting.back();
        m_waiting.pop_back();
        m_released.insert(id);
        if (auto h = m_handles.take(id))
            h.resume();
    }

private:
    QHash<int, std::coroutine_handle<>> m_handles;
    int m_next = 0;
    std::vector<int> m_waiting;
    QSet<int> m_released;
};

} // namespace pennafor::testing
