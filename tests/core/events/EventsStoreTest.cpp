#include "core/events/EventsStore.h"

#include "core/events/DayTotals.h"
#include "core/events/ReceiptFooter.h"

#include "support/AwaitTask.h"
#include "support/FakeEventsServer.h"

#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::FakeEventsServer;
using pennafor::testing::makeEvent;

namespace {

/// `count` events, two a day going back from 2025-03-31, newest last.
QList<EventDTO> eventsBack(int count, const QString& account = QStringLiteral("acc-1"))
{
    QList<EventDTO> out;
    const QDate last(2025, 3, 31);
    for (int i = 0; i < count; ++i) {
        const QDate day = last.addDays(-(count - 1 - i) / 2);
        out.append(makeEvent(QStringLiteral("e%1").arg(i, 4, 10, QLatin1Char('0')), day.toString(Qt::ISODate),
            QStringLiteral("1%1:00:00").arg(i % 2), -1.0 - i, account));
    }
    return out;
}

struct Fixture {
    FakeEventsServer server;
    std::unique_ptr<EventsStore> store;

    explicit Fixture(int pageSize = 50)
    {
        store = std::make_unique<EventsStore>(server.source(), nullptr, pageSize);
        store->setToday([] { return QDate(2025, 3, 31); });
    }
    void load() { test::awaitVoid(store->load(QStringLiteral("g-1"))); }
};

/// The sections as (day, ids) and the rows as ids, to compare with a full regroup.
QList<QPair<QString, QStringList>> shown(const EventsStore& store)
{
    QList<QPair<QString, QStringList>> out;
    for (const auto& s : store.sections()) {
        QStringList ids;
        for (const auto& r : s.rows)
            ids.append(r.kind == EventsStore::FeedRow::Kind::Event
                    ? store.eventAt(r.slot).id
                    : QStringLiteral("receipt-total:") + store.eventAt(r.slot).id);
        out.append({ s.day, ids });
    }
    return out;
}

QList<QPair<QString, QStringList>> regrouped(const EventsStore& store)
{
    QList<EventDTO> filtered;
    for (const auto& e : store.loadedEvents()) {
        const QSet<QString>& tags = store.tagFilter();
        if (tags.isEmpty()
            || std::any_of(e.tags.begin(), e.tags.end(), [&](const QString& t) { return tags.contains(t); }))
            filtered.append(e);
    }
    QList<DaySections::Section> sections = DaySections::group(filtered);
    if (store.showEmptyDays() && !store.hasNewer() && !sections.isEmpty())
        sections = DaySections::fillEmptyDays(sections, std::max(QStringLiteral("2025-03-31"), sections.first().day));
    const auto runs = DaySections::receiptRuns(sections);
    QList<QPair<QString, QStringList>> out;
    for (const auto& s : sections) {
        QStringList ids;
        for (const auto& r : DaySections::rows(s, runs))
            ids.append(r.id);
        out.append({ s.day, ids });
    }
    return out;
}

} // namespace

TEST(EventsStoreTest, RequestsCarryExactPaths)
{
    struct Case {
        QSet<QString> accounts;
        QSet<QString> users;
        QString count;
        QString page;
    };
    const QList<Case> cases {
        { {}, {}, "/groups/g-1/transactions/count", "/groups/g-1/transactions/paged?pageIndex=1&pageSize=50" },
        { { "A" }, { "U" }, "/groups/g-1/transactions/count?accountIds=A&userIds=U",
            "/groups/g-1/transactions/paged?pageIndex=1&pageSize=50&accountIds=A&userIds=U" },
        { { "a b/c" }, {}, "/groups/g-1/transactions/count?accountIds=a%20b/c",
            "/groups/g-1/transactions/paged?pageIndex=1&pageSize=50&accountIds=a%20b/c" },
    };
    for (const auto& c : cases) {
        Fixture f;
        for (auto& e : f.server.events = eventsBack(60)) {
            e.transactionAccountId = c.accounts.isEmpty() ? "x" : *c.accounts.begin();
            e.userId = c.users.isEmpty() ? "y" : *c.users.begin();
        }
        f.store->setAccountFilter(c.accounts);
        f.store->setUserFilter(c.users);
        f.load();
        // The count, the newest page and the page before it, for the rest
        // of the newest page's oldest day: all under the filters.
        ASSERT_EQ(f.server.paths.size(), 3);
        EXPECT_EQ(f.server.paths[0], c.count);
        EXPECT_EQ(f.server.paths[1], c.page);
        EXPECT_EQ(f.server.paths[2], QString(c.page).replace("pageIndex=1", "pageIndex=0"));
    }

    Fixture f;
    f.server.events = eventsBack(10);
    f.store->setAccountFilter({ "A" });
    f.store->setUserFilter({ "U" });
    f.load();
    f.server.events = eventsBack(10, "A");
    for (auto& e : f.server.events)
        e.userId = "U";
    f.server.paths.clear();
    test::awaitVoid(f.store->jump("2025-03-30"));
    EXPECT_EQ(f.server.paths.value(0),
        "/groups/g-1/transactions/page-index-by-date?date=2025-03-30&pageSize=50&accountIds=A&userIds=U");
    f.server.paths.clear();
    test::awaitVoid(f.store->focus("e 1/x", "2025-03-30"));
    EXPECT_EQ(
        f.server.paths.value(0), "/groups/g-1/transactions/e%201%2Fx/page-index?pageSize=50&accountIds=A&userIds=U");
}

