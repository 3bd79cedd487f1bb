/*
 * Runs a real ChartsView against a loopback HTTP server and checks what a user keeps when its
 * event groups are loaded again: the pages already fetched, the keyboard focus and the scroll
 * position. The fixture builds the view and waits for its first load, so a test starts from 57
 * groups served in pages. A test then changes or holds the server's answers, sets off a reload
 * with a broadcast or by toggling a group, and waits on the store or the rows before looking at
 * widgets. Requests and widget updates finish later than the calls that cause them, so each step
 * has to be waited for before the next.
 */
#include "ChartsFakeSession.h"
#include "ChartsFixtures.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/Keychain.h"
#include "core/charts/ChartsStore.h"
#include "design/lists/LazyRows.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/EventsSection.h"
#include "support/AwaitTask.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// One page of the period's subject groups, "Group 1" to "Group <total>".
QByteArray subjectGroupsPage(int pageIndex, int pageSize, int total)
{
    // With 57 groups in pages of 50, page 1 runs i from 50 to 56 and gives "Group 51" to "Group
    // 57"; a page past the end has no items. The minus sign is literal text in front of 1000 - i,
    // so i has to stay below 1000 for the amount to be a valid negative number. Amounts shrink
    // from -1000 down the list, which keeps the groups in order of size.
    QByteArray items;
    for (int i = pageIndex * pageSize; i < std::min(total, (pageIndex + 1) * pageSize); ++i)
        items += (items.isEmpty() ? "" : ",") + QByteArray(R"({"subject":"Group )") + QByteArray::number(i + 1)
            + R"(","eventCount":2,"totalAmountBase":-)" + QByteArray::number(1000 - i) + R"(,"percentage":1})";
    // The count is that of all groups, not of this page, so the reader can tell that more pages
    // follow.
    return R"({"totalCount":)" + QByteArray::number(total) + R"(,"baseCurrencyCode":"EUR","measure":"outgo","items":[)"
        + items + "]}";
}

class ChartsGroupsReload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is set for the whole process, so it has to be in place before the two values
        // below are written.
        Keychain::setStore(&keychain);
        Keychain::set(QStringLiteral("access"), Keychain::Key::AccessToken);
        // The expiry is text in seconds since the epoch, an hour ahead, so the token stays current
        // for the length of a test.
        Keychain::set(QString::number(QDateTime::currentSecsSinceEpoch() + 3600), Keychain::Key::ExpiresAt);
        server.setHandler([](const RecordedRequest& r) {
            // Keeps what follows the first "/reporting/": "/groups/g1/reporting/events/grouped"
            // becomes "events/grouped", the name the fixtures are looked up by.
            const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
            const QUrlQuery query(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1)));
            CannedReply out;
            out.status = 200;
            out.body = report == "events/grouped" ? subjectGroupsPage(
                           query.queryItemValue("pageIndex").toInt(), query.queryItemValue("pageSize").toInt(), 57)
                                                  : chartsFixture(report);
            return out;
        });
        // The token endpoint is resolved against the same loopback address, so sign-in traffic
        // also stays on the test server.
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        t.session.setActiveGroupID(QString("g1"));
        t.session.setMembers({ chartsMember("u1", "Ada Lovelace"), chartsMember("u2", "Bob") });
        view = std::make_unique<ChartsView>(t.env(), nullptr, api.get());
        view->resize(1100, 800);
        // A fixed date keeps the period the same on whatever day the tests run.
        view->choices().setPeriod(ChartsPeriod(QDateTime(QDate(2025, 1, 15), QTime(12, 0))));
        // A failed wait here is fatal, so the test body is skipped, though TearDown still runs.
        ASSERT_TRUE(test::waitUntil([&] { return !view->store().firstLoad() && !view->store().refreshing(); }));
    }
    void TearDown() override
    {
        // The view goes first, while the client, server and environment it was given still exist.
        // The keychain pointer is then cleared because the store it points to is a member that
        // dies with the fixture.
        view.reset();
        Keychain::setStore(nullptr);
    }

    // Counts since the server started, first load included, so a test compares it with a count
    // taken earlier.
    qsizetype groupPagesSent() const { return server.to(QByteArray("/groups/g1/reporting/events/grouped")).size(); }
    qsizetype groupsLoaded() const
    {
        // No page yet counts as zero, so this can be polled before the first answer is in.
        const auto& page = view->store().eventGroups();
        return page ? page->items.size() : 0;
    }
    /// The group rows the section lists now.
    int groupRowsShown(const EventsSection& section) const
    {
        // Asks whether a row would show if the section did, which holds even when the window
        // itself was never shown. The search also finds hidden rows, so those are left out one by
        // one.
        int shown = 0;
        for (const QWidget* row : section.findChildren<QWidget*>(QStringLiteral("eventGroup")))
            shown += row->isVisibleTo(&section) ? 1 : 0;
        return shown;
    }

    MemoryKeychainStore keychain;
    LoopbackServer server;
    std::unique_ptr<APIClient> api;
    ChartsTestEnv t;
    std::unique_ptr<ChartsView> view;
};

} // namespace

