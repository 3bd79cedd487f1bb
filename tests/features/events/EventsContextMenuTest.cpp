/*
 * Tests the right-click menu of the events screen and the actions behind it, on an EventsTestEnv
 * whose fake server holds the events and records the writes. The menu is built anew for a set of
 * ids, and its items depend on the role and user in t.feed and on the kind of event. The actions
 * are then run on the view, and the tests compare the request sent with what the store shows
 * afterwards. Server events are set before t.screen() so that the view starts with them loaded.
 */
#include "EventsTestEnv.h"
#include "core/events/EventsStore.h"
#include "support/AwaitTask.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// "title" for an enabled item, "(title)" for a disabled one, "--" for a divider.
QStringList items(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            out.append("--");
        else
            out.append(a->isEnabled() ? a->text() : "(" + a->text() + ")");
    }
    return out;
}

// Finds an item by its exact title; null means the menu doesn't offer it, which is different from
// an item that is there but disabled.
QAction* item(QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == title)
            return a;
    }
    return nullptr;
}

// One event for each case the menu tells apart: the user's own, another member's, the receiving
// leg of a transfer, and a hidden one from a scanned batch. The last also has measures, which
// hiding must not lose.
QList<EventDTO> events()
{
    EventDTO mine = makeEvent("mine", "2025-03-31", "12:00:00", -10, "acc-1", "u-1");
    EventDTO theirs = makeEvent("theirs", "2025-03-31", "11:00:00", -10, "acc-1", "u-2");
    EventDTO leg = makeEvent("leg", "2025-03-31", "10:00:00", 5, "acc-1", "u-1");
    leg.transferFromAccountId = "acc-2";
    leg.transferToAccountId = "acc-1";
    EventDTO scanned = makeEvent("scanned", "2025-03-30", "10:00:00", -3, "acc-1", "u-1");
    scanned.receiptScanId = "scan-1";
    scanned.isHidden = true;
    scanned.measures = EventMeasuresDTO { 2, {}, {} };
    return { mine, theirs, leg, scanned };
}

} // namespace

TEST(EventsContextMenu, ItemsAndEnabledStatesByRoleOwnerAndKind)
{
    EventsTestEnv t;
    t.server.events = events();
    auto view = t.screen();
    // The part of the menu after the first group, shared by the cases where everything in it is
    // enabled.
    const QStringList tail { "--", "Details…", "Copy Subject", "Convert Amount…", "Move to Account", "--", "Delete…" };
    struct Case {
        const char* what;
        bool editor, admin;
        QString id;
        QStringList expected;
    };
    // Lack of permission disables an item but keeps it in place, while an item that makes no sense
    // for the kind is left out: a transfer has neither Duplicate nor Hide.
    const QList<Case> cases {
        { "own event, contributor", true, false, "mine", QStringList { "Edit…", "Duplicate", "Hide" } + tail },
        { "other's event, contributor", true, false, "theirs",
            QStringList { "(Edit…)", "Duplicate", "(Hide)", "--", "Details…", "Copy Subject", "Convert Amount…",
                "(Move to Account)", "--", "(Delete…)" } },
        { "observer", false, false, "mine",
            QStringList { "(Edit…)", "(Duplicate)", "(Hide)", "--", "Details…", "Copy Subject", "Convert Amount…",
                "(Move to Account)", "--", "(Delete…)" } },
        { "transfer", true, true, "leg", QStringList { "Edit…" } + tail },
        { "scanned hidden", true, true, "scanned",
            QStringList { "Edit…", "Edit Scanned Batch…", "Duplicate", "Unhide" } + tail
                + QStringList { "Delete Scanned Batch…" } },
    };
    for (const Case& c : cases) {
        t.feed.editor = c.editor;
        t.feed.admin = c.admin;
        QMenu* menu = view->contextMenu({ c.id });
        EXPECT_EQ(items(menu), c.expected) << c.what;
        if (!c.editor || !c.admin) {
            // A disabled Edit has to explain itself in its tooltip; cases where it is enabled skip
            // the check.
            if (QAction* edit = item(menu, "Edit…"); edit && !edit->isEnabled()) {
                EXPECT_FALSE(edit->toolTip().isEmpty()) << c.what;
            }
        }
        // The caller owns the menu it gets from contextMenu() and has to delete it.
        delete menu;
    }
    t.feed.editor = true;
    t.feed.admin = true;
    // A receipt total is a row without an event behind it. Alone it gives an empty menu, and in
    // the next selection it isn't counted: three ids, but "Delete 2 Events…".
    QMenu* empty = view->contextMenu({ "receipt-total:x" });
    EXPECT_TRUE(empty->isEmpty());
    delete empty;
    QMenu* two = view->contextMenu({ "mine", "theirs", "receipt-total:x" });
    EXPECT_EQ(items(two), (QStringList { "Move to Account", "--", "Delete 2 Events…" }));
    delete two;
    // Two events of one batch: no batch items.
    QMenu* pair = view->contextMenu({ "scanned", "mine" });
    EXPECT_EQ(item(pair, "Delete Scanned Batch…"), nullptr);
    EXPECT_EQ(item(pair, "Edit Scanned Batch…"), nullptr);
    delete pair;
    // Someone else's scanned event, for a contributor.
    t.feed.admin = false;
    // The user is now u-2 without admin rights, while the scanned event belongs to u-1.
    t.feed.me = "u-2";
    QMenu* others = view->contextMenu({ "scanned" });
    ASSERT_NE(item(others, "Delete Scanned Batch…"), nullptr);
    EXPECT_FALSE(item(others, "Delete Scanned Batch…")->isEnabled());
    delete others;
}

