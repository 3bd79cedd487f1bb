#include "EventsTestEnv.h"

#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "features/Events/EventsTable.h"
#include "support/AwaitTask.h"

#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Five events a day, so that every page of fifty ends at a day's end; the
/// first three of each fourth day are one scanned receipt, closed by a total row.
QList<EventDTO> daysWithReceipts(int days)
{
    QList<EventDTO> events;
    for (int d = 0; d < days; ++d) {
        const QString day = QDate(2025, 3, 31).addDays(-d).toString(Qt::ISODate);
        for (int i = 0; i < 5; ++i) {
            EventDTO e = makeEvent(QStringLiteral("d%1-%2").arg(d).arg(i), day, QStringLiteral("1%1:00:00").arg(i));
            if (d % 4 == 1 && i < 3)
                e.receiptScanId = QStringLiteral("scan-%1").arg(d);
            events.append(e);
        }
    }
    return events;
}

QSet<QString> shownEventIDs(const EventsFeedModel& model)
{
    QSet<QString> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.kind(row) == EventsStore::TableRow::Kind::Event)
            ids.insert(model.rowID(row));
    }
    return ids;
}

} // namespace

TEST(EventsTableSelection, SelectAllThenAnOlderPageKeepsTheIdsInFewRangesWithoutHeaders)
{
    EventsTestEnv t;
    t.server.events = daysWithReceipts(60);
    auto view = t.screen();
    EventsStore& store = view->store();
    for (int page = 0; page < 3; ++page)
        test::awaitVoid(store.loadOlder());
    t.settle();
    EventsTable* table = view->table();
    const EventsFeedModel& model = view->model();

    table->selectAll(); // what Ctrl+A does
    const QSet<QString> selected = shownEventIDs(model);
    ASSERT_EQ(selected.size(), 200);
    EXPECT_EQ(table->selectedIDs(), selected);

    test::awaitVoid(store.loadOlder());
    t.settle();
    ASSERT_EQ(shownEventIDs(model).size(), 250);

    // The ids survive the page; the page's own events are not selected.
    EXPECT_EQ(table->selectedIDs(), selected);
    // One range over the selected run: the day headers and receipt totals
    // inside it are bridged, not split around.
    QItemSelectionModel* selection = table->selectionModel();
    EXPECT_EQ(selection->selection().size(), 1);
    // The header shows no selection, so its paint asks nothing about it.
    EXPECT_FALSE(table->horizontalHeader()->selectionModel()->hasSelection());

    // Headers and totals do not read as selected: not to the view, not to
    // the model's flags, not to assistive technology.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(table);
    ASSERT_TRUE(access && access->tableInterface());
    int headers = 0;
    int totals = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex first = model.index(row, 0);
        const bool event = model.kind(row) == EventsStore::TableRow::Kind::Event;
        const bool wanted = event && selected.contains(model.rowID(row));
        headers += model.kind(row) == EventsStore::TableRow::Kind::Header ? 1 : 0;
        totals += model.kind(row) == EventsStore::TableRow::Kind::ReceiptTotal ? 1 : 0;
        EXPECT_EQ(model.flags(first).testFlag(Qt::ItemIsSelectable), event) << row;
        EXPECT_EQ(selection->isSelected(first), wanted) << row;
        EXPECT_EQ(selection->isRowSelected(row), wanted) << row;
        EXPECT_EQ(access->tableInterface()->isRowSelected(row), wanted) << row;
        QAccessibleInterface* cell = access->tableInterface()->cellAt(row, 0);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(bool(cell->state().selected), wanted) << row;
    }
    EXPECT_EQ(headers, 50);
    EXPECT_GE(totals, 12);
}

TEST(EventsTableSelection, ScatteredIdsMakeOneRangePerRunOfSelectedRows)
{
    EventsTestEnv t;
    t.server.events = daysWithReceipts(10);
    auto view = t.screen();
    EventsTable* table = view->table();
    // Newest first in a day. Runs: day 0's last row (d0-0) with all of day 1
    // (its header and the receipt's total between them), then two rows of
    // day 3; day 2 keeps none, so the runs stay apart.
    const QSet<QString> ids { "d0-0", "d1-0", "d1-1", "d1-2", "d1-3", "d1-4", "d3-1", "d3-2", "not-loaded" };
    table->applySelection(ids);
    EXPECT_EQ(table->selectionModel()->selection().size(), 2);
    EXPECT_EQ(table->selectedIDs(), QSet<QString>(ids).subtract({ "not-loaded" }));
}

TEST(EventsTableSelection, SelectedIdsAreTheEventRowsSelectedWhole)
{
    EventsTestEnv t;
    t.server.events = daysWithReceipts(10);
    auto view = t.screen();
    EventsTable* table = view->table();
    const EventsFeedModel& model = view->model();
    QItemSelectionModel* selection = table->selectionModel();
    const auto rowOf = [&model](const QString& id) {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.rowID(row) == id)
                return row;
        }
        return -1;
    };
    const auto eventsIn = [&model](int first, int last) {
        QSet<QString> ids;
        for (int row = first; row <= last; ++row) {
            if (model.kind(row) == EventsStore::TableRow::Kind::Event)
                ids.insert(model.rowID(row));
        }
        return ids;
    };
    // Day 0's third row: twelve rows on reach into day 1's receipt and its total.
    const int from = rowOf("d0-2");
    const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    const int lastColumn = model.columnCount() - 1;
    const QSet<QString> all = shownEventIDs(model);
    struct Case {
        const char* what;
        std::function<void()> select;
        QSet<QString> expected;
    };
    const Case cases[] = {
        { "all but one, deselected inside the range",
            [&] {
                table->selectAll();
                selection->select(
                    model.index(rowOf("d2-3"), 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
            },
            QSet<QString>(all).subtract({ "d2-3" }) },
        { "one cell of a row is not the row",
            [&] { selection->select(model.index(rowOf("d0-1"), 1), QItemSelectionModel::Select); }, {} },
        { "a row completed cell by cell",
            [&] {
                for (int column = lastColumn; column >= 0; --column)
                    selection->select(model.index(rowOf("d0-1"), column), QItemSelectionModel::Select);
                selection->select(model.index(rowOf("d0-2"), 0), QItemSelectionModel::Select);
            },
            { "d0-1" } },
        { "overlapping ranges over headers and a receipt's total",
            [&] {
                selection->select(QItemSelection(model.index(from, 0), model.index(from + 8, 0)), rows);
                selection->select(QItemSelection(model.index(from + 4, 0), model.index(from + 12, 0)), rows);
            },
            eventsIn(from, from + 12) },
    };
    for (const Case& c : cases) {
        selection->clearSelection();
        c.select();
        EXPECT_EQ(table->selectedIDs(), c.expected) << c.what;
        // As the model reads the same selection, row by row.
        QSet<QString> byModel;
        for (const QModelIndex& index : selection->selectedRows()) {
            if (model.kind(index.row()) == EventsStore::TableRow::Kind::Event)
                byModel.insert(model.rowID(index.row()));
        }
        EXPECT_EQ(byModel, c.expected) << c.what;
    }
}
