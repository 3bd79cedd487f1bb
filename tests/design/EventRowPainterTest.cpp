/*
 * Checks event rows at three levels: the pieces a cell is laid out into, the pixels they leave
 * when painted, and a live EventsTable fed by a fake server. The painter's tableCell(), listRow()
 * and totalCell() turn a model into positioned pieces that carry text, colour, action and
 * converter seed, and paint() draws such a cell within given bounds. Layout tests look at the
 * pieces alone; painting tests render into an image and look for ink. The table tests build
 * server, session, store, model and table in that order and wait for the load before they count
 * rows, and actAt() then takes the centres of pieces as clicks.
 */
#include "design/records/EventRowPainter.h"
#include "features/Events/EventsTable.h"

#include "core/Format.h"
#include "core/events/EventsFeedModel.h"
#include "design/records/TagView.h"
#include "design/theme/Theme.h"
#include "support/AwaitTask.h"
#include "support/FakeEventsServer.h"
#include "support/FakeFeedSession.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;
using namespace pennafor::testing;
using Column = EventRowPainter::Column;
using Piece = EventRowPainter::Piece;

namespace {

// The usual cell for layout tests; expected edges, such as the right one less 4, are measured from
// it.
const QRectF kCell(0, 0, 400, 28);

// A plain expense with no tags, notes, IDs or base amount, so a test adds just the part it is
// about.
EventRowModel model(double amount = -10)
{
    EventRowModel m;
    m.id = QStringLiteral("e1");
    m.subject = QStringLiteral("Lunch");
    m.amount = amount;
    m.currency = QStringLiteral("EUR");
    m.accountText = QStringLiteral("Wallet");
    return m;
}

// Without an edge the cell is laid out as that of an event outside a receipt block.
EventRowPainter::Cell cellOf(const EventRowModel& m, Column column, std::optional<ReceiptEdge> edge = std::nullopt)
{
    return EventRowPainter::tableCell(m, column, edge, kCell, QFont());
}

QStringList symbols(const EventRowPainter::Cell& cell)
{
    // A symbol piece keeps the symbol's name in its text, and the names come in the order of the
    // pieces.
    QStringList out;
    for (const Piece& p : cell.pieces) {
        if (p.kind == Piece::Kind::Symbol)
            out.append(p.text);
    }
    return out;
}

} // namespace

TEST(EventRowPainter, DirectionArrowAndAmountColourByKind)
{
    struct Case {
        double amount;
        bool transfer;
        QString arrow;
        const ThemeColor* colour;
    };
    // The sign chooses arrow and colour for an ordinary event. A transfer overrides both: 5 and -5
    // give the same double arrow in blue.
    for (const Case& c : { Case { -5, false, "arrow.up.right", &Theme::amountNegative() },
             Case { 5, false, "arrow.down.left", &Theme::amountPositive() },
             Case { 5, true, "arrow.left.arrow.right", &Theme::brandBlue() },
             Case { -5, true, "arrow.left.arrow.right", &Theme::brandBlue() } }) {
        EventRowModel m = model(c.amount);
        m.isTransfer = c.transfer;
        EXPECT_EQ(symbols(cellOf(m, Column::Subject)), QStringList { c.arrow }) << c.amount << c.transfer;
        const auto amount = cellOf(m, Column::Amount);
        ASSERT_FALSE(amount.pieces.isEmpty());
        // Compares addresses: the piece points at the theme's own colour object, so an equal copy
        // would not pass.
        EXPECT_EQ(amount.pieces.first().color, c.colour);
    }
}

TEST(EventRowPainter, SubjectShowsUntitledPiecesHiddenMarkAndScannedMarkOnTheFirstRowOnly)
{
    EventRowModel m = model();
    m.subject.clear();
    m.pieces = QStringLiteral("3×");
    m.isHidden = true;
    const auto first = cellOf(m, Column::Subject, ReceiptEdge::First);
    EXPECT_EQ(first.texts(), (QStringList { "3×", "Untitled" }));
    // The order matters: scanned mark, direction arrow, then the hidden mark, which is also the
    // cell's last piece and carries the help text checked below.
    EXPECT_EQ(symbols(first), (QStringList { "doc.text.viewfinder", "arrow.up.right", "eye.slash" }));
    EXPECT_EQ(first.pieces.last().help, "Hidden from shared totals");
    for (ReceiptEdge edge : { ReceiptEdge::Inner, ReceiptEdge::Last })
        EXPECT_FALSE(symbols(cellOf(m, Column::Subject, edge)).contains("doc.text.viewfinder"));
}

