/*
 * Checks how the events table lays out, paints, reads aloud and reacts to the pointer. A test
 * fills the fake server's event list, and sometimes the member list, before `screen()` builds the
 * view. A change then comes as a domain broadcast, a direct store call or a resync, and `settle()`
 * lets it land before anything is read. The checks compare model rows, row heights, the painted
 * pieces of a cell, paint counts and accessible interfaces with one another. Rows count from the
 * top, newest event first, with a header at row 0, so the tests' row numbers depend on the times
 * given to their events.
 */
#include "EventsTestEnv.h"
#include "core/AppNotices.h"
#include "support/TestPhotos.h"

#include "core/Format.h"
#include "core/attachments/AttachmentImages.h"
#include "core/events/EventRowModel.h"
#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "design/lists/PaintPacer.h"
#include "features/Events/EventsTable.h"
#include "support/AwaitTask.h"
#include "support/PointerOnto.h"
#include "support/WaitLimit.h"

#include <QAccessible>
#include <QBuffer>
#include <QDate>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;
using Piece = EventRowPainter::Piece;

namespace {

// One day with a three-line receipt and an ordinary event. As a table this gives six rows: the
// header, r0, r1, r2, the receipt's total, then "plain". The amounts -1, -2 and -3 add up to -6,
// which the total is checked against.
QList<EventDTO> receiptDay()
{
    QList<EventDTO> events;
    for (int i = 0; i < 3; ++i) {
        // The seconds count down (12:00:03, :02, :01) so that r0 is the newest and stands first.
        // Were they to count up, the order of the lines, and with it which one is first or last in
        // the frame, would turn round.
        EventDTO e = makeEvent(QStringLiteral("r%1").arg(i), "2025-03-31", QStringLiteral("12:00:0%1").arg(3 - i),
            -(1 + i), "acc-1", "u-1");
        // The shared scan id is what makes the three events one receipt with a frame and a total.
        // The event added below has none and gets neither.
        e.receiptScanId = "scan-1";
        events.append(e);
    }
    // Earlier than the receipt's lines, so it stands after the total, at row 5. Its account and
    // author differ from those of the lines.
    events.append(makeEvent("plain", "2025-03-31", "08:00:00", -4, "acc-2", "u-2"));
    return events;
}

/// Counts the paint events a widget gets and keeps the region they painted.
class PaintCount : public QObject {
public:
    // The filter watches the widget without owning it. Only paints after this moment count, so
    // tests create it once the view is on screen, or set `paints` back to zero.
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // Regions are joined, so an area painted twice appears here once; `paints` is what
            // tells one paint from two.
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        // False lets the event go on to the widget. Returning true would swallow the paint, and
        // the widget would stop drawing while it is measured.
        return false;
    }
};

/// Every change comes after a quiet spell: the table's pacer reads a clock a
/// second later each time.
void changesApart(EventsTable* table)
{
    // Held by a shared pointer because the clock outlives this function: the pacer keeps the
    // lambda, and copies of it must advance the same time.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    // Each reading moves the time on and returns it, starting one second after the epoch. Two
    // readings are therefore a second apart, however fast the test runs.
    table->livePace()->setClock([now] { return *now += std::chrono::seconds(1); });
}

// Three events an hour from 10:00 to 17:00, all on one day: e0 to e2 at 10:00, e23 at 17:00. The
// table has 25 rows with the header, and an event at 23:00 or later lands above them all, at row
// 1.
QList<EventDTO> dayOfTwentyFour()
{
    QList<EventDTO> events;
    for (int i = 0; i < 24; ++i) {
        EventDTO e = makeEvent(QStringLiteral("e%1").arg(i), "2025-03-31",
            QStringLiteral("%1:00:00").arg(10 + i / 3, 2, 10, QLatin1Char('0')));
        e.subject = QStringLiteral("Event %1").arg(i);
        e.tags = { "t-1" };
        events.append(e);
    }
    return events;
}

} // namespace

// Posts four arrivals one after the other into the same view, each building on the rows the last
// one left. For each it checks the row's place and height, the number of paints, and that a row
// which only moved down still holds the right cells.
TEST(EventsTableRows, AnEventArrivingAboveTheRowsPaintsOnceAndLaysOutOnlyItsOwnCells)
{
    // Another member's receipt arrives event by event, each one on top of the
    // rows in view: those rows only move down. Rows taller than the default
    // (notes, a receipt's total) must not bring a second paint.
    struct Arrival {
        const char* name;
        QString notes;
        QString receiptScanId;
        int rowsAdded;
    };
    // `rowsAdded` counts table rows, not events. The first line of a receipt adds one row, while
    // the second adds two, as the receipt then gets its total.
    const Arrival arrivals[] = {
        { "plain", {}, {}, 1 }, { "with notes", "Two lines", {}, 1 }, { "a receipt's first line", {}, "scan-9", 1 },
        { "its second line", {}, "scan-9", 2 }, // and their total
    };
    EventsTestEnv t;
    t.server.events = dayOfTwentyFour();
    auto view = t.screen();
    EventsTable* table = view->table();
    // The day's header and its 24 events. The later sums start from this number.
    ASSERT_EQ(view->model().rowCount(), 25);
    // Without this the pacer could hold back an arrival that follows closely on the paint before
    // it, and the paint count would depend on the speed of the machine.
    changesApart(table);
    PaintCount count(table->viewport());
    int n = 0;
    for (const Arrival& a : arrivals) {
        SCOPED_TRACE(a.name);
        count.paints = 0;
        const int rowsBefore = view->model().rowCount();
        const quint64 laid = table->cellLayouts();
        // `n` gives both the id and the minute: new0 at 23:00, new1 at 23:01 and so on. Each is
        // newer than the one before, so it takes row 1 and pushes the others down.
        EventDTO arriving = makeEvent(QStringLiteral("new%1").arg(n), "2025-03-31", QStringLiteral("23:0%1:00").arg(n));
        ++n;
        arriving.userId = "u-2";
        arriving.notes = a.notes;
        if (!a.receiptScanId.isEmpty())
            arriving.receiptScanId = a.receiptScanId;
        // The broadcast carries the whole event and names u-2 as its sender, so it stands for a
        // change by another member of the group.
        AppNotices::instance().postDomain(
            DomainBroadcast { DomainEventType::EventCreated, "g-1", arriving.id, QString("u-2"), arriving });
        t.settle();
        ASSERT_EQ(view->model().rowCount(), rowsBefore + a.rowsAdded);
        ASSERT_EQ(view->model().rowID(1), arriving.id);
        // The height is compared with the one worked out from the event itself, so a row with
        // notes that kept the default height would fail here.
        EXPECT_EQ(table->rowHeight(1), EventsTable::eventRowHeight(arriving));
        EXPECT_EQ(count.paints, 1);
        // `cellLayouts` is a running count, so the difference is what this arrival alone laid out:
        // one cell for each column of the new row. Arrivals that belong to a receipt are left out
        // of this check.
        if (a.rowsAdded == 1 && a.receiptScanId.isEmpty()) {
            EXPECT_EQ(table->cellLayouts() - laid, quint64(EventsFeedModel::ColumnCount));
        }
        // What it shows is what a cell laid out afresh shows.
        const QModelIndex moved = view->model().index(view->model().rowCount() - 20, EventsFeedModel::Tags);
        // Built straight from the store's event, past anything the table has kept. A kept cell
        // that was not moved along with its row would differ from it in its rectangles or its
        // text.
        const auto fresh = EventRowPainter::tableCell(
            EventRowModel::make(*view->store().event(view->model().rowID(moved.row())), &t.feed),
            EventRowPainter::Column::Tags, std::nullopt, QRectF(table->visualRect(moved)), table->font());
        const auto kept = table->cell(moved);
        // Must stop the test when it fails, as the loop below reads both lists by the same index.
        ASSERT_EQ(kept.pieces.size(), fresh.pieces.size());
        for (qsizetype i = 0; i < kept.pieces.size(); ++i) {
            EXPECT_EQ(kept.pieces[i].rect, fresh.pieces[i].rect);
            EXPECT_EQ(kept.pieces[i].text, fresh.pieces[i].text);
        }
    }
}

