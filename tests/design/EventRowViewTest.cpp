/*
 * Checks how the row for one event arranges its pieces, reacts to clicks and keeps up with its
 * session. A test usually builds a row from a record, a flavour and a session with demo data,
 * gives it a width with the matching height, then reads the pieces from layoutRow() by kind, text
 * and rectangle. Pieces depend on the width, so the resize comes before the reading. Later tests
 * change the session or the row in place and compare layoutsWorkedOut() before and after, which
 * shows whether a kept layout was reused. The row holds a pointer to its session, so the session
 * is declared first and outlives it.
 */
#include "design/records/EventRowView.h"

#include "support/TestPhotos.h"

#include "core/attachments/AttachmentImages.h"
#include "design/records/TagView.h"
#include "design/theme/Theme.h"
#include "support/FakeEventsServer.h"
#include "support/FakeFeedSession.h"
#include "support/MemberTexts.h"
#include "support/Screenshots.h"
#include "support/WaitLimit.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using Flavor = EventRowView::Flavor;
using Piece = EventRowPainter::Piece;

namespace {

// The account, partner and tags are ids here. They become names such as "Card" and "Ben" through a
// session on which fillDemo() was called, so this record goes with such a session.
EventDTO lunch()
{
    EventDTO e = makeEvent("e1", "2025-03-14", "12:30:00", -12.5, "acc-2", "u-2");
    e.subject = QStringLiteral("Lunch at the harbour");
    e.tags = { "tag-a", "tag-b" };
    return e;
}

/// A top event: the month's rent from the wallet.
TopEventDTO rent()
{
    // Unlike the event above, this record carries its account as a name, so tests can build a row
    // from it with a null session.
    TopEventDTO top;
    top.id = "t1";
    top.subject = "Rent";
    top.amount = -900;
    top.currencyCode = "EUR";
    top.accountName = "Wallet";
    return top;
}

// The result can be null when no text piece matches, so callers assert on it unless the text is
// sure to be in the row.
const Piece* textPiece(const EventRowPainter::Cell& cell, const QString& text)
{
    return cell.find(Piece::Kind::Text, text);
}

// Returns the texts in the order of the pieces, so comparing lists also checks order. What the
// text holds depends on the kind: a chip gives its tag's name, a photo its attachment's id and a
// symbol its symbol name.
QStringList kinds(const EventRowPainter::Cell& cell, Piece::Kind kind)
{
    QStringList out;
    for (const Piece& p : cell.pieces) {
        if (p.kind == kind)
            out.append(p.text);
    }
    return out;
}

} // namespace

TEST(EventRowView, DashRowLeadsItsFactsWithTheDayOnlyWhenAsked)
{
    FakeFeedSession session;
    session.fillDemo();
    for (const bool showDate : { true, false }) {
        EventRowView row(lunch(), Flavor::dash(showDate), &session);
        row.resize(600, row.heightForWidth(600));
        const auto cell = row.layoutRow().cell;
        const QStringList texts = cell.texts();
        const qsizetype account = texts.indexOf("Card");
        ASSERT_GE(account, 0);
        // The separator stands between the day and the account alone. Without the day no "·" may
        // remain, although partner and chips still follow.
        EXPECT_EQ(texts.contains(QStringLiteral("·")), showDate);
        EXPECT_EQ(account, showDate ? 3 : 1) << texts.join('|').toStdString(); // subject, [day, ·,] account
        // Partner dot and name, then the chips in the model's order.
        EXPECT_TRUE(texts.contains("Ben"));
        // Names are taken from the row's model and not from the ids in the record, since the model
        // has already looked them up and settled their order.
        QStringList names;
        for (const auto& tag : row.model().tags)
            names.append(tag.name);
        EXPECT_EQ(kinds(cell, Piece::Kind::Chip), names);
        // Keeps the comparison above from passing on two empty lists.
        EXPECT_EQ(names.size(), 2);
        EXPECT_EQ(kinds(cell, Piece::Kind::Dot).size(), 1);
    }
}

