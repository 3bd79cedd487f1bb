/*
 * Drives an events screen against a fake paged service and checks what the user would see: content
 * states, selection, paging, anchors, column widths, filters, menus and broadcasts. A test fills
 * the server's list, opens the screen through the environment, acts on the view or its store, lets
 * the event loop run with `settle()`, and then reads the widgets or the recorded request paths.
 * Pages of fifty are cut from the oldest event, so with 120 events the newest page starts at e0100
 * and page index 0 holds e0000 to e0049. Holding the server's answers exposes states in between,
 * and timed work runs when the test advances its own clock. Installed sheets, the default locale
 * and the notices are shared by the whole process, so a test that replaces sheets or the locale
 * puts them back.
 */
#include "EventsTestEnv.h"

#include "core/AppNotices.h"
#include "core/Format.h"
#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "design/kit/Alert.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Events/EventsTable.h"
#include "features/Events/FilterMenu.h"
#include "features/Events/FilterPillsRow.h"
#include "shell/MenuCommands.h"
#include "support/AwaitTask.h"
#include "support/BusySpinnerCheck.h"
#include "support/FocusedValues.h"
#include "support/HeardNotices.h"
#include "support/HostileText.h"
#include "support/MemberTexts.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"
#include "support/SmallControl.h"
#include "support/TableScroller.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// `count` events, `perDay` a day going back from 2025-03-31, newest last.
QList<EventDTO> feedEvents(int count, int perDay = 3)
{
    // Days are counted back from the newest event, and the division truncates toward zero: with 6
    // events at 3 a day, i = 3 to 5 give 0 (2025-03-31) and i = 0 to 2 give -1 (2025-03-30). If
    // `count` is no multiple of `perDay`, the oldest day is the short one. The hour follows i %
    // perDay, so ids and times rise together within a day when `count` is a multiple of `perDay`,
    // as with 6, 9 or 120.
    QList<EventDTO> out;
    for (int i = 0; i < count; ++i) {
        // Four digits with leading zeros make the text order of the ids their numeric order, which
        // the sorted comparisons rely on. The leading "e" also sets them apart from day rows,
        // whose ids are dates starting with "20".
        EventDTO e = makeEvent(QStringLiteral("e%1").arg(i, 4, 10, QLatin1Char('0')),
            QDate(2025, 3, 31).addDays(-(count - 1 - i) / perDay).toString(Qt::ISODate),
            QStringLiteral("%1:00:00").arg(10 + i % perDay));
        e.subject = QStringLiteral("Event %1").arg(i);
        out.append(e);
    }
    return out;
}

/// What reloads the feed after an action of the user's: the transfer
/// editor's save, or the selection moved to another account from the
/// context menu.
struct ActionReload {
    const char* name;
    // Runs the action up to the point where its reload is set off. It does not wait for the
    // reload, so the caller waits for the store to finish loading. A failed ASSERT inside it
    // leaves only this function, and the test goes on.
    std::function<void(EventsView&)> run;
};

std::vector<ActionReload> actionReloads()
{
    return {
        { "a transfer saved",
            [](EventsView& view) {
                // The holder is shared between this function and the stub editor, which fills it
                // when the sheet is opened. The callback can then be run later, at the moment a
                // real editor would report its save.
                auto saved = std::make_shared<std::function<void()>>();
                EventsSheets sheets = EventsSheets::installed();
                const EventsSheets original = sheets;
                sheets.transferEditor = [saved](const TransferEditorTarget&, std::optional<EventDTO>,
                                            std::function<void()> onSaved, QWidget* parent) {
                    *saved = std::move(onSaved);
                    return new QDialog(parent);
                };
                // The stub is installed just for the call that opens the sheet. Putting the
                // original back at once keeps a failing ASSERT further down from leaving the stub
                // in place for later tests.
                EventsSheets::install(sheets);
                view.actions().newTransfer();
                EventsSheets::install(original);
                ASSERT_TRUE(*saved);
                (*saved)();
                // The save is reported first and the sheet is accepted after it, so the reload
                // starts while the sheet is still open.
                view.sheet()->accept();
            } },
        { "the selection moved to another account",
            [](EventsView& view) {
                // The menu belongs to the caller and is deleted below, after its action was
                // triggered. The submenu and its actions are reached through it, so it has to live
                // until then.
                QMenu* menu = view.contextMenu(view.selection());
                QMenu* move = menu->findChild<QMenu*>("moveToAccount");
                ASSERT_TRUE(move);
                ASSERT_FALSE(move->actions().isEmpty());
                move->actions().last()->trigger();
                delete menu;
            } },
    };
}

/// Six events whose first two (e0000 from acc-1, e0001 into acc-2) are the
/// two legs of one transfer.
QList<EventDTO> eventsWithATransfer()
{
    // Both legs lie on 2025-03-30, the older of the two days. They are tied together by data
    // alone: each names the other's account and they share one `createdOn`. Tests that delete
    // e0000 count on this to see e0001 leave too, so a change to one leg needs its match in the
    // other.
    QList<EventDTO> events = feedEvents(6);
    events[0].transferToAccountId = "acc-2";
    events[1].transactionAccountId = "acc-2";
    events[1].transferFromAccountId = "acc-1";
    events[1].createdOn = events[0].createdOn;
    events[1].amount = 10;
    return events;
}

QStringList ids(const QSet<QString>& set)
{
    // A QSet has no stable iteration order, so the ids are sorted before they are compared with a
    // list written out in a test.
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

TEST(EventsView, ContentStatesTitlesAndSubtitles)
{
    EventsTestEnv t;
    t.server.events = feedEvents(120);
    // Holding must begin before the screen opens, because `screen()` already runs the event loop.
    // An answered first load would have replaced the progress state by the time it is read.
    t.server.hold = true;
    auto view = t.screen();
    EXPECT_EQ(view->content(), EventsView::Content::Progress);
    EXPECT_EQ(view->title(), "Home");
    t.server.hold = false;
    t.server.releaseAll();
    t.settle();
    EXPECT_EQ(view->content(), EventsView::Content::Table);
    EXPECT_EQ(view->subtitle(), "120 events");

    // A tag filter leaving 7 of the loaded events.
    for (int i = 0; i < 7; ++i)
        t.server.events[119 - i].tags = { "tag-a" };
    // The tags were set on the server's list only, so the screen needs a reload to get them. They
    // went to the seven newest events, e0113 to e0119, which lie on the loaded newest page; the
    // subtitle sets the matches among loaded events against the service's total of 120.
    view->refresh();
    t.settle();
    view->store().setTagFilter({ "tag-a" });
    EXPECT_EQ(view->subtitle(), "7 of 120 events");

    // No group: "Events".
    t.feed.setGroup(std::nullopt);
    EXPECT_EQ(view->title(), "Events");

    // A failing first load shows the error state; an empty group the empty state.
    EventsTestEnv failing;
    // The count is the first request a starting screen makes, so failing it fails the first load.
    // The entry is matched against the request path and comes back in the error text.
    failing.server.failing = { "count" };
    auto broken = failing.screen();
    EXPECT_EQ(broken->content(), EventsView::Content::Error);
    EXPECT_EQ(broken->findChild<QLabel*>("errorStateText")->text(), "Server trouble on count");

    EventsTestEnv empty;
    auto nothing = empty.screen();
    EXPECT_EQ(nothing->content(), EventsView::Content::Empty);
    EXPECT_EQ(nothing->findChild<QLabel*>("emptyTitle")->text(), "No events yet");
    // A filter on an empty feed changes the wording from "nothing there" to "nothing matches", and
    // the button then offers to clear the filters.
    nothing->store().setTagFilter({ "tag-a" });
    EXPECT_EQ(nothing->findChild<QLabel*>("emptyTitle")->text(), "No results");
    EXPECT_EQ(nothing->findChild<QLabel*>("emptyText")->text(), "No events match the current filters.");
    EXPECT_EQ(nothing->findChild<QPushButton*>("emptyButton")->text(), "Clear Filters");
}

TEST(EventsView, ProgressIndicatorsAreSmallSpinners)
{
    // The spinner is looked for while the first page is held back, as that is when the screen is
    // in its progress state. The case builds its own screen, so the check runs with the widget
    // still alive.
    expectSpinners({
        { "the first page loading",
            [](const SpinnerCheck& check) {
                EventsTestEnv t;
                t.server.events = feedEvents(10);
                t.server.hold = true;
                auto view = t.screen();
                ASSERT_EQ(view->content(), EventsView::Content::Progress);
                check(view->findChild<QWidget*>(QStringLiteral("eventsSpinner")));
                // The held load finishes, so nothing waits on the fake server when it goes.
                t.server.hold = false;
                t.server.releaseAll();
                ASSERT_TRUE(test::waitUntil([&] { return view->content() == EventsView::Content::Table; }));
            } },
    });
}

TEST(EventsView, SubtitleCountsInTheRightNumber)
{
    struct Case {
        int count;
        const char* text;
        const char* filtered; ///< with a tag filter that leaves none
    };
    // With a filter on, the noun agrees with the total and not with the number of matches: none
    // out of one reads "0 of 1 event". No event carries tag-none, so the filter leaves nothing in
    // either case.
    for (const Case& c : { Case { 1, "1 event", "0 of 1 event" }, Case { 2, "2 events", "0 of 2 events" } }) {
        EventsTestEnv t;
        t.server.events = feedEvents(c.count);
        auto view = t.screen();
        t.settle();
        EXPECT_EQ(view->subtitle(), c.text);
        view->store().setTagFilter({ "tag-none" });
        EXPECT_EQ(view->subtitle(), c.filtered);
    }
}

TEST(EventsView, DeleteTitlesAndMessages)
{
    EventsTestEnv t;
    QList<EventDTO> events = feedEvents(5);
    events[0].subject = "Rent";
    events[1].subject = "";
    events[2].transferToAccountId = "acc-2";
    t.server.events = events;
    auto view = t.screen();
    struct Case {
        QSet<QString> selection;
        QString title;
        QString message;
    };
    // A title quotes a subject when one loaded event is selected, with "Untitled" standing in for
    // an empty subject. The id "gone" is not loaded, so there is no subject to quote and the
    // counting form is used. One transfer leg in the selection, here e0002, is enough to add the
    // sentence about both legs.
    const QList<Case> cases {
        { { "e0000" }, isolating(QStringLiteral("Delete “{{Rent}}”?")), "This can't be undone." },
        { { "e0001" }, "Delete “Untitled”?", "This can't be undone." },
        { { "e0000", "e0001", "e0003" }, "Delete 3 events?", "This can't be undone." },
        { { "gone" }, "Delete 1 events?", "This can't be undone." },
        { { "e0002", "e0003" }, "Delete 2 events?",
            "Deleting a transfer removes both of its legs. This can't be undone." },
    };
    for (const auto& c : cases) {
        view->setSelection(c.selection);
        EXPECT_EQ(view->deleteTitle(), c.title);
        EXPECT_EQ(view->deleteMessage(), c.message);
    }
}

/// The delete confirmation: its window is named after the action (a window
/// manager cuts a long title), its text has room, in light and dark.
TEST(EventsView, TheDeleteConfirmationIsNamedAfterItsActionInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const QDir& dir = shots.dir();
    struct Case {
        const char* name;
        QSet<QString> selection;
        QString windowTitle;
        QString text;
    };
    const Case cases[] = {
        { "one", { "e0000" }, "Delete Event",
            isolating(QStringLiteral("Delete “{{Weekly market stall with the long awning}}”?")) },
        { "several", { "e0000", "e0001", "e0003" }, "Delete Events", "Delete 3 events?" },
    };
    for (Appearance appearance : kLightAndDark) {
        // The appearance is switched before the environment and the screen are built, and both are
        // built anew for each case, so nothing styled for the other appearance is in the picture.
        // The suffix keeps the light and dark files apart.
        const QString suffix = Screenshots::use(appearance);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EventsTestEnv t;
            QList<EventDTO> events = feedEvents(5);
            events[0].subject = "Weekly market stall with the long awning";
            t.server.events = events;
            auto view = t.screen({ 900, 520 });
            view->setSelection(c.selection);
            view->confirmDelete();
            QMessageBox* box = view->messageBox();
            ASSERT_NE(box, nullptr);
            // The box is grabbed as an image below, so the test first waits until the window
            // system has really shown it.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            EXPECT_EQ(box->windowTitle(), c.windowTitle);
            EXPECT_EQ(box->text(), c.text);
            EXPECT_GE(box->width(), Alert::kTextWidth);
            EXPECT_TRUE(box->grab().toImage().save(
                dir.filePath(QStringLiteral("events-delete-%1-%2.png").arg(QLatin1String(c.name), suffix))));
            box->close();
        }
    }
}

