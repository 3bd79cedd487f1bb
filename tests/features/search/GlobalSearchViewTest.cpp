/*
 * Drives the search window by typing, pressing keys, clicking rows and triggering menu items, then
 * checks what it shows, what it requests and where it sends the navigator. The view sits on
 * SearchEnv's scripted search service, test clock, session and navigator. Text put in the field
 * changes the local columns at once, but the event search starts only when the clock is advanced
 * by SearchModel::kPause, and the budgets load after the first results. A test that needs a search
 * in progress sets hold on the service and lets it go with releaseAll. An answer has to be
 * scripted before the request that reads it goes out.
 */
#include "SearchFixture.h"

#include "core/AppNotices.h"
#include "core/ConverterHandoff.h"
#include "core/TextRules.h"
#include "core/realtime/DomainBroadcast.h"
#include "design/records/EventRowView.h"
#include "features/Events/EventsSheets.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Search/SearchColumns.h"
#include "support/BusySpinnerCheck.h"
#include "support/DrawnOrder.h"
#include "support/HeardNotices.h"
#include "support/Navigator.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using Content = GlobalSearchView::Content;

namespace {

// Opens a real view for a member with the given role, admin unless told otherwise. The budgets'
// route is in place before the view exists, and a test may still replace it until the first
// results arrive, since the budgets aren't requested earlier.
struct ViewFixture : SearchEnv {
    explicit ViewFixture(const QString& role = QStringLiteral("admin"))
        : SearchEnv(role)
    {
        features.service.routes["GET /groups/g1/limits"] = json(200,
            R"([{"id":"b1","name":"Travel fund","currentPercentage":42.6},{"id":"b2","name":"Food","currentPercentage":10}])");
        view = new GlobalSearchView(env(), QSize(860, 520), nullptr, source);
        view->show();
        QCoreApplication::processEvents();
    }
    ~ViewFixture()
    {
        // The view goes first, while the environment it uses in the base class is still alive.
        // Putting the placeholders back matters because sheets installed by a test capture that
        // test's locals by reference.
        delete view;
        EventsSheets::install(EventsSheets::placeholders());
    }

    /// Types into the view's field and lets the pause run out.
    void typeInView(const QString& text)
    {
        // Setting the text only starts the pause; advancing the clock by its whole length is what
        // sends the search. Tests that want the state before the search call setText on their own.
        view->field()->setText(text);
        features.clock.advance(SearchModel::kPause);
        QCoreApplication::processEvents();
    }
    /// Only for checking that something did NOT happen.
    void settle()
    {
        // The condition never holds, so this always uses up its limit. That gives an unwanted
        // request or change the time to show itself before a test counts.
        test::waitUntil([] { return false; }, 50);
    }