// Eight lines of a receipt arrive while the pacer is still within its interval after a paint. None
// of them may paint on its own; the table shows them together once the hold ends.
TEST(EventsTableRows, ARunOfArrivalsSoonAfterAPaintShowsInOnePaint)
{
    // Another member's receipt, event by event, each in a turn of its own.
    EventsTestEnv t;
    t.server.events = dayOfTwentyFour();
    auto view = t.screen();
    EventsTable* table = view->table();
    // Every arrival within the interval, however long each takes.
    const auto now = std::chrono::steady_clock::now();
    // The clock always gives the one moment captured here. The paint and the eight arrivals are
    // then no time apart, well inside the one-second interval, even on a slow machine.
    table->livePace()->setClock([now] { return now; });
    table->livePace()->setInterval(std::chrono::seconds(1));
    PaintCount count(table->viewport());
    table->viewport()->repaint(); // a paint just now
    // The forced repaint above is there only to start the interval, so it is taken out of the
    // count.
    count.paints = 0;
    for (int n = 0; n < 8; ++n) {
        EventDTO arriving
            = makeEvent(QStringLiteral("line%1").arg(n), "2025-03-31", QStringLiteral("23:0%1:00").arg(n));
        arriving.userId = "u-2";
        arriving.receiptScanId = "scan-9";
        AppNotices::instance().postDomain(
            DomainBroadcast { DomainEventType::EventCreated, "g-1", arriving.id, QString("u-2"), arriving });
        // Runs the event loop once per arrival. Without it the eight posts could merge into one
        // update by themselves, and the test would prove nothing about the pacer.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(count.paints, 0);
    // The wait runs the event loop until the pacer stops holding, for at most `kWaitLimitMs`. The
    // clock set above does not move meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !table->livePace()->holding(); }, test::kWaitLimitMs));
    t.settle();
    EXPECT_EQ(count.paints, 1);
    EXPECT_EQ(view->model().rowCount(), 25 + 8 + 1); // the lines and their total
    // line7 came at 23:07, the latest of the eight, so it stands right under the header.
    EXPECT_EQ(view->model().rowID(1), "line7");
    // Holding back paints must not leave the table with its updates off, or it would show nothing
    // new from then on.
    EXPECT_TRUE(table->updatesEnabled());
}

// Gives an event in the middle of the view some notes, which makes its row taller. The rows below
// shift, and the new height and the new places must come in the same single paint.
TEST(EventsTableRows, ARowThatGrowsRepaintsTheRowsBelowItInOnePaint)
{
    EventsTestEnv t;
    t.server.events = dayOfTwentyFour();
    auto view = t.screen();
    EventsTable* table = view->table();
    ASSERT_EQ(view->model().rowCount(), 25);
    const int row = 4;
    // A copy of the stored event. The change keeps its id, date and time, so the row stays at 4
    // and only its height changes.
    EventDTO changed = *view->store().event(view->model().rowID(row));
    changesApart(table);
    PaintCount count(table->viewport());
    changed.notes = "Now two lines";
    AppNotices::instance().postDomain(
        DomainBroadcast { DomainEventType::EventUpdated, "g-1", changed.id, QString("u-2"), changed });
    t.settle();
    EXPECT_EQ(table->rowHeight(row), EventsTable::eventRowHeight(changed));
    EXPECT_EQ(count.paints, 1);
    // The rows below moved down: each is painted in its new place.
    const int lastShown = table->rowAt(table->viewport()->height() - 1);
    // `rowAt` gives -1 when no row reaches the foot of the viewport. This stops the test in that
    // case too, as the loop below would otherwise check nothing.
    ASSERT_GT(lastShown, row + 2);
    for (int below = row; below <= lastShown; ++below) {
        const QRect rect = table->visualRect(view->model().index(below, EventsFeedModel::Subject));
        EXPECT_TRUE(count.painted.contains(rect.intersected(table->viewport()->rect()))) << below;
    }
}

// Reads the receipt's frame and total through the model's roles, without the painter. Each row's
// place in the frame must be the same in every column.
TEST(EventsTableRows, ReceiptFrameAndFooterTotalAreDataRoles)
{
    EventsTestEnv t;
    t.server.events = receiptDay();
    auto view = t.screen();
    const EventsFeedModel& model = view->model();
    ASSERT_EQ(model.rowCount(), 6); // header, three lines, the total, the plain event
    // One entry per row, so the index is the row number. Rows outside a receipt, here 0 and 5,
    // give an empty string.
    const QStringList expected { "", "receipt-frame-first", "receipt-frame-inner", "receipt-frame-last",
        "receipt-frame-footer", "" };
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < EventsFeedModel::ColumnCount; ++column) {
            EXPECT_EQ(model.index(row, column).data(EventsFeedModel::ReceiptFrameRole).toString(), expected[row])
                << row << "/" << column;
        }
    }
    // EUR lines in a EUR base: the plain sum, no second line.
    const QModelIndex total = model.index(4, EventsFeedModel::Amount);
    // The three lines are -1, -2 and -3, so the footer reads as -6 in euros.
    EXPECT_EQ(total.data(EventsFeedModel::ReceiptTotalRole).toString(), Format::amount(-6, QStringLiteral("EUR")));
    EXPECT_EQ(total.data(Qt::DisplayRole), total.data(EventsFeedModel::ReceiptTotalRole));
    // The total belongs to one cell. Neither another column of the footer row nor the amount of
    // the line above it may answer this role.
    EXPECT_FALSE(model.index(4, EventsFeedModel::Subject).data(EventsFeedModel::ReceiptTotalRole).isValid());
    EXPECT_FALSE(model.index(3, EventsFeedModel::Amount).data(EventsFeedModel::ReceiptTotalRole).isValid());
    EXPECT_EQ(model.roleNames().value(EventsFeedModel::ReceiptTotalRole), "receipt-footer-total");
}