TEST(EventsContextMenu, HideSendsTheCoreKeysAndUpdatesTheRowInPlace)
{
    EventsTestEnv t;
    t.server.events = events();
    auto view = t.screen();
    // The event starts out hidden, so toggling it must send false.
    test::awaitVoid(view->toggleHidden(*view->store().event("scanned")));
    ASSERT_EQ(t.server.writes.size(), 1);
    const auto& w = t.server.writes.first();
    EXPECT_EQ(w.method, "PUT");
    EXPECT_EQ(w.path, "/transactions");
    EXPECT_EQ(w.body["isHidden"], false);
    // An absent optional key leaves it as stored; the row keeps its measures.
    EXPECT_EQ(w.body.size(), 9u);
    EXPECT_FALSE(w.body.contains("measures"));
    EXPECT_FALSE(view->store().event("scanned")->isHidden);
    ASSERT_TRUE(view->store().event("scanned")->measures);
    EXPECT_EQ(view->store().event("scanned")->measures->quantity, 2);
    EXPECT_FALSE(view->store().error());
}

TEST(EventsContextMenu, MoveSendsOneRequestThenReloadsOrShowsTheFailure)
{
    EventsTestEnv t;
    t.server.events = events();
    auto view = t.screen();
    QMenu* menu = view->contextMenu({ "mine" });
    // The submenu is a child of the menu and goes with it, so the titles are copied out before the
    // delete below.
    QMenu* move = menu->findChild<QMenu*>("moveToAccount");
    ASSERT_NE(move, nullptr);
    QStringList accounts;
    for (QAction* a : move->actions())
        accounts.append(a->text());
    EXPECT_EQ(accounts, (QStringList { "Wallet", "Card" }));
    delete menu;

    test::awaitVoid(view->moveEvents({ "mine", "theirs" }, "acc-2"));
    ASSERT_EQ(t.server.writes.size(), 1);
    const auto& w = t.server.writes.first();
    EXPECT_EQ(w.method, "POST");
    EXPECT_EQ(w.path, "/groups/g-1/transactions/bulkActions");
    // Comparing the dumped text also fixes the order of the keys and of the ids.
    EXPECT_EQ(w.body.dump(), R"({"action":2,"transactionIds":["mine","theirs"],"targetAccountId":"acc-2"})");
    EXPECT_EQ(view->store().event("mine")->transactionAccountId, "acc-2"); // reloaded

    // An entry is a piece of the path, so this one makes the bulk request fail.
    t.server.failing = { "bulkActions" };
    test::awaitVoid(view->moveEvents({ "leg" }, "acc-2"));
    EXPECT_TRUE(view->store().error());
    // The event keeps its old account, as nothing is moved on screen before the service agrees.
    EXPECT_EQ(view->store().event("leg")->transactionAccountId, "acc-1");
}