// 57 groups with 60 shown: a live change reloads the first page of 50, and the
// seven groups beyond it come back with the next page, as the button fetched them.
TEST_F(ChartsGroupsReload, GroupsBeyondTheFirstPageStayReachableAfterALiveChange)
{
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    // Five steps take the visible count to 60, beyond the first page, so the second page has to be
    // fetched for all 57 groups to be there.
    for (int i = 0; i < 5; ++i)
        events->loadMore();
    ASSERT_EQ(events->visibleCount(), 60);
    ASSERT_TRUE(test::waitUntil([&] { return groupsLoaded() == 57; }));
    QApplication::processEvents();
    ASSERT_EQ(groupRowsShown(*events), 57);
    const qsizetype sentBefore = groupPagesSent();

    // The reload asks for both pages again.
    view->apply(DomainBroadcast { DomainEventType::EventCreated, QString("g1"), {}, {}, {} });
    // 57 groups were loaded before the change too, so that condition alone would pass at once; the
    // two further requests are what prove that the reload took place.
    ASSERT_TRUE(test::waitUntil(
        [&] { return groupPagesSent() == sentBefore + 2 && !view->store().refreshing() && groupsLoaded() == 57; }));
    QApplication::processEvents();
    EXPECT_EQ(events->visibleCount(), 60);
    EXPECT_EQ(groupRowsShown(*events), 57);
    // The last item shows that the second page was joined on after the first, in order.
    EXPECT_EQ(view->store().eventGroups()->items.last().subject, "Group 57");
    EXPECT_TRUE(events->loadMoreText().isEmpty()); // nothing left to ask for
}

