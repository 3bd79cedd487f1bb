// The events table's rows and context menu actions end to end: Anna's events
// screen against the stand-in service, on the seeded day of a scanned receipt.

#include "support/e2e/SignedIn.h"

#include "support/AwaitTask.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/session/Session.h"
#include "features/Events/EventsView.h"
#include "shell/SessionBridge.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

// What the seed says about its scanned receipt: the day to jump to, the scan's id for the batch
// deletion, the events in seed order and their sum for the total row.
struct ReceiptRunFacts {
    QString day;
    QString scanID;
    QStringList eventIDs;
    double total = 0;
};

// Gathers events that carry a receiptScanId into one record. The day and scan id are overwritten
// by each match, so the result is meaningful only while the seed holds a single scanned receipt.
ReceiptRunFacts seededRun(const Json& seed)
{
    ReceiptRunFacts facts;
    for (const auto& event : seed.at("events")) {
        // The field is optional, and at() would throw for an event without it.
        if (!event.contains("receiptScanId"))
            continue;
        facts.scanID = QString::fromStdString(event.at("receiptScanId").get<std::string>());
        facts.day = QString::fromStdString(event.at("forDate").get<std::string>());
        facts.eventIDs.append(QString::fromStdString(event.at("id").get<std::string>()));
        facts.total += event.at("amount").get<double>();
    }
    return facts;
}

using EventsTableEndToEnd = e2e::SignedInTest;

TEST_F(EventsTableEndToEnd, ReceiptBlockHideMoveAndBatchDeletion)
{
    if (stopped())
        return;
    const Json seed = e2e::seedJson();
    const ReceiptRunFacts run = seededRun(seed);
    // The steps below count on five: they read entries 1 and 2, walk six rows and expect the
    // number in the dialog's text.
    ASSERT_EQ(run.eventIDs.size(), 5);
    const QString cashID = e2e::seedID(seed, "accounts", "name", "Cash");
    ASSERT_FALSE(cashID.isEmpty());

    SessionBridge bridge(*session);
    SessionFeedAdapter feed(*session);
    Navigator navigator;
    SearchModel search;
    ShellEnvironment env;
    env.session = &bridge;
    env.navigator = &navigator;
    env.search = &search;
    env.appSession = session.get();
    env.feedSession = &feed;
    // A plain pointer for the factory to capture. The fixture keeps ownership of the client.
    APIClient* client = api.get();
    env.eventsSource = [client] { return std::make_unique<APIPageSource>(*client); };
    EventsView view(env);
    view.resize(1100, 700);
    view.show();
    EventsStore& store = view.store();
    const EventsFeedModel& model = view.model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.content() == EventsView::Content::Table; }, test::kWaitLimitMs));

    // Used again after the move, because a reload may leave the receipt's day out of the window or
    // change its rows.
    auto jumpToRun = [&] {
        store.jump(run.day);
        return QTest::qWaitFor(
            [&] { return !store.isLoading() && store.tableRowIndexOfDay(run.day); }, test::kWaitLimitMs);
    };
    ASSERT_TRUE(jumpToRun());

    // One framed block: first, three inner rows, last, then the total row.
    const auto firstRow = store.tableRowIndex(run.eventIDs.last()); // newest first
    ASSERT_TRUE(firstRow.has_value());
    QStringList frames;
    // Five event rows and the total row make six, so the total sits at firstRow + 5.
    for (int row = *firstRow; row < *firstRow + 6; ++row)
        frames.append(model.index(row, EventsFeedModel::Subject).data(EventsFeedModel::ReceiptFrameRole).toString());
    EXPECT_EQ(frames,
        (QStringList { "receipt-frame-first", "receipt-frame-inner", "receipt-frame-inner", "receipt-frame-inner",
            "receipt-frame-last", "receipt-frame-footer" }));
    EXPECT_EQ(model.index(*firstRow + 5, EventsFeedModel::Amount).data(EventsFeedModel::ReceiptTotalRole).toString(),
        Format::amount(run.total, QStringLiteral("EUR")));

    // Hide, then unhide: the row changes in place and the service keeps it.
    const QString milk = run.eventIDs[1];
    // Hiding and then unhiding leaves the event as it was, so the steps after this start from an
    // unchanged receipt.
    for (const bool hidden : { true, false }) {
        // The event is looked up again in each round, so the toggle starts from its present state
        // and not from a copy made before the first change.
        test::awaitVoid(view.toggleHidden(*store.event(milk)));
        ASSERT_FALSE(store.error()) << store.error()->toStdString();
        EXPECT_EQ(store.event(milk)->isHidden, hidden);
        // The store could show the change without the service having it, so the service is asked
        // as well.
        EXPECT_EQ(e2e::finish(api->event(milk)).isHidden, hidden);
    }

    // Move a line of the receipt to "Cash": after the reload it is there, still in its block.
    const QString moved = run.eventIDs[2];
    // If the event were in "Cash" already, the checks after the move would prove nothing.
    ASSERT_NE(store.event(moved)->transactionAccountId, cashID);
    test::awaitVoid(view.moveEvents({ moved }, cashID));
    ASSERT_FALSE(store.error()) << store.error()->toStdString();
    ASSERT_TRUE(jumpToRun());
    ASSERT_NE(store.event(moved), nullptr);
    EXPECT_EQ(store.event(moved)->transactionAccountId, cashID);
    // The row is looked up anew, since numbers from before the reload may no longer fit.
    const auto movedRow = store.tableRowIndex(moved);
    ASSERT_TRUE(movedRow.has_value());
    EXPECT_EQ(model.index(*movedRow, EventsFeedModel::Account).data().toString(), "Cash");

    // Delete the scanned batch: asked about its five events, then its rows leave.
    test::awaitVoid(view.requestBatchDeletion(run.scanID));
    QMessageBox* box = view.messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), "5 events from this scanned batch will be deleted. This can't be undone.");
    box->findChild<QPushButton*>(QStringLiteral("confirmDelete"))->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // store.event() gives a null pointer for an event that is gone, so the wait ends when
            // none of the five is left.
            return std::none_of(
                run.eventIDs.begin(), run.eventIDs.end(), [&](const QString& id) { return store.event(id); });
        },
        test::kWaitLimitMs));
    EXPECT_FALSE(store.error());
    // Goes over the remaining rows to make sure that no frame or total row of the receipt stays
    // behind without its events.
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_FALSE(model.index(row, 0).data(EventsFeedModel::ReceiptFrameRole).isValid()) << row;
    // Asks the service for one of the deleted events. The error it answers with comes out of
    // finish() as an exception, which shows that the deletion was not only local.
    EXPECT_THROW(e2e::finish(api->event(run.eventIDs.first())), APIError);
}

} // namespace
} // namespace pennafor