    // Flattens a menu into strings so that order, separators and enabled state are compared in one
    // go: a separator becomes "|" and a disabled item gets " (off)" after its text.
    static QStringList texts(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("|") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return out;
    }
    // Matches the whole text, the ellipsis character included, and returns null when there is no
    // such item. Callers that trigger the result directly rely on the item being there.
    static QAction* action(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

    // Owned by the fixture and deleted in its destructor. Closing the window hides it but the
    // tests go on using it, and some show it again.
    GlobalSearchView* view = nullptr;
};

// An event recorded by user u1, which is what gives a contributor Edit and Delete on it in the
// menu test below.
EventDTO ownEvent(const QString& id, const QString& subject = QStringLiteral("Lunch"))
{
    EventDTO e = searchEvent(id, subject);
    e.userId = QStringLiteral("u1");
    return e;
}

} // namespace

TEST(GlobalSearchView, SizesFromTheWindowWithAFloor)
{
    struct Case {
        QSize window;
        QSize view;
    };
    // The view is the window less 48 in width and 64 in height, but at least 800 by 480. So 1400
    // by 900 gives 1352 by 836; 860 by 520 gives 812 wide, while its 456 in height is raised to
    // 480; and 700 by 400 falls back to the floor both ways.
    for (const Case& c : { Case { { 860, 520 }, { 812, 480 } }, Case { { 1400, 900 }, { 1352, 836 } },
             Case { { 700, 400 }, { 800, 480 } } })
        EXPECT_EQ(GlobalSearchView::frameSize(c.window), c.view) << c.window.width();
    // The fixture passes a window of 860 by 520, the first case above, so this checks that the
    // constructor applies the same rule.
    ViewFixture f;
    EXPECT_EQ(f.view->size(), QSize(812, 480));
}

TEST(GlobalSearchView, OpensEmptyWithTheCaretInTheFieldAndTheHint)
{
    ViewFixture f;
    EXPECT_TRUE(f.view->field()->text().isEmpty());
    EXPECT_TRUE(f.view->field()->hasFocus() || QApplication::focusWidget() == f.view->field());
    EXPECT_EQ(f.view->content(), Content::Hint);
    EXPECT_EQ(f.view->search().groupID(), std::optional<QString>("g1"));
}

TEST(GlobalSearchView, HintResultsAndPlaceholderRules)
{
    ViewFixture f;
    struct Case {
        QString text;
        Content content;
    };
    // Holds back the answer, so the search started after the loop stays in progress until
    // releaseAll.
    f.service.hold = true;
    // Spaces around the text don't count: " a " is one character and still too short, while two
    // characters are enough to leave the hint.
    const QList<Case> typed = {
        { " a ", Content::Hint }, { "  ", Content::Hint },
        { "tr", Content::Results }, // the tag and budget match at once
        { "qq", Content::Placeholder }, // nothing local, no search yet
    };
    // The clock stands still here, so the content is decided by the local matches alone.
    for (const Case& c : typed) {
        f.view->field()->setText(c.text);
        EXPECT_EQ(f.view->content(), c.content) << c.text.toStdString();
    }
    // While the model searches, the columns stay up even with nothing found.
    f.features.clock.advance(SearchModel::kPause);
    // The field still holds "qq" from the last case. Its placeholder gives way to the columns
    // while the search runs and comes back when the answer turns out empty.
    ASSERT_TRUE(f.view->search().isSearching());
    EXPECT_TRUE(f.view->showsProgress());
    EXPECT_EQ(f.view->content(), Content::Results);
    f.service.releaseAll();
    EXPECT_TRUE(test::waitUntil([&] { return !f.view->showsProgress(); }));
    EXPECT_EQ(f.view->content(), Content::Placeholder);
    EXPECT_TRUE(f.view->placeholderText()->text().contains("qq"));
}

TEST(GlobalSearchView, ProgressIndicatorsAreSmallSpinners)
{
    // Each case builds its own view, brings one spinner up and hands it to check while the held
    // request keeps it on screen. The request is released only after the check.
    expectSpinners({
        { "field row: searching",
            [](const SpinnerCheck& check) {
                ViewFixture f;
                f.service.hold = true;
                f.typeInView(QStringLiteral("qq"));
                ASSERT_TRUE(f.view->search().isSearching());
                check(f.view->findChild<QWidget*>(QStringLiteral("searchSpinner")));
                f.service.releaseAll();
            } },
        { "events column: a further page loading",
            [](const SpinnerCheck& check) {
                ViewFixture f;
                // Thirty events in the first answer are enough for the model to report that more
                // can be fetched.
                f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 30);
                f.typeInView(QStringLiteral("ab"));
                ASSERT_TRUE(test::waitUntil([&] { return f.view->search().hasMoreEvents(); }));
                // Set only now, because holding earlier would keep back the first page and there
                // would be nothing to scroll.
                f.service.hold = true;
                QScrollArea* events = f.view->columns()->scrollArea(SearchColumns::Column::Events);
                // The scroll range stays at zero until the rows are laid out, and scrolling to the
                // last row would then move nothing.
                ASSERT_TRUE(test::waitUntil([&] { return events->verticalScrollBar()->maximum() > 0; }));
                // Bringing the last row into view is what asks for the next page; no button is
                // pressed.
                events->ensureWidgetVisible(f.view->columns()->rows(SearchColumns::Column::Events).last());
                QCoreApplication::processEvents();
                ASSERT_TRUE(f.view->columns()->showsLoadingRow());
                check(f.view->findChild<QWidget*>(QStringLiteral("loadingMoreSpinner")));
                f.service.releaseAll();
            } },
    });
}