TEST(EventsStoreTest, CountsDecidePagesAndFlags)
{
    struct Case {
        int count;
        int requests;
        bool hasOlder;
        int rows;
        int shown; ///< events shown after the load
    };
    // A count of 51: page 1 holds e0050 alone, whose day goes on with e0049
    // on page 0. The day is shown whole, with both, while the window stays
    // page 1: older pages remain, and the next one is page 0.
    for (const Case& c :
        { Case { 0, 1, false, 0, 0 }, Case { 50, 2, false, 25 + 50, 50 }, Case { 51, 3, true, 1 + 2, 2 } }) {
        Fixture f;
        f.server.events = eventsBack(c.count);
        f.load();
        EXPECT_EQ(f.server.paths.size(), c.requests) << c.count;
        EXPECT_EQ(f.store->totalCount(), c.count);
        EXPECT_EQ(f.store->hasOlder(), c.hasOlder) << c.count;
        EXPECT_FALSE(f.store->hasNewer());
        EXPECT_FALSE(f.store->isLoading());
        EXPECT_EQ(f.store->visibleCount(), c.shown) << c.count;
        EXPECT_EQ(f.store->rowCount(), c.rows) << c.count;
        if (c.count == 51) {
            EXPECT_EQ(f.server.paths[1], "/groups/g-1/transactions/paged?pageIndex=1&pageSize=50");
            EXPECT_EQ(f.server.paths[2], "/groups/g-1/transactions/paged?pageIndex=0&pageSize=50");
            ASSERT_EQ(f.store->sections().size(), 1u);
            EXPECT_TRUE(f.store->tableRowIndex("e0050"));
            EXPECT_TRUE(f.store->tableRowIndex("e0049"));
            test::awaitVoid(f.store->loadOlder());
            EXPECT_EQ(f.server.paths.last(), "/groups/g-1/transactions/paged?pageIndex=0&pageSize=50");
            EXPECT_FALSE(f.store->hasOlder());
            EXPECT_EQ(f.store->visibleCount(), 51);
            EXPECT_EQ(f.store->loadedEvents().size(), 51) << "e0049 is held once";
        }
    }
}

TEST(EventsStoreTest, PagingRefusesWhileBusyOrAtTheEnd)
{
    Fixture f;
    f.server.events = eventsBack(120);
    f.load();
    f.server.paths.clear();
    test::awaitVoid(f.store->loadNewer()); // nothing newer
    EXPECT_TRUE(f.server.paths.isEmpty());

    f.server.hold = true;
    auto first = f.store->loadOlder();
    auto second = f.store->loadOlder();
    EXPECT_EQ(f.server.held(), 1);
    f.server.releaseAll();
    test::awaitVoid(std::move(first));
    EXPECT_EQ(f.server.paths.size(), 1);

    auto loading = f.store->load("g-1");
    auto during = f.store->loadOlder();
    EXPECT_EQ(f.server.held(), 1); // only the count of the load
    f.server.hold = false;
    f.server.releaseAll();
    test::awaitVoid(std::move(loading));
}

TEST(EventsStoreTest, RepeatedEventsAreSkipped)
{
    Fixture f;
    f.server.events = eventsBack(60);
    f.load();
    // The page boundary moved: the older page brings events already held.
    f.server.events.removeFirst();
    f.server.events.removeFirst();
    test::awaitVoid(f.store->loadOlder());
    EXPECT_EQ(f.store->loadedEvents().size(), 58);
    EXPECT_EQ(f.store->visibleCount(), 58);
}

TEST(EventsStoreTest, TagWalkStopsAtAMatchAtPageZeroOrOnAFilterChange)
{
    // A match three pages back.
    {
        Fixture f;
        f.server.events = eventsBack(250);
        f.server.events[60].tags = { "t" };
        f.load();
        f.store->setTagFilter({ "t" });
        EXPECT_TRUE(f.store->isSearchingOlder());
        QCoreApplication::processEvents();
        for (int i = 0; i < 10 && f.store->isLoadingMore(); ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(f.store->visibleCount(), 1);
        EXPECT_FALSE(f.store->isSearchingOlder());
        // The load's three (page 3 for the rest of the newest page's oldest
        // day), then pages 3, 2, 1.
        EXPECT_EQ(f.server.paths.size(), 3 + 3);
    }
    // No match at all: down to page 0.
    {
        Fixture f;
        f.server.events = eventsBack(180);
        f.load();
        f.store->setTagFilter({ "nothing" });
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(f.store->hasOlder());
        EXPECT_FALSE(f.store->isSearchingOlder());
        EXPECT_TRUE(f.server.paths.last().contains("pageIndex=0"));
    }
    // A filter change ends the walk.
    {
        Fixture f;
        f.server.events = eventsBack(250);
        f.load();
        f.server.hold = true;
        f.store->setTagFilter({ "nothing" });
        QCoreApplication::processEvents();
        ASSERT_EQ(f.server.held(), 1);
        f.store->setTagFilter({});
        f.server.hold = false;
        f.server.releaseAll();
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.store->isLoadingMore());
        EXPECT_EQ(f.server.paths.size(), 3 + 1);
    }
    // A match in the window: no request.
    {
        Fixture f;
        f.server.events = eventsBack(250);
        f.server.events.last().tags = { "t" };
        f.load();
        f.store->setTagFilter({ "t" });
        QCoreApplication::processEvents();
        EXPECT_EQ(f.server.paths.size(), 3); // the load's own
    }
}

