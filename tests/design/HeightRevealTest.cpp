#include "design/layout/HeightReveal.h"
#include "design/theme/DefaultMotion.h"
#include "support/PaintedPlaces.h"
#include "support/WaitLimit.h"

#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

using namespace pennafor;

namespace {

/// A column: a row 40 high in a reveal, and a line under it.
struct Column {
    QWidget window;
    QWidget* row = new QWidget;
    HeightReveal* reveal = nullptr;
    QWidget* below = new QWidget;

    Column()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        row->setFixedHeight(40);
        reveal = new HeightReveal(row, &window);
        layout->addWidget(reveal);
        below->setFixedHeight(20);
        layout->addWidget(below);
        layout->addStretch(1);
        window.resize(200, 200);
    }

    /// Where the line under the row stands once the column is laid out.
    int belowTop()
    {
        window.layout()->activate();
        return below->y();
    }
};

} // namespace

TEST(HeightReveal, EasesARowOutAndInAsTheAppsOwnMotionsGo)
{
    Column c;
    c.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.window));
    EXPECT_EQ(c.belowTop(), 40);
    EXPECT_EQ(c.reveal->motion()->duration(), DefaultMotion::kDurationMs);
    EXPECT_EQ(c.reveal->motion()->easingCurve().type(), DefaultMotion::kCurve);

    c.reveal->setShown(false);
    // It sets off from where it stood: nothing has jumped.
    EXPECT_TRUE(c.row->isVisible());
    EXPECT_EQ(c.belowTop(), 40);

    // Halfway, half the row shows: the row keeps its height, cut off at the
    // reveal's edge, and the line under it has come up as far.
    c.reveal->motion()->pause();
    c.reveal->motion()->setCurrentTime(c.reveal->motion()->duration() / 2);
    EXPECT_EQ(c.belowTop(), 20);
    EXPECT_EQ(c.reveal->height(), 20);
    EXPECT_EQ(c.row->height(), 40);
    // Asked again on its way, it carries on from there.
    c.reveal->setShown(false);
    EXPECT_EQ(c.reveal->motion()->currentTime(), c.reveal->motion()->duration() / 2);
    c.reveal->motion()->resume();

    ASSERT_TRUE(QTest::qWaitFor([&] { return c.reveal->isHidden(); }, test::kWaitLimitMs));
    EXPECT_EQ(c.belowTop(), 0);
    EXPECT_FALSE(c.row->isVisible()) << "a hidden row is out of the keyboard's way";

    c.reveal->setShown(true);
    EXPECT_TRUE(c.reveal->isShownOrShowing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.reveal->level() == 1.0; }, test::kWaitLimitMs));
    EXPECT_TRUE(c.row->isVisible());
    EXPECT_EQ(c.belowTop(), 40);
    EXPECT_EQ(c.row->height(), 40);
}

TEST(HeightReveal, NotYetOnScreenItIsShownOrHiddenAtOnce)
{
    // A sheet sets its rows up before it opens: nobody is there to see them move.
    Column c;
    c.reveal->setShown(false);
    EXPECT_EQ(c.reveal->motion()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(c.reveal->level(), 0.0);
    c.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.window));
    EXPECT_TRUE(c.reveal->isHidden());
    EXPECT_EQ(c.belowTop(), 0);
}

TEST(HeightReveal, ACallersOwnMotionSetsHowMuchShows)
{
    Column c;
    c.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.window));
    c.reveal->setShown(false);
    c.reveal->setLevel(0.25);
    EXPECT_EQ(c.reveal->motion()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(c.belowTop(), 10);
    c.reveal->setLevel(0);
    EXPECT_TRUE(c.reveal->isHidden());
    c.reveal->setLevel(1);
    EXPECT_EQ(c.belowTop(), 40);
}

namespace {

/// A row 20 high, a reveal of a row 40 high placed with `addTo`, and, unless
/// the reveal ends the column, a line 20 high under it; `spacing` apart.
struct SpacedColumn {
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QWidget* above = new QWidget;
    QWidget* row = new QWidget;
    HeightReveal* reveal = nullptr;
    QWidget* below = nullptr;

    SpacedColumn(int spacing, bool last)
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        above->setFixedHeight(20);
        layout->addWidget(above);
        row->setFixedHeight(40);
        reveal = new HeightReveal(row, &window);
        reveal->addTo(layout);
        if (!last) {
            below = new QWidget;
            below->setFixedHeight(20);
            layout->addWidget(below);
        }
        layout->addStretch(1);
        window.resize(200, 300);
    }

    /// Where the column's content ends: the top of the line under the
    /// reveal, or where the reveal ends the column.
    int end()
    {
        layout->activate();
        return below ? below->y() : layout->sizeHint().height();
    }
};

} // namespace