TEST(GlobalSearchView, LocalColumnsFollowTheTextBeforeTheEventsDo)
{
    ViewFixture f;
    f.service.pages[FakeSearchService::key("g1", "lu", 0)] = { ownEvent("e1") };
    f.typeInView("lu");
    // With nothing held, the fake's answer is already in place when typeInView returns.
    ASSERT_EQ(f.view->search().results().events.size(), 1);
    // No pause runs out after this text, so tags are matched against "tra" while the events still
    // belong to "lu".
    f.view->field()->setText("tra");
    EXPECT_EQ(f.view->matchingTags().size(), 1);
    EXPECT_EQ(f.view->columns()->rows(SearchColumns::Column::Tags).size(), 1);
    EXPECT_EQ(f.view->search().results().query, "lu"); // still the previous text's events
}

// Each block has a fresh view and navigator, so a destination left by one key press can't satisfy
// the next check. From block to block the higher-ranking kinds of match drop out, until none is
// left.
TEST(GlobalSearchView, ReturnOpensEventsThenAccountsThenTagsThenBudgets)
{
    {
        ViewFixture f;
        f.service.pages[FakeSearchService::key("g1", "ca", 0)] = { ownEvent("e1") };
        f.typeInView("ca"); // "Cash" and "Card" match too
        f.view->field()->setFocus();
        QTest::keyClick(f.view->field(), Qt::Key_Return);
        EXPECT_EQ(f.navigator().section(), AppSection::Events);
        // The focus carries the event's day as well as its id.
        EXPECT_EQ(f.navigator().pendingFocus(), (Navigator::EventFocus { "e1", "2026-03-01" }));
        EXPECT_FALSE(f.view->isVisible());
    }
    {
        ViewFixture f;
        f.typeInView("ca");
        // No events are scripted for "ca" here, so once the search has ended the accounts are
        // first in line.
        ASSERT_TRUE(test::waitUntil([&] { return !f.view->search().isSearching(); }));
        QTest::keyClick(f.view->field(), Qt::Key_Return);
        ASSERT_EQ(f.navigator().insightPath().size(), 1);
        // Both Cash and Card match, so only the kind of page is checked, not which account comes
        // first.
        EXPECT_EQ(f.navigator().insightPath().last().kind, Navigator::InsightPage::Kind::Account);
    }
    {
        ViewFixture f;
        f.typeInView("trav"); // the tag and the budget "Travel fund"
        // Waits for the budgets too. Without a matching budget loaded, the tag would win by
        // default and the order between the two would go untested.
        ASSERT_TRUE(
            test::waitUntil([&] { return !f.view->search().isSearching() && !f.view->matchingBudgets().isEmpty(); }));
        QTest::keyClick(f.view->field(), Qt::Key_Return);
        ASSERT_EQ(f.navigator().insightPath().size(), 1);
        EXPECT_EQ(
            f.navigator().insightPath().last(), (Navigator::InsightPage { Navigator::InsightPage::Kind::Tag, "t2" }));
    }
    {
        ViewFixture f;
        // Only the budget "Travel fund" matches this, so Return gets to the last kind in the
        // order.
        f.typeInView("fund");
        ASSERT_TRUE(
            test::waitUntil([&] { return !f.view->search().isSearching() && !f.view->matchingBudgets().isEmpty(); }));
        QTest::keyClick(f.view->field(), Qt::Key_Return);
        EXPECT_EQ(f.navigator().pendingBudgetFocus(), std::optional<QString>("b1"));
        EXPECT_FALSE(f.view->isVisible());
    }
    {
        ViewFixture f;
        // Neither an empty field nor a text without matches may close the window or move the app
        // off its starting section.
        QTest::keyClick(f.view->field(), Qt::Key_Return); // empty field
        f.typeInView("qqq");
        QTest::keyClick(f.view->field(), Qt::Key_Return);
        EXPECT_TRUE(f.view->isVisible());
        EXPECT_EQ(f.navigator().section(), AppSection::Overview);
    }
}

