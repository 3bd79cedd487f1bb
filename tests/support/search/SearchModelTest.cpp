/*
 * Drives a SearchModel through typing, paging, refreshing and group switches, with a fake service
 * and a hand-moved clock in place of network and time. A text set on the model waits out a pause,
 * then becomes a request whose path the service records and whose answer comes from the pages a
 * test has filled in. Answers arrive at once unless the service is told to hold them, which is how
 * the tests look at the model between request and reply. Pages must therefore be filled before the
 * answer is let through, and the clock moved on before a search is expected.
 */
#include "support/SearchModel.h"

#include "FakeSearchSource.h"
#include "ListsSession.h"
#include "support/FakeClock.h"
#include "support/NamedRecords.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using namespace std::chrono_literals;

namespace {

LimitDTO budget(const QString& id, const QString& name)
{
    LimitDTO l;
    l.id = id;
    l.name = name;
    return l;
}

// Reduces events to their ids in list order, so one comparison checks both which events are there
// and how they are sorted.
QStringList resultIds(const QList<EventDTO>& events)
{
    QStringList out;
    for (const EventDTO& e : events)
        out << e.id;
    return out;
}

// The model is declared last and so destroyed first, while the service, session and clock it was
// wired to still exist.
struct Fixture {
    FakeSearchService service;
    ListsSession session;
    FakeClock clock;
    SearchModel model;

    // Leaves the model on group g1 with source, clock and session in place, but with budgets off:
    // the second argument of configure() is what makes it fetch them. Tests that need budgets
    // configure again with true.
    Fixture()
    {
        model.setSource(std::make_shared<FakeSearchSource>(service));
        model.setDelay(clock.delay());
        session.setAccounts({ account("a1", "Cash"), account("a2", "Groceries card") });
        session.setTags({ tag("t1", "Groceries"), tag("t2", "Travel") });
        model.setSession(&session);
        model.configure(QStringLiteral("g1"), false);
    }

    // The service logs budget requests in the same list, marked "limits:". Leaving them out lets a
    // test count searches whether or not budgets were loaded.
    QStringList searches() const
    {
        QStringList out;
        for (const QString& p : service.paths) {
            if (!p.startsWith(QLatin1String("limits:")))
                out << p;
        }
        return out;
    }

    /// Types `text` and lets the pause run out.
    void type(const QString& text)
    {
        // Unless the service holds its answers, the results are already published when this
        // returns.
        model.setText(text);
        clock.advance(SearchModel::kPause);
    }
};

} // namespace

TEST(SearchModel, OneLetterSendsNothingAndTwoSendOnceAfterThePause)
{
    Fixture f;
    f.model.setText("a");
    // One second is well beyond the pause, so the missing request is due to the length of the text
    // and not to the wait.
    f.clock.advance(1s);
    EXPECT_TRUE(f.searches().isEmpty());
    EXPECT_EQ(f.model.results(), SearchModel::Results {});

    f.model.setText("ab");
    // The pause is 250 ms: nothing may go out at 249, and the next millisecond must send exactly
    // one request.
    f.clock.advance(249ms);
    EXPECT_TRUE(f.searches().isEmpty());
    f.clock.advance(1ms);
    EXPECT_EQ(f.searches(), QStringList { "/groups/g1/transactions/search?query=ab&limit=30" });
    EXPECT_EQ(f.model.results().query, "ab");
}

TEST(SearchModel, ATextTypedWithinThePauseSupersedesTheEarlierOne)
{
    Fixture f;
    f.model.setText("ab");
    f.clock.advance(200ms);
    f.model.setText("abc");
    // 400 ms have now passed since "ab" but only 200 since "abc". Had the second text not
    // restarted the pause, a search would have gone out at 250. The last 50 ms complete the pause
    // for "abc".
    f.clock.advance(200ms);
    EXPECT_TRUE(f.searches().isEmpty());
    f.clock.advance(50ms);
    EXPECT_EQ(f.searches(), QStringList { "/groups/g1/transactions/search?query=abc&limit=30" });
}