TEST(EventRowPainter, NotesOnOneLineIndentedByTheIcon)
{
    for (const bool icon : { true, false }) {
        EventRowModel m = model();
        m.notes = QStringLiteral("two\nlines");
        if (icon)
            m.iconID = QStringLiteral("cart");
        // Taller than the usual 28, to hold the notes under the subject.
        const QRectF cell(0, 0, 400, 44);
        const auto c = EventRowPainter::tableCell(m, Column::Subject, std::nullopt, cell, QFont());
        const Piece& notes = c.pieces.last();
        EXPECT_EQ(notes.text, "two lines");
        // The notes start at 49 when there is an icon and at 23 when there is none.
        EXPECT_EQ(notes.rect.left(), 8 + (icon ? 41 : 15)) << icon;
        EXPECT_EQ(c.find(Piece::Kind::IconTile, "cart") != nullptr, icon);
    }
}

TEST(EventRowPainter, FactsStandApartByTheirSpacing)
{
    EventRowModel m = model();
    m.forDate = QStringLiteral("2025-03-31");
    m.partnerName = QStringLiteral("Ben");
    m.tags = { { QStringLiteral("t1"), QStringLiteral("Food") } };
    const auto row
        = EventRowPainter::listRow(m, EventRowPainter::ListFlavor::dash(true), QPointF(), 700, false, nullptr);
    // Gives the whole rectangle of the first piece of that kind, or nothing if there is none. An
    // empty text matches any piece of the kind, which is how the dot is found.
    auto leftOf = [&](Piece::Kind kind, const QString& text) -> std::optional<QRectF> {
        for (const Piece& p : row.cell.pieces) {
            if (p.kind == kind && (text.isEmpty() || p.text == text))
                return p.rect;
        }
        return std::nullopt;
    };
    const auto dot = leftOf(Piece::Kind::Dot, {});
    const auto day = leftOf(Piece::Kind::Text, Format::eventDayLabel(m.forDate));
    const auto separator = leftOf(Piece::Kind::Text, QStringLiteral("·"));
    const auto account = leftOf(Piece::Kind::Text, QStringLiteral("Wallet"));
    const auto partner = leftOf(Piece::Kind::Text, QStringLiteral("Ben"));
    const auto chip = leftOf(Piece::Kind::Chip, QStringLiteral("Food"));
    // The optionals are dereferenced right below, so a missing piece has to end the test here.
    ASSERT_TRUE(dot && day && separator && account && partner && chip);
    // Each gap runs from the right edge of one piece to the left edge of the next. The dot belongs
    // to the partner's name and stands 4 from it; the other neighbours are 6 apart.
    const struct {
        const char* between;
        QRectF left;
        QRectF right;
        qreal gap;
    } cases[] = {
        { "day and separator", *day, *separator, 6 },
        { "separator and account", *separator, *account, 6 },
        { "account and partner", *account, *dot, 6 },
        { "partner's dot and name", *dot, *partner, 4 },
        { "partner and tags", *partner, *chip, 6 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.right.left() - c.left.right(), c.gap, 0.01) << c.between;
}

TEST(EventRowPainter, TagsShowThreeChipsWithIDsAndTheRestAsACount)
{
    EventRowModel m = model();
    for (const char* name : { "a", "b", "c", "d", "e" })
        m.tags.append({ QStringLiteral("t-") + name, name });
    // A tag without an ID gets no chip but still uses up one of the three places: of a to e, the
    // first three give a and c, and d and e make "+2".
    m.tags[1].id.reset();
    const auto c = cellOf(m, Column::Tags);
    EXPECT_EQ(c.texts(), (QStringList { "a", "c", "+2" }));
    const Piece* chip = c.find(Piece::Kind::Chip, "c");
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->action, Piece::Action::TagInsights);
    EXPECT_EQ(chip->target, "t-c");
    EXPECT_EQ(chip->help, "Tag insights");
    // The same pointer and not an equal piece: hit() and find() both look into c, which must
    // outlive what they return.
    EXPECT_EQ(c.hit(chip->rect.center()), chip);

    // Cut to a, b and c, nothing is left over to count, and b is not counted either.
    m.tags = m.tags.mid(0, 3);
    EXPECT_EQ(cellOf(m, Column::Tags).texts(), (QStringList { "a", "c" }));
}