// Puts the whole receipt on one account, first in the base currency and then in another, and
// checks the footer's data and the row's height against each other.
TEST(EventsTableRows, ATotalOverItsBaseAmountHasARowTallEnoughForBoth)
{
    // Wallet is in the base currency, Card in dollars: a dollar receipt's
    // total shows its euro amount under it.
    struct Case {
        const char* account;
        bool twoLines;
    };
    const Case cases[] = { { "acc-1", false }, { "acc-2", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        EventsTestEnv t;
        t.server.events = receiptDay();
        // All three lines move to the same account, so the receipt has a single currency. The
        // plain event at index 3 stays as it is.
        for (int i = 0; i < 3; ++i)
            t.server.events[i].transactionAccountId = c.account;
        auto view = t.screen();
        const EventsFeedModel& model = view->model();
        ASSERT_EQ(model.kind(4), EventsStore::TableRow::Kind::ReceiptTotal);
        const ReceiptFooter footer = model.receiptFooter(4);
        EXPECT_EQ(footer.converted, c.twoLines);
        const int height = view->table()->rowHeight(4);
        EXPECT_EQ(height, EventsTable::totalRowHeight(footer));
        // The check above would also pass if `totalRowHeight` gave one height for both kinds of
        // footer. This one makes sure that the converted total really gets a taller row.
        if (c.twoLines)
            EXPECT_GT(height, EventsTable::kTotalRowHeight);
        else
            EXPECT_EQ(height, EventsTable::kTotalRowHeight);
    }
}

// Reads cells through the table's accessible interface. The scanned mark is spoken on the
// receipt's first row only, and there only in the subject cell.
TEST(EventsTableRows, TheFirstRowOfAReceiptReadsItsScannedMark)
{
    EventsTestEnv t;
    t.server.events = receiptDay();
    auto view = t.screen();
    ASSERT_EQ(view->model().rowCount(), 6);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view->table());
    ASSERT_TRUE(table && table->tableInterface());
    auto cell = [&](int row, int column) { return table->tableInterface()->cellAt(row, column); };
    // The mark, then the subject it stands before; the frame's place is an
    // identifier for tools, kept in its own role and never read.
    QAccessibleInterface* first = cell(1, EventsFeedModel::Subject);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(QAccessible::Name), "Scanned receipt, Subject r0");
    EXPECT_TRUE(first->text(QAccessible::Description).isEmpty());
    EXPECT_EQ(view->model().index(1, EventsFeedModel::Subject).data(EventsFeedModel::ReceiptFrameRole),
        "receipt-frame-first");
    // The other two lines of the receipt, the plain event, and another column of the first row.
    // The casts give all pairs the same type, which the braced list needs to be looped over.
    for (const auto& [row, column] :
        { std::pair { 2, int(EventsFeedModel::Subject) }, std::pair { 3, int(EventsFeedModel::Subject) },
            std::pair { 5, int(EventsFeedModel::Subject) }, std::pair { 1, int(EventsFeedModel::Account) } }) {
        QAccessibleInterface* other = cell(row, column);
        ASSERT_TRUE(other) << row << "/" << column;
        EXPECT_FALSE(other->text(QAccessible::Name).contains("Scanned receipt")) << row << "/" << column;
    }
}

// Compares three views of the author: the text painted in the cell, the name a screen reader gets,
// and the partner name in the row model, for groups of one and of two.
TEST(EventsTableRows, ThePersonCellReadsTheNameItPaints)
{
    struct Case {
        const char* what;
        QStringList members; ///< user ids of the group's members
        QString author;
        QString read;
    };
    // The last author, u-9, is not in the group, so there is no name to find and the cell shows a
    // dash instead of staying empty.
    const Case cases[] = {
        { "two members", { "u-1", "u-2" }, "u-1", "Anna" },
        { "one member", { "u-1" }, "u-1", "Anna" },
        { "one member, the author gone", { "u-1" }, "u-9", "—" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventsTestEnv t;
        QList<GroupUserDTO> members;
        // The member list is cut down before the screen is built, so the view has these members
        // from its first layout.
        for (const GroupUserDTO& m : t.feed.memberList) {
            if (c.members.contains(m.userId))
                members << m;
        }
        t.feed.memberList = members;
        t.server.events = { makeEvent("p1", "2025-03-31", "12:00:00", -20, "acc-1", c.author) };
        auto view = t.screen();
        ASSERT_EQ(view->model().rowCount(), 2);
        const QModelIndex person = view->model().index(1, EventsFeedModel::Person);
        QStringList painted;
        for (const Piece& p : view->table()->cell(person).pieces)
            painted << p.text;
        // The texts of all the cell's pieces are joined, so an extra word painted beside the name
        // would fail as well.
        EXPECT_EQ(painted.join(QString()), c.read);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view->table());
        ASSERT_TRUE(table && table->tableInterface());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(1, EventsFeedModel::Person);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->text(QAccessible::Name), c.read);
        // The list rows still show no partner in a group of one.
        const EventRowModel row = EventRowModel::make(*view->store().event("p1"), &t.feed);
        // Follows the size of the group, not the author: with two members there is a partner name,
        // with one there is none, whether or not the author is still there.
        EXPECT_EQ(row.partnerName.has_value(), c.members.size() >= 2);
    }
}

