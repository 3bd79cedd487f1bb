/*
 * Drives a MenuBarStore against canned HTTP replies and checks what it exposes: figures,
 * suggestions, error, group and loading flag. The fixture's service looks up a reply by method and
 * path without the query, while the recorded request keeps the full target. Each refresh() gives
 * back a task: a test either awaits it at once, or keeps it, inspects the store while replies are
 * outstanding and awaits it afterwards. The store's clock is pinned, so the date and offset in the
 * dashboard request are predictable.
 */
#include "features/MenuBar/MenuBarStore.h"
#include "support/SignedInService.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using test::awaitVoid;
using test::waitUntil;

namespace {

const QByteArray dashboardG1
    = R"({"spendingToday":-12.5,"spendingThisWeek":-40,"spendingThisMonth":-120,"baseCurrency":"EUR"})";
const QByteArray dashboardG2
    = R"({"spendingToday":-3,"spendingThisWeek":-3,"spendingThisMonth":-3,"baseCurrency":"CHF"})";
const QByteArray suggestionsG1
    = R"([{"subject":"Coffee","amount":-3.5,"transactionAccountId":"a1","tagIds":[],"rating":4}])";

// Changes its own copy of the reply, so one route can be slowed by some milliseconds while others
// answer at once.
CannedReply delayed(CannedReply reply, int ms)
{
    reply.delayMs = ms;
    return reply;
}

class MenuBarStoreTest : public ::testing::Test {
protected:
    MenuBarStoreTest()
    {
        // Success replies for user u1 in group g1. A test changes an answer by assigning the same
        // key again before the refresh that should see it.
        service.routes["GET /users/u1/dashboard"] = json(200, dashboardG1);
        service.routes["GET /groups/g1/subjectSuggestions"] = json(200, suggestionsG1);
        // QTimeZone takes seconds east of UTC, so 3600 appears in the request as
        // tzOffsetMinutes=60, next to year=2026 and month=3.
        store.setNow([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 0), QTimeZone(3600)); });
    }

    int requests(const QByteArray& key) const { return service.count(key); }

    SignedInService service;
    // Declared after the service, so it is built once the service exists and destroyed before it.
    MenuBarStore store { APIClient::shared() };
};

TEST_F(MenuBarStoreTest, WithoutUserOrGroupResetsAndSendsNothing)
{
    // A successful load first, so that the later checks show figures being dropped and not merely
    // absent from the start.
    awaitVoid(store.refresh(QStringLiteral("u1"), QStringLiteral("g1")));
    ASSERT_TRUE(store.dashboard());
    // Taken after the load: an equal count at the end proves that neither incomplete refresh sent
    // a request.
    const auto before = service.server.requests.size();

    awaitVoid(store.refresh(std::nullopt, QStringLiteral("g1")));
    EXPECT_FALSE(store.dashboard());
    EXPECT_TRUE(store.suggestions().isEmpty());
    EXPECT_FALSE(store.suggestionsLoaded());
    EXPECT_FALSE(store.error());
    awaitVoid(store.refresh(QStringLiteral("u1"), std::nullopt));
    EXPECT_FALSE(store.dashboard());
    EXPECT_EQ(service.server.requests.size(), before);
}

TEST_F(MenuBarStoreTest, LoadsFromTheSessionWithQueryInOrder)
{
    awaitVoid(store.refresh(service.session.operator*()));
    ASSERT_TRUE(store.dashboard());
    EXPECT_DOUBLE_EQ(store.dashboard()->spendingToday, -12.5);
    EXPECT_EQ(store.dashboard()->baseCurrency, "EUR");
    ASSERT_EQ(store.suggestions().size(), 1);
    EXPECT_TRUE(store.suggestionsLoaded());
    EXPECT_FALSE(store.isLoading());
    // Found by the key without a query, yet the target still has it, so the comparison also fixes
    // the order of the parameters.
    const auto sent = service.last("GET /users/u1/dashboard");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->target, "/users/u1/dashboard?groupId=g1&year=2026&month=3&tzOffsetMinutes=60");
}