TEST(SearchModel, TrimsSpacesAndTabsAndCountsCharactersAsSeen)
{
    struct Case {
        QString text;
        QString query; ///< empty: nothing searched
    };
    // The minimum of two characters applies after trimming, so " a " counts as one and searches
    // nothing. An e with a combining accent also counts as one, and only the added x makes it long
    // enough.
    const QList<Case> cases = {
        { " ab ", "ab" }, { "\tab\t", "ab" }, { "  ", "" }, { " a ", "" },
        { QString::fromUtf8("e\u0301"), "" }, // one character of two code points
        { QString::fromUtf8("e\u0301x"), QString::fromUtf8("e\u0301x") }, { "a\nb", "a\nb" }, // line breaks stay
        // Every space separator is a space: the no-break, the em and the ideographic one.
        { QStringLiteral("\u00A0ab\u2003"), "ab" }, { QStringLiteral("\u3000\u00A0"), "" },
        { QStringLiteral("\u2028ab"), QStringLiteral("\u2028ab") }, // a line separator stays
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps the request count at 0 or 1 and stops the previous
        // text from influencing the next.
        Fixture f;
        f.type(c.text);
        EXPECT_EQ(f.model.results().query, c.query) << c.text.toStdString();
        EXPECT_EQ(f.searches().size(), c.query.isEmpty() ? 0 : 1) << c.text.toStdString();
    }
}

TEST(SearchModel, TheSameTextRestartsNothing)
{
    Fixture f;
    // Holding the answer keeps the search running, so the repeated setText() below meets a model
    // that is still busy.
    f.service.hold = true;
    f.type("ab");
    ASSERT_TRUE(f.model.isSearching());
    QSignalSpy changed(&f.model, &SearchModel::textChanged);
    f.model.setText("ab");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(f.model.isSearching());
    // The page may be filled after the request went out, because the service looks it up when the
    // answer is released.
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 3);
    f.service.releaseAll();
    EXPECT_FALSE(f.model.isSearching());
    EXPECT_EQ(f.model.results().events.size(), 3);
    EXPECT_EQ(f.searches().size(), 1);
}

TEST(SearchModel, AFullFirstPageMeansMoreMayExist)
{
    // A page holds up to 30 events, so 30 leaves open whether others follow, while 29 proves the
    // end was reached.
    for (int count : { 30, 29 }) {
        Fixture f;
        f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", count);
        f.type("ab");
        EXPECT_EQ(f.model.results().events.size(), count);
        EXPECT_EQ(f.model.hasMoreEvents(), count == 30) << count;
    }
}

TEST(SearchModel, PublishesTheLocalMatchesWithTheEvents)
{
    Fixture f;
    f.service.budgets["g1"] = { budget("b1", "Groceries"), budget("b2", "Fun") };
    // Moves away from g1 and back with budgets on, so that the budgets filled in above are loaded
    // for it.
    f.model.configure(QStringLiteral("g2"), false);
    f.model.configure(QStringLiteral("g1"), true);
    f.service.pages[FakeSearchService::key("g1", "groc", 0)] = searchEvents("e", 2);
    f.model.setText("groc");
    // Nothing shows before the events arrive.
    EXPECT_TRUE(f.model.results().tags.isEmpty());
    // "groc" matches without regard to case: the tag Groceries, the account Groceries card and the
    // budget Groceries, but not Travel, Cash or Fun.
    f.clock.advance(SearchModel::kPause);
    const SearchModel::Results& r = f.model.results();
    EXPECT_EQ(r.query, "groc");
    EXPECT_EQ(resultIds(r.events), (QStringList { "e0", "e1" }));
    ASSERT_EQ(r.tags.size(), 1);
    EXPECT_EQ(r.tags[0].id, "t1");
    ASSERT_EQ(r.accounts.size(), 1);
    EXPECT_EQ(r.accounts[0].id, "a2");
    ASSERT_EQ(r.budgets.size(), 1);
    EXPECT_EQ(r.budgets[0].id, "b1");
}

TEST(SearchModel, AFailedSearchPublishesTheLocalMatchesWithoutEvents)
{
    Fixture f;
    // Requests whose path contains this fragment fail. The tag Groceries still matches "gro",
    // since local matching needs no answer from the service.
    f.service.failing << "query=gro";
    f.type("gro");
    EXPECT_EQ(f.model.results().query, "gro");
    EXPECT_TRUE(f.model.results().events.isEmpty());
    EXPECT_EQ(f.model.results().tags.size(), 1);
    EXPECT_FALSE(f.model.hasMoreEvents());
    EXPECT_FALSE(f.model.isSearching());
}

TEST(SearchModel, TheAccountAndTagListsFollowTheSession)
{
    Fixture f;
    f.type("tr");
    EXPECT_EQ(f.model.results().tags.size(), 1);
    f.session.setTags({ tag("t2", "Travel"), tag("t3", "Trams") });
    // The text has to change, as setting the same one again starts no search. "tra" fits both
    // Travel and the newly added Trams, so two tags show that the new session list was used.
    f.model.setText("tra");
    f.clock.advance(SearchModel::kPause);
    EXPECT_EQ(f.model.results().tags.size(), 2);
}