TEST(EventRowView, SearchRowWrapsItsFactsWhenNarrowAndDashNeverDoes)
{
    FakeFeedSession session;
    session.fillDemo();
    struct Case {
        Flavor flavor;
        int width;
        bool wraps;
    };
    // The same search row is tried wide and narrow, and the dash row at the narrow width too, so a
    // difference at 260 comes from the flavour and not from the space.
    for (const Case& c : { Case { Flavor::search(), 700, false }, Case { Flavor::search(), 260, true },
             Case { Flavor::dash(true), 260, false } }) {
        EventRowView row(lunch(), c.flavor, &session);
        row.resize(c.width, row.heightForWidth(c.width));
        const auto cell = row.layoutRow().cell;
        const Piece* account = textPiece(cell, "Card");
        const Piece* partner = textPiece(cell, "Ben");
        ASSERT_TRUE(account && partner);
        // On a shared line the partner's top lies well above the account's bottom. After a wrap it
        // starts at about that bottom or lower, and the one point taken off allows for lines that
        // touch.
        EXPECT_EQ(partner->rect.top() > account->rect.bottom() - 1, c.wraps) << c.width;
        if (c.wraps) {
            EXPECT_GT(row.heightForWidth(c.width), row.heightForWidth(700));
            // The loop keeps the last dot it meets. The partner's dot leads the wrapped line, so
            // its left edge must match that of the subject above it.
            const Piece* dot = nullptr;
            for (const Piece& p : cell.pieces)
                dot = p.kind == Piece::Kind::Dot ? &p : dot;
            ASSERT_NE(dot, nullptr);
            EXPECT_NEAR(dot->rect.left(), textPiece(cell, "Lunch at the harbour")->rect.left(), 0.01);
        }
    }
}

TEST(EventRowView, ListRowsNeverCutAChipButCountIt)
{
    TopEventDTO top = rent();
    top.partnerName = "Ben";
    top.tagNames = { "Groceries", "Household", "Weekly shop", "Family" };
    for (const Flavor& flavor : { Flavor::dash(true), Flavor::top(0.5), Flavor::search() }) {
        // The widths step down closely so that the room runs out at different chips, which is
        // where a chip would be squeezed if the row did not leave it out.
        for (const int width : { 700, 330, 300, 270, 240, 200 }) {
            SCOPED_TRACE(QStringLiteral("%1 wide").arg(width).toStdString());
            EventRowView row(top, flavor, nullptr);
            row.resize(width, row.heightForWidth(width));
            const auto cell = row.layoutRow().cell;
            const QStringList chips = kinds(cell, Piece::Kind::Chip);
            // Stays 0 when the row has no "+n" piece, which is right when no tag was left out.
            qsizetype counted = 0;
            for (const Piece& p : cell.pieces) {
                if (p.kind == Piece::Kind::Chip) {
                    // chipSize gives the width a chip needs for its whole name, so a narrower
                    // piece would mean a shortened one.
                    EXPECT_NEAR(p.rect.width(), TagView::chipSize(p.text, std::nullopt).width(), 0.01)
                        << "cut chip " << p.text.toStdString();
                } else if (p.kind == Piece::Kind::Text && p.text.startsWith(u'+')) {
                    // Drops the plus sign before reading the number: "+2" gives 2.
                    counted = p.text.mid(1).toInt();
                }
            }
            // Up to three chips in the row's order, the rest counted.
            QStringList names;
            for (const auto& tag : row.model().tags)
                names.append(tag.name);
            // Chips are left out from the end: the ones shown must be the first names of the
            // model, with no gap.
            EXPECT_EQ(chips, names.mid(0, chips.size()));
            EXPECT_LE(chips.size(), 3);
            // No tag may vanish without being counted. With four tags, three chips need "+1" and
            // one chip needs "+3".
            EXPECT_EQ(chips.size() + counted, top.tagNames.size());
            // The checks above would also hold for a row that shows no chips and counts all four,
            // so the widest row must reach the limit of three.
            if (width == 700) {
                EXPECT_EQ(chips.size(), 3);
            }
        }
    }
}

