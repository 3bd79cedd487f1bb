/*
 * Checks a table model of events against the store it follows, with a fake server answering the
 * requests and a fake session supplying the names of accounts and tags. Each test gives the server
 * its events, builds the store and then the model over it, and loads group g-1. The outcome is
 * read from the model's signals, roles and cells, in some tests after a change to the store or the
 * session. Signal spies are attached once the first rows are in, so their counts cover just the
 * steps that follow. The model is declared after the store and session it refers to, so it is
 * destroyed before them.
 */
#include "core/events/EventsFeedModel.h"

#include "support/AwaitTask.h"
#include "support/FakeEventsServer.h"
#include "support/FakeFeedSession.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Lists the events oldest first, three to a day, ending on 31 March 2025. The tests pass counts
// that divide by three, so the oldest day is as full as the others.
QList<EventDTO> manyEvents(int count)
{
    QList<EventDTO> out;
    for (int i = 0; i < count; ++i) {
        // Whole-number division puts three neighbours on one day: of 150 events, e149 to e147 are
        // 0 days back and e146 to e144 are one. Their hours run 10, 11, 12, so a later place in
        // the list is also a later time in the day.
        EventDTO e = makeEvent(QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0')),
            QDate(2025, 3, 31).addDays(-(count - 1 - i) / 3).toString(Qt::ISODate),
            QStringLiteral("1%1:00:00").arg(i % 3));
        // The first two of each six share a scan, such as e006 and e007 with scan-1. Among 30
        // events both are 7 days back (23 / 3 and 22 / 3), so a receipt stays within one day.
        if (i % 6 < 2)
            e.receiptScanId = QStringLiteral("scan-%1").arg(i / 6);
        out.append(e);
    }
    return out;
}

} // namespace

TEST(EventsFeedModel, MergesAndLiveChangesFollowRowByRowWithoutAReset)
{
    FakeEventsServer server;
    server.events = manyEvents(150);
    FakeFeedSession session;
    session.fillDemo();
    EventsStore store(server.source());
    EventsFeedModel model(store, &session);
    // Follows the model's signals for the whole test and aborts on one that breaks the item model
    // rules, such as a row count that does not fit the rows announced.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    test::awaitVoid(store.load("g-1")); // the first load may reset

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    test::awaitVoid(store.loadOlder());
    store.upsert(makeEvent("live", "2025-03-31", "23:59:00"));
    // Edited as a copy, so the store learns of the new day only through the upsert. e147 and e148
    // remain on 31 March, so the move does not empty that day.
    EventDTO moved = *store.event("e149");
    moved.forDate = "2025-03-20";
    store.upsert(moved);
    // e140 is on 28 March and e141 on 29 March. Two events remain on each, so rows go from two
    // places at once while both days stay.
    store.remove({ "e140", "e141" });
    test::awaitVoid(store.resyncWindow());
    test::awaitVoid(store.load("g-1")); // a refresh of the same group and filters
    // A reset makes a view drop its selection, so none of the steps above may cause one.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(inserts.count(), 0);
    EXPECT_GT(removes.count(), 0);
    EXPECT_GT(changes.count(), 0);

    // A changed filter may reset. The count is read with no await in between, so the reset has to
    // happen within this call.
    store.setTagFilter({ "t" });
    EXPECT_EQ(resets.count(), 1);
}

TEST(EventsFeedModel, RowsHeadersAndTotalsMatchTheLookUps)
{
    FakeEventsServer server;
    server.events = manyEvents(30);
    FakeFeedSession session;
    session.fillDemo();
    EventsStore store(server.source());
    EventsFeedModel model(store, &session);
    test::awaitVoid(store.load("g-1"));
    ASSERT_EQ(model.rowCount(), store.rowCount());
    int headers = 0;
    int totals = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        const QString id = index.data(EventsFeedModel::RowIDRole).toString();
        const auto kind = EventsStore::TableRow::Kind(index.data(EventsFeedModel::KindRole).toInt());
        if (kind == EventsStore::TableRow::Kind::Header) {
            ++headers;
            // A header's row id is its day, so it is looked up by day, while events and receipt
            // totals are looked up by id.
            EXPECT_EQ(store.tableRowIndexOfDay(id), row);
            EXPECT_FALSE(model.flags(index) & Qt::ItemIsSelectable);
        } else {
            // The look-up gives an optional: an id the store does not find fails here instead of
            // passing for row 0.
            EXPECT_EQ(store.tableRowIndex(id), row) << id.toStdString();
            if (kind == EventsStore::TableRow::Kind::ReceiptTotal) {
                ++totals;
                EXPECT_TRUE(id.startsWith("receipt-total:"));
                EXPECT_FALSE(model.flags(index) & Qt::ItemIsSelectable);
            } else {
                EXPECT_TRUE(model.flags(index) & Qt::ItemIsSelectable);
                EXPECT_EQ(model.index(row, EventsFeedModel::Account).data().toString(), "Wallet");
            }
        }
    }
    EXPECT_EQ(headers, int(store.sections().size()));
    // Indexes 0 to 29 hold the pairs 0-1, 6-7, 12-13, 18-19 and 24-25, so there are five receipts
    // with one total each.
    EXPECT_EQ(totals, 5);
}