TEST(EventsStoreTest, RepliesOfReplacedWorkAreDropped)
{
    // An older page arriving after a reload.
    {
        Fixture f;
        f.server.events = eventsBack(120);
        f.load();
        f.server.hold = true;
        auto older = f.store->loadOlder();
        auto reload = f.store->load("g-1");
        f.server.release(); // the older page
        EXPECT_EQ(f.store->visibleCount(), 20); // unchanged
        f.server.releaseAll();
        f.server.hold = false;
        f.server.releaseAll();
        test::awaitVoid(std::move(reload));
        EXPECT_EQ(f.store->visibleCount(), 20);
        EXPECT_FALSE(f.store->isLoadingMore());
    }
    // A failed load replaced by a newer one leaves no error text.
    {
        Fixture f;
        f.server.events = eventsBack(10);
        f.server.hold = true;
        f.server.failing = { "count" };
        auto first = f.store->load("g-1");
        f.server.failing.clear();
        auto second = f.store->load("g-1");
        f.server.failing = { "count" };
        f.server.release(); // the first count fails
        f.server.failing.clear();
        f.server.hold = false;
        f.server.releaseAll();
        test::awaitVoid(std::move(second));
        EXPECT_FALSE(f.store->error());
        EXPECT_FALSE(f.store->isLoading());
        EXPECT_EQ(f.store->visibleCount(), 10);
    }
    // A jump's page arriving after a newer load.
    {
        Fixture f;
        f.server.events = eventsBack(200);
        f.load();
        f.server.hold = true;
        auto jumping = f.store->jump("2025-01-01");
        auto loading = f.store->load("g-1");
        f.server.hold = false;
        f.server.releaseAll();
        test::awaitVoid(std::move(loading));
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.store->hasNewer());
        EXPECT_FALSE(f.store->focusDate());
        EXPECT_FALSE(f.store->isLoading());
    }
}

TEST(EventsStoreTest, JumpAndFocusAnchorTheWindow)
{
    Fixture f;
    f.server.events = eventsBack(200);
    f.load();
    test::awaitVoid(f.store->jump("2025-01-15"));
    EXPECT_TRUE(f.store->hasNewer());
    EXPECT_EQ(f.store->focusDate(), QString("2025-01-15"));
    EXPECT_TRUE(f.store->tableRowIndexOfDay("2025-01-15").has_value());

    f.server.paths.clear();
    test::awaitVoid(f.store->jump("15.01.2025")); // not a wire day: dropped unsent
    EXPECT_TRUE(f.server.paths.isEmpty());

    test::awaitVoid(f.store->jump("2030-01-01")); // beyond the newest page
    EXPECT_FALSE(f.store->hasNewer());

    // An event the service does not know: its day's page, and the id is still set.
    test::awaitVoid(f.store->focus("missing", "2025-01-15"));
    EXPECT_EQ(f.store->focusEventID(), QString("missing"));
    EXPECT_TRUE(f.store->hasNewer());
    EXPECT_FALSE(f.store->error());
}

TEST(EventsStoreTest, AJumpInsideALongWindowDropsTheDaysItLeavesInOneRemovalEachSide)
{
    Fixture f;
    f.server.events = eventsBack(400);
    f.load();
    while (f.store->hasOlder())
        test::awaitVoid(f.store->loadOlder());
    ASSERT_EQ(f.store->sections().size(), 200u);
    int removals = 0;
    QObject::connect(f.store.get(), &EventsStore::rowsAboutToBeRemoved, [&removals] { ++removals; });

    test::awaitVoid(f.store->jump("2025-01-15"));
    EXPECT_EQ(f.store->focusDate(), QString("2025-01-15"));
    // The newer days and the older ones: a run each, not a removal per day.
    EXPECT_LE(removals, 2);
    EXPECT_LT(f.store->sections().size(), 100u);
    EXPECT_EQ(shown(*f.store), regrouped(*f.store));

    // As complete as the same jump from a fresh load.
    Fixture fresh;
    fresh.server.events = f.server.events;
    fresh.load();
    test::awaitVoid(fresh.store->jump("2025-01-15"));
    EXPECT_EQ(shown(*f.store), shown(*fresh.store));
    EXPECT_EQ(f.store->rowCount(), fresh.store->rowCount());
}