TEST(EventRowPainter, ANarrowTagsColumnCountsTheChipsThatWouldNotShowWhole)
{
    EventRowModel four = model();
    for (const char* name : { "City centre", "Groceries", "Weekly shop", "Family" })
        four.tags.append({ QStringLiteral("t-") + name, name });
    EventRowModel two = model();
    for (const char* name : { "Corner Baker", "Dairy" })
        two.tags.append({ QStringLiteral("t-") + name, name });
    EventRowModel lone = model();
    lone.tags.append({ QStringLiteral("t-Public transport"), QStringLiteral("Public transport") });
    // Measured with the fonts at hand, so the cases below hold whatever a chip's width turns out
    // to be on this machine.
    const qreal first = TagView::chipSize("City centre", QStringLiteral("t-City centre")).width();
    const qreal baker = TagView::chipSize("Corner Baker", QStringLiteral("t-Corner Baker")).width();
    const qreal transport = TagView::chipSize("Public transport", QStringLiteral("t-Public transport")).width();
    // A width of the chip plus 8 is the chip and the two insets with nothing to spare. It suits a
    // lone tag, but with more tags the count needs room too, so the first chip narrows. At half a
    // chip's width even that fails, and all four tags go into "+4".
    const struct {
        const char* what;
        const EventRowModel& m;
        qreal width; ///< the cell's, with its insets of 4 on each side
        QStringList shown;
        bool elided; ///< the first chip narrows, its name cut with an ellipsis
    } cases[] = {
        { "room for three", four, 1000, { "City centre", "Groceries", "Weekly shop", "+1" }, false },
        { "room for one and the count", four, first + 40, { "City centre", "+3" }, false },
        { "the first alone fits, not with the count", four, first + 8, { "City centre", "+3" }, true },
        { "not even a narrowed chip", four, first / 2, { "+4" }, false },
        { "a second tag counted", two, baker + 8, { "Corner Baker", "+1" }, true },
        { "a lone long chip", lone, transport - 20, { "Public transport" }, true },
        { "a lone chip that fits", lone, transport + 8, { "Public transport" }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF cell(0, 0, c.width, 28);
        const auto tags = EventRowPainter::tableCell(c.m, Column::Tags, std::nullopt, cell, QFont());
        EXPECT_EQ(tags.texts(), c.shown);
        // The slack of 0.01 absorbs rounding in the floating-point positions.
        for (const Piece& p : tags.pieces)
            EXPECT_LE(p.rect.right(), cell.right() - 4 + 0.01) << p.text.toStdString();
        const Piece& chip = tags.pieces.first();
        // When no chip fits, the first piece is the count, which has no name that could be cut.
        if (chip.kind != Piece::Kind::Chip)
            continue;
        // The chip's full width, to compare with the one it was given: it must be narrower exactly
        // in the cases marked as elided.
        const qreal whole = TagView::chipSize(chip.text, chip.target).width();
        EXPECT_EQ(chip.rect.width() < whole, c.elided) << chip.rect.width() << " of " << whole;
        // The name as it would be drawn at the chip's actual width. The ellipsis has to appear
        // just when the chip was narrowed, so layout and drawing agree.
        const QString drawn = TagView::chipText(chip.text, chip.target, chip.rect.width());
        EXPECT_EQ(drawn.endsWith(QChar(0x2026)), c.elided) << drawn.toStdString();
        EXPECT_EQ(drawn == chip.text, !c.elided);
    }
}

TEST(EventRowPainter, ANarrowedChipAndItsCountAreDrawnInsideTheCell)
{
    EventRowModel m = model();
    for (const char* name : { "Corner Baker", "Dairy" })
        m.tags.append({ QStringLiteral("t-") + name, name });
    const qreal whole = TagView::chipSize("Corner Baker", QStringLiteral("t-Corner Baker")).width();
    // Exactly the first chip and its insets, so the chip must give way for the count.
    const QRectF cell(0, 0, whole + 8, 28);
    const auto tags = EventRowPainter::tableCell(m, Column::Tags, std::nullopt, cell, QFont());
    ASSERT_EQ(tags.texts(), (QStringList { "Corner Baker", "+1" }));
    QWidget host;
    // Sixty pixels wider than the cell, so anything drawn past it lands in the image and is found,
    // not lost at the image's edge.
    QImage image(int(cell.width()) + 60, 28, QImage::Format_ARGB32);
    // Starts transparent, so a pixel with any alpha was painted.
    image.fill(Qt::transparent);
    {
        // The painter lives in a block of its own and has finished by the time the pixels are
        // read.
        QPainter painter(&image);
        EventRowPainter::paint(painter, tags, cell, &host);
    }
    // Tells whether the pixel column x has been painted at any height.
    const auto inked = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        return false;
    };
    const Piece& count = tags.pieces.last();
    bool countDrawn = false;
    for (int x = int(count.rect.left()); x < int(count.rect.right()); ++x)
        countDrawn = countDrawn || inked(x);
    EXPECT_TRUE(countDrawn) << "the count is drawn";
    // Starts at the right inset, so those last 4 pixels of the cell must stay blank as well.
    for (int x = int(std::ceil(cell.right() - 4)); x < image.width(); ++x)
        ASSERT_FALSE(inked(x)) << "drawn past the cell at " << x;
    // The narrowed chip ends before the count, its capsule whole.
    const Piece& chip = tags.pieces.first();
    EXPECT_LT(chip.rect.right(), count.rect.left());
    // Ink two pixels inside the right end and none just past it: the capsule is closed there, not
    // cut off.
    EXPECT_TRUE(inked(int(chip.rect.right()) - 2));
    EXPECT_FALSE(inked(int(std::ceil(chip.rect.right())) + 1));
}

