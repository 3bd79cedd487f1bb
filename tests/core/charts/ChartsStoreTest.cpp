/*
 * Drives ChartsStore through a real APIClient against a loopback HTTP server, checking what it
 * sends, caches, publishes and drops. The fixture's handler builds each reply from the request's
 * own query, so a test can tell from the published figures which period or page they came from.
 * Tests steer it through overrides, which replace one report's reply, and delayTo, which holds
 * back the replies for one period. Full loads send seven report requests, which is why the
 * expected counts grow in sevens.
 */
#include "core/charts/ChartsStore.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/Keychain.h"
#include "core/session/SessionTestSupport.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::test::pause;
using pennafor::testing::CannedReply;
using pennafor::testing::LoopbackServer;
using pennafor::testing::RecordedRequest;
using pennafor::testing::reply;
using pennafor::testing::waitUntil;

namespace {

// The default range ends on the 31st and the February one used below on the 28th, so the two give
// different event counts in the canned overview.
ChartsStore::Params params(QString from = "2025-01-01", QString to = "2025-01-31")
{
    ChartsStore::Params p;
    p.groupID = "g1";
    p.from = from;
    p.to = to;
    return p;
}

// Subjects carry their absolute index: groupItems(50, 2) gives
// [{"subject":"s50"},{"subject":"s51"}]. The comma is added only once something is in the list,
// and a count of zero or less gives an empty array.
QByteArray groupItems(int from, int count)
{
    QByteArray items;
    for (int i = from; i < from + count; ++i)
        items += (items.isEmpty() ? "" : ",") + QByteArray(R"({"subject":"s)") + QByteArray::number(i) + R"("})";
    return "[" + items + "]";
}

class ChartsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The in-memory store and a token with an hour left are in place before the client is
        // built.
        Keychain::setStore(&keychain);
        Keychain::set(QStringLiteral("access"), Keychain::Key::AccessToken);
        Keychain::set(QString::number(QDateTime::currentSecsSinceEpoch() + 3600), Keychain::Key::ExpiresAt);
        server.setHandler([this](const RecordedRequest& r) {
            const QString path = QString::fromUtf8(r.path());
            // Takes what follows the question mark. Without one, indexOf gives -1 and the whole
            // target is parsed instead.
            const QUrlQuery query(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1)));
            // Keeps everything after "/reporting/", so a nested report keeps its slash, as in
            // "events/grouped". These names are also the keys of overrides.
            const QString report = path.section(QStringLiteral("/reporting/"), 1);
            // An override returns at once, so delayTo has no effect on it.
            if (overrides.contains(report))
                return overrides.value(report);
            CannedReply out = reply(200, "{}");
            // The event count is the last two digits of the end date: to=2025-01-31 gives 31. This
            // marks which period an overview belongs to.
            if (report == "overview")
                out.body = R"({"eventCount":)" + QByteArray::number(query.queryItemValue("to").right(2).toInt())
                    + R"(,"outgo":10})";
            if (report == "events/grouped") {
                const int page = query.queryItemValue("pageIndex").toInt();
                const int size = query.queryItemValue("pageSize").toInt();
                // The last page is cut short: with 120 items and a size of 50, page 2 starts at
                // 100 and holds 20.
                out.body = R"({"totalCount":120,"items":)" + groupItems(page * size, std::min(size, 120 - page * size))
                    + "}";
            }
            // The requested tag is echoed, so a test can see which selection the published report
            // answers.
            if (report == "tags")
                out.body = R"({"tagId":")" + query.queryItemValue("tagId").toUtf8() + R"(","eventCount":3})";
            // Only replies for the period ending on this date wait, which lets a later load for
            // another period overtake them.
            if (delayTo == query.queryItemValue("to"))
                out.delayMs = 300;
            return out;
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        store = std::make_unique<ChartsStore>(*api);
    }
    // Runs before the fixture's members are destroyed, so the global Keychain lets go of the
    // in-memory store while that still exists.
    void TearDown() override { Keychain::setStore(nullptr); }