TEST(EventsStoreTest, UpsertAndRemoveFollowTheWindowAndFilters)
{
    Fixture f;
    f.server.events = eventsBack(120);
    f.load();
    ASSERT_EQ(f.store->totalCount(), 120);

    // Replaced in place, count unchanged, also when its day moves.
    EventDTO moved = *f.store->event("e0119");
    moved.forDate = "2025-03-20";
    f.store->upsert(moved);
    EXPECT_EQ(f.store->totalCount(), 120);
    EXPECT_EQ(f.store->event("e0119")->forDate, "2025-03-20");

    // Older than the window while older pages exist: counted, not shown.
    f.store->upsert(makeEvent("old", "2024-01-01"));
    EXPECT_EQ(f.store->totalCount(), 121);
    EXPECT_FALSE(f.store->event("old"));

    // Inside: inserted.
    f.store->upsert(makeEvent("new", "2025-03-31", "23:00:00"));
    EXPECT_EQ(f.store->totalCount(), 122);
    EXPECT_EQ(f.store->tableRowIndex("new"), 1);

    // Removing ids none of which is loaded: only the count.
    f.store->remove({ "x", "y" });
    EXPECT_EQ(f.store->totalCount(), 120);
    f.store->remove({ "new" });
    EXPECT_EQ(f.store->totalCount(), 119);
    EXPECT_FALSE(f.store->event("new"));

    // With an account filter: outside it neither inserted nor counted; a loaded
    // event moved out of it leaves; unknown ids do not lower the count.
    Fixture g;
    g.server.events = eventsBack(10, "A");
    g.store->setAccountFilter({ "A" });
    g.load();
    g.store->upsert(makeEvent("b1", "2025-03-31", "23:00:00", -1, "B"));
    EXPECT_EQ(g.store->totalCount(), 10);
    EXPECT_FALSE(g.store->event("b1"));
    EventDTO away = *g.store->event("e0009");
    away.transactionAccountId = "B";
    g.store->upsert(away);
    EXPECT_FALSE(g.store->event("e0009"));
    EXPECT_EQ(g.store->totalCount(), 9);
    g.store->remove({ "unknown" });
    EXPECT_EQ(g.store->totalCount(), 9);
}

TEST(EventsStoreTest, ResyncFailsReplacedOrRacingADelete)
{
    // A failing second page leaves the window as it was.
    {
        Fixture f(10);
        f.server.events = eventsBack(40);
        f.load();
        test::awaitVoid(f.store->loadOlder());
        const auto before = shown(*f.store);
        f.server.failing = { "pageIndex=3" };
        test::awaitVoid(f.store->resyncWindow());
        EXPECT_EQ(shown(*f.store), before);
        EXPECT_EQ(f.store->error(), QString("Server trouble on pageIndex=3"));
    }
    // Replaced by a load while it ran: its result is dropped.
    {
        Fixture f;
        f.server.events = eventsBack(30);
        f.load();
        f.server.hold = true;
        auto resync = f.store->resyncWindow();
        f.server.events = eventsBack(5);
        auto reload = f.store->load("g-1");
        f.server.hold = false;
        f.server.releaseAll();
        test::awaitVoid(std::move(reload));
        QCoreApplication::processEvents();
        EXPECT_EQ(f.store->visibleCount(), 5);
    }
    // A delete made while it runs stays deleted.
    {
        Fixture f;
        f.server.events = eventsBack(30);
        f.load();
        f.server.hold = true;
        auto resync = f.store->resyncWindow();
        f.store->remove({ "e0029" });
        f.server.hold = false;
        f.server.releaseAll(); // the page still holds e0029
        QCoreApplication::processEvents();
        EXPECT_FALSE(f.store->event("e0029"));
        EXPECT_EQ(f.store->visibleCount(), 29);
        EXPECT_EQ(f.store->totalCount(), 30); // the service's count
    }
}

// A storm of change notices asks for a resync again and again: while one
// runs, every further ask shares one more, which reads what changed meanwhile.
TEST(EventsStoreTest, ResyncsAskedForWhileOneRunsShareOneMore)
{
    Fixture f;
    f.server.events = eventsBack(30);
    f.load();
    const qsizetype before = f.server.paths.size();
    f.server.hold = true;
    std::vector<QCoro::Task<>> resyncs;
    for (int i = 0; i < 6; ++i)
        resyncs.push_back(f.store->resyncWindow());
    // The service changes while the first one runs.
    f.server.events = eventsBack(31);
    f.server.hold = false;
    ASSERT_TRUE(test::waitUntil([&] {
        f.server.releaseAll();
        return f.store->visibleCount() == 31 && f.server.held() == 0;
    }));
    for (auto& resync : resyncs)
        test::awaitVoid(std::move(resync));
    // Two rounds of one page and the count.
    EXPECT_EQ(f.server.paths.mid(before).size(), 4) << f.server.paths.mid(before).join(u' ').toStdString();
}

// A resync of a window of many pages asks for one page at a time and lets the
// event loop have its turn between them, so the user can act meanwhile. The
// rows change once, at its end, and a notice it already holds, replayed on
// top, changes nothing more.
TEST(EventsStoreTest, AResyncOfManyPagesLetsOtherWorkInBetweenAndChangesTheRowsOnce)
{
    Fixture f(10);
    f.server.events = eventsBack(60);
    f.load();
    for (int i = 0; i < 4; ++i)
        test::awaitVoid(f.store->loadOlder());
    ASSERT_EQ(f.store->loadedEvents().size(), 50);
    EventDTO changed = *f.store->event("e0059");
    changed.subject = "Renamed by another member";
    f.server.events.last() = changed;

    int changes = 0;
    int rowChanges = 0;
    QObject::connect(f.store.get(), &EventsStore::windowChanged, f.store.get(), [&] { ++changes; });
    QObject::connect(f.store.get(), &EventsStore::rowsChanged, f.store.get(), [&] { ++rowChanges; });
    f.server.hold = true;
    auto resync = f.store->resyncWindow();
    f.store->upsert(changed); // its notice, shown at once
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(rowChanges, 1);

    for (int page = 1; page < 5; ++page) {
        ASSERT_TRUE(test::waitUntil([&] { return f.server.held() == 1; }));
        const qsizetype asked = f.server.paths.size();
        bool turn = false;
        QTimer::singleShot(0, f.store.get(), [&] {
            turn = true;
            EXPECT_EQ(f.server.paths.size(), asked) << "the next page waits for the loop's turn";
        });
        f.server.release();
        ASSERT_TRUE(test::waitUntil([&] { return turn; }));
    }
    f.server.hold = false;
    f.server.releaseAll();
    test::awaitVoid(std::move(resync));
    EXPECT_EQ(f.store->event("e0059")->subject, "Renamed by another member");
    EXPECT_EQ(changes, 2) << "one change for the whole resync";
    EXPECT_EQ(rowChanges, 1) << "the resync found the rows as they were";
}