// An event with four photos shows three and a "+1". The row has its full height at once, while the
// photos are asked for when shown and come in later.
TEST(EventsTableRows, SubjectPhotosLoadWhenShownAndRepaintTheirRow)
{
    EventsTestEnv t;
    // Declared before the view, so the images are still there when the view and its table, which
    // gets a pointer to them, are destroyed.
    TestPhotos photos;
    EventDTO e = makeEvent("p1", "2025-03-31", "12:00:00", -20, "acc-1", "u-1");
    e.notes = QStringLiteral("receipt attached");
    QList<AttachmentDTO> attachments;
    for (const QString id : { "a1", "a2", "a3", "a4" })
        attachments.append(photos.add(id, Qt::darkCyan));
    e.attachments = attachments;
    EventDTO plain = makeEvent("p2", "2025-03-31", "11:00:00", -5, "acc-1", "u-1");
    t.server.events = { e, plain };
    auto view = t.screen();
    EventsTable* table = view->table();
    table->setAttachmentImages(&photos.images);

    // The height of a row with notes plus the strip of photos. It holds before any photo has
    // arrived, so the rows need not jump when they do.
    EXPECT_EQ(table->rowHeight(1), EventsTable::kNotesRowHeight + int(EventRowPainter::kPhotoStripHeight));
    EXPECT_EQ(table->rowHeight(2), EventsTable::kEventRowHeight);
    const auto cell = table->cell(view->model().index(1, EventsFeedModel::Subject));
    QStringList shown;
    for (const Piece& p : cell.pieces) {
        // A photo piece carries its attachment's id as its text, which is how the test tells which
        // ones are shown and in what order.
        if (p.kind == Piece::Kind::Photo)
            shown.append(p.text);
    }
    EXPECT_EQ(shown, (QStringList { "a1", "a2", "a3" }));
    EXPECT_TRUE(cell.texts().contains("+1"));
    // Indented like the notes, under them.
    const Piece* notes = cell.find(Piece::Kind::Text, "receipt attached");
    const Piece* first = cell.find(Piece::Kind::Photo, "a1");
    ASSERT_TRUE(notes && first);
    EXPECT_EQ(first->rect.left(), notes->rect.left());
    EXPECT_GE(first->rect.top(), notes->rect.bottom());

    // The first call starts the load and returns a null image. The repaint that follows shows the
    // same photo, yet it must not ask for it a second time.
    EXPECT_TRUE(table->photo("p1", attachments[0]).isNull()); // asked; arrives later
    table->viewport()->repaint();
    // The decodes finish in any order: wait for every photo shown.
    const QList<AttachmentDTO> shownPhotos = attachments.mid(0, 3);
    EXPECT_TRUE(test::waitUntil([&] {
        return std::all_of(shownPhotos.begin(), shownPhotos.end(),
            [&](const AttachmentDTO& a) { return !table->photo("p1", a).isNull(); });
    }));
    // Leaves the event loop a little time after the last photo came, so that a repeated or
    // needless request would show up in the count below.
    QTest::qWait(10);
    EXPECT_EQ(photos.requested.size(), 3); // once each, the fourth never
    EXPECT_FALSE(photos.requested.contains("/photos/a4"));
}

// Finds the controls inside the cells through accessibility and presses them there. Each must have
// its role, name and place, and send the one signal that belongs to it.
TEST(EventsTableRows, TheDayButtonsAndTheAccountLinkAreControlsOfTheirCells)
{
    EventsTestEnv t;
    t.server.events = { makeEvent("p1", "2025-03-31", "12:00:00", -20, "acc-1", "u-1") };
    auto view = t.screen();
    ASSERT_EQ(view->model().rowCount(), 2); // the day's header, the event
    EventsTable* table = view->table();
    // The signals write into one list as words and argument, for example "add 2025-03-31". One
    // comparison then shows which signal came, for which day or account, and that no other came
    // with it.
    QStringList pressed;
    QObject::connect(table, &EventsTable::addForDayRequested, [&](const QString& day) { pressed << "add " + day; });
    QObject::connect(table, &EventsTable::exportDayRequested, [&](const QString& day) { pressed << "export " + day; });
    QObject::connect(table, &EventsTable::accountInsightsRequested,
        [&](const QString& account) { pressed << "insights " + account; });
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(table);
    ASSERT_TRUE(read && read->tableInterface());
    EXPECT_EQ(read->text(QAccessible::Name), "Events");

    struct Case {
        int row;
        int column;
        QAccessible::Role role;
        QString name;
        QString description;
        QString press;
    };
    const Case cases[] = {
        { 0, 0, QAccessible::Button, "Add an event on this day", "", "add 2025-03-31" },
        { 0, 0, QAccessible::Button, "Download this day's report", "", "export 2025-03-31" },
        { 1, EventsFeedModel::Account, QAccessible::Link, "Wallet", "Account insights", "insights acc-1" },
    };
    // Keyed by the cell's interface, so asking for a cell again must give the same one. The header
    // cell comes up twice in the cases, which takes its child 0 and then its child 1; the account
    // cell starts at 0 again.
    QHash<QAccessibleInterface*, int> taken; // a cell's controls, in order
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QAccessibleInterface* cell = read->tableInterface()->cellAt(c.row, c.column);
        ASSERT_TRUE(cell);
        const int at = taken[cell]++;
        ASSERT_LT(at, cell->childCount());
        QAccessibleInterface* control = cell->child(at);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->parent(), cell);
        EXPECT_EQ(cell->indexOfChild(control), at);
        EXPECT_EQ(control->role(), c.role);
        EXPECT_EQ(control->text(QAccessible::Name), c.name);
        EXPECT_EQ(control->text(QAccessible::Description), c.description);
        // Where it is painted, inside its cell.
        EXPECT_TRUE(cell->rect().contains(control->rect())) << control->rect().x() << "," << control->rect().y();
        // The way back: the point at the middle of the control must lead to that control, not to
        // the cell or to its neighbour.
        EXPECT_EQ(cell->childAt(control->rect().center().x(), control->rect().center().y()), control);
        ASSERT_TRUE(control->actionInterface());
        EXPECT_EQ(control->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
        // Emptied before each press, so the list holds only what this control sent.
        pressed.clear();
        control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(pressed, QStringList { c.press });
    }
    EXPECT_EQ(read->tableInterface()->cellAt(0, 0)->childCount(), 2);
    EXPECT_EQ(read->tableInterface()->cellAt(1, EventsFeedModel::Account)->childCount(), 1);
    // The header's cells under its span hold nothing of their own.
    EXPECT_EQ(read->tableInterface()->cellAt(0, EventsFeedModel::Account)->childCount(), 0);
}

