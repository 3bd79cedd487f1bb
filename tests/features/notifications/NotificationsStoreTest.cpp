/*
 * Drives a NotificationsStore against a fake service and a fake notification center, and checks
 * the list, the unseen count, paging and banners after each step. Both fakes log their calls as
 * text such as "page:1:30", so the tests can assert what was asked for and in which order. Setting
 * service.hold keeps replies back until release(), which lets a test look at the store while a
 * request is under way. Methods that return a task are awaited; apply() starts its work without
 * one, so those tests wait for the state to settle.
 */
#include "features/Notifications/NotificationsStore.h"
#include "NotificationFakes.h"
#include "SignedInSession.h"
#include "features/Notifications/SystemNotifier.h"
#include "support/AwaitTask.h"
#include "support/Navigator.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::awaitVoid;
using pennafor::test::pause;
using pennafor::test::waitUntil;

namespace {

QStringList ids(const QList<NotificationDTO>& list)
{
    QStringList out;
    for (const auto& n : list)
        out << n.id;
    return out;
}

// The order of the fields matters: the notifier is built from the center and the navigator, and
// the store from the service and the notifier. Members are destroyed in reverse, so the store goes
// before what it was given.
class NotificationsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.signInAs(QStringLiteral("u1"));
        notifier.setSession(&session);
        notifier.setIsAppActive([] { return false; });
        // QSettings outlives a single test. Without this, a watermark saved by one test would
        // still be there for the next one that signs in as u1.
        QSettings().remove(SystemNotifier::watermarkKey(QStringLiteral("u1")));
    }
    /// Pages of `sizes[index]` notifications, ids "p<index>-<i>".
    void pagesOf(QList<int> sizes)
    {
        // QList::value gives 0 for an index past the end, so pages beyond the listed sizes are
        // empty and need no entry.
        service.pageReply
            = [sizes](qint64 index) { return notices(sizes.value(index), QStringLiteral("p%1-").arg(index)); };
    }

    FakeNotificationsService service;
    FakeCenter center;
    Navigator navigator;
    SignedInSession session;
    SystemNotifier notifier { &center, &navigator };
    NotificationsStore store { service, &notifier };
};

TEST_F(NotificationsStoreTest, PagingMovesOnlyAfterFullPages)
{
    struct Row {
        int firstPage;
        bool hasMore;
        qint64 nextIndex;
    };
    // A page is full at 30. The index moves to 1 even after a short or empty page, so it is
    // hasMore, not the index, that stops the next request.
    for (const Row& row : { Row { 30, true, 1 }, Row { 29, false, 1 }, Row { 0, false, 1 } }) {
        SCOPED_TRACE(row.firstPage);
        pagesOf({ row.firstPage, 5 });
        service.calls.clear();
        awaitVoid(store.loadFirstPage());
        EXPECT_EQ(store.notifications().size(), row.firstPage);
        EXPECT_EQ(store.hasMore(), row.hasMore);
        EXPECT_EQ(store.pageIndex(), row.nextIndex);
        awaitVoid(store.loadMore());
        // After 30 the second call goes out and brings 5 more, 35 in total, and that short page
        // ends the paging. After 29 or 0 loadMore sends nothing, so the count of calls stays at 1.
        EXPECT_EQ(service.calls.size(), row.hasMore ? 2 : 1) << service.calls.join(' ').toStdString();
        if (row.hasMore) {
            EXPECT_EQ(service.calls.last(), QStringLiteral("page:1:30"));
            EXPECT_EQ(store.notifications().size(), 35);
            EXPECT_FALSE(store.hasMore());
        }
    }
}

TEST_F(NotificationsStoreTest, FailedPageKeepsTheIndexAndSetsTheError)
{
    pagesOf({ 30 });
    awaitVoid(store.loadFirstPage());
    // The failure comes as an exception from the service. The store has to catch it and show its
    // message, keep the 30 notifications and leave the loading state, or no further page could be
    // asked for.
    service.pageReply = [](qint64) -> QList<NotificationDTO> { throw APIError(503, std::nullopt, "Try later"); };
    awaitVoid(store.loadMore());
    EXPECT_EQ(store.error(), QStringLiteral("Try later"));
    EXPECT_EQ(store.pageIndex(), 1);
    EXPECT_TRUE(store.hasMore());
    EXPECT_FALSE(store.isLoading());
    EXPECT_EQ(store.notifications().size(), 30);
    // Page 1 is asked for again, not page 2. Had the index moved on the failure, these two
    // notifications would have been skipped.
    pagesOf({ 30, 2 });
    awaitVoid(store.loadMore());
    EXPECT_EQ(service.calls.last(), QStringLiteral("page:1:30"));
    EXPECT_EQ(store.notifications().size(), 32);
}