TEST(EventsStoreTest, LookUpsCountRowsLikeTheTable)
{
    Fixture f;
    f.server.events = { makeEvent("a", "2025-03-02", "09:00:00"), makeEvent("b", "2025-03-02", "18:30:00"),
        makeEvent("c", "2025-02-28") };
    f.load();
    EXPECT_EQ(f.store->tableRowIndex("b"), 1);
    EXPECT_EQ(f.store->tableRowIndex("a"), 2);
    EXPECT_EQ(f.store->tableRowIndex("c"), 4);
    EXPECT_EQ(f.store->tableRowIndexOfDay("2025-03-01"), 3); // next earlier day shown
    EXPECT_EQ(f.store->tableRowIndexOfDay("2025-04-01"), 0);
    EXPECT_FALSE(f.store->tableRowIndexOfDay("2025-01-01"));
    EXPECT_EQ(f.store->rowID(3), "2025-02-28");

    // Transfer legs find each other by the mirrored accounts and creation time.
    EventDTO out = makeEvent("out", "2025-03-02", "10:00:00", -5, "acc-1");
    out.transferToAccountId = "acc-2";
    EventDTO in = makeEvent("in", "2025-03-02", "10:00:00", 5, "acc-2");
    in.transferFromAccountId = "acc-1";
    f.store->upsert(out);
    f.store->upsert(in);
    EXPECT_EQ(f.store->transferCounterpart(out)->id, "in");
    EXPECT_EQ(f.store->transferCounterpart(in)->id, "out");
    EXPECT_FALSE(f.store->transferCounterpart(*f.store->event("a")));
}

TEST(EventsStoreTest, EmptyDaysReachUpToTodayOnlyWithTheNewestPage)
{
    Fixture f;
    f.server.events = { makeEvent("a", "2025-03-28"), makeEvent("b", "2025-03-25") };
    f.load();
    f.store->setShowEmptyDays(true);
    QStringList days;
    for (const auto& s : f.store->sections())
        days.append(s.day);
    EXPECT_EQ(days,
        QStringList(
            { "2025-03-31", "2025-03-30", "2025-03-29", "2025-03-28", "2025-03-27", "2025-03-26", "2025-03-25" }));
    EXPECT_EQ(f.store->visibleCount(), 2);
    f.store->remove({ "b" });
    EXPECT_EQ(f.store->sections().size(), 4u);
    EXPECT_EQ(shown(*f.store), regrouped(*f.store));
}

TEST(EventsStoreTest, SectionsEqualAFullRegroupAfterEveryStep)
{
    Fixture f(20);
    auto* rng = QRandomGenerator::global();
    QList<EventDTO> all = eventsBack(100);
    for (int i = 0; i < all.size(); ++i) {
        if (i % 7 < 3)
            all[i].receiptScanId = QStringLiteral("scan-%1").arg(i / 7);
        if (i % 5 == 0)
            all[i].tags = { "t" };
    }
    f.server.events = all;
    f.load();
    int next = 0;
    for (int step = 0; step < 400; ++step) {
        const int what = int(rng->bounded(10));
        const QList<EventDTO> loaded = f.store->loadedEvents();
        if (what == 0) {
            test::awaitVoid(f.store->loadOlder());
        } else if (what <= 3) {
            EventDTO e = makeEvent(QStringLiteral("n%1").arg(next++),
                QDate(2025, 3, 31).addDays(-int(rng->bounded(30))).toString(Qt::ISODate),
                QStringLiteral("%1:00:00").arg(rng->bounded(10, 24)));
            if (rng->bounded(3) == 0)
                e.receiptScanId = QStringLiteral("scan-live");
            f.store->upsert(e);
        } else if (what <= 5 && !loaded.isEmpty()) {
            EventDTO e = loaded[rng->bounded(loaded.size())];
            e.forDate = QDate(2025, 3, 31).addDays(-int(rng->bounded(30))).toString(Qt::ISODate);
            e.createdOn = e.forDate + "T08:00:00Z";
            f.store->upsert(e);
        } else if (what == 6 && !loaded.isEmpty()) {
            f.store->remove({ loaded[rng->bounded(loaded.size())].id, loaded[rng->bounded(loaded.size())].id });
        } else if (what == 7) {
            f.store->setTagFilter(f.store->tagFilter().isEmpty() ? QSet<QString> { "t" } : QSet<QString> {});
        } else if (what == 8) {
            f.store->setShowEmptyDays(!f.store->showEmptyDays());
        } else {
            // The window fetched again: every event it held gets a new slot,
            // so the store renumbers its slots now and then.
            f.server.events = f.store->loadedEvents();
            test::awaitVoid(f.store->resyncWindow());
        }
        ASSERT_EQ(shown(*f.store), regrouped(*f.store)) << "step " << step << " kind " << what;
        for (const EventDTO& e : f.store->loadedEvents()) {
            const EventDTO* held = f.store->event(e.id);
            ASSERT_TRUE(held && *held == e) << "step " << step << " kind " << what << " " << e.id.toStdString();
        }
        int rows = 0;
        for (const auto& s : f.store->sections())
            rows += 1 + int(s.rows.size());
        ASSERT_EQ(f.store->rowCount(), rows);
    }
}