// Compares pictures of the two day buttons at rest, under the pointer, held down and let go. The
// steps build on each other, because the pointer stays where the last one put it.
TEST(EventsTableRows, TheDayButtonsAreBorderlessWashedUnderThePointerAndWhileHeldAndActWhenLetGoOverThem)
{
    EventsTestEnv t;
    t.server.events = { makeEvent("p1", "2025-03-31", "12:00:00", -20, "acc-1", "u-1") };
    auto view = t.screen();
    ASSERT_TRUE(readyForPointer(view.get()));
    EventsTable* table = view->table();
    QWidget* viewport = table->viewport();
    QStringList pressed;
    QObject::connect(table, &EventsTable::addForDayRequested, [&](const QString& day) { pressed << "add " + day; });
    QObject::connect(table, &EventsTable::exportDayRequested, [&](const QString& day) { pressed << "export " + day; });
    const EventRowPainter::Cell header = table->cell(view->model().index(0, 0));
    // Both rectangles start empty and are filled from the header's pieces. One that is still empty
    // after the loop means its button was not found, and the test stops.
    QRectF add;
    QRectF download;
    for (const Piece& p : header.pieces) {
        if (p.action == Piece::Action::AddForDay)
            add = p.hitArea();
        if (p.action == Piece::Action::ExportDay)
            download = p.hitArea();
    }
    ASSERT_FALSE(add.isEmpty() || download.isEmpty());
    // The face reaches round the symbol, short of its neighbour's.
    EXPECT_FALSE(add.intersects(download));
    const auto face = [&](const QRectF& area) { return viewport->grab(area.toAlignedRect()).toImage(); };
    const auto state = [&](Piece::Action action) { return table->dayButtonState("2025-03-31", action); };
    // Both pictures must be taken before the pointer comes near, since the later ones are compared
    // with them.
    const QImage addAtRest = face(add);
    const QImage downloadAtRest = face(download);

    const QPoint onDownload = download.center().toPoint();
    pointerOnto(viewport, onDownload);
    // The hover state may come a moment after the pointer has moved, so the picture is taken only
    // once the table reports it.
    ASSERT_TRUE(test::waitUntil([&] { return state(Piece::Action::ExportDay).hovered; }));
    const QImage hovered = face(download);
    EXPECT_NE(hovered, downloadAtRest) << "no wash under the pointer";
    EXPECT_EQ(face(add), addAtRest) << "the other button washed";

    QTest::mousePress(viewport, Qt::LeftButton, {}, onDownload);
    EXPECT_TRUE(state(Piece::Action::ExportDay).pressed);
    const QImage held = face(download);
    EXPECT_NE(held, hovered) << "held down, it looks as under the pointer";
    EXPECT_TRUE(pressed.isEmpty()) << "acted before it was let go";
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, onDownload);
    EXPECT_EQ(pressed, QStringList { "export 2025-03-31" });
    EXPECT_FALSE(state(Piece::Action::ExportDay).pressed);
    // After the release the pointer is still over the button, so it goes back to the look under
    // the pointer and not to the look at rest.
    EXPECT_EQ(face(download), hovered);

    // Let go elsewhere, it does nothing and rests again.
    pressed.clear();
    QTest::mousePress(viewport, Qt::LeftButton, {}, add.center().toPoint());
    // 40 pixels straight down, off the button's face. The press began on the button, but letting
    // go here must not count as a click.
    const QPoint away = add.center().toPoint() + QPoint(0, 40);
    QTest::mouseMove(viewport, away);
    // Leaving the face ends the pressed look while the mouse button is still down, before the
    // release is seen.
    EXPECT_FALSE(state(Piece::Action::AddForDay).pressed);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, away);
    EXPECT_TRUE(pressed.isEmpty());
    EXPECT_EQ(face(add), addAtRest);
    // The pointer has left this button too since it was last drawn, so its wash must be gone as
    // well.
    EXPECT_EQ(face(download), downloadAtRest);
}

// Moves the pointer onto one piece after another and checks the cursor's shape. Links show the
// hand; the day's label, count and buttons keep the arrow.
TEST(EventsTableRows, ThePointingHandShowsOverLinksAndNotOverTheDaysButtonsOrTexts)
{
    EventsTestEnv t;
    EventDTO tagged = makeEvent("p1", "2025-03-31", "12:00:00", -20, "acc-1", "u-1");
    tagged.tags = { "tag-a" };
    // An outgo of 20 and an income of 30 on the same day, so the header has all three figures to
    // point at: income, outgo and a net of 10.
    t.server.events = { tagged, makeEvent("p2", "2025-03-31", "11:00:00", 30, "acc-1", "u-1") };
    auto view = t.screen();
    ASSERT_TRUE(readyForPointer(view.get()));
    EventsTable* table = view->table();
    QWidget* viewport = table->viewport();
    const int header = 0;
    const int event = 1;
    ASSERT_EQ(view->model().rowID(event), "p1");

    struct Case {
        const char* what;
        int row;
        int column;
        // Picks the piece to point at from the cell's pieces. The test stops if none matches, so a
        // piece that is no longer painted is noticed.
        std::function<bool(const Piece&)> is;
        Qt::CursorShape pointer;
    };
    // Both helpers return a lambda that is kept in the cases, so the action or text it looks for
    // is captured by value.
    const auto action = [](Piece::Action a) { return [a](const Piece& p) { return p.action == a; }; };
    const auto text = [](const QString& shown) { return [shown](const Piece& p) { return p.text == shown; }; };
    const Case cases[] = {
        { "the day label", header, 0, text(Format::dayLabel("2025-03-31")), Qt::ArrowCursor },
        { "its count", header, 0, text("2 events"), Qt::ArrowCursor },
        { "add", header, 0, action(Piece::Action::AddForDay), Qt::ArrowCursor },
        { "report", header, 0, action(Piece::Action::ExportDay), Qt::ArrowCursor },
        { "the day's income", header, 0,
            [](const Piece& p) { return p.action == Piece::Action::Converter && p.text.startsWith(u'↑'); },
            Qt::PointingHandCursor },
        { "the day's outgo", header, 0,
            [](const Piece& p) { return p.action == Piece::Action::Converter && p.text.startsWith(u'↓'); },
            Qt::PointingHandCursor },
        { "the day's net", header, 0,
            [](const Piece& p) {
                // The net has the same action as the income and the outgo. It is told from them by
                // having no arrow in front.
                return p.action == Piece::Action::Converter && !p.text.startsWith(u'↑') && !p.text.startsWith(u'↓');
            },
            Qt::PointingHandCursor },
        { "an event's account", event, EventsFeedModel::Account, action(Piece::Action::AccountInsights),
            Qt::PointingHandCursor },
        { "an event's amount", event, EventsFeedModel::Amount, action(Piece::Action::Converter),
            Qt::PointingHandCursor },
        { "an event's tag chip", event, EventsFeedModel::Tags, action(Piece::Action::TagInsights),
            Qt::PointingHandCursor },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EventRowPainter::Cell cell = table->cell(view->model().index(c.row, c.column));
        const auto found = std::find_if(cell.pieces.cbegin(), cell.pieces.cend(), c.is);
        ASSERT_NE(found, cell.pieces.cend());
        // From a place that shows the other pointer, so that each case changes it.
        const Qt::CursorShape other = c.pointer == Qt::ArrowCursor ? Qt::PointingHandCursor : Qt::ArrowCursor;
        viewport->setCursor(other);
        pointerOnto(viewport, found->hitArea().center().toPoint());
        EXPECT_EQ(viewport->cursor().shape(), c.pointer);
    }
}