TEST(EventsView, ADeleteFailingMidwayRemovesWhatWasDeleted)
{
    EventsTestEnv t;
    // A transfer whose other leg is loaded too.
    t.server.events = eventsWithATransfer();
    auto view = t.screen();
    view->setSelection({ "e0000", "e0003", "e0004" });
    t.server.failing = { "/transactions/e0003" };
    // With the answers held, the first delete is still running when the second call arrives.
    // Without the hold it could be over by then, and the refusal would go untested.
    t.server.hold = true;
    auto deleting = view->deleteSelected();
    auto second = view->deleteSelected(); // refused while one runs
    t.server.hold = false;
    t.server.releaseAll();
    t.settle();
    // e0000 went on the service: it and its other leg leave; the rest stays.
    EXPECT_FALSE(view->store().event("e0000"));
    EXPECT_FALSE(view->store().event("e0001"));
    EXPECT_TRUE(view->store().event("e0003"));
    EXPECT_TRUE(view->store().event("e0004"));
    EXPECT_EQ(ids(view->selection()), QStringList({ "e0003", "e0004" }));
    EXPECT_EQ(view->store().error(), QString("Server trouble on /transactions/e0003"));
    // The two requests are those for e0000 and e0003. The run stopped at the failure, so e0004 was
    // not asked for, and the refused second call added none. The filter text leaves out the paged
    // and count requests, whose paths go on with another letter.
    EXPECT_EQ(t.server.paths.filter("/transactions/e").size(), 2);

    t.server.failing.clear();
    // The retry works on what stayed selected, e0003 and e0004. Six events less the transfer's two
    // legs and these two leave e0002 and e0005, hence the count of 2.
    test::awaitVoid(view->deleteSelected());
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_EQ(view->store().visibleCount(), 2);
}

