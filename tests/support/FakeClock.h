#pragma once

#include "support/Delay.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <vector>

namespace pennafor::testing {

/// A clock for the shell's timed work: delays wait until the test advances it.
class FakeClock {
public:
    struct Pending {
        std::chrono::milliseconds due;
        QPointer<QObject> context;
        std::function<void()> action;
    };

    Delay delay()
    {
        return [this](std::chrono::milliseconds d, QObject* context, std::function<void()> action) {
            pending.push_back({ now + d, context, std::move(action) });
        };
    }

    /// Moves time on, running every delay that falls due, in order.
    void advance(std::chrono::milliseconds by)
    {
        now += by;
        for (;;) {
            auto next = pending.end();
            for (auto it = pending.begin(); it != pending.end(); ++it) {
                if (it->due <= now && (next == pending.end() || it->due < next->due))
                    next = it;
            }
            if (next == pending.end())
                return;
            Pending p = std::move(*next);
            pending.erase(next);
            if (p.context)
                p.action();
        }
    }

    std::chrono::milliseconds now { 0 };
    std::vector<Pending> pending;
};

} // namespace pennafor::testing