TEST(GlobalSearchView, EscapeCloses)
{
    ViewFixture f;
    QTest::keyClick(f.view->field(), Qt::Key_Escape);
    EXPECT_FALSE(f.view->isVisible());
}

TEST(GlobalSearchView, LoadsTheBudgetsOnceAfterTheFirstResults)
{
    ViewFixture f;
    // Text alone must not fetch the budgets. The clock isn't advanced, and settle gives a request
    // sent too early the time to be counted.
    f.view->field()->setText("fo");
    f.settle();
    EXPECT_EQ(f.features.service.count("GET /groups/g1/limits"), 0);
    EXPECT_TRUE(f.view->limits().isEmpty());
    f.features.clock.advance(SearchModel::kPause);
    ASSERT_TRUE(test::waitUntil([&] { return !f.view->limits().isEmpty(); }));
    EXPECT_EQ(f.view->limits().size(), 2);
    // Both budgets are loaded but only "Food" contains "fo"; "Travel fund" does not.
    EXPECT_EQ(f.view->matchingBudgets().size(), 1);
    // Two more searches with results of their own must be matched against the budgets already
    // held, leaving the count at one.
    f.typeInView("fun");
    f.typeInView("travel");
    f.settle();
    EXPECT_EQ(f.features.service.count("GET /groups/g1/limits"), 1);
}

TEST(GlobalSearchView, AGroupChangeEmptiesTheBudgetsForTheNextResults)
{
    ViewFixture f;
    f.typeInView("fo");
    // The budgets have to be there before the switch, or the empty list after it would prove
    // nothing.
    test::waitUntil([&] { return !f.view->limits().isEmpty(); });
    // The checks follow with no event processing between, so the view has to drop the old group's
    // budgets during the call itself.
    f.features.session().setActiveGroupID(QStringLiteral("g2"));
    EXPECT_TRUE(f.view->limits().isEmpty());
    EXPECT_EQ(f.view->search().groupID(), std::optional<QString>("g2"));
}

TEST(GlobalSearchView, EventBroadcastsRefreshAndOthersDoNot)
{
    ViewFixture f;
    // Puts a query in place first, so that a refresh has something to search for again.
    f.typeInView("lunch");
    struct Case {
        DomainEventType type;
        bool refreshes;
    };
    const QList<Case> cases = {
        { DomainEventType::EventCreated, true },
        { DomainEventType::EventUpdated, true },
        { DomainEventType::EventDeleted, true },
        { DomainEventType::Resync, true },
        { DomainEventType::TagChanged, false },
        { DomainEventType::LimitChanged, false },
    };
    for (const Case& c : cases) {
        // Counted afresh in each round, since the refreshing cases add to the total.
        const qsizetype before = f.searches().size();
        DomainBroadcast b;
        b.type = c.type;
        AppNotices::instance().postDomain(b);
        // Advanced for the cases that must not refresh as well; otherwise a search merely waiting
        // for its pause would be missed.
        f.features.clock.advance(SearchModel::kPause);
        EXPECT_EQ(f.searches().size(), before + (c.refreshes ? 1 : 0)) << int(c.type);
    }
}

TEST(GlobalSearchView, TheEventMenuFollowsThePermission)
{
    // A contributor may change only their own events, so this role shows both forms of the menu.
    // An admin's menu wouldn't tell them apart.
    ViewFixture f(QStringLiteral("contributor"));
    EventDTO theirs = searchEvent("e2");
    theirs.userId = QStringLiteral("u2");
    // A scanned event offers its batch in place of the plain Edit item. Here it is switched off
    // because the event is another member's, and the separator and Delete are left out altogether.
    theirs.receiptScanId = QStringLiteral("scan-1");
    std::unique_ptr<QMenu> menu(f.view->eventMenu(theirs, nullptr));
    EXPECT_EQ(ViewFixture::texts(menu.get()),
        (QStringList { "Show in Events", "Edit Scanned Batch… (off)", "Export Day as PDF…", "Details…" }));

    std::unique_ptr<QMenu> own(f.view->eventMenu(ownEvent("e1"), nullptr));
    EXPECT_EQ(ViewFixture::texts(own.get()),
        (QStringList { "Show in Events", "Edit…", "Export Day as PDF…", "Details…", "|", "Delete…" }));
}