TEST(SearchModel, LoadMoreEventsAsksForTheNextPageAndAppends)
{
    Fixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("p0-", 30);
    f.service.pages[FakeSearchService::key("g1", "ab", 1)] = searchEvents("p1-", 30);
    f.type("ab");
    f.model.loadMoreEvents();
    // The first page is asked for without a pageIndex, so the second page is the first request
    // that carries one.
    EXPECT_EQ(f.searches().last(), "/groups/g1/transactions/search?query=ab&limit=30&pageIndex=1");
    EXPECT_EQ(f.model.results().events.size(), 60);
    EXPECT_TRUE(f.model.hasMoreEvents());
    EXPECT_FALSE(f.model.isLoadingMoreEvents());
    // Page 2 was never filled, so the service answers with no events and the 60 rows stay as they
    // are.
    f.model.loadMoreEvents();
    EXPECT_EQ(f.searches().last(), "/groups/g1/transactions/search?query=ab&limit=30&pageIndex=2");
    EXPECT_FALSE(f.model.hasMoreEvents()); // an empty page ends it
}

TEST(SearchModel, APageOfKnownIdsEndsPaging)
{
    Fixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
    // The same prefix gives the same ids, e0 to e29. The page is full, yet it adds no row, so a
    // full page alone does not keep paging alive.
    f.service.pages[FakeSearchService::key("g1", "ab", 1)] = searchEvents("e", 30);
    f.type("ab");
    f.model.loadMoreEvents();
    EXPECT_EQ(f.model.results().events.size(), 30);
    EXPECT_FALSE(f.model.hasMoreEvents());
}

TEST(SearchModel, LoadMoreEventsGuards)
{
    Fixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
    f.service.pages[FakeSearchService::key("g1", "ab", 1)] = searchEvents("f", 30);
    f.type("ab");
    // Counts are compared with this starting value, which already includes the search for "ab".
    const qsizetype before = f.searches().size();

    // While a fetch runs.
    f.service.hold = true;
    f.model.loadMoreEvents();
    f.model.loadMoreEvents();
    // Two calls, one request: the second call finds the first page still held and does nothing.
    EXPECT_EQ(f.searches().size(), before + 1);
    f.service.hold = false;
    f.service.releaseAll();
    EXPECT_EQ(f.model.results().events.size(), 60);

    // After the text changed, before the new results arrived.
    f.service.pages[FakeSearchService::key("g1", "ab", 2)] = searchEvents("g", 30);
    f.model.setText("abc");
    f.model.loadMoreEvents();
    EXPECT_EQ(f.searches().size(), before + 1);

    // While searching.
    f.service.hold = true;
    f.service.pages[FakeSearchService::key("g1", "abc", 0)] = searchEvents("h", 30);
    // This sends the search for "abc", which is the one request more that the count below allows.
    // The loadMoreEvents() after it must add none.
    f.clock.advance(SearchModel::kPause);
    ASSERT_TRUE(f.model.isSearching());
    f.model.loadMoreEvents();
    EXPECT_EQ(f.searches().size(), before + 2);
    f.service.hold = false;
    f.service.releaseAll();

    // Without more events.
    f.service.pages[FakeSearchService::key("g1", "xy", 0)] = searchEvents("x", 3);
    f.type("xy");
    const qsizetype now = f.searches().size();
    f.model.loadMoreEvents();
    EXPECT_EQ(f.searches().size(), now);
}

TEST(SearchModel, AFailedFurtherPageIsMarkedAndFetchedAgainLater)
{
    Fixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
    f.type("ab");
    f.service.failing << "pageIndex=1";
    f.model.loadMoreEvents();
    EXPECT_TRUE(f.model.moreEventsFailed());
    EXPECT_FALSE(f.model.isLoadingMoreEvents());
    EXPECT_EQ(f.model.results().events.size(), 30);
    // With the failure lifted, the next call asks for page 1 again and not page 2: a failed page
    // does not move the position forward. 30 rows plus 2 make 32.
    f.service.failing.clear();
    f.service.pages[FakeSearchService::key("g1", "ab", 1)] = searchEvents("f", 2);
    f.model.loadMoreEvents();
    EXPECT_TRUE(f.searches().last().endsWith("pageIndex=1"));
    EXPECT_FALSE(f.model.moreEventsFailed());
    EXPECT_EQ(f.model.results().events.size(), 32);
}