TEST(EventRowView, TopRowBarFollowsTheShareClampedToTheRow)
{
    struct Case {
        double share;
        double width;
    };
    // The row is 500 wide. A share of 1.4 would give 700 and is held at 500, 0.5 gives 250, and
    // -0.2 would give -100 and is held at 0.
    for (const Case& c : { Case { 1.4, 500 }, Case { 0.5, 250 }, Case { -0.2, 0 } }) {
        TopEventDTO top = rent();
        EventRowView row(top, Flavor::top(c.share), nullptr);
        row.resize(500, row.heightForWidth(500));
        const auto cell = row.layoutRow().cell;
        // The bar is the first piece even when its width is 0, so the checks below can rely on its
        // position.
        ASSERT_EQ(cell.pieces.first().kind, Piece::Kind::Bar);
        EXPECT_DOUBLE_EQ(cell.pieces.first().rect.width(), c.width) << c.share;
        EXPECT_EQ(cell.pieces.first().rect.height(), row.height());
        // Compares addresses, not colour values: the piece refers to the theme's own colour
        // instead of holding a copy.
        EXPECT_EQ(cell.pieces.first().color, &Theme::amountNegative());
        // Padded 8 points at the sides.
        EXPECT_NEAR(cell.find(Piece::Kind::Text, "Rent")->rect.left(), 8, 0.01);
    }
}

TEST(EventRowView, TitleShowsTileSubjectAndHiddenMarkOnOneLineAndUntitledEverywhere)
{
    FakeFeedSession session;
    session.fillDemo();
    EventDTO e = lunch();
    // An empty subject makes each flavour fall back to "Untitled".
    e.subject.clear();
    e.isHidden = true;
    e.measures = EventMeasuresDTO { 3, {}, {} };
    for (const Flavor flavor : { Flavor::dash(true), Flavor::top(0.3), Flavor::search(), Flavor::title() })
        EXPECT_TRUE(EventRowView(e, flavor, &session).layoutRow().cell.texts().contains("Untitled"));

    EventRowView title(e, Flavor::title(), &session);
    // At its own size hint the title has the room it asks for, so the texts below are complete.
    title.resize(title.sizeHint());
    const auto cell = title.layoutRow().cell;
    // The list is compared whole, so it also shows that day, account, partner and tags stay out of
    // a title although the record has them. The measure of 3 reads as "3×".
    EXPECT_EQ(cell.texts(), (QStringList { "3×", "Untitled" }));
    // The hidden mark is a symbol piece. Its name is therefore absent from texts() above and has
    // to be looked up by kind.
    EXPECT_EQ(kinds(cell, Piece::Kind::Symbol), QStringList { "eye.slash" });
    const Piece* subject = textPiece(cell, "Untitled");
    EXPECT_EQ(subject->font.weight(), QFont::DemiBold);
    EXPECT_EQ(subject->font.pixelSize(), 13);
    // No amounts in a title.
    for (const Piece& p : cell.pieces)
        EXPECT_NE(p.action, Piece::Action::Converter);
}

TEST(EventRowView, BaseAmountNeedsBothAmountAndCurrencyAndNotesAreQuoted)
{
    FakeFeedSession session;
    session.fillDemo();
    EventDTO e = lunch(); // USD account, EUR base
    e.notes = QStringLiteral("two\nlines");
    EventRowView row(e, Flavor::dash(false), &session);
    row.resize(600, row.heightForWidth(600));
    QStringList texts = row.layoutRow().cell.texts();
    // The line break in the notes has become a space, which keeps them on one quoted line.
    EXPECT_TRUE(texts.contains(isolating(QStringLiteral("“{{two lines}}”"))));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("≈ "); }));

    // The same row is asked again without being rebuilt, so the change must reach a row that
    // already has a layout.
    session.setPreferences(std::nullopt); // no base currency: no second line
    texts = row.layoutRow().cell.texts();
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("≈ "); }));
}