TEST(EventsFeedModel, RepaintsOnlyWhenWhatARowShowsChanged)
{
    FakeEventsServer server;
    server.events = manyEvents(30);
    FakeFeedSession session;
    session.fillDemo();
    EventsStore store(server.source());
    EventsFeedModel model(store, &session);
    test::awaitVoid(store.load("g-1"));
    // Sent before the spy is attached, so a repaint it causes is not counted below.
    Q_EMIT session.accountsChanged(); // the accounts as first loaded
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // The group's context reloaded: balances moved, nothing a row shows.
    session.accountList[0].lifetimeBalance = 512;
    Q_EMIT session.accountsChanged();
    EXPECT_EQ(changes.count(), 0);

    session.accountList[0].name = QStringLiteral("Purse");
    Q_EMIT session.accountsChanged();
    // One signal has to span the rows from first to last, not one signal per row. The test stops
    // here on another count, because the next lines read the first signal's arguments.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), model.rowCount() - 1);
    // An event's place among the events is not its table row, since headers and totals take rows
    // too. Event 0, for one, comes below its day's header.
    const std::optional<int> row = store.tableRowIndex(store.eventAt(0).id);
    ASSERT_TRUE(row);
    EXPECT_EQ(model.index(*row, EventsFeedModel::Account).data().toString(), "Purse");
}

TEST(EventsFeedModel, AJumpToDaysNotShownComesInAsOneResetAndANearOneRowByRow)
{
    FakeEventsServer server;
    server.events = manyEvents(300); // three a day, the newest on 31 March 2025
    FakeFeedSession session;
    session.fillDemo();
    EventsStore store(server.source());
    EventsFeedModel model(store, &session);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    test::awaitVoid(store.load("g-1"));
    for (int page = 0; page < 3; ++page)
        test::awaitVoid(store.loadOlder());

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    // Far back: none of the days shown stays, so the rows are replaced at once.
    test::awaitVoid(store.jump("2024-12-25"));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(removes.count(), 0);
    // A header's row id is its day, so this also shows that the new rows start with the first
    // section's header.
    EXPECT_EQ(model.rowID(0), store.sections().front().day);

    // Close by: the days both windows hold stay, the others go row by row.
    const QString shown = store.sections().back().day;
    test::awaitVoid(store.jump(shown));
    // The spy still holds the reset of the far jump, so a count of 1 means that the near jump
    // added none.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_TRUE(store.tableRowIndexOfDay(shown));
}

TEST(EventsFeedModel, AnEventWithoutTagsReadsSoInItsTagsCell)
{
    FakeEventsServer server;
    EventDTO tagged = makeEvent("tagged", "2025-03-31", "12:00:00");
    tagged.tags = { QStringLiteral("tag-b") };
    EventDTO bare = makeEvent("bare", "2025-03-31", "11:00:00");
    // A tag the session no longer knows names nothing either.
    EventDTO unknown = makeEvent("unknown", "2025-03-31", "10:00:00");
    unknown.tags = { QStringLiteral("gone") };
    server.events = { tagged, bare, unknown };
    FakeFeedSession session;
    session.fillDemo();
    EventsStore store(server.source());
    EventsFeedModel model(store, &session);
    test::awaitVoid(store.load("g-1"));

    // A missing row gives a text of its own. An empty one would pass for a cell without tags.
    const auto tagsCell = [&](const QString& id, int role) {
        const auto row = store.tableRowIndex(id);
        return row ? model.index(*row, EventsFeedModel::Tags).data(role).toString() : QStringLiteral("no row");
    };
    EXPECT_EQ(tagsCell("tagged", Qt::DisplayRole), "Banana");
    EXPECT_EQ(tagsCell("tagged", Qt::AccessibleTextRole), ""); // read as shown
    EXPECT_EQ(tagsCell("bare", Qt::DisplayRole), "");
    // The cell shows nothing, so the accessible text has to say it in words for a screen reader.
    EXPECT_EQ(tagsCell("bare", Qt::AccessibleTextRole), "No tags");
    EXPECT_EQ(tagsCell("unknown", Qt::AccessibleTextRole), "No tags");
    // The day's header row says nothing in that column.
    EXPECT_EQ(model.index(0, EventsFeedModel::Tags).data(Qt::AccessibleTextRole).toString(), "");
}