TEST(EventRowPainter, BaseAmountOnlyWithBothAmountAndCurrency)
{
    EventRowModel m = model();
    m.currency = QStringLiteral("USD");
    m.baseAmount = -5;
    // The base amount has no currency yet, so it is left out and the event's own amount stands
    // alone.
    EXPECT_EQ(cellOf(m, Column::Amount).pieces.size(), 1);
    m.baseCurrency = QStringLiteral("EUR");
    const auto c = cellOf(m, Column::Amount);
    ASSERT_EQ(c.pieces.size(), 2);
    EXPECT_TRUE(c.pieces[1].text.startsWith(QStringLiteral("≈ ")));
    EXPECT_EQ(c.pieces[1].color, &Theme::quaternaryLabel());
    // Each amount hands the converter its own sum and currency, sign included: -10 USD from the
    // first line, -5 EUR from the second.
    EXPECT_EQ(c.pieces[0].seed, (ConverterHandoff::Seed { -10, QStringLiteral("USD") }));
    EXPECT_EQ(c.pieces[1].seed, (ConverterHandoff::Seed { -5, QStringLiteral("EUR") }));
    // Trailing alignment.
    EXPECT_NEAR(c.pieces[0].rect.right(), kCell.right() - 4, 0.01);
}

TEST(EventRowPainter, AmountStacksSpaceTheirLinesAsTheirRowsDo)
{
    // An event's amount over its base amount touch; a receipt's total over
    // its base total stand 1 apart, and its row is tall enough for both with
    // 3 above and below.
    EventRowModel m = model();
    m.currency = QStringLiteral("USD");
    m.baseAmount = -5;
    m.baseCurrency = QStringLiteral("EUR");
    ReceiptFooter f;
    f.total = -1234.56;
    f.currency = "USD";
    f.baseTotal = -1100.5;
    f.baseCurrency = "EUR";
    f.converted = true;
    // Set 120 down a page 300 high, so drawing that strays above or below the row would still be
    // on the page.
    const QRectF eventRow(0, 120, 400, EventsTable::kEventRowHeight);
    // The height comes from the footer itself, as a total with a second line needs a taller row.
    const QRectF totalRow(0, 120, 400, EventsTable::totalRowHeight(f));
    struct Case {
        const char* what;
        EventRowPainter::Cell cell;
        QRectF row;
        qreal spacing;
        qreal margin; ///< at least this much above and below
    };
    const Case cases[] = {
        { "event amount", EventRowPainter::tableCell(m, Column::Amount, std::nullopt, eventRow, QFont()), eventRow, 0,
            0 },
        { "receipt total", EventRowPainter::totalCell(Column::Amount, f, totalRow), totalRow, 1, 3 },
    };
    QWidget host;
    // Renders the cell on a white page, with bounds as the limit for drawing. The same cell is
    // rendered twice below, once within its row and once within the whole page.
    auto painted = [&host](const EventRowPainter::Cell& cell, const QRectF& bounds) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        EventRowPainter::paint(painter, cell, bounds, &host);
        return image;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.cell.pieces.size(), 2);
        EXPECT_NEAR(c.cell.pieces[1].rect.top() - c.cell.pieces[0].rect.bottom(), c.spacing, 0.01);
        // Centred together in the row.
        EXPECT_NEAR(c.cell.pieces[0].rect.top() - c.row.top(), c.row.bottom() - c.cell.pieces[1].rect.bottom(), 0.01);
        // The first line is as far from the top as the second is from the bottom, so checking the
        // top margin covers both.
        EXPECT_GE(c.cell.pieces[0].rect.top() - c.row.top(), c.margin);
        // Painted inside the row, the two lines look as they do unclipped.
        EXPECT_EQ(painted(c.cell, c.row), painted(c.cell, QRectF(0, 0, 400, 300))) << "cut by the row";
    }

    // A total on one line keeps the usual height.
    ReceiptFooter oneLine = f;
    // The base total is still set; turning converted off is enough to drop the second line.
    oneLine.converted = false;
    EXPECT_EQ(EventsTable::totalRowHeight(oneLine), EventsTable::kTotalRowHeight);
    EXPECT_EQ(EventsTable::totalRowHeight(ReceiptFooter {}), EventsTable::kTotalRowHeight);

    // A picture of the total row with both lines, on its receipt wash.
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        // The host was made before the appearance changed, so it is given the new palette by hand.
        host.setPalette(QApplication::palette());
        const QRectF row(0, 0, 400, totalRow.height());
        // Twice the row's height, in physical pixels for a ratio of 2. The row sits in the middle
        // with half its height free above and below.
        QImage image(QSize(400, 2 * int(totalRow.height())) * 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        image.fill(QApplication::palette().color(QPalette::Base));
        QPainter painter(&image);
        const QRectF cell = row.translated(0, totalRow.height() / 2);
        // The wash goes first, or it would cover the amounts.
        EventRowPainter::paintReceiptPiece(painter, cell, ReceiptEdge::Footer, Column::Amount, false, &host);
        EventRowPainter::paint(painter, EventRowPainter::totalCell(Column::Amount, f, cell), cell, &host);
        // Ended before the image is saved, while it is no longer being painted on.
        painter.end();
        EXPECT_TRUE(image.save(shots.dir().filePath("event-row-receipt-total-" + suffix + ".png")));
    }
}

