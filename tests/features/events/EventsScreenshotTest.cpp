/*
 * Renders the events screen and its table to image files for someone to look at, once in each
 * appearance. Each pass sets the appearance, fills a fake server with made-up events, builds a
 * screen on it and brings that screen into the wanted state before grabbing it. The checks cover
 * only that the states are reached and the files are written, not how the images look. Loading,
 * filtering and hovering take effect over time, so the code settles or waits before a grab that
 * depends on them. Each environment is declared before its screen, so the screen is destroyed
 * first.
 */
#include "EventsTestEnv.h"
#include "support/TestPhotos.h"

#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/Events/EventsTable.h"
#include "support/AwaitTask.h"
#include "support/PointerOnto.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

#include "support/Screenshots.h"

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

/// Saves the events screen (a filter pill, the "Load newer" bar, the inspector
/// column) and its empty state in light and dark under <build>/tests/screenshots.
TEST(EventsScreenshots, ScreenAndEmptyStateInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const QDir& dir = shots.dir();
    for (Appearance appearance : kLightAndDark) {
        // Set before the screen is built. The text it returns ends the file names of this pass.
        const QString suffix = Screenshots::use(appearance);

        EventsTestEnv t;
        const QStringList subjects { "Groceries", "Coffee", "Rent", "Bakery", "Cinema", "Fuel", "Pharmacy", "Salary" };
        // Four events a day over 40 days: e159 is on 31 March and e000, 159 / 4 = 39 days back, on
        // 20 February. Amounts are negative except for each eighth event, which is 2400 and gets
        // the subject Salary, as the subjects also repeat every eight. For e001 the amount is
        // -(4.5 + 37) = -41.5.
        for (int i = 0; i < 160; ++i) {
            EventDTO e = makeEvent(QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0')),
                QDate(2025, 3, 31).addDays(-(159 - i) / 4).toString(Qt::ISODate),
                QStringLiteral("%1:%2:00").arg(9 + i % 4 * 3).arg(i % 60, 2, 10, QLatin1Char('0')),
                i % 8 == 7 ? 2400 : -(4.5 + (i * 37) % 90), i % 3 == 0 ? "acc-2" : "acc-1", i % 2 ? "u-1" : "u-2");
            e.subject = subjects[i % subjects.size()];
            e.tags = i % 2 ? QStringList { "tag-a" } : QStringList { "tag-b", "tag-a" };
            // The first two of each nine share a scan: e000 and e001 have scan-0, e009 and e010
            // scan-1.
            if (i % 9 < 2)
                e.receiptScanId = QStringLiteral("scan-%1").arg(i / 9);
            t.server.events.append(e);
        }
        auto view = t.screen({ 1180, 640 });
        // The odd events carry u-1, two of the four on each day. The filter call returns nothing
        // to await, so the screen settles before the jump starts.
        view->store().setUserFilter({ "u-1" });
        t.settle();
        // This is the oldest day made above, as far from the newest events as the list goes, which
        // leaves newer ones to load.
        test::awaitVoid(view->store().jump("2025-02-20"));
        t.settle();
        // The id is read after the jump, because the jump decides which rows the model holds.
        view->setSelection({ view->model().rowID(3) });
        EXPECT_TRUE(view->grab().toImage().save(dir.filePath("events-screen-" + suffix + ".png")));
        // Set on the same screen, with its filter, place and selection kept, so the two images can
        // be compared.
        view->store().setError(QStringLiteral("Couldn't hide the event"));
        t.settle();
        EXPECT_TRUE(view->grab().toImage().save(dir.filePath("events-error-bar-" + suffix + ".png")));

        // A second environment with a server of its own, which is given no events.
        EventsTestEnv e;
        auto empty = e.screen({ 900, 520 });
        EXPECT_TRUE(empty->grab().toImage().save(dir.filePath("events-empty-" + suffix + ".png")));
    }
}