TEST_F(MenuBarStoreTest, OffsetIsMinutesEastOfGmt)
{
    // Offsets that are not whole hours and negative ones are included: -210 * 60 seconds has to
    // come out as -210 minutes, sign kept.
    const struct {
        int seconds;
        const char* offset;
    } cases[] = { { 0, "0" }, { 330 * 60, "330" }, { -210 * 60, "-210" }, { -300 * 60, "-300" } };
    for (const auto& c : cases) {
        // Late on New Year's Eve local time. At offset -210 it is already 03:00 UTC on 1 January
        // 2027, so year=2026 and month=12 show that the local date is used.
        const QDateTime now(QDate(2026, 12, 31), QTime(23, 30), QTimeZone(c.seconds));
        EXPECT_EQ(MenuBarStore::dashboardPath("u1", "g1", now),
            QStringLiteral("/users/u1/dashboard?groupId=g1&year=2026&month=12&tzOffsetMinutes=") + c.offset);
    }
}

TEST_F(MenuBarStoreTest, IdsInThePathAreEncoded)
{
    // Unencoded, the slash would add a path segment and "&x=1" would become a parameter of its
    // own. The null QTime with a valid date means midnight.
    const QString path
        = MenuBarStore::dashboardPath("u/1", "g&x=1", QDateTime(QDate(2026, 1, 2), QTime(), QTimeZone(0)));
    EXPECT_EQ(path, "/users/u%2F1/dashboard?groupId=g%26x%3D1&year=2026&month=1&tzOffsetMinutes=0");
}

TEST_F(MenuBarStoreTest, LoadingLastsUntilBothRepliesOnlyWithoutFigures)
{
    // The slow suggestions leave a window in which the dashboard has arrived and the refresh is
    // still running.
    service.routes["GET /groups/g1/subjectSuggestions"] = delayed(json(200, suggestionsG1), 300);
    auto running = store.refresh(QStringLiteral("u1"), QStringLiteral("g1"));
    // Checked before any wait: the flag is already up when refresh() hands back its task.
    EXPECT_TRUE(store.isLoading());
    ASSERT_TRUE(waitUntil([&] { return store.dashboard().has_value(); }));
    EXPECT_TRUE(store.isLoading());
    EXPECT_FALSE(store.suggestionsLoaded());
    awaitVoid(std::move(running));
    EXPECT_FALSE(store.isLoading());

    // Over figures on screen no spinner shows.
    bool everLoading = false;
    // Samples the flag at each change signal, since a spinner that came and went during the
    // refresh could not be seen afterwards.
    QObject::connect(&store, &MenuBarStore::changed, &store, [&] { everLoading = everLoading || store.isLoading(); });
    awaitVoid(store.refresh(QStringLiteral("u1"), QStringLiteral("g1")));
    EXPECT_FALSE(everLoading);
}

TEST_F(MenuBarStoreTest, FailureKeepsFiguresWithTheErrorUntilASuccess)
{
    awaitVoid(store.refresh(QStringLiteral("u1"), QStringLiteral("g1")));
    // The store reports the reply's "message", not its "error", and the -120 of the first load
    // stays beside it.
    service.routes["GET /users/u1/dashboard"] = json(500, R"({"error":"boom","message":"Dashboard is down"})");
    awaitVoid(store.refresh(QStringLiteral("u1"), QStringLiteral("g1")));
    ASSERT_TRUE(store.dashboard());
    EXPECT_DOUBLE_EQ(store.dashboard()->spendingThisMonth, -120);
    EXPECT_EQ(store.error(), std::optional<QString>("Dashboard is down"));

    service.routes["GET /users/u1/dashboard"] = json(200, dashboardG1);
    awaitVoid(store.refresh(QStringLiteral("u1"), QStringLiteral("g1")));
    EXPECT_FALSE(store.error());
}

