#pragma once

// The objects an events screen needs in a test: a paged stand-in for the
// service, a feed session filled from lists, the navigator, the search model
// and a clock for timed work.

#include "features/Events/EventsView.h"
#include "support/FakeEventsServer.h"
#include "support/FakeFeedSession.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellEnvironment.h"
#include "support/StubShellSession.h"

#include <QApplication>
#include <QPointer>

#include <chrono>
#include <memory>
#include <vector>

namespace pennafor::testing {

/// The shell's session as the section frame reads it: signed in, one group.
class QuietShellSession : public StubShellSession {
public:
    QuietShellSession() { setActiveGroupID(QStringLiteral("g-1")); }
    QList<GroupDTO> groups() const override { return { GroupDTO { "g-1", "Home", {} } }; }
};

struct TimedAction {
    std::chrono::milliseconds due;
    QPointer<QObject> context;
    std::function<void()> action;
};

struct EventsTestEnv {
    FakeEventsServer server;
    FakeFeedSession feed;
    QuietShellSession shell;
    Navigator navigator;
    SearchModel search;
    std::chrono::milliseconds now { 0 };
    std::vector<TimedAction> timed;

    EventsTestEnv() { feed.fillDemo(); }

    ShellEnvironment env()
    {
        ShellEnvironment e;
        e.session = &shell;
        e.navigator = &navigator;
        e.search = &search;
        e.feedSession = &feed;
        e.eventsSource = [this] { return server.source(); };
        e.delay = [this](std::chrono::milliseconds d, QObject* context, std::function<void()> action) {
            timed.push_back({ now + d, context, std::move(action) });
        };
        return e;
    }

    void advance(std::chrono::milliseconds by)
    {
        now += by;
        for (;;) {
            auto next = std::find_if(timed.begin(), timed.end(), [this](const auto& t) { return t.due <= now; });
            if (next == timed.end())
                return;
            TimedAction t = std::move(*next);
            timed.erase(next);
            if (t.context)
                t.action();
        }
    }

    /// A shown screen after its first load.
    std::unique_ptr<EventsView> screen(QSize size = { 1100, 640 })
    {
        auto view = std::make_unique<EventsView>(env());
        view->resize(size);
        view->show();
        settle();
        return view;
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

} // namespace pennafor::testing