/// Saves the events table with a receipt block, a transfer, a hidden event,
/// notes, photos and a two-member partner line, in light and dark.
TEST(EventsScreenshots, TableRowsInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const QDir& dir = shots.dir();
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        EventsTestEnv t;
        QList<EventDTO> events;
        // Three events under one scan, a minute apart: r0 at 12:05 with -3.5, r1 at 12:04 with
        // -5.5 and r2 at 12:03 with -7.5, together -16.5.
        for (int i = 0; i < 3; ++i) {
            EventDTO e = makeEvent(QStringLiteral("r%1").arg(i), "2025-03-31", QStringLiteral("12:0%1:00").arg(5 - i),
                -(3.5 + i * 2), "acc-1", "u-1");
            e.subject = QStringList { "Bread", "Milk", "Apples" }[i];
            e.receiptScanId = "scan-1";
            e.tags = { "tag-a" };
            events.append(e);
        }
        // The event sits on acc-1, the account the transfer goes to, so its amount is positive.
        EventDTO leg = makeEvent("t1", "2025-03-31", "10:00:00", 50, "acc-1", "u-2");
        leg.subject = "Top up";
        leg.transferFromAccountId = "acc-2";
        leg.transferToAccountId = "acc-1";
        EventDTO hidden = makeEvent("h1", "2025-03-31", "09:00:00", -10, "acc-2", "u-2");
        hidden.subject = "Gift";
        hidden.isHidden = true;
        hidden.tags = { "tag-b", "tag-a" };
        EventDTO notes = makeEvent("n1", "2025-03-30", "18:00:00", 1200, "acc-1", "u-1");
        notes.subject = "Salary";
        notes.notes = "March pay\nwith the bonus";
        // Declared before the view, because the table is handed a pointer to its images below: the
        // photos have to outlive the table.
        TestPhotos photos;
        EventDTO pictured = makeEvent("p1", "2025-03-30", "13:00:00", -64.2, "acc-1", "u-2");
        pictured.subject = "Hardware store";
        pictured.tags = { "tag-b" };
        pictured.attachments
            = QList<AttachmentDTO> { photos.add("ph1", QColor(0x5b8def)), photos.add("ph2", QColor(0xe67e50)) };
        events += { leg, hidden, notes, pictured };
        t.server.events = events;
        auto view = t.screen({ 1100, 520 });
        view->table()->setAttachmentImages(&photos.images);
        // Made for the painting alone, and the image is dropped. The picture to keep is grabbed
        // after the wait below, once the table has the photo.
        view->table()->grab();
        ASSERT_TRUE(test::waitUntil([&] { return !view->table()->photo("p1", pictured.attachments->at(1)).isNull(); }));
        // Selects the middle event of the receipt, so the image shows a selected row inside the
        // block.
        view->setSelection({ "r1" });
        EXPECT_TRUE(view->table()->grab().toImage().save(dir.filePath("events-table-" + suffix + ".png")));
    }
}

/// Saves a day's header at rest, with the pointer on its download button and
/// with its add button held down, one under the other, in light and dark.
TEST(EventsScreenshots, TheDayButtonsUnderThePointerAndHeldDownInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        EventsTestEnv t;
        // A single event makes a single day, so row 0 is the header whose buttons are looked for.
        t.server.events = { makeEvent("p1", "2025-03-31", "12:00:00", -20, "acc-1", "u-1") };
        auto view = t.screen({ 900, 300 });
        ASSERT_TRUE(readyForPointer(view.get()));
        EventsTable* table = view->table();
        QWidget* viewport = table->viewport();
        QPoint add;
        QPoint download;
        // The buttons are painted pieces of the header cell and not widgets, so their places come
        // from the cell's layout. The centres are used as viewport positions for the pointer.
        for (const EventRowPainter::Piece& p : table->cell(view->model().index(0, 0)).pieces) {
            if (p.action == EventRowPainter::Piece::Action::AddForDay)
                add = p.rect.center().toPoint();
            if (p.action == EventRowPainter::Piece::Action::ExportDay)
                download = p.rect.center().toPoint();
        }
        // A default QPoint is null, so a button that was not found among the pieces stops the test
        // here.
        ASSERT_FALSE(add.isNull() || download.isNull());
        const QRect header(0, table->rowViewportPosition(0), 420, table->rowHeight(0));
        QList<QImage> states { viewport->grab(header).toImage() };
        // In from elsewhere, as the pointer comes.
        pointerOnto(viewport, download + QPoint(0, 60));
        pointerOnto(viewport, download);
        // Waits for the table itself to report the hover, since a grab made earlier could still
        // show the button at rest.
        ASSERT_TRUE(test::waitUntil(
            [&] { return table->dayButtonState("2025-03-31", EventRowPainter::Piece::Action::ExportDay).hovered; }));
        states << viewport->grab(header).toImage();
        // Held down, without letting go: letting go would open the editor.
        QTest::mousePress(viewport, Qt::LeftButton, {}, add);
        states << viewport->grab(header).toImage();
        // The pointer leaves the button before the release, so the press ends without a click on
        // it.
        QTest::mouseMove(viewport, add + QPoint(0, 80));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, add + QPoint(0, 80));

        // Room for the three states at full header height: with a height of 30 the sheet is 90
        // high and the images start at 0, 30 and 60.
        QImage sheet(header.width(), header.height() * int(states.size()), QImage::Format_ARGB32);
        QPainter painter(&sheet);
        for (int i = 0; i < states.size(); ++i)
            painter.drawImage(0, i * header.height(), states[i]);
        // Ends the painting before the sheet is saved, while the painter is still in scope.
        painter.end();
        EXPECT_TRUE(sheet.save(shots.dir().filePath("events-day-buttons-" + suffix + ".png")));
    }
}