TEST_F(MenuBarStoreTest, SuggestionsFailureIsSilent)
{
    service.routes["GET /groups/g1/subjectSuggestions"] = json(501, R"({"error":"x","message":"Not yet"})");
    awaitVoid(store.refresh(QStringLiteral("u1"), QStringLiteral("g1")));
    EXPECT_TRUE(store.dashboard());
    EXPECT_FALSE(store.suggestionsLoaded());
    EXPECT_TRUE(store.suggestions().isEmpty());
    EXPECT_FALSE(store.error());

    // An empty list is still an answer: suggestionsLoaded() turns true, which tells "no
    // suggestions" apart from the failed request above.
    service.routes["GET /groups/g1/subjectSuggestions"] = json(200, "[]");
    awaitVoid(store.refresh(QStringLiteral("u1"), QStringLiteral("g1")));
    EXPECT_TRUE(store.suggestionsLoaded());
    EXPECT_TRUE(store.suggestions().isEmpty());
}

TEST_F(MenuBarStoreTest, AGroupSwitchDropsLateRepliesOfTheOldGroup)
{
    for (int status : { 200, 500 }) {
        SCOPED_TRACE(status);
        // Both rounds share one store, so the second must not start with the g2 figures of the
        // first.
        store.reset();
        // The old group's dashboard answers late (or fails late); the new one's at once.
        service.server.setHandler([this, status](const RecordedRequest& r) {
            if (r.path() == "/users/u1/dashboard") {
                const bool old = r.target.contains("groupId=g1");
                CannedReply reply = old
                    ? json(status, status == 200 ? dashboardG1 : QByteArray(R"({"message":"late"})"))
                    : json(200, dashboardG2);
                reply.delayMs = old ? 300 : 0;
                return reply;
            }
            if (r.path() == "/groups/g1/subjectSuggestions")
                return json(200, suggestionsG1);
            // Group g2 gets no suggestions, so the empty list expected at the end shows that
            // "Coffee" from g1 was dropped.
            return json(200, "[]");
        });
        // The g1 request starts first and is answered 300 ms later. Awaiting it after g2 has
        // finished makes sure its late reply has been handled before the checks.
        auto old = store.refresh(QStringLiteral("u1"), QStringLiteral("g1"));
        awaitVoid(store.refresh(QStringLiteral("u1"), QStringLiteral("g2")));
        awaitVoid(std::move(old));
        ASSERT_TRUE(store.dashboard());
        EXPECT_EQ(store.groupID(), std::optional<QString>("g2"));
        EXPECT_EQ(store.dashboard()->baseCurrency, "CHF");
        EXPECT_FALSE(store.error());
        EXPECT_TRUE(store.suggestions().isEmpty());
        EXPECT_FALSE(store.isLoading());
    }
}

TEST_F(MenuBarStoreTest, SwitchingGroupsNeverShowsTheOldFigures)
{
    awaitVoid(store.refresh(QStringLiteral("u1"), QStringLiteral("g1")));
    service.routes["GET /groups/g2/subjectSuggestions"] = json(200, "[]");
    auto running = store.refresh(QStringLiteral("u1"), QStringLiteral("g2"));
    // No wait in between: the switch itself clears the g1 figures, and with nothing to show the
    // store counts as loading.
    EXPECT_FALSE(store.dashboard());
    EXPECT_TRUE(store.isLoading());
    awaitVoid(std::move(running));
}

TEST_F(MenuBarStoreTest, ResetDuringAFirstLoadKeepsLoadingUntilItEnds)
{
    service.routes["GET /groups/g1/subjectSuggestions"] = delayed(json(200, suggestionsG1), 200);
    auto running = store.refresh(QStringLiteral("u1"), QStringLiteral("g1"));
    // The reset does not end the running refresh. Its replies are discarded when they come, and
    // the loading flag falls only once the task has ended.
    store.reset();
    EXPECT_TRUE(store.isLoading());
    awaitVoid(std::move(running));
    EXPECT_FALSE(store.isLoading());
    EXPECT_FALSE(store.dashboard());
    EXPECT_FALSE(store.suggestionsLoaded());
}

} // namespace