TEST(GlobalSearchView, EditOpensTheTransferEditorForALegAndTheEventEditorOtherwise)
{
    ViewFixture f;
    QStringList opened;
    std::function<void(const EventDTO&)> savedEvent;
    std::function<void()> savedTransfer;
    EventsSheets sheets = EventsSheets::placeholders();
    // Stands in for the real editor: it notes which one was opened and for which event, and keeps
    // the callback so the test can report a save when it suits.
    sheets.eventEditor = [&](const EventEditorTarget& t, std::function<void(const EventDTO&)> onSave, QWidget* p) {
        opened << "event:" + t.event.id;
        savedEvent = std::move(onSave);
        return new QDialog(p);
    };
    sheets.transferEditor = [&](const TransferEditorTarget& t, std::optional<EventDTO> counterpart,
                                std::function<void()> onSaved, QWidget* p) {
        // A "+" would mean the view had passed on the other leg of the transfer. None is expected
        // here, as the list below has plain "transfer:e2".
        opened << "transfer:" + t.event.id + (counterpart ? "+" : "");
        savedTransfer = std::move(onSaved);
        return new QDialog(p);
    };
    EventsSheets::install(sheets);
    f.service.pages[FakeSearchService::key("g1", "lunch", 0)] = { ownEvent("e1"), ownEvent("e2") };
    f.typeInView("lunch");

    EventDTO leg = ownEvent("e2");
    // The target account is what makes the event a transfer leg; it is otherwise built the same
    // way as e1.
    leg.transferToAccountId = QStringLiteral("a2");
    std::unique_ptr<QMenu> legMenu(f.view->eventMenu(leg, nullptr));
    ViewFixture::action(legMenu.get(), "Edit…")->trigger();
    std::unique_ptr<QMenu> menu(f.view->eventMenu(ownEvent("e1"), nullptr));
    ViewFixture::action(menu.get(), "Edit…")->trigger();
    EXPECT_EQ(opened, (QStringList { "transfer:e2", "event:e1" }));

    // A saved edit replaces the row at once; a saved transfer searches again.
    const qsizetype before = f.searches().size();
    EventDTO edited = ownEvent("e1", "Lunch with Ben");
    // The edited event has the id of the first row, so the view can swap it in from the callback's
    // argument. The search count staying put after a full pause shows that nothing was fetched.
    savedEvent(edited);
    EXPECT_EQ(f.view->search().results().events[0].subject, "Lunch with Ben");
    f.features.clock.advance(SearchModel::kPause);
    EXPECT_EQ(f.searches().size(), before);
    // This callback carries no event, so the view has nothing to put in the row and has to ask the
    // service again.
    savedTransfer();
    f.features.clock.advance(SearchModel::kPause);
    EXPECT_EQ(f.searches().size(), before + 1);
}

TEST(GlobalSearchView, MenuItemsThatLeaveSetTheNavigatorAndClose)
{
    ViewFixture f;
    EventDTO scanned = ownEvent("e1");
    scanned.receiptScanId = QStringLiteral("scan-1");
    // An info sheet is open beforehand so that the check below can show it being cleared on the
    // way to the batch.
    f.navigator().setInfoSheet(InfoTarget {});
    std::unique_ptr<QMenu> menu(f.view->eventMenu(scanned, nullptr));
    ViewFixture::action(menu.get(), "Edit Scanned Batch…")->trigger();
    EXPECT_EQ(f.navigator().pendingReceiptBatch(), (Navigator::ReceiptBatchFocus { "scan-1", "g1" }));
    EXPECT_FALSE(f.navigator().infoSheet().has_value());
    EXPECT_EQ(f.navigator().section(), AppSection::Events);
    EXPECT_FALSE(f.view->isVisible());

    // The item before has closed the window, so it is shown again for the next one.
    f.view->show();
    std::unique_ptr<QMenu> again(f.view->eventMenu(scanned, nullptr));
    ViewFixture::action(again.get(), "Export Day as PDF…")->trigger();
    EXPECT_EQ(f.navigator().exportSheet(), Navigator::ExportSheet::forDay("2026-03-01"));

    f.view->show();
    std::unique_ptr<QMenu> details(f.view->eventMenu(scanned, nullptr));
    ViewFixture::action(details.get(), "Details…")->trigger();
    ASSERT_TRUE(f.navigator().infoSheet().has_value());
    EXPECT_EQ(f.navigator().infoSheet()->title, "Lunch");
    EXPECT_EQ(f.navigator().infoSheet()->currencyCode, std::optional<QString>("EUR"));
    EXPECT_TRUE(f.navigator().infoSheet()->canEditBatch);
}