TEST(EventsView, BothSelectedLegsOfATransferGoWithOneRequest)
{
    // The service removes both legs at the first DELETE and answers 404 for the second.
    struct Case {
        const char* what;
        QSet<QString> selection;
        QString failing;
        // The DELETE paths in the order they were sent. The selection is a set, yet the requests
        // are expected in id order, so the list is compared as it stands.
        QStringList sent;
        // The selected ids expected to be still loaded afterwards. The same list is compared with
        // the remaining selection, because an event that leaves the store must leave the selection
        // too.
        QStringList left;
        QString error;
    };
    const QList<Case> cases {
        { "both legs and a later event", { "e0000", "e0001", "e0004" }, {},
            { "/transactions/e0000", "/transactions/e0004" }, {}, {} },
        { "a later failure still ends the run", { "e0000", "e0001", "e0003", "e0004" }, "/transactions/e0003",
            { "/transactions/e0000", "/transactions/e0003" }, { "e0003", "e0004" },
            "Server trouble on /transactions/e0003" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventsTestEnv t;
        t.server.events = eventsWithATransfer();
        auto view = t.screen();
        if (!c.failing.isEmpty())
            t.server.failing = { c.failing };
        // After e0000 was deleted, its other leg e0001 is already gone on the service, so it must
        // drop out of the run without a request of its own. The 404 it would get would otherwise
        // end the run before e0004.
        view->setSelection(c.selection);
        test::awaitVoid(view->deleteSelected());
        EXPECT_EQ(t.server.paths.filter("/transactions/e"), c.sent);
        for (const QString& id : c.selection)
            EXPECT_EQ(bool(view->store().event(id)), c.left.contains(id)) << id.toStdString();
        EXPECT_EQ(ids(view->selection()), c.left);
        EXPECT_EQ(view->store().error().value_or(QString()), c.error);
    }
}

TEST(EventsView, LiveChangesKeepTheSelectionAndTheRowsInView)
{
    EventsTestEnv t;
    t.server.events = feedEvents(50);
    auto view = t.screen({ 1000, 420 });
    EventsTable* table = view->table();
    table->verticalScrollBar()->setValue(400);
    t.settle();
    // The top row, its id and its pixel offset are taken before the changes. Row numbers shift
    // when rows come or go above, so the checks find the row again by id and compare the offset.
    const int top = table->rowAt(0);
    const QString topID = view->model().rowID(top);
    const int offset = table->rowViewportPosition(top);
    // The row two below the top has to be an event row, because the update further down
    // dereferences the store's event for this id. A different scroll value, window height or
    // number of events a day can put a day header there.
    const QString selected = view->model().rowID(top + 2);
    view->setSelection({ selected });

    auto check = [&](const char* step) {
        // The top row may be a day header, whose id is its date, or an event, whose id starts with
        // "e". The prefix picks the lookup that knows the id; the other one would not find it.
        const auto row
            = topID.startsWith("20") ? view->store().tableRowIndexOfDay(topID) : view->store().tableRowIndex(topID);
        ASSERT_TRUE(row) << step;
        EXPECT_EQ(table->rowViewportPosition(*row), offset) << step;
        EXPECT_EQ(table->selectedIDs(), QSet<QString>({ selected })) << step;
    };
    // Inserted above the viewport.
    AppNotices::instance().postDomain(DomainBroadcast::eventCreated(makeEvent("live", "2025-03-31", "23:00:00")));
    // No `settle()` comes before this check: a single created, updated or deleted event has to be
    // applied, and the scroll position corrected, within the broadcast itself. Resync and refresh
    // below go to the service and therefore need the event loop.
    check("insert");
    // Updated in view.
    EventDTO changed = *view->store().event(selected);
    changed.subject = "Changed";
    AppNotices::instance().postDomain(
        DomainBroadcast { DomainEventType::EventUpdated, "g-1", changed.id, {}, changed });
    check("update");
    // Removed above.
    AppNotices::instance().postDomain(DomainBroadcast { DomainEventType::EventDeleted, "g-1", "e0049", {}, {} });
    check("remove");
    // Resync and refresh.
    AppNotices::instance().postDomain(DomainBroadcast::resync("g-1"));
    t.settle();
    check("resync");
    view->refresh();
    t.settle();
    check("refresh");

    // The top row leaving the window: back to the top.
    view->store().remove({ view->model().rowID(table->rowAt(0)) });
    if (view->model().kind(table->rowAt(0)) == EventsStore::TableRow::Kind::Event) {
        EXPECT_EQ(table->verticalScrollBar()->value(), 0);
    }
}

TEST(EventsView, ANewEventOnANewDayShowsWhileTheNewestPageIsAtItsTop)
{
    // Rows arriving above: at the top of the newest page the list stays at its
    // top, so the new day shows; scrolled down, or on a page below newer
    // ones, the rows in view stay where they were.
    std::function<void(const EventDTO&)> saveFromEditor;
    // The stub editor refers to a local of this test, so it must not stay installed after the test
    // returns. That is why the original sheets go back in the last line.
    EventsSheets sheets = EventsSheets::placeholders();
    sheets.eventEditor = [&](const EventEditorTarget&, std::function<void(const EventDTO&)> onSave, QWidget* parent) {
        saveFromEditor = onSave;
        return new QDialog(parent);
    };
    const EventsSheets original = EventsSheets::installed();
    EventsSheets::install(sheets);

    const EventDTO fresh = makeEvent("fresh", "2025-04-01", "09:00:00");
    // The saved event reaches the screen twice, first as a broadcast and then through the editor's
    // callback. The second arrival must neither add another row nor move the list.
    const std::function<void(EventsView&)> editor = [&](EventsView& v) {
        v.newEvent();
        ASSERT_TRUE(saveFromEditor);
        // The editor tells the app, then the screen that opened it.
        AppNotices::instance().postDomain(DomainBroadcast::eventCreated(fresh));
        saveFromEditor(fresh);
    };
    const std::function<void(EventsView&)> quickAdd
        = [&](EventsView&) { AppNotices::instance().postDomain(DomainBroadcast::eventCreated(fresh)); };
    const std::function<void(EventsView&)> anotherMember = [&](EventsView&) {
        EventDTO theirs = fresh;
        theirs.userId = "u-2";
        AppNotices::instance().postDomain(
            DomainBroadcast { DomainEventType::EventCreated, "g-1", theirs.id, QString("u-2"), theirs });
    };
    // Where the list stands when the new rows arrive: at the very top of the newest page, scrolled
    // down on it, or at the top of an older page with newer ones still to load.
    enum class Start { Top, ScrolledDown, BelowNewerPages };
    struct Case {
        const char* what;
        Start start;
        std::function<void(EventsView&)> add;
    };
    const QList<Case> cases {
        { "editor at the top", Start::Top, editor },
        { "quick add at the top", Start::Top, quickAdd },
        { "another member at the top", Start::Top, anotherMember },
        { "editor scrolled down", Start::ScrolledDown, editor },
        { "quick add scrolled down", Start::ScrolledDown, quickAdd },
        { "loaded newer", Start::BelowNewerPages, [](EventsView& v) { test::awaitVoid(v.store().loadNewer()); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventsTestEnv t;
        // 150 events at three a day reach back 50 days, to 2025-02-10. The jump to 2025-02-20
        // lands 39 days back, at e0030 to e0032 on the oldest page, so newer pages remain to be
        // loaded.
        t.server.events = feedEvents(c.start == Start::BelowNewerPages ? 150 : 60);
        auto view = t.screen({ 1000, 420 });
        EventsTable* table = view->table();
        // Without animation a scroll is complete once the events are processed, so the offsets
        // read below are final and not taken halfway.
        table->scroller()->setAnimationDuration(std::chrono::milliseconds(0));
        if (c.start == Start::BelowNewerPages) {
            test::awaitVoid(view->store().jump("2025-02-20"));
            t.settle();
            ASSERT_TRUE(view->store().hasNewer());
            // The scroll bar is at 0 here as in the first cases, but the page is not the newest.
            // Rows loaded above must push the bar away from 0, which the last check of the loop
            // confirms.
            table->verticalScrollBar()->setValue(0);
        } else if (c.start == Start::ScrolledDown) {
            table->verticalScrollBar()->setValue(300);
        }
        t.settle();
        const int top = table->rowAt(0);
        const QString topID = view->model().rowID(top);
        const int offset = table->rowViewportPosition(top);

        c.add(*view);
        t.settle();

        if (c.start == Start::Top) {
            EXPECT_EQ(table->verticalScrollBar()->value(), 0);
            // The event is the first on 2025-04-01, so a day header arrives with it. Being inside
            // the viewport, and not just present in the store, is what the user would notice.
            const auto row = view->store().tableRowIndex("fresh");
            ASSERT_TRUE(row);
            EXPECT_GE(table->rowViewportPosition(*row), 0);
            EXPECT_LT(table->rowViewportPosition(*row), table->viewport()->height());
            continue;
        }
        // The row that was on top is where it was.
        const auto row
            = topID.startsWith("20") ? view->store().tableRowIndexOfDay(topID) : view->store().tableRowIndex(topID);
        ASSERT_TRUE(row);
        EXPECT_EQ(table->rowViewportPosition(*row), offset);
        EXPECT_GT(table->verticalScrollBar()->value(), 0);
    }
    EventsSheets::install(original);
}

TEST(EventsView, OlderPagesPrefetchFromTheOldestDaysLastTen)
{
    // The two cases lie on either side of ten: a day of at most ten events counts as tail from its
    // header on, while a day of 25 has fifteen events before its last ten.
    for (const auto& [perDay, rowsBeforeTail] : { std::pair { 3, 0 }, std::pair { 25, 15 } }) {
        EventsTestEnv t;
        // Page 1 (newest) ends with a day of `perDay` events.
        t.server.events = feedEvents(50 + 50, perDay);
        auto view = t.screen({ 1000, 300 });
        EventsTable* table = view->table();
        const auto& oldest = view->store().sections().back();
        const int n = int(oldest.events.size());
        const int oldestStart = view->store().sectionStart(int(view->store().sections().size()) - 1);
        t.server.paths.clear();
        // Scroll so that the row just before the tail is the last visible one.
        const int beforeTail = oldestStart + (n > 10 ? n - 10 : 0);
        table->scrollTo(view->model().index(beforeTail, 0), QAbstractItemView::PositionAtBottom);
        t.settle();
        // Scrolling a row to the bottom can still leave part of the next one in view. The test
        // looks at which row really covers the last pixel and expects silence only if the tail
        // stayed hidden.
        const bool tailVisible = table->rowAt(table->viewport()->height() - 1) >= beforeTail + (n > 10 ? 1 : 0);
        if (n > 10 && !tailVisible) {
            EXPECT_TRUE(t.server.paths.isEmpty()) << perDay;
        }
        table->scrollToBottom();
        t.settle();
        // 100 events make two pages counted from the oldest, so the one older than the newest has
        // index 0. The paths are not cleared between the two scrolls, so for the short day the
        // request may come from the first. `value(0)` gives an empty string when nothing was sent,
        // which fails the comparison without crashing.
        EXPECT_EQ(t.server.paths.value(0), "/groups/g-1/transactions/paged?pageIndex=0&pageSize=50") << perDay;
        Q_UNUSED(rowsBeforeTail)
    }
}

TEST(EventsView, AStandingErrorLeavesPagingOnAndStaysShown)
{
    EventsTestEnv t;
    t.server.events = feedEvents(100);
    auto view = t.screen({ 1000, 300 });
    ASSERT_TRUE(view->store().hasOlder());
    // The error comes from somewhere other than paging. It must neither stop the next page from
    // loading nor be wiped by that page's success.
    view->store().setError(QString("Couldn't hide the event"));
    t.server.paths.clear();
    view->table()->scrollToBottom();
    t.settle();
    EXPECT_EQ(t.server.paths.value(0), "/groups/g-1/transactions/paged?pageIndex=0&pageSize=50");
    EXPECT_FALSE(view->store().hasOlder());
    EXPECT_TRUE(view->errorBar()->isVisibleTo(view.get()));
    EXPECT_EQ(view->store().error(), QString("Couldn't hide the event"));
}

TEST(EventsView, BottomAndTopBars)
{
    EventsTestEnv t;
    t.server.events = feedEvents(100);
    auto view = t.screen();
    EXPECT_TRUE(view->store().hasOlder());
    EXPECT_FALSE(view->bottomLabel()->isVisibleTo(view.get())); // older pages exist
    // The answer is held so that the label can be read while the older page is on its way. Once
    // released, that page is the last of the two and the label reports that everything is loaded.
    t.server.hold = true;
    auto older = view->store().loadOlder();
    EXPECT_EQ(view->bottomLabel()->text(), "Loading…");
    t.server.hold = false;
    t.server.releaseAll();
    t.settle();
    EXPECT_EQ(view->bottomLabel()->text(), "All events loaded");

    // The error bar and the bottom label take turns: setting an error hides the label, and
    // dismissing it brings the label back with the text it had.
    view->store().setError(QString("Boom"));
    EXPECT_TRUE(view->errorBar()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->bottomLabel()->isVisibleTo(view.get()));
    QTest::mouseClick(view->findChild<QPushButton*>("dismissError"), Qt::LeftButton);
    EXPECT_FALSE(view->errorBar()->isVisibleTo(view.get()));
    EXPECT_EQ(view->bottomLabel()->text(), "All events loaded");

    // Anchored away from the newest page: the "Load newer" bar under the pills.
    t.server.events = feedEvents(200);
    view->refresh();
    t.settle();
    // The filter is there to bring up the pills row, so that its place above the bar for newer
    // events can be compared.
    view->store().setAccountFilter({ "acc-1" });
    t.settle();
    // 200 events reach back to 2025-01-24, and 2025-02-01 is 58 days back, at e0023 to e0025. That
    // is on the oldest page, so newer pages exist and the bar has to show.
    test::awaitVoid(view->store().jump("2025-02-01"));
    t.settle();
    EXPECT_TRUE(view->newerBar()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->newerBarLabel()->text().startsWith("Viewing around "));
    EXPECT_TRUE(view->pillsRow()->isVisibleTo(view.get()));
    EXPECT_LT(view->pillsRow()->y(), view->newerBar()->y());
    QTest::mouseClick(view->findChild<QPushButton*>("loadNewer"), Qt::LeftButton);
    t.settle();
    EXPECT_TRUE(t.server.paths.last().contains("pageIndex="));
}

TEST(EventsView, ControlsTakeTheirSizeAndStyle)
{
    EventsTestEnv t;
    auto view = t.screen();
    // The paging bar's action and the error bar's dismissal: small buttons.
    for (const char* name : { "loadNewer", "dismissError" })
        EXPECT_TRUE(isSmallControl(view->findChild<QPushButton*>(QString::fromLatin1(name)))) << name;
    // The error state's retry and the empty state's action: bordered prominent.
    EventsTestEnv failing;
    failing.server.failing = { "count" };
    auto broken = failing.screen();
    // The two buttons belong to different content states, so each entry names the screen that is
    // in the right one. The plain environment has no events and gives the empty state; the failing
    // count gives the error state.
    const struct {
        const char* name;
        EventsView* view;
        EventsView::Content state;
    } prominent[] = {
        { "tryAgain", broken.get(), EventsView::Content::Error },
        { "emptyButton", view.get(), EventsView::Content::Empty },
    };
    for (const auto& c : prominent) {
        ASSERT_EQ(c.view->content(), c.state) << c.name;
        EXPECT_TRUE(isProminent(c.view->findChild<QPushButton*>(QString::fromLatin1(c.name)))) << c.name;
    }
}

TEST(EventsView, AnAnchorsHighlightHoldsItsTimeAndTheSameEventAgainEndsWithTheFirstTimer)
{
    // Anchored at 0 and, but alone, once more 1 s later: the event holds the
    // highlight 3.5 s from the first anchor either way.
    using std::chrono::milliseconds;
    for (const bool again : { false, true }) {
        SCOPED_TRACE(again ? "anchored again" : "alone");
        EventsTestEnv t;
        t.server.events = feedEvents(120);
        auto view = t.screen({ 1000, 400 });
        view->table()->scroller()->setAnimationDuration(milliseconds(0));
        t.navigator.setPendingFocus(Navigator::EventFocus { "e0010", "2025-03-04" });
        t.settle();
        ASSERT_EQ(view->table()->flashedEventID(), QString("e0010"));
        if (again) {
            t.advance(milliseconds(1000));
            test::awaitVoid(view->store().focus("e0010", "2025-03-04"));
            ASSERT_EQ(view->table()->flashedEventID(), QString("e0010"));
        }
        // Subtracting the clock brings both runs to the same moment, 3499 ms after the first
        // anchor: the step is 3499 ms when anchored once and 2499 ms when anchored again at 1000
        // ms.
        t.advance(milliseconds(3499) - t.now);
        EXPECT_EQ(view->table()->flashedEventID(), QString("e0010")) << "still highlighted just before";
        t.advance(milliseconds(1));
        EXPECT_FALSE(view->table()->flashedEventID()) << "let go at 3.5 s";
        // This passes 4.5 s, when a timer started by the second anchor would be due. By then the
        // highlight is gone, and such a timer must change nothing.
        t.advance(milliseconds(2000));
        EXPECT_FALSE(view->table()->flashedEventID());
    }
}

TEST(EventsView, AnchorsSelectCentreAndHighlight)
{
    EventsTestEnv t;
    t.server.events = feedEvents(120);
    auto view = t.screen({ 1000, 400 });
    view->table()->scroller()->setAnimationDuration(std::chrono::milliseconds(0));
    // In 120 events e0010 falls on 2025-02-23, not on the date given here. Both dates lie among
    // the oldest fifty events, so one page covers the two.
    t.navigator.setPendingFocus(Navigator::EventFocus { "e0010", "2025-03-04" });
    t.settle();
    // The request is taken off the navigator once the screen has acted on it, so it cannot be
    // carried out a second time.
    EXPECT_FALSE(t.navigator.pendingFocus());
    EXPECT_EQ(view->selection(), QSet<QString>({ "e0010" }));
    EXPECT_EQ(view->table()->flashedEventID(), QString("e0010"));
    EXPECT_TRUE(view->table()->scroller()->lastToken().has_value());
    const auto row = view->store().tableRowIndex("e0010");
    ASSERT_TRUE(row);
    // The centre of the row is compared with the centre of the viewport, leaving 20 pixels of
    // play.
    const int middle = view->table()->viewport()->height() / 2;
    EXPECT_NEAR(view->table()->rowViewportPosition(*row) + view->table()->rowHeight(*row) / 2, middle, 20);

    // A second anchor within the 3.5 s moves the highlight; the first timer leaves it.
    t.advance(std::chrono::milliseconds(2000));
    test::awaitVoid(view->store().focus("e0011", "2025-03-04"));
    // The clock now stands at 3500 ms, when the timer of e0010 runs out, and it must not clear the
    // highlight of e0011. That one was anchored at 2000 ms and ends at 5500 ms, which the next
    // step reaches exactly.
    t.advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(view->table()->flashedEventID(), QString("e0011"));
    t.advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(view->table()->flashedEventID());

    // A day anchor scrolls without touching the selection.
    const auto token = view->table()->scroller()->lastToken();
    test::awaitVoid(view->store().jump("2025-03-20"));
    t.settle();
    EXPECT_NE(view->table()->scroller()->lastToken(), token);
    EXPECT_EQ(view->selection(), QSet<QString>({ "e0011" }));
}

TEST(EventsView, AnEditThatMovesTheEventToAnotherDayLeavesItCurrentAndInView)
{
    EventsTestEnv t;
    t.server.events = feedEvents(120);
    auto view = t.screen({ 1000, 400 });
    EventsTable* table = view->table();
    table->scroller()->setAnimationDuration(std::chrono::milliseconds(0));
    // The editor of the newest event, at the top, hands the screen its save.
    auto onSave = std::make_shared<std::function<void(const EventDTO&)>>();
    EventsSheets sheets = EventsSheets::installed();
    const EventsSheets original = sheets;
    sheets.eventEditor
        = [onSave](const EventEditorTarget&, std::function<void(const EventDTO&)> saved, QWidget* parent) {
              *onSave = std::move(saved);
              return new QDialog(parent);
          };
    EventsSheets::install(sheets);
    view->setSelection({ "e0119" });
    view->actions().editSelected();
    EventsSheets::install(original);
    ASSERT_TRUE(*onSave);
    ASSERT_EQ(table->verticalScrollBar()->value(), 0);

    // Saved on the oldest loaded day, far below the rows in view.
    const QString oldest = view->store().sections().back().day;
    // A copy of the stored event with nothing but the day changed, as the editor would return it.
    // The row has to move from the first day to the last loaded one under the same id.
    EventDTO moved = *view->store().event("e0119");
    moved.forDate = oldest;
    (*onSave)(moved);
    view->sheet()->accept();
    t.settle();

    const auto row = view->store().tableRowIndex("e0119");
    ASSERT_TRUE(row);
    EXPECT_EQ(table->currentIndex().row(), *row);
    EXPECT_EQ(view->selection(), QSet<QString>({ "e0119" }));
    // The scroll may still be on its way after `settle()`, so the test waits until both the top
    // and the bottom edge of the row lie inside the viewport.
    EXPECT_TRUE(test::waitUntil([&] {
        const int top = table->rowViewportPosition(*row);
        return top >= 0 && top + table->rowHeight(*row) <= table->viewport()->height();
    })) << "the row stands at "
        << table->rowViewportPosition(*row) << " in " << table->viewport()->height();
}

TEST(EventsView, AnEventAtTheEndOfTheLoadedRowsIsCentredWhenOlderRowsArrive)
{
    // A search suggestion for the newest page's oldest event: the page ends
    // under it, so the centring waits for the older page loading meanwhile.
    EventsTestEnv t;
    // 1020 is twenty full pages and twenty more events, so the newest page runs from e1000 to
    // e1019 and the event looked for is its last row.
    t.server.events = feedEvents(1020);
    auto view = t.screen({ 1000, 300 });
    EventsTable* table = view->table();
    QSignalSpy scrolled(table->scroller(), &TableScroller::scrolled);
    t.server.hold = true;
    t.navigator.openEvent("e1000", t.server.events[1000].forDate);
    // The service answers the anchoring; the older page that follows waits.
    const auto token = table->scroller()->lastToken();
    // Answers are let out one at a time until the scroller gets a new token, the sign that the
    // anchoring has been answered. Releasing them all would also answer the older page, which has
    // to be still waiting. The limit of 20 ends the loop if no scroll comes.
    for (int i = 0; i < 20 && table->scroller()->lastToken() == token; ++i)
        t.server.release(1);
    ASSERT_TRUE(scrolled.wait(5000));
    ASSERT_GT(t.server.held(), 0) << "the older page is on its way";
    t.server.hold = false;
    t.server.releaseAll();
    const auto row = view->store().tableRowIndex("e1000");
    ASSERT_TRUE(row);
    const int middle = table->viewport()->height() / 2;
    // Only now, with rows below e1000, can the list scroll far enough to put it in the middle. The
    // wait covers both the arrival of the page and the scroll that follows.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(table->rowViewportPosition(*row) + table->rowHeight(*row) / 2 - middle) <= 20; }, 5000))
        << table->rowViewportPosition(*row) << " in " << table->viewport()->height();
    EXPECT_EQ(view->selection(), QSet<QString>({ "e1000" }));
}

TEST(EventsView, TheHighlightEasesInAndFadesOut)
{
    EventsTestEnv t;
    t.server.events = feedEvents(30);
    auto view = t.screen();
    EventsTable* table = view->table();
    table->setFlashedEventID(QString("e0003"));
    // Which event is highlighted and how strongly it is drawn are separate: the id changes at
    // once, while the level follows over time. Reading the level right after the call catches it
    // before it reaches 1.
    EXPECT_LT(table->flashLevel("e0003"), 1.0); // eases in, not at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->flashLevel("e0003") == 1.0; }, test::kWaitLimitMs));
    table->setFlashedEventID(std::nullopt);
    EXPECT_FALSE(table->flashedEventID());
    // Still drawn while it fades.
    EXPECT_GT(table->flashLevel("e0003"), 0.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->flashLevel("e0003") == 0.0; }, test::kWaitLimitMs));
}

TEST(EventsView, AHighlightMovedToAnotherEventFadesFromTheFirst)
{
    EventsTestEnv t;
    t.server.events = feedEvents(30);
    auto view = t.screen();
    EventsTable* table = view->table();
    table->setFlashedEventID(QString("e0003"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->flashLevel("e0003") == 1.0; }, test::kWaitLimitMs));

    // The highlight moves at once; the first cell lets go of it as the
    // second takes it, over the same half second.
    table->setFlashedEventID(QString("e0005"));
    // The id has moved already, but no time has passed for the drawing: the first event still
    // stands at full strength and the second at none, so there is no jump at the handover.
    EXPECT_EQ(table->flashedEventID(), QString("e0005"));
    EXPECT_EQ(table->flashLevel("e0003"), 1.0);
    EXPECT_EQ(table->flashLevel("e0005"), 0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->flashLevel("e0003") == 0.0; }, test::kWaitLimitMs));
    // No further wait is needed. Both levels come from the same transition, so when one event has
    // reached 0 the other has to be at 1.
    EXPECT_EQ(table->flashLevel("e0005"), 1.0);

    // And back: the first takes it again as the second lets go.
    table->setFlashedEventID(QString("e0003"));
    EXPECT_EQ(table->flashLevel("e0005"), 1.0);
    EXPECT_EQ(table->flashLevel("e0003"), 0.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->flashLevel("e0003") == 1.0; }, test::kWaitLimitMs));
    EXPECT_EQ(table->flashLevel("e0005"), 0.0);
    EXPECT_EQ(table->flashLevel("e0007"), 0.0);
}

