// An events store can go while one of its requests is out: its screen let go
// on a group switch or a sign-out, or the screen left. Whatever the request
// then answers, the store's work ends without reading the store, and nothing
// more is asked for it. Under the sanitizers a read of the freed store ends
// the test; a plain build would read the freed memory without a sign.

#include "EventsTestEnv.h"

#include "core/events/EventsStore.h"
#include "design/lists/LetGo.h"
#include "support/AwaitTask.h"

#include <QPointer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Four whole pages and five events, two a day back from 2025-03-31, newest
/// last: the newest page cuts a day. The oldest and the newest event carry
/// the tag "t", so a walk for it passes over every page between them.
QList<EventDTO> fourPagesAndFive(int pageSize)
{
    const int count = 4 * pageSize + 5;
    QList<EventDTO> out;
    for (int i = 0; i < count; ++i) {
        EventDTO e = makeEvent(QStringLiteral("e%1").arg(i, 4, 10, QLatin1Char('0')),
            QDate(2025, 3, 31).addDays(-(count - 1 - i) / 2).toString(Qt::ISODate),
            QStringLiteral("1%1:00:00").arg(i % 2));
        if (i == 0 || i == count - 1)
            e.tags = { QStringLiteral("t") };
        out.append(e);
    }
    return out;
}

/// One of the store's operations, from where it starts.
struct Operation {
    const char* what;
    /// Brings a loaded store to where the operation starts; its requests are answered.
    std::function<void(EventsStore&, const FakeEventsServer&)> prepare;
    /// Starts the operation: the task that ends with it.
    std::function<QCoro::Task<>(EventsStore&, const FakeEventsServer&)> start;
};

QString middleDay(const FakeEventsServer& server)
{
    return server.events[server.events.size() / 2].forDate;
}

QCoro::Task<> nothingToAwait()
{
    co_return;
}

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all {
        { "a load (the count, the newest page, the rest of its oldest day)", [](EventsStore&, auto&) {},
            [](EventsStore& s, auto&) { return s.load(QStringLiteral("g-1")); } },
        { "older pages walked for a tag (three pages without it)",
            [](EventsStore& s, auto&) { s.setTagFilter({ QStringLiteral("t") }); },
            [](EventsStore& s, auto&) { return s.loadOlder(); } },
        { "a newer page",
            [](EventsStore& s, const FakeEventsServer& server) {
                test::awaitVoid(s.jump(server.events.first().forDate));
            },
            [](EventsStore& s, auto&) { return s.loadNewer(); } },
        { "a jump (the day's page, the count, its page, its edge days)", [](EventsStore&, auto&) {},
            [](EventsStore& s, const FakeEventsServer& server) { return s.jump(middleDay(server)); } },
        { "a focus on an event", [](EventsStore&, auto&) {},
            [](EventsStore& s, const FakeEventsServer& server) {
                const EventDTO& e = server.events[server.events.size() / 2];
                return s.focus(e.id, e.forDate);
            } },
        { "a focus on an event the service does not find (then its day's page)", [](EventsStore&, auto&) {},
            [](EventsStore& s, const FakeEventsServer& server) {
                return s.focus(QStringLiteral("missing"), middleDay(server));
            } },
        { "a resync (the page, the count, the rest of the oldest day)", [](EventsStore&, auto&) {},
            [](EventsStore& s, auto&) { return s.resyncWindow(); } },
        { "a resync of two pages (a rest between them)", [](EventsStore& s, auto&) { test::awaitVoid(s.loadOlder()); },
            [](EventsStore& s, auto&) { return s.resyncWindow(); } },
        { "the count asked again for a new event outside the window",
            [](EventsStore& s, auto&) { test::awaitVoid(s.resyncWindow()); },
            [](EventsStore& s, auto&) {
                // After a resync only the service can tell whether its count
                // holds an event older than the window: it is asked.
                s.upsert(makeEvent(QStringLiteral("long-ago"), QStringLiteral("2020-01-01")));
                return nothingToAwait();
            } },
    };
    return all;
}

/// How the store goes.
enum class Going {
    Deleted, ///< the store alone, made and deleted on the heap
    LetGoWithItsScreen, ///< its screen let go as the app lets screens go
};