// Another member's change moves a group up the list and changes its total:
// the keyboard on its line goes with it to its new line, straight there.
TEST_F(ChartsGroupsReload, TheKeyboardStaysWithItsGroupAsTheListReorders)
{
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    view->show();
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    QApplication::processEvents();
    // The comma after the subject keeps "Group 3" from matching "Group 30". Hidden lines are
    // passed over, and the result is null while no such line is listed.
    const auto lineOf = [&](const QString& subject) -> QWidget* {
        for (QWidget* line : events->findChildren<QWidget*>(QStringLiteral("eventGroup"))) {
            if (line->isVisibleTo(events) && line->accessibleName().startsWith(subject + QLatin1Char(',')))
                return line;
        }
        return nullptr;
    };
    ASSERT_TRUE(test::waitUntil([&] { return lineOf("Group 3") != nullptr; }));
    // A guarded pointer turns null if the line is deleted. A raw one could later equal a new
    // widget placed at the same address and spoil the comparison at the end.
    const QPointer<QWidget> before = lineOf("Group 3");
    before->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(view->focusWidget(), before.data());

    // "Group 3" now leads, with a larger total.
    server.setHandler([](const RecordedRequest& r) {
        const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
        CannedReply out;
        out.status = 200;
        // Three groups fit in one page, so the page asked for is not looked at. Groups 1 and 2
        // keep their amounts of -1000 and -999, while Group 3 goes from -998 to -2000 and so to
        // the top.
        out.body = report == "events/grouped"
            ? QByteArray(R"({"totalCount":3,"baseCurrencyCode":"EUR","measure":"outgo","items":[)"
                         R"({"subject":"Group 3","eventCount":3,"totalAmountBase":-2000,"percentage":50},)"
                         R"({"subject":"Group 1","eventCount":2,"totalAmountBase":-1000,"percentage":25},)"
                         R"({"subject":"Group 2","eventCount":2,"totalAmountBase":-999,"percentage":25}]})")
            : chartsFixture(report);
        return out;
    });
    // Counts only arrivals on a widget, not the moments when nothing has focus. One arrival means
    // that the keyboard went straight to the new line, with no stop on another widget.
    int moves = 0;
    // Ends the connection when the test body ends. It is declared after the counter, so it is
    // destroyed before the counter the lambda refers to.
    QObject context;
    QObject::connect(
        qApp, &QApplication::focusChanged, &context, [&moves](QWidget*, QWidget* now) { moves += now ? 1 : 0; });
    view->apply(DomainBroadcast { DomainEventType::EventCreated, QString("g1"), {}, {}, {} });
    // The old list began with "Group 1", so the first subject tells the new answer from the old.
    ASSERT_TRUE(test::waitUntil([&] {
        return !view->store().refreshing() && view->store().eventGroups()
            && view->store().eventGroups()->items.first().subject == "Group 3";
    }));
    // Work queued during one round may run only in the next, so a late extra move of focus would
    // still be counted.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    EXPECT_EQ(moves, 1);

    QWidget* focused = view->focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, before.data());
    EXPECT_EQ(focused, lineOf("Group 3"));
    // The event count went from 2 to 3, so this shows that the focused line carries the new data.
    EXPECT_TRUE(focused->accessibleName().contains(QStringLiteral("×3")));
}

// Scrolled down the groups, the keyboard on one of their lines:
// another member's change moves every group's share, so every line is built
// again; the canvas stays where the user has it and the keyboard on its group.
TEST_F(ChartsGroupsReload, EveryLineBuiltAgainLeavesTheCanvasWhereItWas)
{
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    for (int i = 0; i < 5; ++i)
        events->loadMore();
    ASSERT_TRUE(test::waitUntil([&] { return groupsLoaded() == 57; }));
    view->show();
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    QScrollBar* bar = view->scrollArea()->verticalScrollBar();
    // The scroll bar has a range only once the rows are laid out, so events are processed on each
    // try.
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return groupRowsShown(*events) == 57 && bar->maximum() > 0;
    }));
    QWidget* last = nullptr;
    for (QWidget* line : events->findChildren<QWidget*>(QStringLiteral("eventGroup"))) {
        if (line->isVisibleTo(events) && line->accessibleName().startsWith(QStringLiteral("Group 45,")))
            last = line;
    }
    ASSERT_TRUE(last);
    // Scrolled so that its line stands in the middle of the view.
    bar->setValue(
        last->mapTo(view->scrollArea()->widget(), QPoint(0, 0)).y() - view->scrollArea()->viewport()->height() / 2);
    QApplication::processEvents();
    // At zero, a canvas thrown back to the top would look the same as one that stayed put.
    ASSERT_GT(bar->value(), 0);
    last->setFocus(Qt::MouseFocusReason);
    // Read after the focus is set, so that any scrolling caused by focusing is already part of the
    // expected value.
    const int scrolled = bar->value();

    // The same groups, each a little more: every share and amount moved.
    server.setHandler([](const RecordedRequest& r) {
        const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
        const QUrlQuery query(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1)));
        CannedReply out;
        out.status = 200;
        // Puts a 1 in front of each amount's digits: -1000 becomes -11000 and -956, for Group 45,
        // becomes -1956. The order of the groups stays the same.
        out.body = report == "events/grouped"
            ? subjectGroupsPage(query.queryItemValue("pageIndex").toInt(), query.queryItemValue("pageSize").toInt(), 57)
                  .replace("\"totalAmountBase\":-", "\"totalAmountBase\":-1")
            : chartsFixture(report);
        return out;
    });
    view->apply(DomainBroadcast { DomainEventType::EventCreated, QString("g1"), {}, {}, {} });
    // The first amount was exactly -1000, so a value below that can only come from the new answer.
    ASSERT_TRUE(test::waitUntil([&] {
        return !view->store().refreshing() && groupsLoaded() == 57
            && view->store().eventGroups()->items.first().totalAmountBase < -1000;
    }));
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();

    EXPECT_EQ(bar->value(), scrolled);
    // Checked by name rather than by pointer, since the line may be a new widget.
    QWidget* focused = view->focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused->accessibleName().startsWith(QStringLiteral("Group 45,")))
        << focused->accessibleName().toStdString();
}