TEST(EventsView, ColumnWidthsAndTheirMinimums)
{
    EventsTestEnv t;
    t.server.events = feedEvents(30);
    auto view = t.screen();
    EventsTable* table = view->table();
    QHeaderView* header = table->horizontalHeader();
    EXPECT_EQ(table->columnWidth(EventsFeedModel::Amount), 110);
    EXPECT_EQ(header->sectionResizeMode(EventsFeedModel::Time), QHeaderView::Fixed);
    const std::pair<int, int> minimums[] = { { EventsFeedModel::Tags, 60 }, { EventsFeedModel::Account, 80 },
        { EventsFeedModel::Person, 60 }, { EventsFeedModel::Amount, 80 } };
    for (const auto& [column, minimum] : minimums) {
        // Twenty pixels is below each of the minimums, so the section must stop at its own. The
        // second resize, to 30 above it, shows that the minimum is a lower bound and not a fixed
        // width.
        header->resizeSection(column, 20);
        EXPECT_EQ(table->columnWidth(column), minimum) << column;
        header->resizeSection(column, minimum + 30);
        EXPECT_EQ(table->columnWidth(column), minimum + 30) << column;
    }
}

TEST(EventsView, SubjectTakesTheRestAndNeverLessThanItsMinimum)
{
    // Wide: the others at their ideal widths and Subject the rest. Narrower:
    // the others give up width toward their minimums so Subject keeps 160 and
    // everything still fits; narrower still, the table scrolls sideways.
    EventsTestEnv t;
    t.server.events = feedEvents(30);
    auto view = t.screen();
    EventsTable* table = view->table();
    const std::pair<int, int> others[] = { { EventsFeedModel::Tags, 60 }, { EventsFeedModel::Account, 80 },
        { EventsFeedModel::Person, 60 }, { EventsFeedModel::Amount, 80 } };
    const int time = table->columnWidth(EventsFeedModel::Time);
    // The narrowest width at which every column has its minimum. With a time column of 48 it is
    // 160 + 60 + 80 + 60 + 80 + 48 = 488; the time column is read from the table because its width
    // depends on the locale.
    const int leastThatFits = 160 + 60 + 80 + 60 + 80 + time;
    for (const int tableWidth : { 1200, 700, 560, leastThatFits - 40 }) {
        SCOPED_TRACE(tableWidth);
        table->resize(tableWidth, 500);
        t.settle();
        // The columns share the viewport and not the whole widget, as the frame and a vertical
        // scroll bar take their part. Whether the columns can fit is therefore decided by this
        // width.
        const int room = table->viewport()->width();
        const int subject = table->columnWidth(EventsFeedModel::Subject);
        int sum = subject + time;
        for (const auto& [column, minimum] : others) {
            EXPECT_GE(table->columnWidth(column), minimum) << column;
            sum += table->columnWidth(column);
        }
        EXPECT_GE(subject, 160);
        if (room >= leastThatFits)
            EXPECT_EQ(sum, room); // no sideways scrolling
        else
            EXPECT_EQ(subject, 160);
        if (tableWidth == 1200) {
            EXPECT_EQ(table->columnWidth(EventsFeedModel::Tags), 140);
            EXPECT_EQ(table->columnWidth(EventsFeedModel::Amount), 110);
        }
    }
    // A column dragged wider keeps its width where there is room; Subject gives it.
    table->resize(1200, 500);
    t.settle();
    const int before = table->columnWidth(EventsFeedModel::Subject);
    // Tags grows from its ideal 140 to 200, and the 60 pixels come out of Subject, so the total
    // still fills the table.
    table->horizontalHeader()->resizeSection(EventsFeedModel::Tags, 200);
    EXPECT_EQ(table->columnWidth(EventsFeedModel::Tags), 200);
    EXPECT_EQ(table->columnWidth(EventsFeedModel::Subject), before - 60);
}

