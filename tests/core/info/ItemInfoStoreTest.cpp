/*
 * Runs an item info store against a loopback HTTP server and checks both its state and the exact
 * targets it requested. The server's handler computes each reply from fixture fields such as
 * eventCount, failing and slowTo, so a test sets them before the call that sends the request.
 * Searches go through a manual delay and start only when a test calls runAll(), and today is
 * pinned to 15 February 2024. The period, path, section and duplicate rules are static functions,
 * tested without any request.
 */
#include "core/info/ItemInfoStore.h"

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

QByteArray eventJson(const QString& id, const QString& day)
{
    // The two-argument arg() replaces all markers in one pass, so text inserted for the id is not
    // scanned for markers again.
    return QStringLiteral(R"({"id":"%1","forDate":"%2","subject":"Item %1","amount":-1})").arg(id, day).toUtf8();
}

QByteArray listJson(const QList<std::pair<QString, QString>>& events)
{
    QByteArray out = "[";
    // A size above 1 means an event already follows the bracket, so a comma is due. An empty list
    // gives "[]".
    for (const auto& [id, day] : events)
        out += (out.size() > 1 ? "," : "") + eventJson(id, day);
    return out + "]";
}

// For an event target the id is the subject text itself, which is why tests pass names such as
// "Coffee".
InfoTarget target(InfoTarget::Kind kind, const QString& id = QStringLiteral("t1"))
{
    InfoTarget t;
    t.kind = kind;
    t.id = id;
    t.title = id;
    return t;
}

/// Runs the store's debounce only when the test says so.
struct ManualDelay {
    // Each entry keeps the wait that was asked for, so a test can check the debounce time without
    // spending it.
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;
    ItemInfoStore::Delay delay()
    {
        // The lambda holds this object's address, so the delay must outlive every store that uses
        // it. The QObject argument is ignored and nothing is ever removed, so a superseded action
        // still runs and the store itself has to disregard it.
        return [this](std::chrono::milliseconds wait, QObject*, std::function<void()> action) {
            pending.emplace_back(wait, std::move(action));
        };
    }
    void runAll()
    {
        // The list is emptied before the actions run, so one that schedules another delay adds to
        // the new list and does not disturb this loop.
        auto due = std::move(pending);
        pending.clear();
        for (auto& [wait, action] : due)
            action();
    }
};

class ItemInfoStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store must be in place before the tokens are written. The expiry is an hour ahead,
        // so the access token counts as current; a call to /token would only get the 404 at the
        // end of answer().
        Keychain::setStore(&keychain);
        Keychain::set(QStringLiteral("access"), Keychain::Key::AccessToken);
        Keychain::set(QString::number(QDateTime::currentSecsSinceEpoch() + 3600), Keychain::Key::ExpiresAt);
        server.setHandler([this](const RecordedRequest& r) { return answer(r); });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
    }
    // The keychain is a member of this fixture, so the global pointer to it is cleared before the
    // member is destroyed.
    void TearDown() override { Keychain::setStore(nullptr); }

    /// The target has `eventCount` events, oldest first, three a day from 1 January 2024.
    CannedReply answer(const RecordedRequest& r)
    {
        const QString path = QString::fromUtf8(r.path());
        const QUrlQuery query(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1)));
        // Matches the whole target including its query, so a test can fail one page and let the
        // others through.
        if (failing.contains(QString::fromUtf8(r.target)))
            return reply(500, R"({"error":"boom"})");
        if (path.endsWith("/transactions/count"))
            return reply(200, QByteArray::number(eventCount));
        if (path.endsWith("/transactions/paged")) {
            // Pages hold 50 events and the last one the rest: with 120 events, page 2 holds e100
            // to e119. Three events share a day, so e100 falls 33 days after 1 January, on 3
            // February.
            const int page = query.queryItemValue("pageIndex").toInt();
            QList<std::pair<QString, QString>> items;
            for (int i = page * 50; i < std::min(eventCount, (page + 1) * 50); ++i)
                items.append({ QStringLiteral("e%1").arg(i), QDate(2024, 1, 1).addDays(i / 3).toString(Qt::ISODate) });
            // Comes on top of the page's own events, so such a page can hold 51.
            if (extraOnPage.contains(page))
                items.append(extraOnPage.value(page));
            return reply(
                200, R"({"page":)" + QByteArray::number(page) + R"(,"size":50,"items":)" + listJson(items) + "}");
        }
        if (path.endsWith("/transactions/search")) {
            // A page that no test has filled answers with an empty array. Search replies are bare
            // arrays, while paged ones wrap their items in an object.
            CannedReply out = reply(200, searchPages.value(query.queryItemValue("pageIndex").toInt(), "[]"));
            out.delayMs = searchDelayMs;
            return out;
        }
        if (path.contains("/info")) {
            // The count is the day of the month on which the window ends, so it tells which window
            // was answered: 29 for February 2024, 31 for the whole year.
            CannedReply out = reply(
                200, R"({"periodEventCount":)" + QByteArray::number(query.queryItemValue("to").right(2).toInt()) + "}");
            // Both settings may name the same window, which then fails after the delay.
            if (query.queryItemValue("to") == slowTo)
                out.delayMs = 300;
            if (query.queryItemValue("to") == failTo)
                out.status = 500;
            return out;
        }
        return reply(404, "{}");
    }

    std::unique_ptr<ItemInfoStore> make(InfoTarget t, std::optional<QString> group = QStringLiteral("g1"))
    {
        // The group is passed as a function, and one that returns nullopt stands for having no
        // group. The delay and the date are set before the store is handed out, so no load can run
        // with the real ones.
        auto store = std::make_unique<ItemInfoStore>(*api, std::move(t), [group] { return group; });
        store->setDelay(delay.delay());
        store->setToday([] { return QDate(2024, 2, 15); });
        return store;
    }
    // Reads everything recorded so far, in order of arrival. A test that runs several cases must
    // clear the requests between them.
    QStringList pagesAsked() const
    {
        QStringList pages;
        for (const auto& r : server.requests) {
            if (r.path().endsWith("/transactions/paged"))
                pages << QUrlQuery(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1)))
                             .queryItemValue("pageIndex");
        }
        return pages;
    }
    // Call this after starting a load, since an idle store passes at once. It returns void because
    // ASSERT needs that, and a failure here leaves only this helper, not the calling test.
    void settleList(ItemInfoStore& store)
    {
        ASSERT_TRUE(waitUntil([&] { return !store.listLoading() && !store.loadingMore(); }));
    }

    // The client is declared after the keychain and the server, so it is destroyed before them.
    MemoryKeychainStore keychain;
    LoopbackServer server;
    std::unique_ptr<APIClient> api;
    ManualDelay delay;
    int eventCount = 0;
    QHash<int, std::pair<QString, QString>> extraOnPage;
    QHash<int, QByteArray> searchPages;
    int searchDelayMs = 0;
    QSet<QString> failing;
    QString slowTo;
    QString failTo;
};