TEST_F(NotificationsStoreTest, MarkSeenClearsAtOnceThenTakesTheServiceCount)
{
    awaitVoid(store.markSeen());
    EXPECT_TRUE(service.calls.isEmpty()) << "nothing is sent for an empty list";

    struct Row {
        bool markFails;
        bool countFails;
        qint64 countReply;
        qint64 shown;
        bool bannersRemoved;
    };
    // The count shown comes from the service whenever it answers, even if marking failed (3). If
    // the count fails too, a successful mark leaves 0, while a failed one brings back the earlier
    // 5. Banners go only when marking succeeded, and neither failure sets the error.
    for (const Row& row : { Row { false, false, 2, 2, true }, Row { false, true, 0, 0, true },
             Row { true, false, 3, 3, false }, Row { true, true, 0, 5, false } }) {
        pagesOf({ 3 });
        service.countReply = [] { return qint64(5); };
        awaitVoid(store.loadFirstPage());
        awaitVoid(store.refreshCount());
        ASSERT_EQ(store.unseenCount(), 5);
        center.calls.clear();
        service.calls.clear();
        service.markSeenFails = row.markFails;
        service.countReply = [row] { return row.countFails ? FakeNotificationsService::fails() : row.countReply; };
        // With the replies held, the count can be read between the call and its answer. Otherwise
        // the immediate 0 could not be told from the final value.
        service.hold = true;
        auto marking = store.markSeen();
        EXPECT_EQ(store.unseenCount(), 0) << "the badge clears at once";
        service.release();
        awaitVoid(std::move(marking));
        // One id stands for the whole list: the store sends that of its first notification.
        EXPECT_EQ(service.calls.first(), QStringLiteral("markSeen:p0-0"));
        EXPECT_EQ(store.unseenCount(), row.shown);
        EXPECT_EQ(center.calls.contains(QStringLiteral("removeAll")), row.bannersRemoved);
        EXPECT_EQ(store.error(), std::nullopt);
    }
}

TEST_F(NotificationsStoreTest, DismissRemovesEveryCopyAndRereadsTheCount)
{
    // The id "a" comes twice, as can happen when pages overlap. Dismissing it has to take out both
    // copies, or the row would seem to stay.
    service.pageReply = [](qint64) { return QList<NotificationDTO> { notice("a"), notice("b"), notice("a") }; };
    awaitVoid(store.loadFirstPage());
    service.countReply = [] { return qint64(4); };
    awaitVoid(store.refreshCount());
    // The count is 4 before and after, so a store that simply subtracted one would show 3 and
    // fail.
    service.countReply = [] { return qint64(4); }; // the dismissed one had been seen
    awaitVoid(store.dismiss(notice("a")));
    EXPECT_EQ(ids(store.notifications()), QStringList { "b" });
    EXPECT_TRUE(center.calls.contains(QStringLiteral("remove:a")));
    EXPECT_EQ(store.unseenCount(), 4);

    service.dismissFails = true;
    awaitVoid(store.dismiss(notice("b")));
    EXPECT_EQ(ids(store.notifications()), QStringList { "b" });
    EXPECT_EQ(store.error(), QStringLiteral("Server down"));
}

TEST_F(NotificationsStoreTest, DismissAllEndsPagingUntilARestart)
{
    pagesOf({ 30, 30 });
    awaitVoid(store.loadFirstPage());
    awaitVoid(store.dismissAll());
    EXPECT_TRUE(store.notifications().isEmpty());
    EXPECT_EQ(store.unseenCount(), 0);
    service.calls.clear();
    // The first page was full, so without dismissAll this would fetch page 1 and fill the emptied
    // list again.
    awaitVoid(store.loadMore());
    EXPECT_TRUE(service.calls.isEmpty());
    awaitVoid(store.loadFirstPage());
    EXPECT_EQ(service.calls, QStringList { "page:0:30" });

    // When the service refuses, the 30 notifications are still listed afterwards and the error
    // tells why.
    service.dismissAllFails = true;
    awaitVoid(store.dismissAll());
    EXPECT_EQ(store.notifications().size(), 30);
    EXPECT_EQ(store.error(), QStringLiteral("Server down"));
}