TEST(EventsStoreTest, ANewEventOutsideTheWindowCountsOnceHoweverOftenItIsNamed)
{
    Fixture f;
    f.server.events = eventsBack(200);
    f.load();
    test::awaitVoid(f.store->jump("2025-01-15"));
    ASSERT_TRUE(f.store->hasNewer());
    ASSERT_EQ(f.store->totalCount(), 200);

    // Saved here: the editor's result and the app's own change notice both name it.
    EventDTO fresh = makeEvent("fresh", "2025-03-31", "23:00:00");
    f.store->upsert(fresh);
    fresh.subject = "Fresh, as the notice tells it";
    f.store->upsert(fresh);
    EXPECT_EQ(f.store->totalCount(), 201);
    EXPECT_FALSE(f.store->event("fresh")); // on a newer page than the window holds

    // Another new event still counts, and a delete of the first lowers the count once.
    f.store->upsert(makeEvent("other", "2024-01-01"));
    EXPECT_EQ(f.store->totalCount(), 202);
    f.store->remove({ "fresh" });
    f.store->remove({ "fresh" });
    EXPECT_EQ(f.store->totalCount(), 200);

    // After the service's own count, a notice naming the event counts it anew.
    test::awaitVoid(f.store->jump("2025-01-15"));
    f.store->upsert(makeEvent("later", "2025-03-31", "23:30:00"));
    EXPECT_EQ(f.store->totalCount(), 201);

    // Under an account filter the event counted here is taken off when it goes.
    Fixture g;
    g.server.events = eventsBack(200, "A");
    g.store->setAccountFilter({ "A" });
    g.load();
    test::awaitVoid(g.store->jump("2025-01-15"));
    g.store->upsert(makeEvent("fresh", "2025-03-31", "23:00:00", -1, "A"));
    g.store->upsert(makeEvent("fresh", "2025-03-31", "23:00:00", -1, "A"));
    EXPECT_EQ(g.store->totalCount(), 201);
    g.store->remove({ "fresh" });
    EXPECT_EQ(g.store->totalCount(), 200);
}

namespace {

/// Seven events a day from 2025-01-01 on, one day of 23, and amounts that tell
/// every event apart; pages of ten cut most days.
QList<EventDTO> sevenADay()
{
    QList<EventDTO> out;
    int n = 0;
    for (int d = 0; d < 12; ++d) {
        const QString day = QDate(2025, 1, 1).addDays(d).toString(Qt::ISODate);
        for (int i = 0; i < (d == 6 ? 23 : 7); ++i, ++n)
            out.append(makeEvent(QStringLiteral("d%1-%2").arg(d).arg(i, 2, 10, QLatin1Char('0')), day,
                QStringLiteral("%1:%2:00")
                    .arg(8 + i / 6, 2, 10, QLatin1Char('0'))
                    .arg(i * 7 % 60, 2, 10, QLatin1Char('0')),
                -(1.25 * n + 0.5)));
    }
    return out;
}

QList<EventDTO> onDay(const QList<EventDTO>& events, const QString& day)
{
    QList<EventDTO> out;
    for (const auto& e : events) {
        if (e.forDate == day)
            out.append(e);
    }
    return out;
}

} // namespace