TEST(EventsContextMenu, DeleteScannedBatchAsksAboutTheWholeBatchThenRemovesWhatTheServiceDeleted)
{
    EventsTestEnv t;
    QList<EventDTO> list = events();
    // These three lines join "scanned" in scan-1, which makes the four events named in the
    // question.
    for (int i = 0; i < 3; ++i) {
        EventDTO e = makeEvent(QStringLiteral("line%1").arg(i), "2025-03-30", QStringLiteral("10:00:0%1").arg(i + 1),
            -1.5, "acc-1", "u-1");
        e.receiptScanId = "scan-1";
        list.append(e);
    }
    t.server.events = list;
    auto view = t.screen();
    // The selection mixes a line of the batch with an unrelated event, to see which of them
    // survives.
    view->setSelection({ "line1", "mine" });

    QMenu* menu = view->contextMenu({ "scanned" });
    QAction* batch = item(menu, "Delete Scanned Batch…");
    ASSERT_NE(batch, nullptr);
    batch->trigger();
    // The message box belongs to the view, so it outlives the menu that opened it.
    delete menu;
    t.settle();
    QMessageBox* box = view->messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete this scanned batch?");
    EXPECT_EQ(box->windowTitle(), "Delete Scanned Batch");
    EXPECT_EQ(box->informativeText(), "4 events from this scanned batch will be deleted. This can't be undone.");
    // The number in the question comes from asking the service for the batch, not from counting
    // loaded rows.
    EXPECT_TRUE(t.server.paths.contains("/receipt-scans/scan-1/events"));

    // The service deletes one more line than was counted: its list decides.
    EventDTO late = makeEvent("late", "2025-03-30", "10:00:09", -2, "acc-1", "u-1");
    late.receiptScanId = "scan-1";
    t.server.events.append(late);
    box->findChild<QPushButton*>("confirmDelete")->click();
    t.settle();
    for (const QString id : { "scanned", "line0", "line1", "line2" })
        EXPECT_EQ(view->store().event(id), nullptr) << id.toStdString();
    EXPECT_NE(view->store().event("mine"), nullptr);
    // Deleted ids leave the selection too, or later actions would refer to events that are gone.
    EXPECT_EQ(view->selection(), QSet<QString> { "mine" });
    EXPECT_FALSE(view->store().error());
}

TEST(EventsContextMenu, AFailedBatchFetchShowsTheErrorAndAsksNothing)
{
    EventsTestEnv t;
    t.server.events = events();
    auto view = t.screen();
    t.server.failing = { "/receipt-scans/" };
    // Without the batch's contents there is no count to ask about, so no question may appear.
    test::awaitVoid(view->requestBatchDeletion("scan-1"));
    EXPECT_EQ(view->messageBox(), nullptr);
    EXPECT_TRUE(view->store().error());
    EXPECT_NE(view->store().event("scanned"), nullptr);

    // A failed delete changes nothing but the error.
    view->store().setError(std::nullopt);
    // The error was cleared just before, so finding one now shows that this call set it.
    test::awaitVoid(view->deleteScannedBatch("scan-1"));
    EXPECT_TRUE(view->store().error());
    EXPECT_NE(view->store().event("scanned"), nullptr);
}