TEST(EventRowView, AmountsOpenTheConverterOnlyWhenAskedAndTheRestOfTheRowClicks)
{
    FakeFeedSession session;
    session.fillDemo();
    EventRowView row(lunch(), Flavor::dash(true), &session);
    row.resize(600, row.heightForWidth(600));
    row.show();
    std::optional<ConverterHandoff::Seed> handed;
    // The handler belongs to the class and not to this row, and it refers to a local variable. It
    // is removed at the end of the test so that it cannot be called after that variable is gone.
    ConverterHandoff::setHandler([&](const ConverterHandoff::Seed& s) { handed = s; });
    QSignalSpy clicks(&row, &EventRowView::clicked);

    // Finds the amount in the account's own currency and skips the converted one, which starts
    // with "≈". The layout is read afresh on each call, so the point still fits after the row has
    // been changed.
    auto amountPoint = [&] {
        for (const Piece& p : row.layoutRow().cell.pieces) {
            if (p.kind == Piece::Kind::Text && p.text.contains("12.50") && !p.text.startsWith("≈"))
                return p.rect.center().toPoint();
        }
        // QTest takes a null point as the centre of the widget, so a missing amount would show up
        // as a click elsewhere on the row.
        return QPoint();
    };
    QTest::mouseClick(&row, Qt::LeftButton, {}, amountPoint());
    ASSERT_TRUE(handed);
    EXPECT_EQ(*handed, (ConverterHandoff::Seed { -12.5, QStringLiteral("USD") }));
    // A click that opens the converter is used up by the amount and must not count as a click on
    // the row as well.
    EXPECT_EQ(clicks.count(), 0);

    handed.reset();
    row.setAmountOpensConverter(false);
    // The same spot now behaves like the rest of the row: nothing is handed over and the row
    // reports the click.
    QTest::mouseClick(&row, Qt::LeftButton, {}, amountPoint());
    EXPECT_FALSE(handed);
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(row.width() / 3, row.height() / 2));
    EXPECT_EQ(clicks.count(), 2);
    ConverterHandoff::setHandler({});
}

TEST(EventRowView, FollowsSessionChangesAndLoadsOnlyShownPhotos)
{
    FakeFeedSession session;
    session.fillDemo();
    TestPhotos photos;
    EventDTO e = lunch();
    QList<AttachmentDTO> attachments;
    // Four photos are one more than the row shows, which leaves "+1" and one photo that must not
    // be requested.
    for (int i = 1; i <= 4; ++i)
        attachments.append(photos.add(QStringLiteral("a%1").arg(i), Qt::red));
    e.attachments = attachments;
    EventRowView row(e, Flavor::search(), &session, nullptr, &photos.images);
    row.resize(600, row.heightForWidth(600));
    const auto cell = row.layoutRow().cell;
    EXPECT_EQ(kinds(cell, Piece::Kind::Photo), (QStringList { "a1", "a2", "a3" }));
    EXPECT_TRUE(cell.texts().contains("+1"));

    row.show();
    ASSERT_TRUE(test::waitUntil([&] { return row.hasPhoto("a3") && !row.grab().isNull(); }));
    ASSERT_TRUE(test::waitUntil([&] { return photos.requested.size() == 3; }));
    // A request that must not happen cannot be waited for, so this gives a late fourth one time to
    // appear before the check.
    QTest::qWait(20);
    EXPECT_FALSE(photos.requested.contains("/photos/a4"));

    // Writing to the fake's list tells nobody. The signal has to be emitted by hand afterwards for
    // the row to learn of the new name.
    session.accountList[1].name = QStringLiteral("Travel card");
    Q_EMIT session.accountsChanged();
    EXPECT_TRUE(row.layoutRow().cell.texts().contains("Travel card"));
}

namespace {

/// A session that counts how often a row reads its lists.
class CountingSession : public FakeFeedSession {
public:
    QList<TransactionAccountDTO> accounts() const override
    {
        ++reads;
        return FakeFeedSession::accounts();
    }
    QList<TagDTO> tags() const override
    {
        ++reads;
        return FakeFeedSession::tags();
    }
    QList<GroupUserDTO> members() const override
    {
        ++reads;
        return FakeFeedSession::members();
    }
    // Mutable because the overridden getters are const. It adds up reads of all three lists, so
    // tests compare it before and after a step and do not expect a certain total.
    mutable int reads = 0;
};

} // namespace