TEST(GlobalSearchView, DeletingAnUntitledEventAsksWithUntitledAndAFailureIsShown)
{
    ViewFixture f;
    f.service.pages[FakeSearchService::key("g1", "lunch", 0)] = { ownEvent("e1") };
    f.typeInView("lunch");
    EventDTO untitled = ownEvent("e1");
    // The row in the results keeps its subject; only the copy given to confirmDelete is blank, and
    // the question is built from that copy.
    untitled.subject.clear();
    f.view->confirmDelete(untitled);
    auto* box = qobject_cast<QMessageBox*>(f.view->openSheet());
    ASSERT_NE(box, nullptr);
    // The question is the box's text; its window takes a short name a window manager shows whole.
    EXPECT_EQ(box->windowTitle(), "Delete Event");
    EXPECT_EQ(box->text(), QStringLiteral("Delete “Untitled”?")); // the app's own word, not isolated
    // A subject is whatever a member typed. With QMessageBox's default of detecting the format,
    // one that looks like markup would be drawn as rich text.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->informativeText(), "This can't be undone.");

    // Scripting the refusal after the box has opened is early enough, because the request goes out
    // only when Delete is clicked.
    f.features.service.routes["DELETE /transactions/e1"]
        = json(409, R"({"error":"conflict","message":"The event is locked"})");
    const qsizetype before = f.searches().size();
    QPushButton* remove = nullptr;
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == "Delete")
            remove = qobject_cast<QPushButton*>(b);
    }
    ASSERT_NE(remove, nullptr);
    remove->click();
    ASSERT_TRUE(test::waitUntil([&] { return f.view->findChild<QMessageBox*>("searchError") != nullptr; }));
    auto* alert = f.view->findChild<QMessageBox*>("searchError");
    EXPECT_EQ(alert->windowTitle(), "Something went wrong");
    EXPECT_EQ(alert->text(), "Something went wrong");
    // The heading stays general, and the service's own message is what tells the member why.
    EXPECT_TRUE(alert->informativeText().contains("The event is locked"));
    f.features.clock.advance(SearchModel::kPause);
    EXPECT_EQ(f.searches().size(), before + 1); // refreshed all the same
    // One click sends one request; a refusal isn't tried again.
    EXPECT_EQ(f.features.service.count("DELETE /transactions/e1"), 1);
}

TEST(GlobalSearchView, ADeletedEventIsToldToTheRestOfTheApp)
{
    // The hub does not tell this window of its own change: the events screen
    // drops the row and balances reload on this notice.
    ViewFixture f;
    f.service.pages[FakeSearchService::key("g1", "lunch", 0)] = { ownEvent("e1") };
    f.typeInView("lunch");
    f.features.service.routes["DELETE /transactions/e1"] = json(200, "");
    // Has to be listening before Delete is clicked, as it can only collect notices posted while it
    // exists.
    HeardNotices heard;
    f.view->confirmDelete(ownEvent("e1"));
    auto* box = qobject_cast<QMessageBox*>(f.view->openSheet());
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == "Delete")
            b->click();
    }
    ASSERT_TRUE(test::waitUntil([&] { return !heard.all.isEmpty(); }));
    EXPECT_EQ(f.features.service.count("DELETE /transactions/e1"), 1);
    // Compares the whole list, so a second notice for the same deletion would fail here too.
    EXPECT_EQ(heard.all, QList { DomainBroadcast::deletedHere(ownEvent("e1")) });
    EXPECT_EQ(heard.all.first().entityId, "e1");
    EXPECT_FALSE(heard.all.first().actorUserId);
}