TEST(EventRowPainter, AccountLinksToItsInsightsOnlyWithAnID)
{
    EventRowModel m = model();
    // The account has a name but no ID, so there is nothing to link to.
    EXPECT_EQ(cellOf(m, Column::Account).pieces.first().action, Piece::Action::None);
    m.accountID = QStringLiteral("acc-1");
    const Piece p = cellOf(m, Column::Account).pieces.first();
    EXPECT_EQ(p.text, "Wallet");
    EXPECT_EQ(p.action, Piece::Action::AccountInsights);
    EXPECT_EQ(p.help, "Account insights");
}

TEST(EventRowPainter, ReceiptCornersRoundOnlyAtTheBlocksCorners)
{
    using C = std::array<bool, 4>;
    // The four flags run clockwise from the top left. The subject cell holds the left corners and
    // the time cell the right ones, so cells between them stay square, and so does the last
    // event's row, as the footer closes the block.
    EXPECT_EQ(EventRowPainter::roundedCorners(ReceiptEdge::First, Column::Subject), (C { true, false, false, false }));
    EXPECT_EQ(EventRowPainter::roundedCorners(ReceiptEdge::First, Column::Time), (C { false, true, false, false }));
    EXPECT_EQ(EventRowPainter::roundedCorners(ReceiptEdge::First, Column::Amount), (C {}));
    EXPECT_EQ(EventRowPainter::roundedCorners(ReceiptEdge::Inner, Column::Subject), (C {}));
    EXPECT_EQ(EventRowPainter::roundedCorners(ReceiptEdge::Last, Column::Time), (C {}));
    EXPECT_EQ(EventRowPainter::roundedCorners(ReceiptEdge::Footer, Column::Subject), (C { false, false, false, true }));
    EXPECT_EQ(EventRowPainter::roundedCorners(ReceiptEdge::Footer, Column::Time), (C { false, false, true, false }));
}