TEST(EventsView, TheTimeColumnIs48WideOrWhatAWholeTimeNeeds)
{
    const struct {
        QLocale locale;
        bool wider;
    } cases[] = {
        { QLocale(QLocale::German, QLocale::Germany), false }, // "22:58" fits 48
        { QLocale(QLocale::English, QLocale::UnitedStates), true }, // "10:58 PM" does not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The default locale holds for the whole process and must be set before the screen is
        // built, as the column is sized for the times it will show. It is put back after the loop.
        QLocale::setDefault(c.locale);
        EventsTestEnv t;
        t.server.events = feedEvents(3);
        auto view = t.screen();
        const int width = view->table()->columnWidth(EventsFeedModel::Time);
        EXPECT_EQ(width > 48, c.wider);
        EXPECT_GE(width, 48);
        const QFont tableFont = view->table()->font();
        // The text is measured in the font variant for figures, at the table's own size and
        // weight, since digits in the plain font may have other widths. The comparison below keeps
        // 8 pixels of the column free of text.
        const QFont font = Typography::figures(Typography::pixelSize(tableFont), tableFont.weight());
        for (const char* utc : { "2026-01-01T10:58:00Z", "2026-01-01T22:58:00Z" })
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(Format::time(QString::fromLatin1(utc))), width - 8) << utc;
    }
    QLocale::setDefault(QLocale::system());
}

TEST(EventsView, PagingBarLabelsUseTheSecondaryLabelColour)
{
    EventsTestEnv t;
    t.server.events = feedEvents(30);
    auto view = t.screen();
    QLabel* label = view->bottomLabel();
    ASSERT_EQ(label->text(), "All events loaded");
    // The colour is resolved against the parent's palette, so the expected value follows the
    // current appearance and is not a fixed one.
    const QColor expected = Theme::secondaryLabel().resolve(label->parentWidget()->palette());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), expected);
}

TEST(EventsView, DoubleClickOpensTheEditorByRowKind)
{
    EventsTestEnv t;
    QList<EventDTO> events = feedEvents(6);
    // e0005 becomes a transfer leg and e0003 and e0004 two lines of one receipt, all on the newest
    // day. Together with the day header and the receipt's total this gives one row of each kind to
    // open.
    events[5].transferToAccountId = "acc-2";
    events[3].receiptScanId = "s";
    events[4].receiptScanId = "s";
    events[3].forDate = events[4].forDate = events[5].forDate;
    t.server.events = events;
    auto view = t.screen();
    EventsTable* table = view->table();
    auto doubleClick = [&](int row) {
        // The signal is emitted directly, so the test does not depend on where a row lies or
        // whether it is scrolled into view.
        Q_EMIT table->doubleClicked(view->model().index(row, 0));
        t.settle();
    };
    doubleClick(*view->store().tableRowIndex("e0005"));
    EXPECT_EQ(view->sheetID(), "edit-e0005"); // the transfer editor
    ASSERT_TRUE(view->sheet());
    EXPECT_EQ(view->sheet()->windowTitle(), "Edit Transfer");
    // The sheet is closed before the next row is tried. A sheet left open would hide the fact that
    // a total row or a header opens none.
    view->sheet()->close();
    t.settle();
    doubleClick(*view->store().tableRowIndex("e0000"));
    EXPECT_EQ(view->sheetID(), "edit-e0000");
    ASSERT_TRUE(view->sheet());
    EXPECT_EQ(view->sheet()->windowTitle(), "Edit Event");
    view->sheet()->close();
    t.settle();
    doubleClick(*view->store().tableRowIndex("receipt-total:e0003"));
    EXPECT_FALSE(view->sheet());
    doubleClick(0); // a day header
    EXPECT_FALSE(view->sheet());
}

TEST(EventsView, AReloadAfterASavedTransferOrAMoveLeavesTheSelectionAndTheCurrentRowAsTheyWere)
{
    // The feed is loaded anew from its newest page. The row the keyboard is
    // on stays current across the reload, found by what it shows; when the
    // reloaded feed does not hold it (gone, or on an older page), the top
    // row is current.
    struct Case {
        const char* name;
        QString current; ///< an event id, or a day for its header
        bool header;
        bool deleted; ///< the current event is gone from the service meanwhile
        // Gives the row expected to be current after the reload. It is a function because the row
        // number depends on the reloaded rows and cannot be worked out beforehand.
        std::function<std::optional<int>(EventsView&)> row;
        bool farDown = false; ///< on an older page the user loaded since
    };
    const Case cases[] {
        { "an event", "e0003", false, false, [](EventsView& v) { return v.store().tableRowIndex("e0003"); } },
        { "a day's header", "2025-03-30", true, false,
            [](EventsView& v) { return v.store().tableRowIndexOfDay("2025-03-30"); } },
        { "an event gone meanwhile", "e0003", false, true, [](EventsView&) { return std::optional<int>(0); } },
        // The reload starts again from the newest page: the older page the
        // keyboard was on is no longer loaded.
        { "an event far down, on an older page", "e0060", false, false,
            [](EventsView&) { return std::optional<int>(0); }, true },
    };
    for (const ActionReload& reload : actionReloads()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(reload.name) + ", " + c.name);
            EventsTestEnv t;
            // Nine events fit one page, while 120 put e0060 and e0061 on the page before the
            // newest, e0050 to e0099, which has to be loaded by hand first.
            t.server.events = feedEvents(c.farDown ? 120 : 9);
            auto view = t.screen();
            if (c.farDown) {
                test::awaitVoid(view->store().loadOlder());
                t.settle();
            }
            const QString selected = c.farDown ? QStringLiteral("e0061") : QStringLiteral("e0001");
            view->setSelection({ selected });
            const auto before
                = c.header ? view->store().tableRowIndexOfDay(c.current) : view->store().tableRowIndex(c.current);
            ASSERT_TRUE(before);
            // Current row and selection are different things here, e0003 and e0001 for instance.
            // Making a row current must leave the selection alone, and the reload has to keep
            // both.
            view->table()->makeCurrent(*before);

            // Meanwhile a transfer's two legs, the newest events: rows come above the current one.
            EventDTO out = makeEvent("t-out", "2025-03-31", "23:00:00", -40);
            out.transferToAccountId = "acc-2";
            EventDTO in = makeEvent("t-in", "2025-03-31", "23:00:00", 40, "acc-2");
            in.transferFromAccountId = "acc-1";
            t.server.events << out << in;
            // The event disappears from the service without a broadcast, so the screen learns of
            // it from the reload alone.
            if (c.deleted)
                t.server.events.removeIf([](const EventDTO& e) { return e.id == "e0003"; });
            const qsizetype requests = t.server.paths.size();
            reload.run(*view);
            // The added leg can only come from the reloaded data, so its row proves that the
            // answer arrived. The loading flag alone could be read before the reload has begun.
            ASSERT_TRUE(test::waitUntil([&] { return view->store().tableRowIndex("t-out").has_value(); }));
            ASSERT_TRUE(test::waitUntil([&] { return !view->store().isLoading(); }));
            t.settle();

            EXPECT_GT(t.server.paths.size(), requests); // loaded anew, not merged
            // In the case far down, e0061 is no longer loaded after the reload and still has to be
            // selected: a reload does not prune the selection to the loaded rows.
            EXPECT_EQ(view->selection(), QSet<QString>({ selected }));
            const auto row = c.row(*view);
            ASSERT_TRUE(row);
            EXPECT_EQ(view->table()->currentIndex().row(), *row);
        }
    }
}