TEST(HeightReveal, TheColumnsGapBesideItEasesWithItsHeight)
{
    struct Case {
        const char* name;
        int spacing;
        bool last;
    };
    const Case cases[] = { { "between two rows, no spacing", 0, false }, { "between two rows, 6 apart", 6, false },
        { "ending the column, no spacing", 0, true }, { "ending the column, 6 apart", 6, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpacedColumn column(c.spacing, c.last);
        column.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&column.window));
        const int s = c.spacing;
        // Whole, the reveal stands where the column would put any row, one gap from each neighbour.
        const int whole = c.last ? 20 + s + 40 : 20 + s + 40 + s;
        EXPECT_EQ(column.end(), whole);
        EXPECT_EQ(column.reveal->geometry(), QRect(0, 20 + s, 200, 40));
        EXPECT_EQ(column.row->height(), 40);
        // Gone, one gap stands where the two did (none at the end).
        const int gone = c.last ? 20 : 20 + s;

        for (const bool showing : { false, true }) {
            SCOPED_TRACE(showing ? "showing" : "hiding");
            column.reveal->setShown(showing);
            QVariantAnimation* motion = column.reveal->motion();
            ASSERT_EQ(motion->state(), QAbstractAnimation::Running);
            motion->pause();
            // Frame by frame, what follows moves only as far as the easing
            // takes the row and its gap: never the gap at once.
            int before = column.end();
            qreal levelBefore = column.reveal->level();
            for (int t = 0; t <= motion->duration(); t += 5) {
                motion->setCurrentTime(t);
                const int now = column.end();
                const qreal step = std::abs(column.reveal->level() - levelBefore) * (40 + s);
                EXPECT_LE(std::abs(now - before), int(std::ceil(step)) + 1)
                    << "at " << t << " ms the content's end moved from " << before << " to " << now;
                EXPECT_TRUE(showing ? now >= before : now <= before) << "at " << t << " ms";
                before = now;
                levelBefore = column.reveal->level();
            }
            motion->stop();
            EXPECT_EQ(column.reveal->level(), showing ? 1.0 : 0.0);
            EXPECT_EQ(column.end(), showing ? whole : gone);
            EXPECT_EQ(column.reveal->isHidden(), !showing);
        }
        EXPECT_EQ(column.reveal->geometry(), QRect(0, 20 + s, 200, 40));
    }
}

TEST(HeightReveal, TwoRevealsSideBySideEaseTheirGapsTogether)
{
    // Two rows that come and go in one column, 6 apart, as a form's
    // alternatives do (one account or several): whatever each does, the line
    // under them moves no more in a frame than the two easings take it, and
    // stands where the column would put it once they have settled.
    struct Case {
        const char* name;
        bool firstFrom;
        bool firstTo;
        bool secondFrom;
        bool secondTo;
    };
    const Case cases[] = {
        { "the first gives way to the second", true, false, false, true },
        { "the second gives way to the first", false, true, true, false },
        { "both go", true, false, true, false },
        { "both come", false, true, false, true },
        { "the second comes beside the first", true, true, false, true },
    };
    constexpr int s = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(s);
        auto* above = new QWidget;
        above->setFixedHeight(20);
        layout->addWidget(above);
        auto* firstRow = new QWidget;
        firstRow->setFixedHeight(40);
        auto* first = new HeightReveal(firstRow, &window);
        first->addTo(layout);
        auto* secondRow = new QWidget;
        secondRow->setFixedHeight(30);
        auto* second = new HeightReveal(secondRow, &window);
        second->addTo(layout);
        auto* below = new QWidget;
        below->setFixedHeight(20);
        layout->addWidget(below);
        layout->addStretch(1);
        window.resize(200, 300);
        first->setShown(c.firstFrom);
        second->setShown(c.secondFrom);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto belowTop = [&] {
            layout->activate();
            return below->y();
        };
        const auto settledAt = [&](bool one, bool two) { return 20 + s + (one ? 40 + s : 0) + (two ? 30 + s : 0); };
        ASSERT_EQ(belowTop(), settledAt(c.firstFrom, c.secondFrom));

        first->setShown(c.firstTo);
        second->setShown(c.secondTo);
        QList<QVariantAnimation*> motions;
        for (HeightReveal* reveal : { first, second }) {
            if (reveal->motion()->state() == QAbstractAnimation::Running) {
                reveal->motion()->pause();
                motions << reveal->motion();
            }
        }
        ASSERT_FALSE(motions.isEmpty());
        int before = belowTop();
        qreal firstBefore = first->level();
        qreal secondBefore = second->level();
        for (int t = 0; t <= DefaultMotion::kDurationMs; t += 5) {
            for (QVariantAnimation* motion : motions)
                motion->setCurrentTime(t);
            const int now = belowTop();
            const qreal step
                = std::abs(first->level() - firstBefore) * (40 + s) + std::abs(second->level() - secondBefore) * (30 + s);
            EXPECT_LE(std::abs(now - before), int(std::ceil(step)) + 2)
                << "at " << t << " ms the line under them moved from " << before << " to " << now;
            before = now;
            firstBefore = first->level();
            secondBefore = second->level();
        }
        for (QVariantAnimation* motion : motions)
            motion->stop();
        EXPECT_EQ(belowTop(), settledAt(c.firstTo, c.secondTo));
        EXPECT_EQ(first->isHidden(), !c.firstTo);
        EXPECT_EQ(second->isHidden(), !c.secondTo);
    }
}

