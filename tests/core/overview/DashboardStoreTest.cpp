/*
 * Checks DashboardStore against a signed-in service with canned replies. The fixture fixes the
 * store's clock in March 2026, and the tests load, step through months and apply live broadcasts,
 * then look at the requests sent and the state left behind. Loads are asynchronous, so several
 * tests delay a reply and act before it arrives, to show which answer the store keeps. A
 * successful load also refreshes the pending invitations held by the service.
 */
#include "core/overview/DashboardStore.h"
#include "support/SignedInService.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using test::awaitVoid;
using test::waitUntil;

namespace {

const QByteArray home = R"({"groupName":"Home","period":"March 2026","totalEventCount":4,"baseCurrency":"EUR"})";

// Holds a reply back so that a test can act while the request is still out.
CannedReply delayed(CannedReply reply, int ms)
{
    reply.delayMs = ms;
    return reply;
}

class DashboardStoreTest : public ::testing::Test {
protected:
    DashboardStoreTest()
    {
        // The route and the clock are set before any test body runs. 14 March 2026 makes March the
        // current month, and QTimeZone takes seconds, so 3600 is one hour east, sent as 60
        // minutes.
        service.routes["GET /users/u1/dashboard"] = json(200, home);
        store.setNow([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 0), QTimeZone(3600)); });
    }

    // Must stay declared before the store: the store's initialiser takes pointers from the
    // service, and members are destroyed in reverse order, so the store goes first.
    SignedInService service;
    DashboardStore store { service.session.get(), APIClient::shared(), service.invitations.get() };
};

} // namespace

TEST_F(DashboardStoreTest, RequestCarriesGroupMonthAndOffset)
{
    awaitVoid(store.load());
    ASSERT_TRUE(store.dashboard());
    EXPECT_EQ(store.dashboard()->groupName, "Home");
    EXPECT_FALSE(store.isLoading());
    EXPECT_FALSE(store.error());
    const auto sent = service.last("GET /users/u1/dashboard");
    ASSERT_TRUE(sent);
    // The user is part of the path, while group, month and offset go in the query. Neither the
    // query nor the task key pads the month with a zero.
    EXPECT_EQ(sent->target, "/users/u1/dashboard?groupId=g1&year=2026&month=3&tzOffsetMinutes=60");
    EXPECT_EQ(store.taskKey(), "g1-2026-3");
}

TEST_F(DashboardStoreTest, OffsetsInMinutesEastOfGreenwich)
{
    const struct {
        int minutes;
        int expected;
    } cases[] = { { 330, 330 }, { -210, -210 }, { 345, 345 }, { 0, 0 } };
    for (const auto& c : cases) {
        // Minutes become seconds for QTimeZone: 330 * 60 = 19800 must come back as 330. The other
        // cases cover a negative offset, one with a quarter hour, and zero.
        const QDateTime now(QDate(2026, 7, 1), QTime(12, 0), QTimeZone(c.minutes * 60));
        EXPECT_EQ(DashboardStore::offsetMinutes(now), c.expected);
    }
    // Ids are percent-encoded, or the slash in "u/1" would add a path segment and the "&" in "g&x"
    // would start a new query parameter.
    EXPECT_EQ(DashboardStore::path("u/1", "g&x", { 2026, 1 }, -210),
        "/users/u%2F1/dashboard?groupId=g%26x&year=2026&month=1&tzOffsetMinutes=-210");
}

TEST_F(DashboardStoreTest, SteppingCarriesIntoTheYear)
{
    store.setMonth({ 2026, 1 });
    // January less one must become December of the year before, not month 0; the request sent
    // below carries the same pair.
    store.step(-1);
    EXPECT_EQ(store.month(), (DashboardStore::YearMonth { 2025, 12 }));
    EXPECT_EQ(store.monthTitle(QLocale(QLocale::English, QLocale::UnitedStates)), "December 2025");
    awaitVoid(store.load());
    EXPECT_EQ(service.last("GET /users/u1/dashboard")->target,
        "/users/u1/dashboard?groupId=g1&year=2025&month=12&tzOffsetMinutes=60");
    store.step(1);
    EXPECT_EQ(store.month(), (DashboardStore::YearMonth { 2026, 1 }));
    EXPECT_FALSE(store.isCurrentMonth());
    // January plus two is March 2026, the month of the fixture's clock, so it counts as current
    // again.
    store.step(2);
    EXPECT_TRUE(store.isCurrentMonth());
}

TEST_F(DashboardStoreTest, NoUserOrGroupSendsNothing)
{
    const int before = service.count("GET /users/u1/dashboard");
    // A load without a user, without a group or with an empty group id ends quietly: no request,
    // no error and no loading state left on.
    awaitVoid(store.load(std::nullopt, QStringLiteral("g1")));
    awaitVoid(store.load(QStringLiteral("u1"), std::nullopt));
    awaitVoid(store.load(QStringLiteral("u1"), QString()));
    EXPECT_EQ(service.count("GET /users/u1/dashboard"), before);
    EXPECT_FALSE(store.isLoading());
    EXPECT_FALSE(store.error());
    EXPECT_FALSE(store.dashboard());
}

TEST_F(DashboardStoreTest, FailureKeepsTheDashboardAndTheNextLoadClearsIt)
{
    awaitVoid(store.load());
    // The error shown is the reply's "message", not its "error" code. The dashboard loaded before
    // must stay visible beside it until a later load succeeds.
    service.routes["GET /users/u1/dashboard"] = json(500, R"({"error":"boom","message":"Overview is down"})");
    awaitVoid(store.load());
    ASSERT_TRUE(store.dashboard());
    EXPECT_EQ(store.error(), std::optional<QString>("Overview is down"));
    EXPECT_FALSE(store.isLoading());
    service.routes["GET /users/u1/dashboard"] = json(200, home);
    awaitVoid(store.load());
    EXPECT_FALSE(store.error());
}