TEST(EventsView, AnActionsReloadShowsItsResultWhateverThePagingDoesMeanwhile)
{
    // The user scrolls while the action's reload runs: neither a page asked
    // for before nor the scrolling during it costs the reload its result.
    enum class Paging { AnsweredDuringTheReload, AskedDuringTheReload };
    const struct {
        const char* name;
        Paging paging;
    } cases[] {
        { "an older page asked for before, answered during the reload", Paging::AnsweredDuringTheReload },
        { "an older page asked for during the reload", Paging::AskedDuringTheReload },
    };
    for (const ActionReload& reload : actionReloads()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(reload.name) + ", " + c.name);
            EventsTestEnv t;
            t.server.events = feedEvents(120);
            auto view = t.screen();
            ASSERT_TRUE(view->store().hasOlder());
            // e0110 lies on the newest page, so the move has an event to act on without loading
            // anything older.
            view->setSelection({ "e0110" });
            // The action's result: the two legs of a transfer, the newest events.
            EventDTO out = makeEvent("t-out", "2025-03-31", "23:00:00", -40);
            out.transferToAccountId = "acc-2";
            EventDTO in = makeEvent("t-in", "2025-03-31", "23:00:00", 40, "acc-2");
            in.transferFromAccountId = "acc-1";
            t.server.events << out << in;
            t.server.hold = true;

            if (c.paging == Paging::AnsweredDuringTheReload) {
                // Asked for before the reload and held, this request is the oldest one waiting.
                // That order matters below, where the newest and the oldest are answered
                // separately.
                auto older = view->store().loadOlder();
                Q_UNUSED(older);
                ASSERT_EQ(t.server.held(), 1);
            }
            reload.run(*view);
            // A saved transfer starts loading at once. A move first sends its own request, so
            // loading has not begun; the newest held answer is that request, and releasing it
            // leaves the older page waiting.
            if (!view->store().isLoading()) {
                // A move's own request is answered first; then the reload runs.
                ASSERT_TRUE(t.server.paths.last().endsWith(QLatin1String("/bulkActions")));
                t.server.releaseNewest();
                ASSERT_TRUE(test::waitUntil([&] { return view->store().isLoading(); }));
            }
            if (c.paging == Paging::AnsweredDuringTheReload) {
                t.server.release(); // the older page, oldest of all
            } else {
                const qsizetype asked = t.server.paths.size();
                // The call has to return without sending anything. Had it made a request, the
                // answer would be held and the wait could not end normally.
                test::awaitVoid(view->store().loadOlder());
                EXPECT_EQ(t.server.paths.size(), asked) << "paging waits for the reload";
            }
            t.server.hold = false;
            t.server.releaseAll();
            ASSERT_TRUE(test::waitUntil([&] { return !view->store().isLoading() && t.server.held() == 0; }));
            t.settle();

            // The newest page, with the action's result and the rest of the
            // day the page cuts (e0099), and nothing older.
            EXPECT_TRUE(view->store().event("t-out"));
            EXPECT_TRUE(view->store().event("t-in"));
            EXPECT_TRUE(view->store().event("e0100"));
            EXPECT_TRUE(view->store().event("e0099"));
            EXPECT_FALSE(view->store().event("e0098"));
            EXPECT_TRUE(view->store().hasOlder());
            EXPECT_FALSE(view->store().error());
        }
    }
}

TEST(EventsView, ReceiptOutcomesTermsAndAvailability)
{
    EventsTestEnv t;
    t.server.events = feedEvents(6);
    auto view = t.screen();
    view->setSelection({ "e0001", "e0002", "e0003" });
    EventDTO updated = *view->store().event("e0003");
    updated.subject = "Updated";
    // A batch outcome carries the changed events and the ids that are gone. Both parts have to be
    // applied, and the removed ids must leave the selection as well, so that e0003 alone remains.
    view->apply(ReceiptSaveOutcome::batch({ updated }, { "e0001", "e0002" }));
    EXPECT_EQ(view->store().event("e0003")->subject, "Updated");
    EXPECT_FALSE(view->store().event("e0001"));
    EXPECT_EQ(view->selection(), QSet<QString>({ "e0003" }));

    // The event is put on the server before the outcome is applied, because landing on it asks the
    // service for the page it is on.
    t.server.events.append(makeEvent("scanned", "2025-03-31", "23:00:00"));
    view->apply(ReceiptSaveOutcome::saved(
        { makeEvent("scanned", "2025-03-31", "23:00:00") }, LandingEvent { "scanned", "2025-03-31" }));
    t.settle();
    EXPECT_EQ(view->selection(), QSet<QString>({ "scanned" }));

    // Menu item states by availability.
    struct Case {
        std::optional<ReceiptScanAvailabilityDTO> availability;
        QString text;
        bool enabled;
    };
    // Without an answer about availability, scanning counts as possible. The menu item's text and
    // state and the presence of the action in the window's menus have to agree in each case.
    for (const Case& c : { Case { std::nullopt, "Scan Receipt…", true },
             Case { ReceiptScanAvailabilityDTO { "enabled", true, 1, {} }, "Scan Receipt…", true },
             Case { ReceiptScanAvailabilityDTO { "disabled", true, 1, {} }, "Scan receipt · temporarily disabled",
                 false } }) {
        t.feed.setAvailability(c.availability);
        EXPECT_EQ(view->receiptAction()->text(), c.text);
        EXPECT_EQ(view->receiptAction()->isEnabled(), c.enabled);
        EXPECT_EQ(bool(view->actions().scanReceipt), c.enabled);
    }

    // Terms not accepted: the terms sheet, then the scan sheet 0.35 s after acceptance.
    QStringList opened;
    EventsSheets sheets = EventsSheets::placeholders();
    std::function<void()> accept;
    sheets.receiptTerms = [&](std::function<void()> onAccepted, QWidget* parent) {
        accept = onAccepted;
        opened << "terms";
        return new QDialog(parent);
    };
    const EventsSheets original = EventsSheets::installed();
    EventsSheets::install(sheets);
    // The status allows scanning but the second value is false, which leads to the terms sheet.
    // The cases above have it set to true.
    t.feed.setAvailability(ReceiptScanAvailabilityDTO { "enabled", false, 1, {} });
    view->scanReceipt();
    t.settle();
    EXPECT_EQ(view->sheetID(), "terms");
    // Acceptance starts a delay on the test's clock. At 349 ms the terms sheet is still the
    // current one, and one more millisecond brings the scan sheet.
    accept();
    t.advance(std::chrono::milliseconds(349));
    EXPECT_EQ(view->sheetID(), "terms");
    t.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(view->sheetID(), "scan-g-1");

    // Unavailable: the alert with the service's message, else "Try again later."
    t.feed.setAvailability(ReceiptScanAvailabilityDTO { "paused", true, 1, std::nullopt });
    view->scanReceipt();
    t.settle();
    ASSERT_TRUE(view->messageBox());
    EXPECT_EQ(view->messageBox()->text(), "Receipt scanning is temporarily disabled");
    EXPECT_EQ(view->messageBox()->informativeText(), "Try again later.");
    EventsSheets::install(original);
}

TEST(EventsView, TagFilterOptionsFollowWholeCodePoints)
{
    // A fullwidth letter comes before an emoji by code point, after it by UTF-16 unit.
    EventsTestEnv t;
    // The emoji is appended first, so the expected order cannot come from the order of insertion.
    // U+FF21 is below U+1F600, but the emoji's first UTF-16 unit is 0xD83D, below 0xFF21, so
    // comparing units would turn the two around.
    for (const auto& [id, name] :
        { std::pair { "tag-e", QStringLiteral("😀 Fun") }, std::pair { "tag-w", QStringLiteral("Ａ Wide") } }) {
        TagDTO tag;
        tag.id = QString::fromLatin1(id);
        tag.name = name;
        t.feed.tagList.append(tag);
    }
    t.server.events = feedEvents(3);
    auto view = t.screen();
    QStringList tagNames;
    for (const auto& o : view->tagsMenu()->options())
        tagNames << o.name;
    EXPECT_EQ(tagNames, QStringList({ "Banana", "apple", QStringLiteral("Ａ Wide"), QStringLiteral("😀 Fun") }));
}