TEST(EventRowView, LaysItselfOutOnceAndAgainWhenWidthOrContentChanges)
{
    CountingSession session;
    session.fillDemo();
    EventRowView row(lunch(), Flavor::search(), &session);
    // Layouts ask a row's height again and again: the answers cost no new work,
    // neither does painting it in light or dark.
    const int wide = row.heightForWidth(700);
    const QSize hint = row.sizeHint();
    const QSize least = row.minimumSizeHint();
    row.resize(700, wide);
    // Both counters are noted after the three sizes have been asked for once, so any later
    // increase is repeated work.
    const int reads = session.reads;
    const int layouts = row.layoutsWorkedOut();
    EXPECT_EQ(layouts, 3) << "at 700, at the hint's width and at the least width";
    // The three questions take turns on purpose: a row that remembered just its latest width would
    // work out a layout at nearly each of them.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(row.heightForWidth(700), wide);
        EXPECT_EQ(row.sizeHint(), hint);
        EXPECT_EQ(row.minimumSizeHint(), least);
    }
    for (Appearance appearance : { Appearance::Dark, Appearance::Light }) {
        row.setPalette(Theme::palette(appearance));
        EXPECT_FALSE(row.grab().isNull());
    }
    EXPECT_EQ(session.reads, reads);
    EXPECT_EQ(row.layoutsWorkedOut(), layouts);

    // Narrower, the facts wrap onto a second line; wide again, they do not.
    EXPECT_GT(row.heightForWidth(260), wide);
    // One new width costs one layout, and the two lines below show that it did not push out the
    // layout kept for 700.
    EXPECT_EQ(row.layoutsWorkedOut(), layouts + 1);
    EXPECT_EQ(row.heightForWidth(700), wide);
    EXPECT_EQ(row.layoutsWorkedOut(), layouts + 1);

    // Another record: notes make it taller.
    EventDTO noted = lunch();
    noted.notes = QStringLiteral("for the team");
    // A new record makes the kept layouts stale, so the height at 700 has to be worked out again
    // although that width is known.
    row.setSource(noted);
    const int withNotes = row.heightForWidth(700);
    EXPECT_GT(withNotes, wide);
    row.resize(700, withNotes);
    EXPECT_TRUE(row.layoutRow().cell.texts().contains(isolating(QStringLiteral("“{{for the team}}”"))));

    // The session changes a tag's name.
    session.tagList[0].name = QStringLiteral("Plantain");
    Q_EMIT session.tagsChanged();
    EXPECT_TRUE(kinds(row.layoutRow().cell, Piece::Kind::Chip).contains(QStringLiteral("Plantain")));

    // The amounts stop opening the converter.
    row.setAmountOpensConverter(false);
    for (const Piece& p : row.layoutRow().cell.pieces)
        EXPECT_NE(p.action, Piece::Action::Converter) << p.text.toStdString();

    // Padding: taller by it, the pieces moved down by its top.
    const qreal subjectTop = textPiece(row.layoutRow().cell, QStringLiteral("Lunch at the harbour"))->rect.top();
    row.setContentsMargins(0, 3, 0, 3);
    // The height grows by 6, the top and bottom margins of 3 together, while the subject moves
    // down by the top 3 alone. The side margins are 0, so the facts have the same width as before.
    EXPECT_EQ(row.heightForWidth(700), withNotes + 6);
    row.resize(700, withNotes + 6);
    EXPECT_DOUBLE_EQ(
        textPiece(row.layoutRow().cell, QStringLiteral("Lunch at the harbour"))->rect.top(), subjectTop + 3);

    // The app's language changes: the day is written in the new one.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setDefault sends no signal, so the row has to notice the new language when it is next asked.
    // The texts are copied before the old locale returns, because reading them later would give
    // that language again.
    const QStringList german = row.layoutRow().cell.texts();
    QLocale::setDefault(before);
    EXPECT_TRUE(german.contains(QString::fromUtf8("Fr., 14. März 2025"))) << german.join('|').toStdString();
}

TEST(EventRowView, KeepsItsLayoutsWhileOnlyBalancesMove)
{
    FakeFeedSession session;
    session.fillDemo();
    Q_EMIT session.accountsChanged(); // the accounts as first loaded
    EventRowView row(lunch(), Flavor::dash(true), &session);
    row.resize(600, row.heightForWidth(600));
    const int layouts = row.layoutsWorkedOut();

    // The group's context reloads after another member's change: balances and
    // ratings move, nothing the row shows.
    session.accountList[1].lifetimeBalance = -80;
    session.accountList[1].rating = 3;
    // The signal is the same one that announces a new name. The row has to compare what it shows
    // and must not drop its layouts merely because the signal came.
    Q_EMIT session.accountsChanged();
    EXPECT_EQ(row.heightForWidth(600), row.height());
    EXPECT_TRUE(row.layoutRow().cell.texts().contains("Card"));
    EXPECT_EQ(row.layoutsWorkedOut(), layouts);

    // The counterpart: a name is visible in the row, so the same signal now costs exactly one new
    // layout.
    session.accountList[1].name = QStringLiteral("Travel card");
    Q_EMIT session.accountsChanged();
    EXPECT_TRUE(row.layoutRow().cell.texts().contains("Travel card"));
    EXPECT_EQ(row.layoutsWorkedOut(), layouts + 1);
}