TEST(GlobalSearchView, CancellingTheConfirmationDeletesNothing)
{
    ViewFixture f;
    f.view->confirmDelete(ownEvent("e1"));
    auto* box = qobject_cast<QMessageBox*>(f.view->openSheet());
    ASSERT_NE(box, nullptr);
    // The braces mark the part that is set apart for text direction. A member's subject gets this,
    // unlike the app's own "Untitled" above.
    EXPECT_EQ(box->text(), isolating(QStringLiteral("Delete “{{Lunch}}”?")));
    box->button(QMessageBox::Cancel)->click();
    // Time for a request sent by mistake to reach the service before the count is read.
    f.settle();
    EXPECT_EQ(f.features.service.count("DELETE /transactions/e1"), 0);
}

TEST(GlobalSearchView, TheConfirmationKeepsItsWordsInOrderAroundAnySubject)
{
    ViewFixture f;
    // One view serves all the subjects, so each box is cancelled and given time to go before the
    // next is opened; openSheet must return the new box.
    for (const NamedText& subject : kDirectionalTexts) {
        SCOPED_TRACE(subject.what);
        f.view->confirmDelete(ownEvent("e1", subject.text));
        auto* box = qobject_cast<QMessageBox*>(f.view->openSheet());
        ASSERT_NE(box, nullptr);
        // The exact text pins where the isolation goes, around the subject and inside the
        // quotation marks. The check after it looks at the order in which the words are drawn.
        EXPECT_EQ(box->text(), QStringLiteral("Delete “") + TextRules::isolated(subject.text) + QStringLiteral("”?"));
        expectKeepsItsOrder(box->text(), subject.text, subject.what);
        box->button(QMessageBox::Cancel)->click();
        f.settle();
    }
    EXPECT_EQ(f.features.service.count("DELETE /transactions/e1"), 0);
}

TEST(GlobalSearchView, AFailedArchiveFromTheAccountMenuShowsTheAlert)
{
    ViewFixture f;
    TransactionAccountDTO cash = *f.features.session().account(QStringLiteral("a1"));
    std::unique_ptr<QMenu> menu(f.view->accountMenu(cash, nullptr));
    QAction* archive = ViewFixture::action(menu.get(), "Archive");
    ASSERT_NE(archive, nullptr);
    // No answer is scripted here for the archive request, and the test counts on it failing. That
    // is why the reason is only checked for not being empty.
    archive->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return f.view->findChild<QMessageBox*>("searchError") != nullptr; }));
    auto* alert = f.view->findChild<QMessageBox*>("searchError");
    EXPECT_EQ(alert->windowTitle(), "Something went wrong");
    EXPECT_EQ(alert->text(), "Something went wrong");
    EXPECT_FALSE(alert->informativeText().isEmpty());
    alert->buttons().first()->click();
    // A dismissed alert may be deleted or merely hidden, so either counts as closed.
    EXPECT_TRUE(test::waitUntil([&] {
        const auto* shown = f.view->findChild<QMessageBox*>("searchError");
        return shown == nullptr || !shown->isVisible();
    }));
}

TEST(GlobalSearchView, ClickingATagOrAccountOpensItsInsights)
{
    ViewFixture f;
    f.typeInView("cash");
    QList<QWidget*> rows = f.view->columns()->rows(SearchColumns::Column::Accounts);
    ASSERT_EQ(rows.size(), 1);
    // The click goes to the row itself, near its corner, so the row's own handling is tested
    // rather than a child's.
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(f.navigator().insightPath().size(), 1);
    EXPECT_EQ(
        f.navigator().insightPath().last(), (Navigator::InsightPage { Navigator::InsightPage::Kind::Account, "a1" }));
}