TEST(SearchModel, RefreshReloadsTheShownPagesAndKeepsThemWhenOneFails)
{
    Fixture f;
    for (int p = 0; p < 3; ++p)
        f.service.pages[FakeSearchService::key("g1", "ab", p)] = searchEvents(QString("p%1-").arg(p), 30);
    f.type("ab");
    f.model.loadMoreEvents();
    f.model.loadMoreEvents();
    ASSERT_EQ(f.model.results().events.size(), 90);
    // Clears the log so that only the requests of the refresh are compared.
    f.service.paths.clear();
    f.model.refresh();
    f.clock.advance(SearchModel::kPause);
    EXPECT_EQ(f.searches(),
        (QStringList { "/groups/g1/transactions/search?query=ab&limit=30",
            "/groups/g1/transactions/search?query=ab&limit=30&pageIndex=1",
            "/groups/g1/transactions/search?query=ab&limit=30&pageIndex=2" }));
    EXPECT_EQ(f.model.results().events.size(), 90);
    EXPECT_TRUE(f.model.hasMoreEvents());

    // The second page fails: the three pages shown stay.
    const SearchModel::Results before = f.model.results();
    f.service.paths.clear();
    // Page 0 now answers with different ids. If the refresh published pages one by one, these
    // would show up and the comparison with the copy would fail.
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("new-", 30);
    f.service.failing << "pageIndex=1";
    f.model.refresh();
    f.clock.advance(SearchModel::kPause);
    // Page 0 and the failing page 1 were asked for; page 2 is not requested once a page has
    // failed.
    EXPECT_EQ(f.searches().size(), 2);
    EXPECT_EQ(f.model.results(), before);
    EXPECT_TRUE(f.model.hasMoreEvents());
    EXPECT_FALSE(f.model.isSearching());
}

TEST(SearchModel, RefreshGoesOnOnlyWhileEachPageIsFull)
{
    Fixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("a", 30);
    f.service.pages[FakeSearchService::key("g1", "ab", 1)] = searchEvents("b", 30);
    f.type("ab");
    f.model.loadMoreEvents();
    // Page 0 shrinks from 30 to 12 events. Being no longer full, it ends the refresh after one
    // request, and the rows of page 1 disappear with it: 60 become 12.
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("a", 12);
    f.service.paths.clear();
    f.model.refresh();
    f.clock.advance(SearchModel::kPause);
    EXPECT_EQ(f.searches().size(), 1);
    EXPECT_EQ(f.model.results().events.size(), 12);
    EXPECT_FALSE(f.model.hasMoreEvents());
}

TEST(SearchModel, ConfigureWithTheSameGroupKeepsResultsAndAnotherEmptiesThem)
{
    Fixture f;
    f.service.budgets["g1"] = { budget("b1", "Groceries") };
    f.model.configure(QStringLiteral("g0"), false);
    f.model.configure(QStringLiteral("g1"), true);
    f.service.pages[FakeSearchService::key("g1", "gro", 0)] = searchEvents("e", 30);
    f.type("gro");
    ASSERT_EQ(f.model.limits().size(), 1);
    const SearchModel::Results shown = f.model.results();

    // Created after the setup, so the configure() calls above are not counted.
    QSignalSpy configured(&f.model, &SearchModel::configured);
    f.model.configure(QStringLiteral("g1"), true);
    EXPECT_EQ(configured.count(), 0);
    EXPECT_EQ(f.model.results(), shown);

    f.model.configure(QStringLiteral("g2"), false);
    EXPECT_EQ(configured.count(), 1);
    EXPECT_EQ(f.model.results(), SearchModel::Results {});
    EXPECT_TRUE(f.model.limits().isEmpty());
    EXPECT_FALSE(f.model.hasMoreEvents());
    // The text outlives the group change, which is why the refresh below can search g2 for "gro"
    // without new typing.
    EXPECT_EQ(f.model.text(), "gro");

    // After a group change a refresh asks for page 0 only.
    f.service.paths.clear();
    f.model.refresh();
    f.clock.advance(SearchModel::kPause);
    EXPECT_EQ(f.searches(), QStringList { "/groups/g2/transactions/search?query=gro&limit=30" });
}