    // A load served from the cache passes the wait without any request. The ASSERT leaves only
    // this helper, so after a timeout the calling test carries on.
    void load(const ChartsStore::Params& p)
    {
        store->setParams(p);
        ASSERT_TRUE(waitUntil([&] { return !store->refreshing(); }));
    }
    // Counts only report requests, so anything else the client asks the server for, such as a
    // token, does not disturb the expected numbers.
    qsizetype reportRequests() const
    {
        qsizetype n = 0;
        for (const auto& r : server.requests)
            n += r.path().contains("/reporting/") ? 1 : 0;
        return n;
    }

    MemoryKeychainStore keychain;
    LoopbackServer server;
    QHash<QString, CannedReply> overrides;
    QString delayTo;
    std::unique_ptr<APIClient> api;
    // Declared after api and therefore destroyed before it, since the store is built on that
    // client.
    std::unique_ptr<ChartsStore> store;
};

} // namespace

TEST(ChartsStoreKeys, SortMembersAndCarryTheMeasure)
{
    struct Case {
        QStringList members;
        std::optional<QString> account;
        ReportMeasure measure;
        QString extra;
        QString key;
    };
    // No account or no members reads as "all", and members are sorted so that their order makes no
    // difference. Outgo adds no part of its own, while the other measures are appended, followed
    // by the extra text if there is one.
    const Case cases[] = {
        { {}, std::nullopt, ReportMeasure::Outgo, "", "g1|2025-01-01|2025-01-31|all|all|flow" },
        { { "u2", "u1" }, "a1", ReportMeasure::Outgo, "", "g1|2025-01-01|2025-01-31|a1|u1,u2|flow" },
        { {}, std::nullopt, ReportMeasure::Income, "", "g1|2025-01-01|2025-01-31|all|all|flow|income" },
        { {}, std::nullopt, ReportMeasure::Balance, "t9", "g1|2025-01-01|2025-01-31|all|all|flow|balance|t9" },
    };
    for (const auto& c : cases) {
        auto p = params();
        p.memberIDs = c.members;
        p.accountID = c.account;
        p.measure = c.measure;
        EXPECT_EQ(ChartsStore::key(p, "flow", c.extra), c.key);
    }
}

TEST_F(ChartsStoreTest, FullLoadSendsTheSevenExactPaths)
{
    auto p = params();
    p.accountID = "a1";
    p.memberIDs = { "u2", "u1" };
    p.measure = ReportMeasure::Income;
    load(p);
    QStringList targets;
    for (const auto& r : server.requests)
        targets.append(QString::fromUtf8(r.target));
    // The requests may reach the server in any order, so both lists are sorted before they are
    // compared.
    targets.sort();
    const QString tail = "?from=2025-01-01&to=2025-01-31&accountId=a1&userIds=u2&userIds=u1";
    // Members go out in the order given, u2 before u1, unlike in the cache key. Flow, income and
    // currencies are asked for without the measure.
    QStringList expected {
        "/groups/g1/reporting/overview" + tail + "&measure=income",
        "/groups/g1/reporting/flow" + tail,
        "/groups/g1/reporting/patterns" + tail + "&measure=income",
        "/groups/g1/reporting/partners" + tail + "&measure=income",
        "/groups/g1/reporting/events/grouped?from=2025-01-01&to=2025-01-31&pageIndex=0&pageSize=50&accountId=a1"
        "&userIds=u2&userIds=u1&measure=income",
        "/groups/g1/reporting/income" + tail,
        "/groups/g1/reporting/currencies" + tail,
    };
    expected.sort();
    EXPECT_EQ(targets, expected);
    EXPECT_FALSE(store->firstLoad());
    ASSERT_TRUE(store->overview());
    EXPECT_EQ(store->overview()->eventCount, 31);
}

TEST_F(ChartsStoreTest, EqualParamsSendNothingAndReorderedMembersComeFromTheCache)
{
    auto p = params();
    p.memberIDs = { "u1", "u2" };
    load(p);
    const auto sent = reportRequests();
    int notices = 0;
    QObject::connect(store.get(), &ChartsStore::paramsChanged, [&] { ++notices; });
    store->setParams(p);
    EXPECT_EQ(notices, 0);
    // The reordered list counts as a change and is announced once, but it gives the same cache
    // key, so no request follows.
    p.memberIDs = { "u2", "u1" };
    load(p);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(reportRequests(), sent);
    // Only the measure changes: all seven go out again.
    p.measure = ReportMeasure::Balance;
    load(p);
    EXPECT_EQ(reportRequests(), sent + 7);
}