// Changes the day's events through the store and reads the net back from the header's painted
// text, so both the sum and the refresh of the header are checked.
TEST(EventsTableRows, ADayHeadersTotalsFollowItsEvents)
{
    EventsTestEnv t;
    EventDTO tagged = makeEvent("a", "2025-03-31", "12:00:00", -10);
    tagged.tags = { "t-1" };
    t.server.events = { tagged, makeEvent("b", "2025-03-31", "11:00:00", -5) };
    auto view = t.screen();
    EventsStore& store = view->store();
    // Looks for the header text that has a euro sign but no arrow, which leaves the net. If there
    // is none it returns an empty string, which no expected amount equals.
    auto net = [&] {
        const QStringList texts = view->table()->cell(view->model().index(0, 0)).texts();
        for (const QString& text : texts) {
            if (text.contains(QStringLiteral("€")) && !text.startsWith(u'↑') && !text.startsWith(u'↓'))
                return text;
        }
        return QString();
    };
    EXPECT_EQ(net(), Format::amount(-15, QStringLiteral("EUR")));

    struct Case {
        const char* what;
        std::function<void()> change;
        double net;
    };
    EventDTO dearer = tagged;
    dearer.amount = -20;
    // The changes add up, so their order matters. From -15, "a" going from -10 to -20 gives -25,
    // the new -1 gives -26, and taking out "b" with its -5 gives -21. The filter then leaves only
    // the tagged "a", at -20.
    const Case cases[] = {
        { "an amount changes", [&] { store.upsert(dearer); }, -25 },
        { "an event arrives", [&] { store.upsert(makeEvent("c", "2025-03-31", "10:00:00", -1)); }, -26 },
        { "an event leaves", [&] { store.remove({ "b" }); }, -21 },
        { "a tag filter hides some", [&] { store.setTagFilter({ "t-1" }); }, -20 },
    };
    for (const Case& c : cases) {
        c.change();
        t.settle();
        EXPECT_EQ(net(), Format::amount(c.net, QStringLiteral("EUR"))) << c.what;
    }
}

// Takes the accessible id of e9's subject cell, changes the rows, and looks the cell up by that
// id. It must follow its row to the new place, and be gone once the row is gone.
TEST(EventsTableRows, ACellAReaderWasToldOfStaysReadableWhileItsRowStands)
{
    // The bridge hands each change of the rows to the table's interface; a
    // reader told of a cell (the current row after a reload) asks for it a
    // moment later, by then perhaps after rows came or went above it.
    struct Case {
        const char* change;
        std::function<void(EventsStore&)> make;
        bool stays;
    };
    // Same id, date and time as the stored e9, so the event keeps its place and only its amount
    // changes, from -10 to -99.
    EventDTO dearer = makeEvent("e9", "2025-03-27", "10:00:00", -99);
    const Case cases[] {
        { "an event arrives above", [](EventsStore& s) { s.upsert(makeEvent("new", "2025-03-30", "19:00:00", -2)); },
            true },
        { "a day arrives above", [](EventsStore& s) { s.upsert(makeEvent("new", "2025-03-31", "09:00:00", -2)); },
            true },
        { "an event above leaves", [](EventsStore& s) { s.remove({ "e1" }); }, true },
        { "its figures change", [dearer](EventsStore& s) { s.upsert(dearer); }, true },
        { "it leaves", [](EventsStore& s) { s.remove({ "e9" }); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        EventsTestEnv t;
        // Three events a day from 03-30 back to 03-27. e9 is the earliest event of the last day,
        // so with four headers it stands at row 15, the last, and the changes to other events all
        // happen above it.
        for (int i = 0; i < 12; ++i)
            t.server.events.append(makeEvent(QStringLiteral("e%1").arg(i), QStringLiteral("2025-03-%1").arg(30 - i / 3),
                QStringLiteral("1%1:00:00").arg(i % 3), -(1 + i)));
        auto view = t.screen();
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view->table());
        ASSERT_TRUE(table && table->tableInterface());
        EventsStore& store = view->store();
        // Asks anew each time where e9 stands and gives the cell there, or null when the event is
        // no longer in the table.
        const auto told = [&]() -> QAccessibleInterface* {
            const auto row = store.tableRowIndex("e9");
            return row ? table->tableInterface()->cellAt(*row, EventsFeedModel::Subject) : nullptr;
        };
        ASSERT_TRUE(told());
        // The id stands for the interface without holding a pointer to it. Looking it up later
        // gives null once the interface is gone, where a kept pointer would dangle.
        const QAccessible::Id id = QAccessible::uniqueId(told());
        const QString read = told()->text(QAccessible::Name);

        // The change, told to the interface as the view tells the bridge.
        struct Change {
            QAccessibleTableModelChangeEvent::ModelChangeType type;
            int first;
            int last;
        };
        QList<Change> changes;
        const auto note = [&](QAccessibleTableModelChangeEvent::ModelChangeType type, int first, int last) {
            changes.append({ type, first, last });
        };
        // The connections end with this object. It is declared after `changes`, so it goes first,
        // and no signal sent while the view is taken down can reach a list that is already
        // destroyed.
        QObject context;
        QObject::connect(
            &view->model(), &QAbstractItemModel::rowsInserted, &context, [&](const QModelIndex&, int first, int last) {
                note(QAccessibleTableModelChangeEvent::RowsInserted, first, last);
            });
        QObject::connect(
            &view->model(), &QAbstractItemModel::rowsRemoved, &context, [&](const QModelIndex&, int first, int last) {
                note(QAccessibleTableModelChangeEvent::RowsRemoved, first, last);
            });
        QObject::connect(&view->model(), &QAbstractItemModel::dataChanged, &context,
            [&](const QModelIndex& from, const QModelIndex& to) {
                note(QAccessibleTableModelChangeEvent::DataChanged, from.row(), to.row());
            });
        c.make(store);
        t.settle();
        ASSERT_FALSE(changes.isEmpty());
        // Handed over in the order they came, since the row numbers of a change count on the
        // changes before it. By now the model is already in its final state.
        for (const Change& made : changes) {
            QAccessibleTableModelChangeEvent change(view->table(), made.type);
            change.setFirstRow(made.first);
            change.setLastRow(made.last);
            table->tableInterface()->modelChange(&change);
        }

        // Looked up by the id and not through `cellAt`, which could make a new cell and hide that
        // the old one was lost.
        QAccessibleInterface* kept = QAccessible::accessibleInterface(id);
        EXPECT_EQ(kept != nullptr, c.stays);
        if (!c.stays || !kept)
            continue;
        // The same cell, where its row stands now, reading as it did (or its new figures).
        EXPECT_EQ(kept, told());
        EXPECT_EQ(kept->tableCellInterface()->rowIndex(), *store.tableRowIndex("e9"));
        EXPECT_EQ(kept->text(QAccessible::Name), read);
        // The table must list the cell under an index that leads back to it, also after its row
        // has moved.
        EXPECT_EQ(table->child(table->indexOfChild(kept)), kept);
    }

    // Every row laid out anew: no cell stands for what it did.
    EventsTestEnv t;
    t.server.events.append(makeEvent("e0", "2025-03-30", "10:00:00", -1));
    auto view = t.screen();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view->table());
    // Row 1 is the event under its header. The cell is known by its id before the reset, so a null
    // afterwards means that the reset let it go.
    const QAccessible::Id id = QAccessible::uniqueId(table->tableInterface()->cellAt(1, 0));
    QAccessibleTableModelChangeEvent reset(view->table(), QAccessibleTableModelChangeEvent::ModelReset);
    table->tableInterface()->modelChange(&reset);
    EXPECT_FALSE(QAccessible::accessibleInterface(id));
}