TEST(EventRowView, WorksOutWhatItReadsOnlyWhenAskedAndReadsAsItShows)
{
    FakeFeedSession session;
    session.fillDemo();
    EventRowView row(lunch(), Flavor::dash(true), &session);
    row.resize(600, row.heightForWidth(600));
    // The height question and the resize use the same width and share one layout. The size hints
    // are not worked out until something asks for them.
    EXPECT_EQ(row.layoutsWorkedOut(), 1) << "only at the width it has";

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&row);
    ASSERT_TRUE(accessible);
    const QString name = accessible->text(QAccessible::Name);
    EXPECT_TRUE(name.startsWith(QStringLiteral("Lunch at the harbour, "))) << name.toStdString();
    // The leading ", " shows that each fact is set apart by a comma when read aloud, in place of
    // the drawn dot.
    for (const QString& shown : { QStringLiteral("Card"), QStringLiteral("apple"), QStringLiteral("Banana") })
        EXPECT_TRUE(name.contains(QStringLiteral(", ") + shown)) << name.toStdString();
    EXPECT_FALSE(name.contains(QStringLiteral("·"))) << "separators are drawn, not read";
    // Taken after the first reading, which may itself need a layout. Reading the name again must
    // add none.
    const int asked = row.layoutsWorkedOut();
    EXPECT_EQ(accessible->text(QAccessible::Name), name);
    EXPECT_EQ(row.layoutsWorkedOut(), asked);

    // The name is kept between readings, so a renamed tag must make the row put it together anew.
    session.tagList[0].name = QStringLiteral("Plantain");
    Q_EMIT session.tagsChanged();
    EXPECT_TRUE(accessible->text(QAccessible::Name).contains(QStringLiteral(", Plantain")));
}

/// Saves the four list flavours, stacked, in light and dark.
TEST(EventRowViewScreenshots, FourFlavoursInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        FakeFeedSession session;
        session.fillDemo();
        TestPhotos photos;
        // Declared after the session and the photos so that it is destroyed first, along with the
        // rows it owns, which point to both.
        QWidget page;
        page.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(10);

        EventDTO dash = lunch();
        dash.notes = QStringLiteral("with the team\nafter the review");
        column->addWidget(new EventRowView(dash, Flavor::dash(true), &session, &page, &photos.images));

        TopEventDTO top = rent();
        top.forDate = "2025-03-01";
        top.tagNames = { "Banana" };
        column->addWidget(new EventRowView(top, Flavor::top(0.62), &session, &page, &photos.images));

        EventDTO search = makeEvent("e2", "2025-02-27", "08:00:00", 2400, "acc-1", "u-1");
        search.subject = QStringLiteral("Salary");
        search.tags = { "tag-a", "tag-b" };
        // The second photo cannot be loaded: its placeholder stays.
        search.attachments = QList<AttachmentDTO> { photos.add("p1", QColor(0x5b8def)), { "p2", "/p2" } };
        column->addWidget(new EventRowView(search, Flavor::search(), &session, &page, &photos.images));

        EventDTO title = lunch();
        title.isHidden = true;
        title.measures = EventMeasuresDTO { 3, {}, {} };
        column->addWidget(new EventRowView(title, Flavor::title(), &session, &page, &photos.images));
        // Takes up the height left over, so the rows stay at the top at their own heights and are
        // not stretched.
        column->addStretch(1);

        page.resize(420, 300);
        page.show();
        // Gives photos time to load and be painted. A fixed wait is used because one of them never
        // arrives, so there is no complete state to wait for.
        QTest::qWait(30);
        QApplication::processEvents();
        // The suffix differs by appearance and keeps the two pictures apart. save() returns false
        // when the file cannot be written, which fails the test.
        EXPECT_TRUE(page.grab().toImage().save(shots.dir().filePath("event-rows-" + suffix + ".png")));
    }
}