TEST(InfoPeriodTest, WindowsAroundADay)
{
    struct Case {
        QDate today;
        InfoPeriod period;
        QString from;
        QString to;
    };
    // February 2024 has 29 days. The two cases on the 31st check that the last day of a month
    // stays in its own month and year.
    const QList<Case> cases {
        { { 2024, 2, 15 }, InfoPeriod::Day, "2024-02-15", "2024-02-15" },
        { { 2024, 2, 15 }, InfoPeriod::Month, "2024-02-01", "2024-02-29" },
        { { 2024, 2, 15 }, InfoPeriod::Year, "2024-01-01", "2024-12-31" },
        { { 2025, 1, 31 }, InfoPeriod::Month, "2025-01-01", "2025-01-31" },
        { { 2025, 12, 31 }, InfoPeriod::Month, "2025-12-01", "2025-12-31" },
    };
    for (const Case& c : cases) {
        const auto range = InfoPeriods::range(c.period, c.today);
        EXPECT_EQ(range.from, c.from) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(range.to, c.to) << c.today.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(InfoPeriods::rawValue(InfoPeriod::Month), "month");
    EXPECT_EQ(InfoPeriods::label(InfoPeriod::Year), "Year");
}

TEST_F(ItemInfoStoreTest, InfoPathsPerKind)
{
    const InfoPeriods::Range range { "2024-02-01", "2024-02-29" };
    struct Case {
        InfoTarget::Kind kind;
        QString id;
        ReportMeasure measure;
        QString path;
    };
    // Account and tag ids are path segments, so a slash becomes %2F and does not start a new
    // segment. An event's subject travels in the query, where &, =, +, ? and # must be encoded to
    // stay part of the value.
    const QList<Case> cases {
        { InfoTarget::Kind::Account, "a1", ReportMeasure::Outgo,
            "/groups/g1/reporting/accounts/a1/info?from=2024-02-01&to=2024-02-29&measure=outgo" },
        { InfoTarget::Kind::Tag, "t1", ReportMeasure::Income,
            "/groups/g1/reporting/tags/t1/info?from=2024-02-01&to=2024-02-29&measure=income" },
        { InfoTarget::Kind::Event, "Tea & cake=+?# x", ReportMeasure::Balance,
            "/groups/g1/reporting/events/info?subject=Tea%20%26%20cake%3D%2B%3F%23%20x"
            "&from=2024-02-01&to=2024-02-29&measure=balance" },
        { InfoTarget::Kind::Tag, "a/b", ReportMeasure::Outgo,
            "/groups/g1/reporting/tags/a%2Fb/info?from=2024-02-01&to=2024-02-29&measure=outgo" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemInfoStore::infoPath(target(c.kind, c.id), "g1", range, c.measure), c.path);
}

TEST_F(ItemInfoStoreTest, LoadsTheMonthThenDropsASupersededReply)
{
    auto store = make(target(InfoTarget::Kind::Tag));
    // The month's window ends on this day, so its reply is the slow one and the year's reply
    // overtakes it.
    slowTo = "2024-02-29";
    failTo = "2024-02-29"; // the superseded load fails, and still sets nothing
    store->loadInfo();
    EXPECT_TRUE(store->loading());
    store->setPeriod(InfoPeriod::Year);
    ASSERT_TRUE(waitUntil([&] { return store->info().has_value() && !store->loading(); }));
    EXPECT_EQ(store->info()->periodEventCount, 31); // the year's reply
    // Longer than the 300 ms delay, so the month's failed reply has arrived by now. It must change
    // neither the report nor the failure flag.
    pause(400);
    EXPECT_EQ(store->info()->periodEventCount, 31);
    EXPECT_FALSE(store->loadFailed());
    // No period was set before the first load, so this also pins the defaults: the current month
    // and outgo.
    EXPECT_EQ(server.requests.first().target,
        "/groups/g1/reporting/tags/t1/info?from=2024-02-01&to=2024-02-29&measure=outgo");
}

TEST_F(ItemInfoStoreTest, AFailedReloadKeepsTheReportAndNoGroupSendsNothing)
{
    auto store = make(target(InfoTarget::Kind::Account));
    store->loadInfo();
    ASSERT_TRUE(waitUntil([&] { return store->info().has_value(); }));
    failTo = "2024-12-31";
    store->setPeriod(InfoPeriod::Year);
    ASSERT_TRUE(waitUntil([&] { return store->loadFailed(); }));
    EXPECT_FALSE(store->loading());
    // Still the month's 29: the failed year load sets the flag but leaves the last good report in
    // place.
    EXPECT_EQ(store->info()->periodEventCount, 29);

    auto orphan = make(target(InfoTarget::Kind::Account), std::nullopt);
    // The first store has already used this server, so only the difference shows whether the one
    // without a group sent anything.
    const auto before = server.requests.size();
    orphan->loadInfo();
    orphan->loadList();
    pause(50);
    EXPECT_EQ(server.requests.size(), before);
    EXPECT_FALSE(orphan->loading());
}

TEST_F(ItemInfoStoreTest, PagesFromTheNewestDown)
{
    struct Case {
        int count;
        QStringList pages; ///< requested in order, after paging to the end
        bool hasMoreAtFirst;
    };
    // The server lists the oldest first, so paging starts at the last page, (count - 1) / 50, and
    // goes down to 0. With 50 events that is page 0, with 51 page 1, which holds only e50, and
    // with 130 page 2. Page 0 is requested even when there are no events.
    const QList<Case> cases {
        { 0, { "0" }, false },
        { 50, { "0" }, false },
        { 51, { "1", "0" }, true },
        { 130, { "2", "1", "0" }, true },
    };
    for (const Case& c : cases) {
        // Clears the last case's traffic, so the page list covers one case and first() below is
        // the final case's count request.
        server.requests.clear();
        eventCount = c.count;
        auto store = make(target(InfoTarget::Kind::Account, "a1"));
        store->loadList();
        settleList(*store);
        EXPECT_EQ(store->hasMore(), c.hasMoreAtFirst) << c.count;
        EXPECT_EQ(store->total(), c.count);
        while (store->hasMore()) {
            store->loadMore();
            settleList(*store);
        }
        EXPECT_EQ(pagesAsked(), c.pages) << c.count;
        ASSERT_EQ(store->events().size(), c.count);
        if (c.count) {
            EXPECT_EQ(store->events().first().id, QStringLiteral("e%1").arg(c.count - 1)); // newest first
            EXPECT_EQ(store->events().last().id, "e0");
        }
    }
    EXPECT_EQ(server.requests.first().target, "/groups/g1/transactions/count?accountIds=a1");
    EXPECT_EQ(server.requests.last().target, "/groups/g1/transactions/paged?pageIndex=0&pageSize=50&accountIds=a1");
}

TEST_F(ItemInfoStoreTest, AnOlderPageListsNoEventTwiceAndAFailedPageIsRetriedAtItsIndex)
{
    eventCount = 120;
    // e100 already came with page 2, so page 1 delivers it a second time and the store has to drop
    // it.
    extraOnPage.insert(1, { "e100", "2024-02-03" }); // moved across a page boundary meanwhile
    auto store = make(target(InfoTarget::Kind::Tag));
    store->loadList();
    settleList(*store);
    failing.insert("/groups/g1/transactions/paged?pageIndex=1&pageSize=50&tagIds=t1");
    store->loadMore();
    settleList(*store);
    EXPECT_TRUE(store->moreFailed());
    // After a failure hasMore is false, so a loop on it would stop, but loadMore() still works as
    // the retry. The lowest page stays 2 because page 1 never arrived.
    EXPECT_FALSE(store->hasMore());
    EXPECT_EQ(store->lowestPage(), 2);
    failing.clear();
    store->loadMore();
    settleList(*store);
    // The failed index is asked for again, so no page is skipped.
    EXPECT_EQ(pagesAsked(), QStringList({ "2", "1", "1" }));
    EXPECT_FALSE(store->moreFailed());
    QSet<QString> ids;
    for (const auto& e : store->events())
        ids.insert(e.id);
    EXPECT_EQ(ids.size(), store->events().size());
    EXPECT_EQ(store->events().size(), 70); // 20 of page 2, 50 of page 1
}

TEST_F(ItemInfoStoreTest, ASearchWaitsParksTheListAndGivesItBack)
{
    eventCount = 70;
    auto store = make(target(InfoTarget::Kind::Account, "a1"));
    store->loadList();
    settleList(*store);
    const auto listed = store->events();
    // The run number has to rise when the search ends, although the same events come back.
    const int run = store->listRun();

    // One letter, or blanks, send nothing.
    for (const QString& q :
        { QStringLiteral("a"), QStringLiteral("   "), QStringLiteral(" a\t"), QStringLiteral("\u00A0a\u3000") }) {
        // The no-break and ideographic spaces are trimmed like ordinary ones, which leaves one
        // letter, too short to search.
        store->setQuery(q);
        EXPECT_TRUE(delay.pending.empty()) << q.toStdString();
    }
    // A keystroke within the wait cancels the pending search.
    store->setQuery(" ab");
    store->setQuery(" ab ");
    ASSERT_EQ(delay.pending.size(), 2u);
    EXPECT_EQ(delay.pending.front().first, std::chrono::milliseconds(300));
    QList<std::pair<QString, QString>> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append({ QStringLiteral("s%1").arg(i), "2024-03-05" });
    // Fifty results fill the limit, so the store assumes there may be more. The second page holds
    // only s1 and s49, both already shown.
    searchPages.insert(0, listJson(fifty));
    searchPages.insert(1, listJson({ { "s1", "2024-03-05" }, { "s49", "2024-03-05" } }));
    const auto before = server.requests.size();
    delay.runAll();
    settleList(*store);
    ASSERT_EQ(server.requests.size(), before + 1);
    // The first search page carries no pageIndex. It appears only from the next page on.
    EXPECT_EQ(server.requests.last().target, "/groups/g1/transactions/search?query=ab&limit=50&accountIds=a1");
    EXPECT_TRUE(store->searching());
    EXPECT_EQ(store->events().size(), 50);
    EXPECT_TRUE(store->hasMore());
    ASSERT_TRUE(store->parked().has_value());
    // Of 70 events, page 1 holds the last 20, and only that page had been loaded when the search
    // began.
    EXPECT_EQ(store->parked()->events.size(), 20); // the newest page
    EXPECT_TRUE(store->parked()->hasMore);

    // A next page whose events are all shown ends the paging.
    store->loadMore();
    settleList(*store);
    EXPECT_EQ(
        server.requests.last().target, "/groups/g1/transactions/search?query=ab&limit=50&accountIds=a1&pageIndex=1");
    EXPECT_EQ(store->events().size(), 50);
    EXPECT_FALSE(store->hasMore());

    // Dropping to one letter ends the search at once, with no delay to run and no request: the
    // parked list moves back with its total and paging state.
    store->setQuery("a");
    EXPECT_FALSE(store->searching());
    EXPECT_EQ(store->events(), listed);
    EXPECT_EQ(store->total(), 70);
    EXPECT_TRUE(store->hasMore());
    EXPECT_FALSE(store->parked().has_value());
    EXPECT_GT(store->listRun(), run);
}

TEST_F(ItemInfoStoreTest, AFailedSearchShowsTheFailureAndClearingBringsTheListBack)
{
    eventCount = 10;
    auto store = make(target(InfoTarget::Kind::Tag));
    store->loadList();
    settleList(*store);
    failing.insert("/groups/g1/transactions/search?query=xy&limit=50&tagIds=t1");
    store->setQuery("xy");
    delay.runAll();
    settleList(*store);
    EXPECT_TRUE(store->listFailed());
    EXPECT_TRUE(store->events().isEmpty());
    // The list returns from its parked copy and takes the place of the failure.
    store->setQuery("");
    EXPECT_FALSE(store->listFailed());
    EXPECT_EQ(store->events().size(), 10);
}

TEST_F(ItemInfoStoreTest, AnEventSubjectHasNoList)
{
    auto store = make(target(InfoTarget::Kind::Event, "Coffee"));
    store->loadList();
    store->loadMore();
    pause(30);
    // The store has a group here, so it is the event kind alone that keeps it from asking for a
    // list.
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_FALSE(store->listLoading());
}

TEST(InfoSectionsTest, DaysAndSearchBlocks)
{
    auto at = [](const QList<QString>& days) {
        QList<EventDTO> events;
        for (qsizetype i = 0; i < days.size(); ++i) {
            EventDTO e;
            // Ids are the positions in the input, while the days are what the sections are built
            // from.
            e.id = QString::number(i);
            e.forDate = days[i];
            events.append(e);
        }
        return events;
    };
    // Outside a search a day is one section, in the order of its first event.
    auto rows = [](const ItemInfoStore::DaySections& s, qsizetype i) {
        const auto span = s.rowsOf(s.sections[i]);
        return QList<qsizetype>(span.begin(), span.end());
    };
    // Events 0 and 2 share a section although event 1 lies between them. A day that is not a date
    // is grouped by its text. The key is the block number, a colon and the day.
    const auto list = ItemInfoStore::sections(at({ "2024-03-05", "2024-03-04", "2024-03-05", "odd", "odd" }), false);
    ASSERT_EQ(list.sections.size(), 3);
    EXPECT_EQ(list.sections[0].key(), "0:2024-03-05");
    EXPECT_EQ(rows(list, 0), QList<qsizetype>({ 0, 2 }));
    EXPECT_EQ(rows(list, 1), QList<qsizetype>({ 1 }));
    EXPECT_EQ(rows(list, 2), QList<qsizetype>({ 3, 4 }));

    // In a search, one day at 10 and 60 splits, unless it is block 0's last section.
    QList<QString> days(70, "2024-01-01");
    days[10] = "2024-03-05";
    days[60] = "2024-03-05";
    // Other days follow row 10 so that its section is not the last of block 0. Row 49 opens the
    // last one, 2024-02-28, so row 60 has to start a section of its own in block 1.
    for (int i = 11; i < 50; ++i)
        days[i] = "2024-02-0" + QString::number(1 + i % 5);
    days[49] = "2024-02-28";
    auto keys = [](const ItemInfoStore::DaySections& sections) {
        QStringList out;
        for (const auto& s : sections.sections)
            out << s.key();
        return out;
    };
    const auto split = ItemInfoStore::sections(at(days), true);
    EXPECT_TRUE(keys(split).contains("0:2024-03-05"));
    EXPECT_TRUE(keys(split).contains("1:2024-03-05"));
    EXPECT_TRUE(keys(split).contains("1:2024-01-01"));

    // Block 0 ends in that day's section: the event at 60 joins it.
    QList<QString> tail(70, "2024-01-01");
    // Rows 10 to 49 share one day, which makes it the last section of block 0. Row 60 has the same
    // day and joins it across the block border.
    for (int i = 0; i < 50; ++i)
        tail[i] = i < 10 ? "2024-02-01" : "2024-03-05";
    tail[60] = "2024-03-05";
    const auto joined = ItemInfoStore::sections(at(tail), true);
    EXPECT_FALSE(keys(joined).contains("1:2024-03-05"));
    // Stays -1 if no section holds row 60. The ASSERT then stops the test before it is used as an
    // index.
    qsizetype holding = -1;
    for (qsizetype i = 0; i < joined.sections.size(); ++i) {
        if (rows(joined, i).contains(60))
            holding = i;
    }
    ASSERT_GE(holding, 0);
    EXPECT_EQ(joined.sections[holding].key(), "0:2024-03-05");
    EXPECT_EQ(rows(joined, holding).first(), 10);
}

TEST(InfoSectionsTest, FreshRowsSkipListedAndRepeatedIds)
{
    auto e = [](const QString& id) {
        EventDTO x;
        x.id = id;
        return x;
    };
    // "a" is already listed and the second "b" repeats within the page itself. The rest keep their
    // order.
    const auto fresh = ItemInfoStore::freshRows({ e("a"), e("b"), e("b"), e("c") }, { e("a") });
    ASSERT_EQ(fresh.size(), 2);
    EXPECT_EQ(fresh[0].id, "b");
    EXPECT_EQ(fresh[1].id, "c");
}

} // namespace