TEST_F(ChartsStoreTest, AnOvertakenLoadPublishesNothing)
{
    // January's replies are held for 300 ms, so February, set right after it, finishes first.
    delayTo = "2025-01-31";
    store->setParams(params());
    store->setParams(params("2025-02-01", "2025-02-28"));
    ASSERT_TRUE(waitUntil([&] { return !store->refreshing(); }));
    EXPECT_EQ(store->overview()->eventCount, 28);
    // The late replies of the first load arrive and change nothing.
    ASSERT_TRUE(waitUntil([&] { return reportRequests() == 14; }));
    // Longer than the 300 ms delay, so the held replies have had time to come in before the
    // overview is checked again.
    pause(400);
    EXPECT_EQ(store->overview()->eventCount, 28);
    EXPECT_FALSE(store->refreshing());
}

TEST_F(ChartsStoreTest, IncomeAndCurrencyFailures)
{
    load(params());
    ASSERT_TRUE(store->income());
    ASSERT_TRUE(store->currencies());
    // 404: absent without a log line; 500: kept with one.
    overrides["income"] = reply(404, R"({"error":"x","message":"No income"})");
    overrides["currencies"] = reply(500, R"({"error":"x","message":"Broken"})");
    // The overrides have to be set before this reload. The parameters stay the same, and the tick
    // empties the cache, so the reports are asked for again rather than reused.
    store->realtimeTick();
    ::testing::internal::CaptureStderr();
    // Seven requests from the first load and seven from the reload. The count is needed too,
    // because refreshing() alone would be satisfied if the reload had not begun yet.
    ASSERT_TRUE(waitUntil([&] { return reportRequests() == 14 && !store->refreshing(); }));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store->income());
    EXPECT_TRUE(store->currencies());
    EXPECT_EQ(log.find("'income'"), std::string::npos);
    EXPECT_NE(log.find("Charts report 'currencies' failed: Broken"), std::string::npos);
}

TEST_F(ChartsStoreTest, LoadErrorOnlyWhileNoOverviewIsShown)
{
    overrides["overview"] = reply(500, R"({"error":"x","message":"Down"})");
    load(params());
    EXPECT_EQ(store->loadError(), QString("Down"));
    EXPECT_FALSE(store->overview());
    overrides.clear();
    load(params("2025-02-01", "2025-02-28"));
    EXPECT_FALSE(store->loadError());
    overrides["overview"] = reply(500, R"({"error":"x","message":"Down"})");
    // March's overview fails, but February's is still published. It stays on show with its count
    // of 28, and no load error is set.
    load(params("2025-03-01", "2025-03-31"));
    EXPECT_FALSE(store->loadError());
    EXPECT_EQ(store->overview()->eventCount, 28);
}

TEST_F(ChartsStoreTest, LoadMoreAppendsTheNextPageOnce)
{
    load(params());
    ASSERT_EQ(store->eventGroups()->items.size(), 50);
    auto first = store->loadMoreEventGroups();
    auto second = store->loadMoreEventGroups(); // ignored while the first runs
    ASSERT_TRUE(waitUntil([&] { return store->eventGroups()->items.size() == 100; }));
    // One request comes from the load itself and one from the first call; a second page request
    // would make it three.
    EXPECT_EQ(server.to("/groups/g1/reporting/events/grouped").size(), 2);
    EXPECT_TRUE(server.requests.last().target.contains("pageIndex=1&pageSize=50"));
    // The first page holds s0 to s49, so s50 at index 50 shows that the new page was added behind
    // it and did not replace it.
    EXPECT_EQ(store->eventGroups()->items[50].subject, "s50");
    EXPECT_EQ(store->eventGroups()->totalCount, 120);

    // Back from another period: the appended list comes from the cache.
    load(params("2025-02-01", "2025-02-28"));
    load(params());
    EXPECT_EQ(store->eventGroups()->items.size(), 100);
}