// A group collapsed and opened again while its rows were on their way is
// answered twice, the second time with one more event above. The keyboard on
// one of the rows the first answer gave stays on it: its event reads as it
// did, and nothing is told again.
TEST_F(ChartsGroupsReload, ASecondAnswerForAnOpenedGroupKeepsTheKeyboardOnItsRow)
{
    auto* events = view->findChild<EventsSection*>();
    ASSERT_TRUE(events);
    view->show();
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    // Each answer for a group's rows waits until the test lets it go.
    auto holds = std::make_shared<QList<std::shared_ptr<ReplyHold>>>();
    // The handler shares ownership of the list because the server is a fixture member and outlives
    // the test body.
    server.setHandler([holds](const RecordedRequest& r) {
        const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
        const QUrlQuery query(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1)));
        CannedReply out;
        out.status = 200;
        if (report == "events/grouped/items") {
            out.body = chartsFixture(report);
            // The list is still empty for the first request, which gets the plain fixture; the
            // later one gets e0 in front. Every "[" in the body is replaced, so this relies on the
            // fixture having a single, non-empty list.
            if (!holds->isEmpty()) {
                out.body.replace("[",
                    R"([{"id":"e0","subject":"FreshMart","forDate":"2025-01-02","amount":-9,)"
                    R"("currencyCode":"EUR","amountBase":-9},)");
            }
            out.hold = std::make_shared<ReplyHold>();
            holds->append(out.hold);
        } else {
            out.body = report == "events/grouped" ? subjectGroupsPage(
                           query.queryItemValue("pageIndex").toInt(), query.queryItemValue("pageSize").toInt(), 57)
                                                  : chartsFixture(report);
        }
        return out;
    });
    // A copy, since the store's page may be replaced while the test still needs the group.
    const EventGroupItemDTO group = view->store().eventGroups()->items.first();
    // Opening sends the first request. Once that is held at the server, closing and opening again
    // sends a second, so both answers are pending together.
    events->toggle(group);
    ASSERT_TRUE(test::waitUntil([&] { return holds->size() == 1; }));
    events->toggle(group);
    events->toggle(group);
    ASSERT_TRUE(test::waitUntil([&] { return holds->size() == 2; }));

    const auto shownRows = [&] {
        QList<QWidget*> rows;
        for (QWidget* row : events->findChildren<QWidget*>(QStringLiteral("eventRow"))) {
            if (row->isVisible())
                rows << row;
        }
        return rows;
    };
    holds->at(0)->release();
    ASSERT_TRUE(test::waitUntil([&] { return shownRows().size() == 2; }));
    // The second of the two rows, so that a row added above has to move it from index 1 to index
    // 2.
    const QPointer<QWidget> onRow = shownRows().at(1);
    onRow->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(view->focusWidget(), onRow.data());

    // Connected after the row took focus, so that first move is not recorded; whatever lands here
    // was caused by the second answer.
    QList<QPointer<QWidget>> landedOn;
    QObject context;
    QObject::connect(qApp, &QApplication::focusChanged, &context, [&landedOn](QWidget*, QWidget* now) {
        if (now)
            landedOn << now;
    });
    holds->at(1)->release();
    ASSERT_TRUE(test::waitUntil([&] { return shownRows().size() == 3; }));
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    EXPECT_EQ(landedOn.size(), 0) << "moves of the keyboard";
    // The same widget must still be there: had the row been rebuilt, the guarded pointer would be
    // null or differ from the focused widget.
    EXPECT_EQ(view->focusWidget(), onRow.data());
    ASSERT_TRUE(events->itemRows(group.subject));
    EXPECT_EQ(events->itemRows(group.subject)->indexOfItem(onRow), 2);
}
