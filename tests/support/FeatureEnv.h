#pragma once

// A screen's environment over a signed-in service: the app's Session behind
// the shell's bridge, a navigator, a search model and a fake clock for
// timed highlights.

#include "shell/SessionBridge.h"
#include "support/ShellNotifications.h"
#include "support/SignedInService.h"

#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellEnvironment.h"
#include <QPointer>
#include <vector>

namespace pennafor::testing {

/// Timed work waits until the test moves this clock on.
class FeatureClock {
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

    /// Runs every delay that falls due, in order.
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

struct FeatureEnv {
    explicit FeatureEnv(const QString& role = QStringLiteral("admin"), bool adaCreatedGroup = true)
        : service(role, adaCreatedGroup)
        , bridge(*service.session)
    { }

    ShellEnvironment env()
    {
        ShellEnvironment e;
        e.session = &bridge;
        e.navigator = &navigator;
        e.notifications = &notifications;
        e.search = &search;
        e.openWindow = [this](const QString& id) { opened << id; };
        e.delay = clock.delay();
        e.appSession = service.session.get();
        return e;
    }

    Session& session() { return *service.session; }

    SignedInService service;
    SessionBridge bridge;
    NoNotifications notifications;
    Navigator navigator;
    SearchModel search;
    FeatureClock clock;
    QStringList opened;
};

} // namespace pennafor::testing