TEST(EventsView, FilterOptionsAndPills)
{
    EventsTestEnv t;
    TagDTO zebra;
    zebra.id = "tag-z";
    zebra.name = "Zebra";
    t.feed.tagList.append(zebra);
    TransactionAccountDTO archived = FakeFeedSession::account("acc-3", "Old", "cur-eur");
    // An archived account is left out of the menu's options but can still be filtered by. The
    // label and the pill therefore have to get it from the filter and the account list, not from
    // the options.
    archived.archived = true;
    t.feed.accountList.append(archived);
    t.server.events = feedEvents(10);
    auto view = t.screen();
    QStringList tagNames;
    for (const auto& o : view->tagsMenu()->options())
        tagNames << o.name;
    EXPECT_EQ(tagNames, QStringList({ "Banana", "Zebra", "apple" }));
    // A tag made later takes its place in the order; rows arriving keep it.
    TagDTO mango;
    mango.id = "tag-m";
    mango.name = "Mango";
    t.feed.tagList.append(mango);
    // The test changes the list directly, so it also has to send the signal the session would
    // send.
    Q_EMIT t.feed.tagsChanged();
    // The last of eleven events is e0010, which is not among the ten loaded, so a new row arrives.
    // It must not disturb the order of the tags.
    view->store().upsert(feedEvents(11).last());
    t.settle();
    tagNames.clear();
    for (const auto& o : view->tagsMenu()->options())
        tagNames << o.name;
    EXPECT_EQ(tagNames, QStringList({ "Banana", "Mango", "Zebra", "apple" }));
    QStringList accounts;
    for (const auto& o : view->accountsMenu()->options())
        accounts << o.name;
    EXPECT_EQ(accounts, QStringList({ "Wallet", "Card" }));
    EXPECT_TRUE(view->peopleMenu()->isVisibleTo(view.get()));

    // An archived account set from elsewhere still counts in the label.
    view->store().setAccountFilter({ "acc-3" });
    t.settle();
    EXPECT_EQ(view->accountsMenu()->text(), "Accounts (1)");
    EXPECT_TRUE(view->clearFiltersButton()->isVisibleTo(view.get()));
    const auto pills = view->pillsRow()->findChildren<QAbstractButton*>("pill");
    ASSERT_EQ(pills.size(), 1);
    EXPECT_EQ(pills[0]->text(), "Old");
    // Twelve pixels from the left edge is on the pill's name. Only the area given by
    // `removeRect()` takes the filter away, as the next click shows.
    QTest::mouseClick(pills[0], Qt::LeftButton, {}, QPoint(12, pills[0]->height() / 2)); // on its name: stays
    t.settle();
    EXPECT_EQ(view->store().accountFilter(), QSet<QString>({ "acc-3" }));
    auto* pill = qobject_cast<FilterPill*>(view->pillsRow()->findChild<QAbstractButton*>("pill"));
    ASSERT_TRUE(pill);
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->removeRect().center()); // its "xmark" removes it
    t.settle();
    EXPECT_TRUE(view->store().accountFilter().isEmpty());
    EXPECT_FALSE(view->clearFiltersButton()->isVisibleTo(view.get()));

    // Checking a box in the popup filters at once.
    view->tagsMenu()->openPopup();
    auto* box = view->tagsMenu()->popup()->findChild<QCheckBox*>("option:tag-a");
    ASSERT_TRUE(box);
    box->setChecked(true);
    EXPECT_EQ(view->store().tagFilter(), QSet<QString>({ "tag-a" }));
    view->tagsMenu()->popup()->close();

    // One member: no people menu.
    t.feed.memberList.removeLast();
    // The menu for people needs more than one member to be of use, so it has to vanish as soon as
    // the change is announced, without a reload.
    Q_EMIT t.feed.membersChanged();
    EXPECT_FALSE(view->peopleMenu()->isVisibleTo(view.get()));
}

TEST(EventsView, FilterPillsShowWholeAtEverySize)
{
    for (const QSize size : { QSize(860, 520), QSize(1100, 640), QSize(1600, 1000) }) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        EventsTestEnv t;
        t.server.events = feedEvents(10);
        // Tagging every event keeps all rows in the table when the filter is set, so the layout is
        // checked with content below the pills.
        for (EventDTO& e : t.server.events)
            e.tags = { "tag-a" };
        auto view = t.screen(size);
        // As a user filters: a check in the tag menu, on the shown screen.
        view->tagsMenu()->openPopup();
        auto* box = view->tagsMenu()->popup()->findChild<QCheckBox*>("option:tag-a");
        ASSERT_TRUE(box);
        box->click();
        view->tagsMenu()->popup()->close();
        t.settle();

        auto* row = qobject_cast<FilterPillsRow*>(view->pillsRow());
        ASSERT_TRUE(row);
        ASSERT_TRUE(row->isVisible());
        QWidget* viewport = row->scroller()->viewport();
        const auto pills = row->findChildren<FilterPill*>();
        ASSERT_EQ(pills.size(), 1);
        QList<QWidget*> items { pills[0], row->findChild<QAbstractButton*>("clearFiltersLink") };
        for (QWidget* item : items) {
            ASSERT_TRUE(item);
            SCOPED_TRACE(item->objectName().toStdString());
            EXPECT_TRUE(item->isVisible());
            EXPECT_EQ(item->height(), item->sizeHint().height());
            // The item's rectangle is moved into the viewport's coordinates first. Visible alone
            // would not do, as a widget can count as visible while the scroll area cuts part of it
            // off.
            EXPECT_TRUE(viewport->rect().contains(QRect(item->mapTo(viewport, QPoint(0, 0)), item->size())));
        }
        EXPECT_GE(row->height(), pills[0]->sizeHint().height() + 10);
        // The table starts below the row.
        EXPECT_GE(
            view->table()->mapTo(view.get(), QPoint(0, 0)).y(), row->mapTo(view.get(), QPoint(0, row->height())).y());
    }
}

TEST(EventsView, ToolbarLabelsFoldOnlyWhileTheyDoNotFit)
{
    EventsTestEnv t;
    t.server.events = feedEvents(10);
    for (EventDTO& e : t.server.events)
        e.tags = { "tag-a" };
    // Inside a window that lets it get narrower than its labels, as the main window's detail does.
    QWidget window;
    window.resize(1600, 640);
    window.show();
    // The view has a parent and a `unique_ptr` as well. Declared after the window, it is destroyed
    // first and takes itself off its parent, so it is not deleted twice.
    auto view = std::make_unique<EventsView>(t.env(), &window);
    view->setGeometry(0, 0, 1600, 640);
    view->show();
    t.settle();
    QWidget* bar = view->toolbar();
    const QList<QToolButton*> labelled { view->accountsMenu(), view->tagsMenu(), view->peopleMenu(),
        view->findChild<QToolButton*>("calendar"), view->newEventButton() };
    // The buttons showing their label whole; the others show their icon alone.
    const auto withLabels = [&] {
        // A label counts only if the button has the text style and at least the width it asks for.
        // Any other button must show its icon alone, so a label cut short fails the test. EXPECT
        // is used because ASSERT cannot stand in a function that returns a value.
        std::vector<std::string> out;
        for (QToolButton* b : labelled) {
            if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && b->width() >= b->sizeHint().width())
                out.push_back(b->objectName().toStdString());
            else
                EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << b->objectName().toStdString();
        }
        return out;
    };
    std::vector<std::string> all;
    for (QToolButton* b : labelled)
        all.push_back(b->objectName().toStdString());
    const auto filter = [&](bool on) {
        view->tagsMenu()->openPopup();
        auto* box = view->tagsMenu()->popup()->findChild<QCheckBox*>("option:tag-a");
        ASSERT_TRUE(box);
        box->click();
        view->tagsMenu()->popup()->close();
        t.settle();
        ASSERT_EQ(view->clearFiltersButton()->isVisible(), on);
    };
    const auto widthTo = [&](int width) {
        view->setGeometry(0, 0, width, 640);
        t.settle();
        ASSERT_EQ(bar->width(), width);
    };
    EXPECT_EQ(withLabels(), all);
    // Read while all labels show, this is the narrowest width that still holds them. It is
    // measured again with the filter on, and the widths tried below are taken from that second
    // figure.
    const int without = bar->layout()->minimumSize().width();

    // The first filter: "Clear Filters" joins and the labels stay, as they fit.
    filter(true);
    EXPECT_EQ(view->tagsMenu()->text(), "Tags (1)");
    EXPECT_EQ(withLabels(), all);
    const int with = bar->layout()->minimumSize().width();
    // The difference has to exceed 16, because with - 8 must be too narrow while "Clear Filters"
    // shows and wide enough once it is gone.
    ASSERT_GT(with, without + 16);

    // A little too narrow with the filter: only the rightmost label folds,
    // the main action's last.
    widthTo(with - 8);
    const std::vector<std::string> calendarFolded { "accountsFilter", "tagsFilter", "peopleFilter", "newEventMenu" };
    EXPECT_EQ(withLabels(), calendarFolded);
    // Much too narrow: icons alone.
    widthTo(with - 400);
    EXPECT_TRUE(withLabels().empty());
    // The filter goes and they fit again: back at once.
    widthTo(with - 8);
    // The window keeps its width here. Removing the filter frees the room, and the labels have to
    // return without a resize to prompt them.
    filter(false);
    EXPECT_EQ(withLabels(), all);
    // The filter again, then a window wide enough.
    filter(true);
    EXPECT_EQ(withLabels(), calendarFolded);
    widthTo(with + 8);
    EXPECT_EQ(withLabels(), all);
}

TEST(EventsView, StartUpOrderAndRequestsTakenOnce)
{
    EventsTestEnv t;
    t.server.events = feedEvents(120);
    // All four requests are waiting before the screen exists, as when another part of the app
    // navigates here. The screen has to pick them up in its start-up and clear them, so that none
    // is carried out again.
    t.navigator.setPendingFocus(Navigator::EventFocus { "e0003", "2025-03-01" });
    t.navigator.setPendingFeedDate(QString("2025-02-15"));
    t.navigator.setPendingFeedFilter(Navigator::FeedFilter { { "acc-1" }, {} });
    t.navigator.setPendingReceiptBatch(Navigator::ReceiptBatchFocus { "scan-9", "g-other" });
    auto view = t.screen();
    EXPECT_EQ(t.feed.calls.mid(0, 2), QStringList({ "loadRates", "loadCurrencies" }));
    EXPECT_EQ(t.feed.calls.last(), "loadReceiptScanAvailability");
    EXPECT_EQ(t.server.paths.value(0), "/groups/g-1/transactions/count");
    EXPECT_FALSE(t.navigator.pendingFocus());
    EXPECT_FALSE(t.navigator.pendingFeedFilter());
    EXPECT_FALSE(t.navigator.pendingFeedDate());
    EXPECT_FALSE(t.navigator.pendingReceiptBatch());
    EXPECT_EQ(view->sheetID(), "batch-scan-9"); // opened even for another group
    EXPECT_EQ(view->store().accountFilter(), QSet<QString>({ "acc-1" }));
    // The day is looked up once. A start-up that took the pending date twice would send this
    // request again.
    EXPECT_TRUE(t.server.paths.filter("page-index-by-date?date=2025-02-15").size() == 1);
}