TEST(EventsStoreTest, AnAnchoredWindowShowsItsEdgeDaysWhole)
{
    struct Case {
        const char* what;
        std::function<QCoro::Task<>(EventsStore&)> anchor;
        QString day; ///< shown, and whole
    };
    const QList<Case> cases {
        { "a jump to a day cut at the newer edge", [](EventsStore& s) { return s.jump("2025-01-03"); }, "2025-01-03" },
        { "a jump whose page starts inside the day before", [](EventsStore& s) { return s.jump("2025-01-03"); },
            "2025-01-02" },
        { "a jump to a day longer than two pages", [](EventsStore& s) { return s.jump("2025-01-07"); }, "2025-01-07" },
        { "a focus on an event", [](EventsStore& s) { return s.focus("d4-01", "2025-01-05"); }, "2025-01-05" },
    };
    const QList<EventDTO> all = sevenADay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(10);
        f.server.events = all;
        f.load();
        test::awaitVoid(c.anchor(*f.store));
        ASSERT_FALSE(f.store->error().has_value());
        EXPECT_TRUE(f.store->hasNewer());
        EXPECT_TRUE(f.store->hasOlder());
        ASSERT_TRUE(f.store->tableRowIndexOfDay(c.day).has_value());
        // Every day shown holds the service's whole day, so its header's figures are the day's.
        for (const auto& section : f.store->sections()) {
            SCOPED_TRACE(section.day.toStdString());
            QList<EventDTO> shownEvents;
            for (int slot : section.events)
                shownEvents.append(f.store->eventAt(slot));
            const auto total = [](const QList<EventDTO>& events) {
                return DayTotals::of(
                    events, QString("EUR"), [](double a, const QString&) { return a; },
                    [](const QString& u) { return u; });
            };
            const DayTotals shown = total(shownEvents);
            const DayTotals truth = total(onDay(all, section.day));
            EXPECT_EQ(shown.count, truth.count);
            EXPECT_DOUBLE_EQ(shown.net, truth.net);
        }
        // Paging on adds each event once.
        test::awaitVoid(f.store->loadNewer());
        test::awaitVoid(f.store->loadOlder());
        EXPECT_EQ(f.store->visibleCount(), int(f.store->loadedEvents().size()));
        QSet<QString> ids;
        for (const auto& e : f.store->loadedEvents())
            ids.insert(e.id);
        EXPECT_EQ(ids.size(), f.store->loadedEvents().size());
    }

    // A load completes the day its newest page cuts (page 9 starts inside
    // 2025-01-11); a resync keeps the anchored days whole.
    Fixture f(10);
    f.server.events = all;
    f.load();
    EXPECT_EQ(f.server.paths.size(), 3);
    EXPECT_EQ(onDay(f.store->loadedEvents(), "2025-01-11").size(), 7);
    EXPECT_TRUE(f.store->hasOlder());
    test::awaitVoid(f.store->jump("2025-01-03"));
    const qsizetype shownBefore = f.store->visibleCount();
    test::awaitVoid(f.store->resyncWindow());
    EXPECT_EQ(f.store->visibleCount(), shownBefore);
    EXPECT_EQ(onDay(f.store->loadedEvents(), "2025-01-03").size(), 7);
}