// Jumps to a day far from the newest, which replaces the rows, then checks the heights and spans
// row by row. At the end the whole table is compared with a new one over the same model.
TEST(EventsTableRows, AJumpFarAwayKeepsEveryRowsHeightAndEveryHeadersSpanAsAFreshTableHasThem)
{
    // 100 days of three events: every fourth with notes (a taller row), and
    // every tenth day a receipt of its three events (a total row under them).
    QList<EventDTO> events;
    for (int i = 0; i < 300; ++i) {
        const int day = i / 3;
        // `day` 0 is 99 days before 2025-03-31 and `day` 99 is that date itself. Within a day the
        // events are at 10:00, 11:00 and 12:00, and the padded ids (e007) sort as their numbers
        // do.
        EventDTO e = makeEvent(QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0')),
            QDate(2025, 3, 31).addDays(day - 99).toString(Qt::ISODate), QStringLiteral("%1:00:00").arg(10 + i % 3));
        e.subject = QStringLiteral("Event %1").arg(i);
        if (i % 4 == 0)
            e.notes = QStringLiteral("A second line");
        if (day % 10 == 0)
            e.receiptScanId = QStringLiteral("scan-%1").arg(day);
        events.append(e);
    }
    EventsTestEnv t;
    t.server.events = events;
    auto view = t.screen();
    EventsTable* table = view->table();
    // 80 days back is `day` 19 of the list. The receipt days, 10 and 20 among them, lie on either
    // side of it.
    const QString day = QDate(2025, 3, 31).addDays(-80).toString(Qt::ISODate);
    test::awaitVoid(view->store().jump(day));
    t.settle();
    const EventsFeedModel& model = view->model();
    const auto target = view->store().tableRowIndexOfDay(day);
    ASSERT_TRUE(target);
    ASSERT_GT(model.rowCount(), 10);
    ASSERT_TRUE(view->newerBar()->isVisibleTo(view.get())); // the window moved away from the newest

    // Each row at its exact height, each day header across every column.
    int receiptTotals = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        SCOPED_TRACE(row);
        const EventsStore& store = view->store();
        switch (model.kind(row)) {
        case EventsStore::TableRow::Kind::Header:
            EXPECT_EQ(table->rowHeight(row), EventsTable::kHeaderRowHeight);
            EXPECT_EQ(table->columnSpan(row, 0), EventsFeedModel::ColumnCount);
            break;
        case EventsStore::TableRow::Kind::ReceiptTotal:
            ++receiptTotals;
            EXPECT_EQ(table->rowHeight(row), EventsTable::totalRowHeight(model.receiptFooter(row)));
            // A span of 1 matters as much as the headers' full span: one left behind on a row that
            // held a header before the jump would hide the row's other cells.
            EXPECT_EQ(table->columnSpan(row, 0), 1);
            break;
        case EventsStore::TableRow::Kind::Event:
            EXPECT_EQ(table->rowHeight(row), EventsTable::eventRowHeight(store.eventAt(store.tableRow(row).slot)));
            EXPECT_EQ(table->columnSpan(row, 0), 1);
            break;
        }
    }
    EXPECT_GT(receiptTotals, 0);

    // The scroll range and where the picked day stands: as a table built now
    // over the same rows, of the same size, has them.
    EventsTable fresh(view->model());
    fresh.resize(table->size());
    fresh.show();
    t.settle();
    // The scroll bar's maximum is the length of the content less the viewport's height, so the two
    // can be compared only when the viewports are equally high.
    ASSERT_EQ(fresh.viewport()->height(), table->viewport()->height());
    EXPECT_EQ(table->verticalScrollBar()->maximum(), fresh.verticalScrollBar()->maximum());
    // A row's position is the sum of the heights above it, so one wrong height anywhere above the
    // picked day would show here.
    EXPECT_EQ(table->verticalHeader()->sectionPosition(*target), fresh.verticalHeader()->sectionPosition(*target));
    EXPECT_EQ(table->verticalHeader()->length(), fresh.verticalHeader()->length());
}