TEST(SearchModel, AGroupSwitchMidSearchNeverShowsTheOldGroupsRowsOrBudgets)
{
    Fixture f;
    f.service.hold = true;
    f.service.budgets["g3"] = { budget("b3", "Groceries") };
    // Both held answers would be visible if they leaked: a full page of rows, and a budget whose
    // name matches "gro".
    f.service.pages[FakeSearchService::key("g1", "gro", 0)] = searchEvents("old", 30);
    f.model.configure(QStringLiteral("g3"), true); // budgets of g3 held
    f.model.configure(QStringLiteral("g1"), false);
    f.type("gro"); // search of g1 held
    // One budget request for g3 and one search for g1. Switching to g1 with false sends nothing,
    // and leaving g3 does not remove its request from the service.
    ASSERT_EQ(f.service.held(), 2);
    f.model.configure(QStringLiteral("g2"), false);
    // The switch ends the search at once, before the held answer comes in. The late answers
    // released next must then be ignored.
    EXPECT_FALSE(f.model.isSearching());
    f.service.releaseAll();
    EXPECT_EQ(f.model.results(), SearchModel::Results {});
    EXPECT_TRUE(f.model.limits().isEmpty());
    EXPECT_FALSE(f.model.hasMoreEvents());
}

TEST(SearchModel, AGroupSwitchEndsARunningFurtherPage)
{
    Fixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
    f.service.pages[FakeSearchService::key("g1", "ab", 1)] = searchEvents("f", 30);
    f.type("ab");
    f.service.hold = true;
    f.model.loadMoreEvents();
    ASSERT_TRUE(f.model.isLoadingMoreEvents());
    f.model.configure(QStringLiteral("g2"), false);
    // The flag drops with the switch itself and does not wait for the held page, whose rows must
    // not reach the new group.
    EXPECT_FALSE(f.model.isLoadingMoreEvents());
    f.service.releaseAll();
    EXPECT_TRUE(f.model.results().events.isEmpty());
}

TEST(SearchModel, ReplaceEventSwapsInPlaceOrChangesNothing)
{
    Fixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 3);
    f.type("ab");
    // A copy that keeps the id e1, by which the model finds the row to replace. Changing the copy
    // leaves the model untouched until replaceEvent() is called.
    EventDTO edited = f.model.results().events[1];
    edited.subject = "Edited";
    f.model.replaceEvent(edited);
    EXPECT_EQ(resultIds(f.model.results().events), (QStringList { "e0", "e1", "e2" }));
    EXPECT_EQ(f.model.results().events[1].subject, "Edited");

    const SearchModel::Results before = f.model.results();
    // Watches only the second call: an unknown id must neither add a row nor signal a change.
    QSignalSpy changed(&f.model, &SearchModel::resultsChanged);
    f.model.replaceEvent(searchEvent("zz"));
    EXPECT_EQ(f.model.results(), before);
    EXPECT_EQ(changed.count(), 0);
}

TEST(SearchModel, AnEventOnTwoPagesIsListedOnceAtItsFirstPosition)
{
    Fixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
    QList<EventDTO> second = searchEvents("f", 29);
    // Page 1 holds e5 and f0 to f28, 30 events in all. One is a repeat, so 30 + 29 = 59 rows
    // remain, and position 5 keeps the subject from page 0 instead of "Again".
    second.prepend(searchEvent("e5", "Again"));
    f.service.pages[FakeSearchService::key("g1", "ab", 1)] = second;
    f.type("ab");
    f.model.loadMoreEvents();
    EXPECT_EQ(f.model.results().events.size(), 59);
    EXPECT_EQ(f.model.results().events[5].subject, "Subject e5");
}

TEST(SearchModel, EncodesTheGroupAndTheTextAsQueryValue)
{
    // Left as they are, & and # would end the query value early and + could be read as a space.
    // Page 0 leaves out pageIndex.
    EXPECT_EQ(SearchModel::searchPath("g 1", "a&b+c=d?e#f", 0),
        "/groups/g%201/transactions/search?query=a%26b%2Bc%3Dd%3Fe%23f&limit=30");
    // The é is encoded as its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(SearchModel::searchPath("g1", QString::fromUtf8("Café"), 3),
        "/groups/g1/transactions/search?query=Caf%C3%A9&limit=30&pageIndex=3");
}

TEST(SearchModel, AShortTextEmptiesTheResultsAtOnce)
{
    Fixture f;
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
    f.type("ab");
    ASSERT_FALSE(f.model.results().events.isEmpty());
    // The clock is not moved after this: a text too short to search clears the rows without
    // waiting for the pause.
    f.model.setText("");
    EXPECT_EQ(f.model.results(), SearchModel::Results {});
    EXPECT_FALSE(f.model.hasMoreEvents());
}