namespace {

/// A receipt of `count` events saved at once by another member: the newest
/// day, later than every event before it, amounts that tell each apart.
QList<EventDTO> receiptBurst(int count)
{
    QList<EventDTO> out;
    for (int i = 0; i < count; ++i) {
        EventDTO e = makeEvent(QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("2025-03-31"),
            QStringLiteral("20:%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
            -(0.25 * i + 1.01));
        e.receiptScanId = QStringLiteral("scan-burst");
        out.append(e);
    }
    return out;
}

/// The burst's notices as the live channel hands them on: the first ten one
/// by one (the tenth fetched late, after the resync), the eleventh turned into
/// a resync, the next ten one by one, and the rest of a longer burst held back
/// for one closing resync. The notices after the resync name events its count
/// already holds, so the count stays the service's.
void deliverBurst(EventsStore& store, const FakeEventsServer& server, const QList<EventDTO>& burst)
{
    const int n = int(burst.size());
    if (n <= 10) {
        for (const EventDTO& e : burst)
            store.upsert(e);
        return;
    }
    for (int i = 0; i < 9; ++i)
        store.upsert(burst[i]);
    test::awaitVoid(store.resyncWindow());
    store.upsert(burst[9]);
    for (int i = 11; i < std::min(n, 21); ++i)
        store.upsert(burst[i]);
    QCoreApplication::processEvents();
    EXPECT_EQ(store.totalCount(), server.events.size()) << "after the notices that followed the resync";
    if (n >= 22)
        test::awaitVoid(store.resyncWindow());
}

} // namespace

// Another member's burst of new events while the list shows the newest page,
// or a page anchored on older days, one page wide or forty-five: paging newer
// afterwards reaches each new event once, the count is the service's, and the
// receipt's total is whole. Once a resync has run, every day shown is the
// service's whole day, as the same pages fetched afresh by a jump show it,
// also the days cut at the window's edges. So it is after a fresh load (a
// reload, or a save while paged back) whose newest day, the burst's, is
// longer than the newest page.
TEST(EventsStoreTest, EveryEventOfABurstIsReachedOnceByPagingNewer)
{
    struct Window {
        int pages;
        int pageSize; ///< the long window's pages are small, so that its case stays quick
    };
    for (const Window window : { Window { 1, 50 }, Window { 45, 10 } }) {
        // Where the list stands, and whether the burst comes in through its
        // notices or by a fresh load.
        for (const auto& [anchored, reloaded] : { std::pair { false, false }, std::pair { true, false },
                 std::pair { false, true }, std::pair { true, true } }) {
            // In fiftieths of a page; an odd number of rows on the last page
            // cuts a day at the window's older edge.
            for (const int onLastPage : { 0, 14, 15, 46, 50 }) {
                for (const int fresh : { 1, 11, 30, 60, 500 }) {
                    // The long window is the receipt's case: its resyncs fetch
                    // 45 pages, so it takes the bursts of 30 and 500 alone,
                    // with and without a day cut at its older edge, through
                    // their notices; a load starts from the newest page
                    // whatever the window was.
                    if (window.pages > 1
                        && ((fresh != 30 && fresh != 500) || (onLastPage != 14 && onLastPage != 15) || reloaded))
                        continue;
                    const int rows = onLastPage * window.pageSize / 50;
                    SCOPED_TRACE(QStringLiteral("%1 window of %2 pages, %3 rows on the last page, %4 new events%5")
                                     .arg(anchored ? "anchored" : "newest")
                                     .arg(window.pages)
                                     .arg(rows)
                                     .arg(fresh)
                                     .arg(reloaded ? ", loaded afresh" : "")
                                     .toStdString());
                    Fixture f(window.pageSize);
                    // Without older days the newest window starts from an empty group.
                    const int before
                        = anchored || rows > 0 || window.pages > 1 ? window.pageSize * (window.pages + 1) + rows : 0;
                    f.server.events = eventsBack(before);
                    f.load();
                    if (anchored)
                        test::awaitVoid(f.store->jump(f.server.events.first().forDate));
                    for (int page = 1; page < window.pages; ++page)
                        test::awaitVoid(anchored ? f.store->loadNewer() : f.store->loadOlder());
                    EXPECT_EQ(f.store->hasNewer(), anchored);
                    const QList<EventDTO> burst = receiptBurst(fresh);
                    f.server.events += burst;
                    const auto everyDayWhole = [&f] {
                        for (const auto& section : f.store->sections()) {
                            QStringList shownIDs;
                            for (int slot : section.events)
                                shownIDs.append(f.store->eventAt(slot).id);
                            QStringList whole;
                            for (const EventDTO& e : onDay(f.server.events, section.day))
                                whole.append(e.id);
                            shownIDs.sort();
                            whole.sort();
                            if (shownIDs != whole) {
                                ADD_FAILURE() << section.day.toStdString() << " shows " << shownIDs.size() << " of "
                                              << whole.size();
                                return false;
                            }
                        }
                        return true;
                    };
                    if (reloaded) {
                        f.load();
                        const auto newestPage = (f.server.events.size() - 1) % window.pageSize + 1;
                        ASSERT_EQ(f.store->hasOlder(), f.server.events.size() > window.pageSize);
                        // The newest day, the burst's, is longer than the newest
                        // page in most cases here: the load shows it whole.
                        if (onDay(f.server.events, burst.first().forDate).size() > newestPage) {
                            ASSERT_GT(f.store->visibleCount(), newestPage);
                        }
                        ASSERT_TRUE(everyDayWhole());
                        // Paging older from there adds each event once.
                        test::awaitVoid(f.store->loadOlder());
                        QSet<QString> held;
                        for (const EventDTO& e : f.store->loadedEvents())
                            held.insert(e.id);
                        EXPECT_EQ(held.size(), f.store->loadedEvents().size());
                        EXPECT_EQ(f.store->visibleCount(), f.store->loadedEvents().size());
                    } else {
                        deliverBurst(*f.store, f.server, burst);
                    }
                    EXPECT_EQ(f.store->error(), std::nullopt);
                    if (fresh > 10 && !reloaded) {
                        ASSERT_TRUE(everyDayWhole());
                    }

                    for (int page = 0; page < 100 && f.store->hasNewer(); ++page)
                        test::awaitVoid(f.store->loadNewer());
                    EXPECT_FALSE(f.store->hasNewer());
                    EXPECT_EQ(f.store->totalCount(), f.server.events.size());
                    QHash<QString, int> times;
                    for (const EventDTO& e : f.store->loadedEvents())
                        ++times[e.id];
                    int reachedOnce = 0;
                    for (const EventDTO& e : burst)
                        reachedOnce += times.value(e.id) == 1 && f.store->tableRowIndex(e.id) ? 1 : 0;
                    EXPECT_EQ(reachedOnce, fresh);
                    if (fresh < 2)
                        continue;
                    const std::optional<ReceiptRun> run = f.store->receiptRun(burst.first().id);
                    EXPECT_TRUE(run.has_value());
                    if (!run)
                        continue;
                    EXPECT_EQ(run->eventIDs.size(), fresh);
                    QList<ReceiptFooter::Item> items;
                    for (const QString& id : run->eventIDs)
                        items.append({ f.store->event(id)->amount, QStringLiteral("EUR") });
                    double sum = 0;
                    for (const EventDTO& e : burst)
                        sum += e.amount;
                    const auto footer = ReceiptFooter::of(
                        items, QStringLiteral("EUR"), [](double a, const std::optional<QString>&) { return a; });
                    EXPECT_NEAR(footer.total.value_or(0), sum, 1e-6);
                }
            }
        }
    }
}

// A window fetched again is held as one block of events. When the store
// renumbers its events (after enough of them left), that block stays where it
// is rather than being copied event by event, and every look-up and row reads
// the same events as before.
TEST(EventsStoreTest, RenumberingKeepsAWindowFetchedAgainInPlace)
{
    Fixture f;
    f.server.events = eventsBack(1100);
    f.load();
    while (f.store->hasOlder())
        test::awaitVoid(f.store->loadOlder());
    test::awaitVoid(f.store->resyncWindow());
    ASSERT_EQ(f.store->loadedEvents().size(), 1100);
    QHash<QString, const EventDTO*> held;
    for (const EventDTO& e : f.store->loadedEvents())
        held.insert(e.id, f.store->event(e.id));
    const auto rowsBefore = shown(*f.store);

    // One event more and then gone: the events that left now outnumber those
    // held, and the store renumbers them.
    f.store->upsert(makeEvent("brief", "2025-03-31", "23:00:00"));
    f.store->remove({ "brief" });

    EXPECT_EQ(shown(*f.store), rowsBefore);
    EXPECT_EQ(shown(*f.store), regrouped(*f.store));
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        ASSERT_EQ(f.store->event(it.key()), it.value()) << it.key().toStdString();
}