TEST_F(NotificationsStoreTest, StalePageAfterResetOrRestartIsDropped)
{
    // A page that a reset overtook is neither shown nor considered for banners.
    QSettings().setValue(SystemNotifier::watermarkKey("u1"), "2020-01-01T00:00:00.000Z");
    // The date lies after the stored watermark, so if this page reached the notifier it would
    // count as new and leave a trace in the center or in the settings.
    service.pageReply = [](qint64) { return QList<NotificationDTO> { notice("old", 100, "2030-01-01T00:00:00Z") }; };
    service.hold = true;
    auto loading = store.loadFirstPage();
    store.reset();
    service.release();
    awaitVoid(std::move(loading));
    EXPECT_TRUE(store.notifications().isEmpty());
    EXPECT_FALSE(store.isLoading());
    EXPECT_EQ(store.pageIndex(), 0);
    EXPECT_TRUE(center.calls.isEmpty()) << center.calls.join(' ').toStdString();
    EXPECT_EQ(QSettings().value(SystemNotifier::watermarkKey("u1")).toString(), "2020-01-01T00:00:00.000Z");

    // A restart does not wait behind the earlier request; only its own reply lands.
    int call = 0;
    // The counter names replies in the order they are produced: r0 for the first load and r1 for
    // the second. The ids in the list therefore tell whose reply was kept.
    service.pageReply = [&call](qint64) { return notices(2, QStringLiteral("r%1-").arg(call++)); };
    service.hold = true;
    auto first = store.loadFirstPage();
    auto second = store.loadFirstPage();
    // Three requests: the one overtaken by the reset, and these two. The second went out while the
    // first was still held.
    EXPECT_EQ(service.calls.count(QStringLiteral("page:0:30")), 3);
    service.release();
    awaitVoid(std::move(first));
    awaitVoid(std::move(second));
    EXPECT_EQ(ids(store.notifications()), (QStringList { "r1-0", "r1-1" }));
    // Two replies arrived, but the index is 1, so the dropped one did not count as a page.
    EXPECT_EQ(store.pageIndex(), 1);
}

TEST_F(NotificationsStoreTest, OnlyTheFirstPageReachesTheNotifier)
{
    QSettings().setValue(SystemNotifier::watermarkKey("u1"), "2020-01-01T00:00:00.000Z");
    service.pageReply = [](qint64 index) {
        QList<NotificationDTO> page;
        // Thirty per page keeps hasMore true for the second load. Page 0 has no dates and so
        // cannot move the watermark itself; page 1 is dated 2031, padded to two digits, so 7 gives
        // "2031-01-01T00:00:07Z".
        for (int i = 0; i < 30; ++i)
            page.append(notice(QStringLiteral("p%1-%2").arg(index).arg(i), 100,
                index == 0 ? QString() : QStringLiteral("2031-01-01T00:00:%1Z").arg(i, 2, 10, QLatin1Char('0'))));
        return page;
    };
    awaitVoid(store.loadFirstPage());
    awaitVoid(store.loadMore());
    // Page 1 holds dated, fresh notifications; it never moves the watermark.
    EXPECT_EQ(QSettings().value(SystemNotifier::watermarkKey("u1")).toString(), "2020-01-01T00:00:00.000Z");
}