TEST(EventsTableRows, RowsShowTheEventAndTheirControlsAct)
{
    FakeEventsServer server;
    // The demo session turns "acc-2" into Card and "u-2" into Ben, the texts expected further
    // down.
    EventDTO e = makeEvent("e1", "2025-03-31", "12:00:00", -12, "acc-2", "u-2");
    e.tags = QStringList { "tag-b", "tag-a", "tag-c", "tag-d" };
    e.notes = QStringLiteral("note");
    server.events = { e };
    FakeFeedSession session;
    session.fillDemo();
    // Adds names for two of the event's tags to the session's list, so that they can be shown as
    // chips.
    for (const auto& [id, name] : { std::pair { "tag-c", "Cherry" }, std::pair { "tag-d", "Date" } }) {
        TagDTO tag;
        tag.id = id;
        tag.name = name;
        session.tagList.append(tag);
    }
    EventsStore store(server.source());
    EventsFeedModel model(store, &session);
    EventsTable table(model);
    table.resize(1000, 400);
    table.show();
    // The model and the table are attached before the load, so the rows have to reach a table that
    // is already on show.
    test::awaitVoid(store.load("g-1"));
    // The day's header is row 0 and the event row 1, which is why the cells below are taken from
    // row 1.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(table.rowHeight(1), EventsTable::kNotesRowHeight);

    // Lays the cell out anew at each call, so a resized column counts at once, and the pieces'
    // positions can be passed to actAt().
    auto cell = [&](Column column) { return table.cell(model.index(1, int(column))); };
    EXPECT_TRUE(cell(Column::Subject).texts().contains("Subject e1"));
    table.horizontalHeader()->resizeSection(int(Column::Tags), 300); // room for three chips
    EXPECT_EQ(cell(Column::Tags).texts(), (QStringList { "Banana", "Cherry", "Date", "+1" }));
    EXPECT_EQ(cell(Column::Account).texts(), QStringList { "Card" });
    EXPECT_EQ(cell(Column::Person).texts(), QStringList { "Ben" });
    const auto amounts = cell(Column::Amount);
    ASSERT_EQ(amounts.pieces.size(), 2);
    EXPECT_TRUE(amounts.pieces[1].text.startsWith(QStringLiteral("≈ ")));

    std::optional<ConverterHandoff::Seed> handed;
    // The handler is shared by the whole program and refers to a local here; it is reset below
    // before that local goes out of scope.
    ConverterHandoff::setHandler([&](const ConverterHandoff::Seed& s) { handed = s; });
    // The first piece is the event's own amount, so the converter receives -12 USD and not the
    // base amount on the second line.
    EXPECT_TRUE(table.actAt(amounts.pieces[0].rect.center().toPoint()));
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->amount, -12);
    EXPECT_EQ(handed->currencyCode, "USD");
    ConverterHandoff::setHandler({});

    QSignalSpy tags(&table, &EventsTable::tagInsightsRequested);
    QSignalSpy accounts(&table, &EventsTable::accountInsightsRequested);
    // Kept in a variable because find() returns a pointer into its pieces, which a temporary would
    // take with it.
    const EventRowPainter::Cell tagsCell = cell(Column::Tags);
    const Piece* apple = tagsCell.find(Piece::Kind::Chip, "Banana");
    ASSERT_NE(apple, nullptr);
    EXPECT_TRUE(table.actAt(apple->rect.center().toPoint()));
    EXPECT_TRUE(table.actAt(cell(Column::Account).pieces.first().rect.center().toPoint()));
    ASSERT_EQ(tags.count(), 1);
    EXPECT_EQ(tags.first().first().toString(), "tag-b");
    ASSERT_EQ(accounts.count(), 1);
    EXPECT_EQ(accounts.first().first().toString(), "acc-2");
    // The time cell has no control, so a click there is reported as not handled.
    EXPECT_FALSE(table.actAt(table.visualRect(model.index(1, int(Column::Time))).center()));

    // The day header: count, buttons, totals in the base currency.
    const auto header = table.cell(model.index(0, 0));
    EXPECT_TRUE(header.texts().contains("1 event"));
    const Piece* add = nullptr;
    const Piece* download = nullptr;
    // The pointers lead into header, which lives to the end of the test; the loop must keep its
    // reference, as a copied piece would be gone after each turn.
    for (const Piece& p : header.pieces) {
        if (p.action == Piece::Action::AddForDay)
            add = &p;
        if (p.action == Piece::Action::ExportDay)
            download = &p;
    }
    ASSERT_TRUE(add && download);
    QSignalSpy adds(&table, &EventsTable::addForDayRequested);
    QSignalSpy exports(&table, &EventsTable::exportDayRequested);
    EXPECT_TRUE(table.actAt(add->rect.center().toPoint()));
    EXPECT_TRUE(table.actAt(download->rect.center().toPoint()));
    ASSERT_EQ(adds.count(), 1);
    // The signal carries the header's own day, so the new event can be made for it.
    EXPECT_EQ(adds.first().first().toString(), "2025-03-31");
    EXPECT_EQ(exports.count(), 1);
    EXPECT_TRUE(std::any_of(header.pieces.begin(), header.pieces.end(),
        [](const Piece& p) { return p.text.startsWith(QStringLiteral("↓")); }));

    // Changed after the load and without a reload: the next layout of the header must already
    // leave the add button out.
    session.editor = false;
    for (const Piece& p : table.cell(model.index(0, 0)).pieces)
        EXPECT_NE(p.action, Piece::Action::AddForDay);
}