namespace {

/// 40 days of six events each, from 2025-02-20 to 2025-03-31; every fourth
/// with notes (a taller row).
QList<EventDTO> fortyDays()
{
    QList<EventDTO> events;
    for (int i = 0; i < 240; ++i) {
        EventDTO e = makeEvent(QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0')),
            QDate(2025, 3, 31).addDays(i / 6 - 39).toString(Qt::ISODate), QStringLiteral("%1:00:00").arg(10 + i % 6));
        if (i % 4 == 0)
            e.notes = QStringLiteral("A second line");
        events.append(e);
    }
    return events;
}

/// The window's pixels where `widget` is, as last painted.
QImage onScreen(QWidget* widget)
{
    QWidget* window = widget->window();
    const QImage all = window->screen()->grabWindow(window->winId()).toImage();
    return all.copy(QRect(widget->mapTo(window, QPoint()), widget->size())).convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Another member's changes come to a long window in a resync while the rows
// in view are far from them: the view keeps its rows where they were and
// paints only the rows in view that look different now, nothing when none
// does, and its pixels are those of the rows as they are now.
TEST(EventsTableRows, AResyncRepaintsOnlyTheRowsInViewThatItChanged)
{
    enum class Change {
        ReceiptAbove,
        OneEventAbove,
        EventsGoneAbove,
        Nothing,
        PagesAbove,
        EventInViewChanged,
        EventAddedInView
    };
    struct Case {
        const char* name;
        Change change;
    };
    const Case cases[] = {
        { "a receipt above the rows in view", Change::ReceiptAbove },
        { "one event above them (the rows below shift by one)", Change::OneEventAbove },
        { "events deleted above them", Change::EventsGoneAbove },
        { "nothing", Change::Nothing },
        { "more pages above than a resync takes in: the newer bar shows over the table", Change::PagesAbove },
        { "an event in view edited", Change::EventInViewChanged },
        { "an event added to a day in view", Change::EventAddedInView },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventsTestEnv t;
        t.server.events = fortyDays();
        auto view = t.screen();
        EventsTable* table = view->table();
        EventsStore& store = view->store();
        // Three pages more, and the view in the middle of them, a few rows selected.
        for (int page = 0; page < 3; ++page) {
            test::awaitVoid(store.loadOlder());
            t.settle();
        }
        ASSERT_GT(store.rowCount(), 200);
        QScrollBar* bar = table->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        t.settle();
        const int top = table->rowAt(0);
        const int bottom = table->rowAt(table->viewport()->height() - 1);
        // The changes meant to be above the view fall on the newest day or over it, so the view
        // must start well below those rows.
        ASSERT_GT(top, 60);
        QSet<QString> selected;
        // Headers among these three rows are skipped, so the selection holds events only. It may
        // have fewer than three.
        for (int row = top + 2; row <= top + 4; ++row) {
            if (view->model().kind(row) == EventsStore::TableRow::Kind::Event)
                selected.insert(view->model().rowID(row));
        }
        table->applySelection(selected);
        t.settle();
        // The id finds the row again after its number has changed, and the offset shows whether it
        // moved by even a pixel.
        const QString topID = view->model().rowID(top);
        const int topAt = table->rowViewportPosition(top);
        // A day in view and one of its events.
        int inView = top + 1;
        while (view->model().kind(inView) != EventsStore::TableRow::Kind::Header)
            ++inView;
        ASSERT_LT(inView + 2, bottom);
        const QString day = view->model().data(view->model().index(inView, 0), EventsFeedModel::DayRole).toString();
        const QString edited = view->model().rowID(inView + 1);

        // The server's list is changed directly and nothing is broadcast, so the view learns of it
        // only through the resync below.
        QList<EventDTO>& events = t.server.events;
        switch (c.change) {
        case Change::ReceiptAbove:
            // Five lines at 18:00 on the newest day, later than its other events. With the
            // receipt's total they put six more rows above the view.
            for (int k = 0; k < 5; ++k) {
                EventDTO line = makeEvent(QStringLiteral("r%1").arg(k), "2025-03-31", "18:00:00", -(k + 1));
                line.receiptScanId = QStringLiteral("scan-1");
                events.append(line);
            }
            break;
        case Change::OneEventAbove:
            events.append(makeEvent("above", "2025-03-31", "19:00:00"));
            break;
        case Change::EventsGoneAbove:
            // The list runs from oldest to newest, so these are the 13:00, 14:00 and 15:00 events
            // of 2025-03-31.
            events.erase(events.end() - 3, events.end());
            break;
        case Change::Nothing:
            break;
        case Change::PagesAbove:
            // One page more than a resync takes in, so newer events remain outside the window and
            // the bar that leads to them must appear.
            for (int k = 0; k < (EventsStore::kResyncNewerPages + 1) * EventsStore::kPageSize; ++k)
                events.append(makeEvent(QStringLiteral("b%1").arg(k), "2025-03-31", "20:00:00"));
            break;
        case Change::EventInViewChanged:
            for (EventDTO& e : events) {
                if (e.id == edited)
                    e.subject = QStringLiteral("Edited by another member");
            }
            break;
        case Change::EventAddedInView:
            // Later than the day's other events, so the row goes in right under the header and
            // pushes the rest of the day down.
            events.append(makeEvent("added", day, "23:00:00"));
            break;
        }
        // On the heap so that it can be taken away before the final comparison, whose `grab` would
        // otherwise be counted as a paint of the table.
        auto count = std::make_unique<PaintCount>(table->viewport());
        test::awaitVoid(store.resyncWindow());
        t.settle();
        const int paints = count->paints;
        const QRegion painted = count->painted;
        count.reset(); // the grab below paints the view once more, elsewhere

        // The same rows in view, where they were.
        const std::optional<int> topNow = store.tableRowIndex(topID);
        ASSERT_TRUE(topNow);
        EXPECT_EQ(table->rowAt(0), *topNow);
        EXPECT_EQ(table->rowViewportPosition(*topNow), topAt);
        EXPECT_EQ(table->selectedIDs(), selected);
        // The bar shows in the one case where newer events were left out of the window; in the
        // others the window still reaches the newest event.
        EXPECT_EQ(view->newerBar()->isVisible(), c.change == Change::PagesAbove);
        EXPECT_EQ(onScreen(view.get()), view->grab().toImage().convertToFormat(QImage::Format_RGB32))
            << "what shows is the rows as they are";

        // The rows of the day in view, and those below it.
        const int dayRow = *store.tableRowIndexOfDay(day);
        // The header and the rows of its section, counted anew after the resync, because the day
        // may have gained one.
        const int dayRows = 1 + int(store.sections()[std::size_t(store.tableRow(dayRow).section)].rows.size());
        const int dayTop = table->rowViewportPosition(dayRow);
        const int dayBottom = table->rowViewportPosition(dayRow + dayRows - 1) + table->rowHeight(dayRow + dayRows - 1);
        const QRect dayInView
            = QRect(0, dayTop, table->viewport()->width(), dayBottom - dayTop).intersected(table->viewport()->rect());
        // From the day's header to the foot of the viewport: the part that has to be drawn again
        // when a row is put in under that header.
        const QRect fromDay = QRect(0, dayTop, table->viewport()->width(), table->viewport()->height() - dayTop)
                                  .intersected(table->viewport()->rect());
        switch (c.change) {
        case Change::ReceiptAbove:
        case Change::OneEventAbove:
        case Change::EventsGoneAbove:
        case Change::Nothing:
        case Change::PagesAbove: // the table moves down, its rows with it
            // Rows came or went only outside the view. The scroll position takes up the
            // difference, so the rows in view look the same and need no paint.
            EXPECT_EQ(paints, 0);
            break;
        case Change::EventInViewChanged:
            // The event's day: its header's totals and its rows.
            EXPECT_EQ(paints, 1);
            EXPECT_TRUE(painted.contains(table->visualRect(view->model().index(dayRow + 1, 0))));
            EXPECT_TRUE(QRegion(dayInView).contains(painted.boundingRect()));
            break;
        case Change::EventAddedInView:
            // The day takes a row more: the day, and the rows under it move down.
            EXPECT_EQ(paints, 1);
            EXPECT_EQ(painted.boundingRect(), fromDay);
            break;
        }
    }
}

// Rows alternate their background within each day, after its header: a
// day's rows look the same whatever comes or goes in other days.
TEST(EventsTableRows, RowsAlternateWithinTheirDay)
{
    EventsTestEnv t;
    t.server.events = fortyDays();
    auto view = t.screen();
    EventsTable* table = view->table();
    const EventsFeedModel& model = view->model();
    const QImage shown = table->viewport()->grab().toImage();
    const QColor base = table->palette().color(QPalette::Base);
    const QColor alternate = table->palette().color(QPalette::AlternateBase);
    // If the palette had one colour for both, the checks below would pass whatever the rows looked
    // like.
    ASSERT_NE(base, alternate);
    int sinceHeader = 0;
    int days = 0;
    for (int row = 0; row <= table->rowAt(table->viewport()->height() - 1); ++row) {
        SCOPED_TRACE(row);
        if (model.kind(row) == EventsStore::TableRow::Kind::Header) {
            sinceHeader = 0;
            ++days;
            continue;
        }
        // Counts from 1, so the first event after a header has the base colour, the second the
        // alternate one, and so on until the next header.
        ++sinceHeader;
        // Right of the time, where only the row's background shows.
        const QRect cell = table->visualRect(model.index(row, EventsFeedModel::Time));
        EXPECT_EQ(shown.pixelColor(cell.right() - 2, cell.center().y()), sinceHeader % 2 == 0 ? alternate : base);
    }
    // At least two headers must have been in view, or the count would never have started again
    // within the picture.
    EXPECT_GE(days, 2);
}