TEST_F(NotificationsStoreTest, BroadcastKinds)
{
    pagesOf({ 30, 30, 3 });
    awaitVoid(store.loadFirstPage());
    awaitVoid(store.loadMore());
    awaitVoid(store.loadMore());
    ASSERT_EQ(store.notifications().size(), 63);

    service.calls.clear();
    service.countReply = [] { return qint64(7); };
    store.apply({ DomainEventType::Notification, {}, QStringLiteral("x"), {}, {} });
    // A new notification starts again from page 0, so the 63 loaded ones shrink to the first 30.
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading() && store.notifications().size() == 30; }));
    EXPECT_EQ(service.calls, (QStringList { "count", "page:0:30" }));
    EXPECT_EQ(store.unseenCount(), 7);

    center.calls.clear();
    // The id is not in the loaded list, yet it is remembered and its banner removed.
    store.apply({ DomainEventType::NotificationSynced, {}, QStringLiteral("elsewhere"), {}, {} });
    EXPECT_EQ(store.remotelyDismissed(), QSet<QString> { "elsewhere" });
    EXPECT_EQ(center.calls, QStringList { "remove:elsewhere" });
    store.apply({ DomainEventType::NotificationSynced, {}, {}, {}, {} });
    // Without an id the broadcast covers everything loaded: the 30 listed ids join "elsewhere",
    // which makes 31.
    EXPECT_EQ(store.remotelyDismissed().size(), 31);
    EXPECT_TRUE(center.calls.contains("removeAll"));

    service.calls.clear();
    store.apply({ DomainEventType::NotificationSeen, {}, {}, {}, {} });
    EXPECT_EQ(store.unseenCount(), 0);
    EXPECT_TRUE(service.calls.isEmpty());

    QList<NotificationDTO> withSubjects = notices(3);
    withSubjects[0].subjectEntityId = "e1";
    withSubjects[2].subjectEntityId = "e2";
    service.pageReply = [withSubjects](qint64) { return withSubjects; };
    awaitVoid(store.loadFirstPage());
    // The summary banner has no subject. It has to survive the retraction of e1, which should take
    // down n0 alone.
    center.shown = { { "n0", "e1" }, { "pennafor2.summary", std::nullopt } };
    ASSERT_EQ(center.shown.size(), 2);
    center.calls.clear();
    store.apply({ DomainEventType::NotificationRetracted, {}, QStringLiteral("e1"), {}, {} });
    EXPECT_EQ(ids(store.notifications()), (QStringList { "n1", "n2" }));
    ASSERT_TRUE(waitUntil([&] { return center.calls.contains("remove:n0"); }));
    EXPECT_EQ(center.shown.size(), 1) << center.calls.join(" ").toStdString();
    // Two empty optionals compare equal, so a plain comparison would also remove n1, which was
    // given no subject above. A missing subject has to match nothing.
    store.retract(std::nullopt);
    EXPECT_EQ(store.notifications().size(), 2);

    service.calls.clear();
    for (DomainEventType other : { DomainEventType::EventCreated, DomainEventType::TagChanged,
             DomainEventType::AccountChanged, DomainEventType::GroupChanged, DomainEventType::LimitChanged })
        store.apply({ other, {}, QStringLiteral("x"), {}, {} });
    // Lets queued work run first; otherwise a request still waiting in the event loop would go
    // unnoticed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(service.calls.isEmpty());

    store.apply(DomainBroadcast::resync());
    ASSERT_TRUE(waitUntil([&] { return service.calls.size() == 2 && !store.isLoading(); }));
    EXPECT_EQ(service.calls, (QStringList { "count", "page:0:30" }));
}

TEST_F(NotificationsStoreTest, ABurstOfNoticesReadsTheCountAndFirstPageOnceMoreAtMost)
{
    struct Row {
        const char* name;
        DomainEventType first;
        DomainEventType second;
    };
    for (const Row& row : { Row { "notifications", DomainEventType::Notification, DomainEventType::Notification },
             Row { "resyncs", DomainEventType::Resync, DomainEventType::Resync },
             Row { "both", DomainEventType::Notification, DomainEventType::Resync } }) {
        SCOPED_TRACE(row.name);
        qint64 unseen = 0;
        service.countReply = [&unseen] { return unseen; };
        pagesOf({ 30 });
        awaitVoid(store.loadFirstPage());
        service.calls.clear();
        // The first reload waits on the service while the other notices come in.
        service.hold = true;
        for (int i = 0; i < 200; ++i) {
            unseen = i + 1;
            // Even steps send the first kind and odd steps the second, so the "both" row mixes
            // them throughout the burst.
            store.apply({ i % 2 ? row.second : row.first, {}, QStringLiteral("n%1").arg(i), {}, {} });
        }
        service.release();
        // Four calls are two reloads: the one already waiting, and a single one for the 199
        // notices that came in meanwhile. The final count of 200 shows that the second reload read
        // the state after the last notice.
        ASSERT_TRUE(waitUntil([&] { return service.calls.size() >= 4 && !store.isLoading(); }));
        pause(50); // nothing further is asked for
        EXPECT_EQ(service.calls, (QStringList { "count", "page:0:30", "count", "page:0:30" }));
        EXPECT_EQ(store.unseenCount(), 200);
        EXPECT_EQ(store.notifications().size(), 30);
    }
}

TEST_F(NotificationsStoreTest, ResetAndShared)
{
    pagesOf({ 3 });
    awaitVoid(store.loadFirstPage());
    store.apply({ DomainEventType::NotificationSynced, {}, QStringLiteral("x"), {}, {} });
    store.reset();
    EXPECT_TRUE(store.notifications().isEmpty());
    EXPECT_TRUE(store.remotelyDismissed().isEmpty());
    // The page of 3 had ended the paging; a reset opens it again.
    EXPECT_TRUE(store.hasMore());
    EXPECT_EQ(NotificationsStore::shared(), &store);
    FakeNotificationsService other;
    // The store can be built without a notifier, and the latest one built becomes the shared one.
    NotificationsStore second(other, nullptr);
    EXPECT_EQ(NotificationsStore::shared(), &second);
}

} // namespace