TEST(GlobalSearchView, AnEventsAmountOpensTheConverterAndTheRestOfTheRowTheEvent)
{
    ViewFixture f;
    QList<ConverterHandoff::Seed> handed;
    // Puts the test's list in the converter's place, so a click on the amount can be observed
    // without opening the converter.
    ConverterHandoff::setHandler([&handed](const ConverterHandoff::Seed& seed) { handed << seed; });
    f.service.pages[FakeSearchService::key("g1", "lunch", 0)] = { ownEvent("e1") };
    f.typeInView("lunch");
    const QList<QWidget*> rows = f.view->columns()->rows(SearchColumns::Column::Events);
    ASSERT_EQ(rows.size(), 1);
    auto* label = rows[0]->findChild<EventRowView*>();
    ASSERT_NE(label, nullptr);
    const EventRowPainter::Piece* amount = nullptr;
    // Kept in a local because amount points into its pieces; the pointer is good only as long as
    // this copy lives.
    const EventRowPainter::Cell cell = label->layoutRow().cell;
    for (const EventRowPainter::Piece& p : cell.pieces) {
        if (p.action == EventRowPainter::Piece::Action::Converter)
            amount = &p;
    }
    ASSERT_NE(amount, nullptr);
    // The piece's rectangle is in the label's coordinates, but the click is sent to the row, so
    // its centre is mapped across first.
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, label->mapTo(rows[0], amount->rect.center().toPoint()));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].amount, -5);
    // Opening the converter leaves the search up, which the next click on the same row depends on.
    EXPECT_TRUE(f.view->isVisible());
    // A point close to the row's corner, away from the amount, so this click counts as one on the
    // event and closes the view.
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(f.navigator().pendingFocus(), (Navigator::EventFocus { "e1", "2026-03-01" }));
    EXPECT_FALSE(f.view->isVisible());
    // The handler refers to this test's list, so it is taken out before the list goes away.
    ConverterHandoff::setHandler({});
}

TEST(GlobalSearchView, AccountsAndBudgetsOfACharacterOfThousandsOfMarksShowItsFirstSixteenUnits)
{
    // U+0301 is a combining accent, so "d" with 2000 of them is a single character of 2001 UTF-16
    // units. Cut to sixteen units it is the "d" and its first fifteen marks.
    const QString marked = QStringLiteral("d") + QString(2000, QChar(0x0301));
    const QString shown = QStringLiteral("d") + QString(15, QChar(0x0301));
    ViewFixture f;
    f.features.service.routes["GET /groups/g1/transactionAccounts"]
        = json(200, QStringLiteral(R"([{"id":"a1","name":"Foo%1","currencyId":"c1"}])").arg(marked).toUtf8());
    // The fixture's session already has its accounts, so the group has to be loaded again for the
    // new name to reach the view.
    test::awaitVoid(f.features.session().loadGroupContext());
    // Replaces the fixture's budgets in time, since they aren't requested until the search below
    // has its first results.
    f.features.service.routes["GET /groups/g1/limits"]
        = json(200, QStringLiteral(R"([{"id":"b1","name":"Foo%1","currentPercentage":42.6}])").arg(marked).toUtf8());
    f.typeInView("foo");
    ASSERT_TRUE(test::waitUntil([&] { return f.view->matchingBudgets().size() == 1; }));
    QCoreApplication::processEvents();
    // The account's row and the budget's, each a label of the name as shown.
    int names = 0;
    for (const QLabel* label : f.view->findChildren<QLabel*>()) {
        // Goes through every label in the view, not just the two rows, so an uncut character
        // anywhere fails and the label's object name tells where.
        for (const QStringView character : TextRules::characters(label->text()))
            EXPECT_LE(character.size(), TextRules::kLongestCharacterUnits) << label->objectName().toStdString();
        names += label->text() == QStringLiteral("Foo") + shown ? 1 : 0;
    }
    // Exactly two, one for the account and one for the budget: the limit above alone would also
    // pass if a name were missing or cut too short.
    EXPECT_EQ(names, 2);
}