TEST(EventsView, BroadcastsApplyByGroupAndType)
{
    EventsTestEnv t;
    t.server.events = feedEvents(10);
    auto view = t.screen();
    struct Case {
        DomainBroadcast broadcast;
        bool present;
        QString call;
    };
    const EventDTO fresh = makeEvent("fresh", "2025-03-31", "23:00:00");
    // The cases share one screen and build on each other: "fresh" is absent until the third,
    // survives the fourth because that names another group, and goes with the fifth. Reordering
    // them changes what `present` has to be. A broadcast without a group counts as meant for this
    // one, and an update without the event's data adds nothing.
    const QList<Case> cases {
        { DomainBroadcast { DomainEventType::EventCreated, "g-2", "fresh", {}, fresh }, false, {} },
        { DomainBroadcast { DomainEventType::EventUpdated, "g-1", "fresh", {}, std::nullopt }, false, {} },
        { DomainBroadcast { DomainEventType::EventCreated, std::nullopt, "fresh", {}, fresh }, true, {} },
        { DomainBroadcast { DomainEventType::EventDeleted, "g-2", "fresh", {}, {} }, true, {} },
        { DomainBroadcast { DomainEventType::EventDeleted, "g-1", "fresh", {}, {} }, false, {} },
        { DomainBroadcast { DomainEventType::TagChanged, "g-1", {}, {}, {} }, false, "loadGroupContext" },
        { DomainBroadcast { DomainEventType::LimitChanged, "g-1", {}, {}, {} }, false, {} },
    };
    for (const auto& c : cases) {
        t.feed.calls.clear();
        AppNotices::instance().postDomain(c.broadcast);
        t.settle();
        EXPECT_EQ(bool(view->store().event("fresh")), c.present);
        if (!c.call.isEmpty()) {
            EXPECT_EQ(t.feed.calls, QStringList({ c.call }));
        }
    }
    t.server.paths.clear();
    AppNotices::instance().postDomain(DomainBroadcast::resync("g-1"));
    t.settle();
    // A resync loads the newest page and then the count, in this order. Ten events fit one page,
    // so the newest has index 0.
    EXPECT_EQ(t.server.paths,
        QStringList({ "/groups/g-1/transactions/paged?pageIndex=0&pageSize=50", "/groups/g-1/transactions/count" }));
}

TEST(EventsView, ItsOwnChangesTellTheRestOfTheApp)
{
    // The hub tells every connection but this window's own, so the screen tells
    // the app: balances and reports elsewhere reload. A failed change tells nobody.
    struct Case {
        const char* what;
        QString failing;
        std::function<void(EventsView&)> act;
        std::optional<DomainEventType> notice;
    };
    const auto hide = [](EventsView& v) { test::awaitVoid(v.toggleHidden(*v.store().event("e0002"))); };
    const auto remove = [](EventsView& v) {
        v.setSelection({ "e0002" });
        test::awaitVoid(v.deleteSelected());
    };
    const QList<Case> cases {
        { "hide", {}, hide, DomainEventType::EventUpdated },
        { "failed hide", "/transactions", hide, std::nullopt },
        { "move", {}, [](EventsView& v) { test::awaitVoid(v.moveEvents({ "e0002" }, "acc-2")); },
            DomainEventType::EventUpdated },
        { "delete", {}, remove, DomainEventType::EventDeleted },
        { "failed delete", "/transactions/e0002", remove, std::nullopt },
        { "receipt saved", {}, [](EventsView& v) { v.apply(ReceiptSaveOutcome::batch({}, { "e0002" })); },
            DomainEventType::EventUpdated },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventsTestEnv t;
        t.server.events = feedEvents(6);
        auto view = t.screen();
        // The failure is set once the screen has loaded. "/transactions" also occurs in the paths
        // of the first load, which would otherwise fail before the action runs.
        if (!c.failing.isEmpty())
            t.server.failing = { c.failing };
        // Listening begins after the first load, so what is heard comes from the action. The whole
        // list is compared: a success gives exactly one notice and a failure none.
        HeardNotices heard;
        c.act(*view);
        t.settle();
        QList<DomainBroadcast> expected;
        if (c.notice)
            expected.append(DomainBroadcast::changedHere(*c.notice, "g-1"));
        EXPECT_EQ(heard.all, expected);
    }
}

TEST(EventsView, ActionsAndTheWindowMenus)
{
    EventsTestEnv t;
    t.server.events = feedEvents(10);
    t.server.events[9].transferToAccountId = "acc-2";
    QMainWindow window;
    // The window owns the view through its parent and deletes it. The environment is declared
    // before the window and so outlives both.
    auto* view = new EventsView(t.env(), &window);
    window.setCentralWidget(view);
    MenuCommands commands(&window, t.env());
    window.show();
    t.settle();
    auto events = FocusedValues::instance().eventsActions(&window);
    ASSERT_TRUE(events);
    // An action that is not available is an empty function, which reads as false. The menus derive
    // their enabled state from the same set.
    EXPECT_FALSE(events->editSelected);
    EXPECT_FALSE(events->deleteSelected);
    EXPECT_FALSE(commands.action("deleteEvents")->isEnabled());

    view->setSelection({ "e0001", "e0002" });
    // The set is fetched again after the selection changed, because the earlier copy describes the
    // earlier selection.
    events = FocusedValues::instance().eventsActions(&window);
    EXPECT_FALSE(events->editSelected);
    EXPECT_FALSE(events->duplicateSelected);
    EXPECT_TRUE(events->deleteSelected);
    EXPECT_EQ(events->selectionCount, 2);
    EXPECT_EQ(commands.action("deleteEvents")->text(), "Delete 2 Events…");
    EXPECT_TRUE(commands.action("deleteEvents")->isEnabled());

    view->setSelection({ "e0009" });
    events = FocusedValues::instance().eventsActions(&window);
    // With one event selected the action is there, but for a transfer leg running it opens
    // nothing. Editing the same leg does open a sheet.
    events->duplicateSelected(); // a transfer leg: nothing
    EXPECT_FALSE(view->sheet());
    events->editSelected();
    EXPECT_EQ(view->sheetID(), "edit-e0009");
    ASSERT_TRUE(view->sheet());
    view->sheet()->close();
    t.settle();

    EXPECT_FALSE(commands.action("clearFilters")->isEnabled());
    view->store().setTagFilter({ "tag-a" });
    EXPECT_TRUE(commands.action("clearFilters")->isEnabled());

    // An observer gets no receipt scanning.
    t.feed.setEditor(false);
    EXPECT_FALSE(FocusedValues::instance().eventsActions(&window)->scanReceipt);
    EXPECT_FALSE(commands.action("scanReceipt")->isEnabled());
    EXPECT_FALSE(view->newEventButton()->isVisibleTo(view));

    // A New Event chosen from the menu opens the editor.
    t.feed.setEditor(true);
    // This goes the full way from the window's menu through the focused screen's actions to the
    // sheet, with the editing right given back just before.
    commands.action("newEvent")->trigger();
    t.settle();
    EXPECT_EQ(view->sheetID(), "create-g-1-");
}

TEST(EventsView, HostileGroupAccountAndMemberNamesShowAsTyped)
{
    // The group names the screen's title; accounts and members name filter
    // options, filter pills and the move menu's items.
    for (const QString& hostile : kHostileTexts) {
        SCOPED_TRACE(hostile.toStdString());
        EventsTestEnv t;
        // The names are put into the feed before the screen opens, so the title and menus are
        // built with them. The changed account and member are the first entries, acc-1 and u-1, by
        // which the pills are filtered below.
        t.feed.group->name = hostile;
        t.feed.accountList[0].name = hostile;
        t.feed.memberList[0].user.name = hostile;
        t.server.events = { makeEvent("e1", "2025-03-31") };
        auto view = t.screen();
        expectShownAsTyped(*view->toolbar(), hostile, "title");

        // A filter option shows the name as typed, up to the "…" where the
        // popup's row is too narrow for it.
        for (FilterMenu* menu : { view->accountsMenu(), view->peopleMenu() }) {
            menu->openPopup();
            t.settle();
            const auto options = menu->popup()->findChildren<QCheckBox*>();
            // The option is found by its accessible name, which carries the full name. The visible
            // text may be shortened and have its ampersands doubled, so it would not match.
            const auto held = std::find_if(options.cbegin(), options.cend(),
                [&](const QCheckBox* option) { return option->accessibleName() == hostile; });
            ASSERT_NE(held, options.cend());
            const QString shown = shownOnButton((*held)->text());
            // A single "&" in a button's text marks a shortcut key and is not drawn, so each one
            // in a name must be doubled. Putting the shown text through the same doubling has to
            // give back exactly the text that was set.
            EXPECT_EQ((*held)->text(), QString(shown).replace(u'&', QStringLiteral("&&")));
            // A shortened name ends in "…". With that one character taken off, the rest has to be
            // the beginning of the real name, so shortening may cut but not alter it.
            EXPECT_TRUE(shown == hostile || (shown.endsWith(QChar(0x2026)) && hostile.startsWith(shown.chopped(1))))
                << shown.toStdString();
            menu->popup()->close();
            t.settle();
        }
        view->store().setAccountFilter({ "acc-1" });
        view->store().setUserFilter({ "u-1" });
        t.settle();
        expectShownAsTyped(*view->pillsRow(), hostile, "filter pills");

        // The caller owns the menu, and the pointer frees it at the end of the round together with
        // its submenu.
        std::unique_ptr<QMenu> menu(view->contextMenu({ "e1" }));
        expectShownAsTyped(*menu->findChild<QMenu*>("moveToAccount"), hostile, "move to account");
    }
}