TEST_F(ChartsStoreTest, NothingMoreWhenAllAreLoadedAndALatePageIsDropped)
{
    overrides["events/grouped"] = reply(200, R"({"totalCount":3,"items":)" + groupItems(0, 3) + "}");
    load(params());
    const auto sent = reportRequests();
    bool done = false;
    // With all 3 of 3 groups loaded, the returned future still completes, but nothing is sent.
    store->loadMoreEventGroups().then([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(reportRequests(), sent);

    overrides.clear();
    load(params("2025-02-01", "2025-02-28"));
    // Set only after February has loaded, so just its next page is held back. March then takes
    // over while that page is on its way.
    delayTo = "2025-02-28";
    done = false;
    store->loadMoreEventGroups().then([&] { done = true; });
    store->setParams(params("2025-03-01", "2025-03-31"));
    // Waiting for done makes sure the late page has been dealt with. Had it been added to March's
    // list, there would be 100 groups instead of 50.
    ASSERT_TRUE(waitUntil([&] { return done && !store->refreshing(); }));
    EXPECT_EQ(store->eventGroups()->items.size(), 50);
}

TEST_F(ChartsStoreTest, TagSelectionLoadsAndClears)
{
    store->setSelectedTagID(QString("t1")); // no params yet: nothing sent
    EXPECT_EQ(reportRequests(), 0);
    load(params());
    // The tag chosen before there were parameters is remembered and fetched with the first load.
    // It has its own loading flag, so the end of refreshing() says nothing about it.
    ASSERT_TRUE(waitUntil([&] { return !store->tagLoading() && store->tagsReport(); }));
    EXPECT_EQ(store->tagsReport()->tagId, "t1");
    EXPECT_EQ(server.to("/groups/g1/reporting/tags").value(0).target,
        "/groups/g1/reporting/tags?from=2025-01-01&to=2025-01-31&tagId=t1");
    // Clearing the selection removes both tag results at once, without waiting for the server.
    store->setSelectedTagID(std::nullopt);
    EXPECT_FALSE(store->tagsReport());
    EXPECT_FALSE(store->tagEventGroups());
}

TEST_F(ChartsStoreTest, NewParamsReloadAShownTagOnlyWhenAskedTo)
{
    store->setSelectedTagID(QString("t1"));
    load(params());
    ASSERT_TRUE(waitUntil([&] { return !store->tagLoading() && store->tagsReport(); }));
    const auto tagRequests = [&] { return server.to("/groups/g1/reporting/tags").size(); };
    ASSERT_EQ(tagRequests(), 1);

    // A plain params write keeps the tag's figures as they are.
    store->setParams(params("2025-02-01", "2025-02-28"));
    ASSERT_TRUE(waitUntil([&] { return !store->refreshing(); }));
    EXPECT_EQ(tagRequests(), 1);

    // Asked to, the tag follows the new range; the same params again send nothing.
    store->setParamsReloadingTag(params("2025-03-01", "2025-03-31"));
    ASSERT_TRUE(waitUntil([&] { return tagRequests() == 2 && !store->tagLoading(); }));
    EXPECT_EQ(server.to("/groups/g1/reporting/tags").value(1).target,
        "/groups/g1/reporting/tags?from=2025-03-01&to=2025-03-31&tagId=t1");
    store->setParamsReloadingTag(params("2025-03-01", "2025-03-31"));
    EXPECT_EQ(tagRequests(), 2);
}

TEST_F(ChartsStoreTest, RealtimeTickEmptiesTheCacheAndReloads)
{
    store->realtimeTick(); // without params: nothing
    EXPECT_EQ(reportRequests(), 0);
    load(params());
    store->realtimeTick();
    ASSERT_TRUE(waitUntil([&] { return reportRequests() == 14 && !store->refreshing(); }));

    // A burst of ticks while one reload runs shares one more reload.
    delayTo = "2025-01-31";
    for (int i = 0; i < 5; ++i)
        store->realtimeTick();
    // Fourteen requests came before the burst. The first tick's reload adds seven and the other
    // four ticks share seven more, which makes 28. The >= ends the wait on an overshoot too,
    // leaving the exact check until after the pause.
    ASSERT_TRUE(waitUntil([&] { return reportRequests() >= 28 && !store->refreshing(); }));
    pause(700); // any further reload would have asked by now
    EXPECT_EQ(reportRequests(), 28);
}

TEST_F(ChartsStoreTest, AStoreDeletedMidLoadPublishesNothing)
{
    delayTo = "2025-01-31";
    store->setParams(params());
    // The replies are still held when the store goes, while the client and server live on. The
    // test passes if their late arrival does not crash; there is no value to compare.
    store.reset();
    pause(450); // the replies arrive after the store is gone
    SUCCEED();
}