namespace {

/// A row that would rather be `height` high but can be squeezed to less, as
/// a row of text can.
class SqueezableTextRow : public QWidget {
public:
    explicit SqueezableTextRow(int height)
        : m_height(height)
    {
        setMinimumHeight(height / 2);
    }
    QSize sizeHint() const override { return { 100, m_height }; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::gray); }

private:
    int m_height;
};

/// A sheet's form as the app builds one: a fixed window, a scroll area, a
/// column of sections, a section's card of rows 6 apart; in the card a row,
/// a reveal and, unless the reveal ends the card, another row.
struct FormSheet {
    QWidget window;
    QFrame* card = nullptr;
    QWidget* above = new SqueezableTextRow(24);
    QWidget* row = new SqueezableTextRow(24);
    HeightReveal* reveal = nullptr;

    explicit FormSheet(bool endsTheCard)
    {
        window.setFixedSize(320, 300);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* area = new QScrollArea(&window);
        area->setWidgetResizable(true);
        outer->addWidget(area);
        auto* content = new QWidget;
        auto* sections = new QVBoxLayout(content);
        auto* section = new QWidget(content);
        auto* sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        card = new QFrame(section);
        sectionColumn->addWidget(card);
        sections->addWidget(section);
        sections->addStretch(1);
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(12, 8, 12, 8);
        rows->setSpacing(6);
        rows->addWidget(above);
        reveal = new HeightReveal(row, card);
        reveal->addTo(rows);
        if (!endsTheCard)
            rows->addWidget(new SqueezableTextRow(24));
        area->setWidget(content);
    }
};

} // namespace

TEST(HeightReveal, NeitherTheRowAboveNorTheRevealedRowMovesBetweenPaintedFrames)
{
    // Each frame of the motion is laid out once, from the window in, and
    // painted once: no picture shows the row above squeezed into the card's
    // old height, nor the revealed row where it does not stay.
    struct Case {
        const char* name;
        bool endsTheCard;
        bool showing;
    };
    const Case cases[] = {
        { "at the card's end, shown", true, true },
        { "at the card's end, hidden", true, false },
        { "between two rows, shown", false, true },
        { "between two rows, hidden", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormSheet sheet(c.endsTheCard);
        sheet.reveal->setShown(!c.showing);
        sheet.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet.window));
        QApplication::processEvents();
        const QRect aboveWhole(sheet.above->mapTo(&sheet.window, QPoint()), QSize(sheet.above->width(), 24));
        ASSERT_EQ(sheet.above->height(), 24);

        test::PaintedPlaces places({ sheet.above, sheet.row, sheet.card });
        sheet.reveal->setShown(c.showing);
        ASSERT_EQ(sheet.reveal->motion()->state(), QAbstractAnimation::Running);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return sheet.reveal->motion()->state() == QAbstractAnimation::Stopped; }, test::kWaitLimitMs));
        // The last frame painted too.
        const int cardHeight = sheet.card->height();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !places.of(sheet.card).isEmpty() && places.of(sheet.card).last().height() == cardHeight; },
            test::kWaitLimitMs));

        EXPECT_GE(places.of(sheet.card).size(), 3) << "frames of the motion painted";
        EXPECT_EQ(places.of(sheet.above), QList<QRect> { aboveWhole }) << "the row above, whole where it stands";
        const QList<QRect> rowPlaces = places.of(sheet.row);
        ASSERT_FALSE(rowPlaces.isEmpty());
        EXPECT_EQ(rowPlaces.size(), 1) << "the revealed row stays where it stands, its own height";
        EXPECT_EQ(rowPlaces.first().height(), 24);
        EXPECT_EQ(rowPlaces.first().top(), aboveWhole.bottom() + 1 + 6);
    }
}