TEST(EventRowPainter, EveryTextStaysInItsCellAndAccentsAboveItShow)
{
    // Texts of another member in every shape the row takes, placed in a row
    // 120 pixels down a white page. One letter under 400 combining marks
    // leaves the page outside the row white. Two accents stacked on a capital
    // show as they would unclipped, though in the smaller fonts they reach
    // above the text's own rectangle.
    const QString towering = QStringLiteral("Z") + QString(400, QChar(0x0301));
    const QString accented = QStringLiteral("A\u030A\u0301ngstr\u00F6m");
    // The function lays out a cell and also reports, through its second argument, the row
    // rectangle that drawing must stay within.
    struct Case {
        const char* name;
        std::function<EventRowPainter::Cell(const EventRowModel&, QRectF*)> cell;
        bool accentsAboveText;
    };
    const QPointF origin(0, 120);
    // A list row in a list's row a little taller than it, as lists place them.
    auto listed = [origin](EventRowPainter::ListFlavor flavor) {
        // Captures by value, as the inner function is stored in the cases and outlives this call.
        return [origin, flavor](const EventRowModel& m, QRectF* bounds) {
            // Placed 4 below the row's top, with the row 8 taller than the content, so 4 is free
            // on either side.
            const auto row = EventRowPainter::listRow(m, flavor, origin + QPointF(0, 4), 400, true, nullptr);
            *bounds = QRectF(origin, QSizeF(400, row.height + 8));
            return row.cell;
        };
    };
    auto column = [origin](Column c) {
        return [origin, c](const EventRowModel& m, QRectF* bounds) {
            *bounds = QRectF(origin, QSizeF(400, 28));
            // The bounds are filled in first, as they are also the cell's own rectangle.
            return EventRowPainter::tableCell(m, c, std::nullopt, *bounds, QFont());
        };
    };
    const Case cases[] = {
        { "table subject", column(Column::Subject), true },
        { "table account", column(Column::Account), true },
        { "dash row", listed(EventRowPainter::ListFlavor::dash(true)), true },
        { "top row", listed(EventRowPainter::ListFlavor::top(0.5)), true },
        { "search row", listed(EventRowPainter::ListFlavor::search()), true },
        { "title", listed(EventRowPainter::ListFlavor::title()), false },
    };
    const QRectF page(0, 0, 400, 300);
    QWidget host;
    auto painted = [&](const EventRowPainter::Cell& cell, const QRectF& bounds) {
        QImage image(page.size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        EventRowPainter::paint(painter, cell, bounds, &host);
        return image;
    };
    auto inked = [](const QImage& image, const QRect& area) {
        // The last row and column of a QRect belong to it, hence the comparisons with "<=".
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    for (const Case& c : cases) {
        EventRowModel m = model();
        // Both texts are replaced, so a case draws the marked one whether it shows the subject or
        // the account.
        m.subject = m.accountText = towering;
        QRectF bounds;
        const QImage tower = painted(c.cell(m, &bounds), bounds);
        // Rounded up, so a pixel line that the row covers in part counts as the row's own.
        const int below = int(std::ceil(bounds.bottom()));
        EXPECT_FALSE(inked(tower, QRect(0, 0, 400, int(bounds.top())))) << c.name << ": drawn above its row";
        EXPECT_FALSE(inked(tower, QRect(0, below, 400, 300 - below))) << c.name << ": drawn below its row";

        m.subject = m.accountText = accented;
        const EventRowPainter::Cell cell = c.cell(m, &bounds);
        // Painting within the row and within the whole page must give the same picture; any
        // difference is a part of an accent that the row cut away.
        EXPECT_EQ(painted(cell, bounds), painted(cell, page)) << c.name << ": the accents are cut";
        const Piece* text = cell.find(Piece::Kind::Text, accented);
        ASSERT_NE(text, nullptr) << c.name;
        // A strip 12 pixels wide over the start of the text, from the row's top to the text's:
        // where the accents of the capital stand. Ink there shows that the case does reach above
        // its text, without which the comparison before it would say little.
        const QRect aboveText(int(text->rect.left()), int(bounds.top()), 12, int(text->rect.top() - bounds.top()));
        EXPECT_EQ(inked(painted(cell, bounds), aboveText), c.accentsAboveText) << c.name;
    }
}

TEST(EventsTableRows, ATextWithTowerOfMarksStaysInItsRow)
{
    // The middle of three events, painted with an ordinary subject and then
    // with one letter under 400 combining marks: outside that row the table
    // looks the same, however high the marks stack.
    auto painted = [](const QString& subject, QRect* row) {
        // Built from scratch on each call, so the two pictures differ in the middle event's texts
        // and nothing else.
        FakeEventsServer server;
        server.events = { makeEvent("e1", "2025-03-31", "12:00:00"), makeEvent("e2", "2025-03-31", "11:00:00"),
            makeEvent("e3", "2025-03-31", "10:00:00") };
        // Its time lies between the other two, so it is the middle event and, after the day's
        // header, row 2 of the table.
        server.events[1].subject = subject;
        server.events[1].notes = subject;
        FakeFeedSession session;
        session.fillDemo();
        EventsStore store(server.source());
        EventsFeedModel model(store, &session);
        EventsTable table(model);
        table.resize(1000, 400);
        table.show();
        test::awaitVoid(store.load("g-1"));
        // The day's header and three events.
        EXPECT_EQ(model.rowCount(), 4);
        *row = table.visualRect(model.index(2, 0)).united(table.visualRect(model.index(2, model.columnCount() - 1)));
        // Grabs the viewport, because visualRect() gives positions in the viewport's coordinates.
        return table.viewport()->grab().toImage();
    };
    QRect row;
    const QImage ordinary = painted(QStringLiteral("Z"), &row);
    const QImage towering = painted(QStringLiteral("Z") + QString(400, QChar(0x0301)), &row);
    ASSERT_EQ(ordinary.size(), towering.size());
    ASSERT_FALSE(row.isEmpty());
    // The picture is in physical pixels and the rectangle in logical ones: at a ratio of 2, a row
    // at 60 starts at 120 in the image.
    const QRect physical(row.topLeft() * towering.devicePixelRatio(), row.size() * towering.devicePixelRatio());
    const test::Differences changed = test::differences(ordinary, towering, physical);
    // The row itself must differ. Otherwise the marks were not painted at all, and finding no
    // change outside would prove nothing.
    EXPECT_TRUE(changed.inside);
    EXPECT_EQ(changed.outside, 0);
}

TEST(EventRowPainter, ReceiptTotalCellVariants)
{
    auto amountTexts
        = [](const ReceiptFooter& f) { return EventRowPainter::totalCell(Column::Amount, f, kCell).texts(); };
    // One footer is altered step by step from here on, so the order of the checks matters. It
    // starts with a total in EUR and a converted base total in USD, which gives two lines.
    ReceiptFooter f;
    f.total = -6;
    f.currency = "EUR";
    f.baseTotal = -12;
    f.baseCurrency = "USD";
    f.converted = true;
    QStringList both = amountTexts(f);
    ASSERT_EQ(both.size(), 2);
    EXPECT_FALSE(both[0].startsWith(QStringLiteral("≈")));
    EXPECT_TRUE(both[1].startsWith(QStringLiteral("≈ ")));
    f.converted = false;
    EXPECT_EQ(amountTexts(f).size(), 1);

    // With no total of its own the receipt shows the base total alone, and the "≈" depends on
    // whether that was converted.
    f.total.reset();
    f.converted = true;
    const QStringList base = amountTexts(f);
    ASSERT_EQ(base.size(), 1);
    EXPECT_TRUE(base[0].startsWith(QStringLiteral("≈ ")));
    f.converted = false;
    EXPECT_FALSE(amountTexts(f)[0].startsWith(QStringLiteral("≈")));

    // Neither total is left, so a dash takes their place.
    f.baseTotal.reset();
    EXPECT_EQ(amountTexts(f), QStringList { "—" });

    // Zero is a total and not a missing one, but it is neither gain nor loss and gets a muted
    // colour.
    ReceiptFooter zero;
    zero.total = 0;
    zero.currency = "EUR";
    EXPECT_EQ(EventRowPainter::totalCell(Column::Amount, zero, kCell).pieces.first().color, &Theme::tertiaryLabel());

    // Copied from the footer that has no totals by now, then given a base total alone. Being
    // partial adds the warning sign to the amount.
    ReceiptFooter partial = f;
    partial.baseTotal = -3;
    partial.partial = true;
    const auto cell = EventRowPainter::totalCell(Column::Amount, partial, kCell);
    EXPECT_NE(cell.find(Piece::Kind::Symbol, "exclamationmark.triangle"), nullptr);
    // The label does not depend on the amounts: this footer has none left.
    EXPECT_EQ(EventRowPainter::totalCell(Column::Subject, f, kCell).texts(), QStringList { "Receipt total" });
    EXPECT_TRUE(EventRowPainter::totalCell(Column::Tags, f, kCell).pieces.isEmpty());
}