/// A store under test and what holds it.
class Held {
public:
    Held(Going going, EventsTestEnv& env)
        : m_going(going)
    {
        env.server.events = fourPagesAndFive(going == Going::Deleted ? 10 : EventsStore::kPageSize);
        if (going == Going::Deleted) {
            m_store = std::make_unique<EventsStore>(env.server.source(), nullptr, 10);
            test::awaitVoid(m_store->load(QStringLiteral("g-1")));
        } else {
            // Built and not shown, as a screen kept under another one: it
            // loads, and pages no further on its own.
            m_screen = new EventsView(env.env());
            m_screen->resize(1000, 400);
            if (!test::waitUntil([&] { return !m_screen->store().isLoading() && !m_screen->store().isEmpty(); }))
                ADD_FAILURE() << "the screen did not load";
        }
    }
    ~Held() { delete m_screen; }

    EventsStore& store() { return m_store ? *m_store : m_screen->store(); }

    /// The store goes; true once it is deleted.
    bool go()
    {
        if (m_going == Going::Deleted) {
            m_store.reset();
            return true;
        }
        QPointer<EventsView> screen = m_screen.data();
        m_screen = nullptr;
        LetGo::widget(screen);
        return test::waitUntil([&] { return !screen; });
    }

private:
    Going m_going;
    std::unique_ptr<EventsStore> m_store;
    QPointer<EventsView> m_screen;
};

/// Awaits `task`, telling when it has ended.
QCoro::Task<> watched(QCoro::Task<> task, std::shared_ptr<bool> ended)
{
    const auto end = qScopeGuard([ended] { *ended = true; });
    co_await task;
}

} // namespace

/// More requests than any operation asks: the walk over an operation's requests
/// ends where the operation asks no further one, and reaching this fails.
constexpr int kMostRequests = 12;

TEST(EventsStoreGone, WorkWhoseStoreWentWhileARequestWasOutEndsWithoutReadingItOrAskingMore)
{
    for (const Going going : { Going::Deleted, Going::LetGoWithItsScreen }) {
        for (const Operation& operation : operations()) {
            bool askedThemAll = false;
            for (int request = 1; !askedThemAll; ++request) {
                if (request > kMostRequests) {
                    ADD_FAILURE() << operation.what << " asks more than " << kMostRequests << " requests";
                    break;
                }
                for (const bool fails : { false, true }) {
                    SCOPED_TRACE(
                        QStringLiteral("%1, %2 while request %3 is out, which then %4")
                            .arg(going == Going::Deleted ? "the store deleted" : "its screen let go", operation.what)
                            .arg(request)
                            .arg(fails ? "fails" : "is answered")
                            .toStdString());
                    EventsTestEnv env;
                    Held held(going, env);
                    ASSERT_FALSE(held.store().isEmpty());
                    operation.prepare(held.store(), env.server);
                    ASSERT_FALSE(env.server.held());

                    const qsizetype before = env.server.paths.size();
                    env.server.hold = true;
                    const auto ended = std::make_shared<bool>(false);
                    auto task = watched(operation.start(held.store(), env.server), ended);
                    // The requests before the one the store goes under are answered.
                    ASSERT_TRUE(test::waitUntil([&] {
                        if (env.server.paths.size() - before >= request)
                            return true;
                        if (env.server.held() > 0)
                            env.server.release();
                        return *ended && env.server.held() == 0;
                    }));
                    if (env.server.paths.size() - before < request) {
                        // The operation has asked all its requests; the first it always asks.
                        ASSERT_GT(request, 1) << "no request was asked";
                        env.server.hold = false;
                        env.server.releaseAll();
                        askedThemAll = true;
                        break;
                    }
                    ASSERT_EQ(env.server.held(), 1);

                    ASSERT_TRUE(held.go());
                    if (fails)
                        env.server.failing = { QStringLiteral("/") };
                    env.server.hold = false;
                    env.server.releaseAll();
                    test::awaitVoid(std::move(task));
                    EXPECT_EQ(env.server.paths.size(), before + request)
                        << "asked after the store went: " << env.server.paths.last().toStdString();
                }
            }
        }
    }
}