TEST_F(DashboardStoreTest, ReplyForAMonthNoLongerShownIsDropped)
{
    service.routes["GET /users/u1/dashboard"] = delayed(json(200, home), 300);
    // The load has already begun when the call returns, so isLoading is true before anything is
    // awaited. The reply takes 300 ms, which leaves time to step to February.
    auto running = store.load();
    EXPECT_TRUE(store.isLoading());
    store.step(-1); // the user moves on before the reply
    // The task is moved because it can't be copied. When it ends, March's reply is ignored without
    // an error, but the loading state must still be cleared.
    awaitVoid(std::move(running));
    EXPECT_FALSE(store.dashboard());
    EXPECT_FALSE(store.error());
    EXPECT_FALSE(store.isLoading());
}

TEST_F(DashboardStoreTest, AnEarlierLoadOfTheSameMonthEndingLastIsDropped)
{
    service.routes["GET /users/u1/dashboard"] = delayed(json(200, home), 300);
    auto earlier = store.load();
    // The first request must have reached the service before the route is changed, or it would
    // pick up the new reply as well.
    ASSERT_TRUE(waitUntil([this] { return service.count("GET /users/u1/dashboard") == 1; }));
    // A change reloads the month while the first answer is still out; the
    // newer answer comes first.
    QByteArray changed = home;
    changed.replace("\"Home\"", "\"Home after the change\"");
    service.routes["GET /users/u1/dashboard"] = json(200, changed);
    awaitVoid(store.load());
    // The earlier load ends last and is for the same month, so comparing months can't tell it is
    // stale; the store has to know which load is the newer one.
    awaitVoid(std::move(earlier));
    ASSERT_TRUE(store.dashboard());
    EXPECT_EQ(store.dashboard()->groupName, "Home after the change");
    EXPECT_FALSE(store.isLoading());
}

TEST_F(DashboardStoreTest, SuccessRefreshesTheInvitations)
{
    service.routes["GET /invitations/pending"] = json(200,
        R"([{"id":"i1","groupId":"g9","groupName":"Trip","inviteeEmail":"ada@example.com","role":"observer","status":"pending"}])");
    // The invitations are fetched again on each of these loads and replace the list held before:
    // one entry first, then none.
    awaitVoid(store.load());
    EXPECT_EQ(service.invitations->pending().size(), 1);
    service.routes["GET /invitations/pending"] = json(200, "[]");
    awaitVoid(store.load());
    EXPECT_TRUE(service.invitations->pending().isEmpty());
}

TEST_F(DashboardStoreTest, LiveKindsThatReload)
{
    const struct {
        DomainEventType type;
        bool reloads;
    } cases[] = {
        { DomainEventType::EventCreated, true },
        { DomainEventType::EventUpdated, true },
        { DomainEventType::EventDeleted, true },
        { DomainEventType::AccountChanged, true },
        { DomainEventType::LimitChanged, true },
        { DomainEventType::Resync, true },
        { DomainEventType::TagChanged, false },
        { DomainEventType::GroupChanged, false },
        { DomainEventType::Notification, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DashboardStore::reloadsOn(c.type), c.reloads) << enumRawText(c.type).toStdString();

    DomainBroadcast other;
    other.type = DomainEventType::EventCreated;
    other.groupId = QStringLiteral("g2"); // another group still reloads the one shown
    // Counts are taken relative to this one, since reloads started by apply run in the background
    // and have to be waited for.
    const int before = service.count("GET /users/u1/dashboard");
    store.apply(other);
    EXPECT_TRUE(waitUntil([&] { return service.count("GET /users/u1/dashboard") == before + 1; }));
    other.type = DomainEventType::TagChanged;
    store.apply(other);
    EXPECT_TRUE(waitUntil([&] { return !store.isLoading(); }));
    EXPECT_EQ(service.count("GET /users/u1/dashboard"), before + 1);

    // A burst of account changes while a reload runs shares one more reload.
    service.routes["GET /users/u1/dashboard"] = delayed(json(200, home), 200);
    // The first change starts a reload that takes 200 ms. The other five arrive while it runs and
    // together ask for one more, so the count goes from before + 1 to before + 3, not to before +
    // 7.
    other.type = DomainEventType::AccountChanged;
    for (int i = 0; i < 6; ++i)
        store.apply(other);
    EXPECT_TRUE(
        waitUntil([&] { return service.count("GET /users/u1/dashboard") >= before + 3 && !store.isLoading(); }));
    test::pause(400); // a further reload would have asked by now
    EXPECT_EQ(service.count("GET /users/u1/dashboard"), before + 3);
}

TEST_F(DashboardStoreTest, LoadsOnlyWhenTheKeyChanges)
{
    store.loadIfKeyChanged();
    ASSERT_TRUE(waitUntil([&] { return store.dashboard().has_value() && !store.isLoading(); }));
    // The key is unchanged, so nothing is sent and the count stays at 1. Stepping to another month
    // changes the key and allows the second request.
    store.loadIfKeyChanged();
    EXPECT_EQ(service.count("GET /users/u1/dashboard"), 1);
    store.step(-1);
    store.loadIfKeyChanged();
    EXPECT_TRUE(waitUntil([&] { return service.count("GET /users/u1/dashboard") == 2; }));
}
