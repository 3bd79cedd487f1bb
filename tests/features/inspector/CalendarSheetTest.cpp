/*
 * Drives a CalendarSheet through its real store and grid, with faked network answers, time and
 * current date, and checks what a user sees, hears and can reach by keyboard. Most tests build a
 * SheetEnv, show the sheet, then answer the recorded requests by index, in the order the store
 * sent them. A new period, view or reload can add a request, so later answers depend on the steps
 * before them. Picks finish only when the fake clock is advanced. Two listener classes record
 * accessibility events in static storage, so each must be the only live one of its kind.
 */
#include "features/Events/CalendarSheet.h"
#include "core/AppNotices.h"
#include "core/events/CalendarStore.h"
#include "core/realtime/DomainBroadcast.h"
#include "design/keyboard/Announcement.h"
#include "design/kit/AmountButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/theme/Typography.h"
#include "features/Events/CalendarGridView.h"
#include "support/AwaitTask.h"
#include "support/FakeClock.h"
#include "support/PendingReplies.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"
#include "support/SmallControl.h"

#include <QAccessible>
#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// A month answer with figures on only twelve days, so tests can also look at days without a
// balance, such as the 3rd. The totals agree with each other (2400 - 1234.5 = 1165.5), but the
// cells are not meant to add up to them. Many expected strings below are copied from these values,
// so a change here must be carried into them.
CalendarDTO march()
{
    CalendarDTO d;
    d.view = "month";
    d.year = 2024;
    d.month = 3;
    d.income = 2400;
    d.outgo = 1234.5;
    d.balance = 1165.5;
    d.converted = true;
    d.baseCurrencyCode = "EUR";
    // Balances and days are parallel arrays: entry i of one belongs to entry i of the other, so
    // 2400 falls on March 4 and -12 on March 15. The loop's bound of 12 must match both lengths.
    const double balances[] = { -42.5, -120, 2400, -8.2, -15, -61.4, -3.5, -230, -12, -540, -19.9, -77 };
    const int days[] = { 1, 2, 4, 5, 7, 8, 11, 12, 15, 18, 21, 26 };
    for (int i = 0; i < 12; ++i) {
        CalendarCellDTO c;
        // The day is padded to two digits, so 1 gives "2024-03-01". Tests look cells up by keys of
        // this form, and answerFor() relies on the last two characters being the day.
        c.key = QStringLiteral("2024-03-%1").arg(days[i], 2, 10, QLatin1Char('0'));
        c.balance = balances[i];
        c.count = 1 + (i * 5) % 9;
        // Just one cell, March 7 (i = 4), is marked converted, so a test can tell the "≈" of a
        // single day from the "≈" that the answer's own flag puts on the totals.
        c.converted = i == 4;
        d.cells.append(c);
    }
    return d;
}

// The year answer has a cell for all twelve months, keyed "2024-01" to "2024-12" without a day.
// Its converted flag is not set, and its totals agree: 28800 - 23111.4 = 5688.6.
CalendarDTO year2024()
{
    CalendarDTO d;
    d.view = "year";
    d.year = 2024;
    d.income = 28800;
    d.outgo = 23111.4;
    d.balance = 5688.6;
    d.baseCurrencyCode = "EUR";
    const double balances[] = { 640, -310.5, 1165.5, -1250, 420, 90, -2100, 780, -45, 300, 1500, -12800 };
    for (int m = 1; m <= 12; ++m) {
        CalendarCellDTO c;
        c.key = QStringLiteral("2024-%1").arg(m, 2, 10, QLatin1Char('0'));
        c.balance = balances[m - 1];
        c.count = 20 + m * 3;
        d.cells.append(c);
    }
    return d;
}

// One sheet with everything it talks to under the test's control. The callbacks given to the sheet
// capture this object's address, so it must stay where it was built and outlive any pick still
// running on the clock.
struct SheetEnv {
    PendingReplies<CalendarDTO> replies;
    FakeClock clock;
    QStringList picked;
    int todays = 0;
    CalendarSheet* sheet = nullptr;

    explicit SheetEnv(QString group = "g1")
    {
        // The date given here makes the sheet open on March 2024, and the clock function pins the
        // present to March 20 at noon, so results do not depend on the day the tests run.
        auto* store = new CalendarStore(group, QStringLiteral("2024-03-15"), replies.fetch(),
            [] { return QDateTime(QDate(2024, 3, 20), QTime(12, 0)); });
        sheet = new CalendarSheet(
            store, [this](const QString& day) { picked << day; }, [this] { ++todays; }, nullptr, clock.delay());
        // The grid has its own notion of today, which changes the names of nearby days ("Today,
        // ...", "Yesterday, ..."). Pinning it to the 20th keeps those words off the days whose
        // names are compared.
        sheet->grid()->setToday([] { return QDate(2024, 3, 20); });
    }
    // The destructor's body runs before the members are destroyed, so the sheet goes while the
    // replies, the clock and the picked list it may still use are alive. A test may delete the
    // sheet earlier if it sets the pointer to null, since deleting null does nothing.
    ~SheetEnv() { delete sheet; }
};

} // namespace

TEST(CalendarSheet, ShowsTheAnswerTotals)
{
    SheetEnv t;
    t.sheet->show();
    ASSERT_EQ(t.replies.count(), 1u);
    EXPECT_EQ(t.replies.path(0), "/groups/g1/calendar?view=month&year=2024&month=3");
    // Until the answer is in, the totals show a dash and not a zero, which could be taken for a
    // real figure.
    EXPECT_EQ(t.sheet->totalsTexts(), (QStringList { "—", "—", "—" }));
    t.replies.answer(0, march());
    // The answer is marked converted, so each total carries "≈" and a space before its amount. The
    // live-change test below covers the same totals without the mark.
    const QString approx = QString(QChar(0x2248)) + " ";
    EXPECT_EQ(
        t.sheet->totalsTexts(), (QStringList { approx + "€2,400.00", approx + "€1,234.50", approx + "€1,165.50" }));
    EXPECT_EQ(t.sheet->title(), "March 2024");
}

TEST(CalendarSheet, TheTotalsDrawTheirDigitsAndMinusAsEveryOtherFigureInTheApp)
{
    // The system font at 14, semibold: its digits of one width, its minus the
    // one every other figure draws (not a monospaced face's narrower one).
    const QFont figures = Typography::systemFont(14, QFont::DemiBold);
    // This is the typographic minus, U+2212, not the ASCII hyphen. The amounts are written with
    // it, so searching a total for '-' would not find it.
    const QChar minus(0x2212);
    // Compares the font actually resolved, through QFontInfo, and not just the one requested,
    // because font matching may substitute another face. The digit loop measures '1' to '9'
    // against '0': with equal widths, a changing amount does not shift sideways.
    const auto expectFigureFont = [&](const QWidget* total) {
        ASSERT_TRUE(total);
        SCOPED_TRACE(total->objectName().toStdString());
        const QFont font = total->font();
        // Asked as every other figure is: a style hint would let the desktop's
        // font matching pick a face of another kind (a monospaced one, its minus narrower).
        EXPECT_EQ(font.styleHint(), figures.styleHint());
        EXPECT_EQ(QFontInfo(font).family(), QFontInfo(figures).family());
        EXPECT_EQ(QFontInfo(font).weight(), QFontInfo(figures).weight());
        EXPECT_EQ(QFontInfo(font).pixelSize(), 14);
        const QFontMetricsF metrics(font);
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(minus), QFontMetricsF(figures).horizontalAdvance(minus));
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), metrics.horizontalAdvance(QLatin1Char('0')))
                << digit;
    };
    SheetEnv t;
    t.sheet->show();
    // Before the answer the dash widgets are the ones in view, and they are separate widgets from
    // the figures. Both sets are checked, so that the font does not change when an answer replaces
    // a dash.
    for (int i = 0; i < 3; ++i)
        expectFigureFont(t.sheet->findChild<QWidget*>(QStringLiteral("calendarTotalAwaited%1").arg(i)));
    CalendarDTO spent = march();
    // The balance is made negative so that a minus is really drawn. The assertion after the answer
    // confirms it is in the text before the fonts are compared.
    spent.balance = -1165.5;
    t.replies.answer(0, spent);
    ASSERT_TRUE(t.sheet->totalsTexts().value(2).contains(minus)) << t.sheet->totalsTexts().value(2).toStdString();
    for (int i = 0; i < 3; ++i)
        expectFigureFont(t.sheet->findChild<QWidget*>(QStringLiteral("calendarTotal%1").arg(i)));
}

TEST(CalendarSheet, TheTotalsRowIsEdgedByItsDividerLinesAndStandsTenFromItsNeighbours)
{
    SheetEnv t;
    t.sheet->show();
    t.replies.answer(0, march());
    // Lets the pending layout work run, so the geometry read below is the final one.
    QApplication::processEvents();
    auto* totals = t.sheet->findChild<QWidget*>(QStringLiteral("calendarTotals"));
    ASSERT_TRUE(totals);
    // Line, the three columns padded 8 above and below, line: nothing between.
    const QList<SeparatorLine*> lines = totals->findChildren<SeparatorLine*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->geometry().top(), 0);
    EXPECT_EQ(lines[1]->geometry().bottom(), totals->height() - 1);
    auto* income = t.sheet->findChild<QWidget*>(QStringLiteral("calendarTotal0"));
    ASSERT_TRUE(income);
    // The total's parent is the padded column. Its geometry can be compared with the lines' only
    // because both are measured inside the totals row. QRect's bottom() is the last row inside the
    // rectangle, hence the + 1 in each sum: after a line whose bottom is 0, the column starts at 0
    // + 1 + 8 = 9.
    const QRect column = income->parentWidget()->geometry();
    EXPECT_EQ(column.top(), lines[0]->geometry().bottom() + 1 + 8);
    EXPECT_EQ(lines[1]->geometry().top(), column.bottom() + 1 + 8);
    // The sheet's spacing of 10 stands outside the lines, and no other divider is in the sheet.
    EXPECT_EQ(t.sheet->findChildren<SeparatorLine*>().size(), 2);
    auto* picker = t.sheet->findChild<QWidget*>(QStringLiteral("calendarView"));
    EXPECT_EQ(totals->geometry().top(), picker->geometry().bottom() + 1 + 10);
    // A visible failure message could take up room of its own in the sheet, so its absence is
    // confirmed before the gap between totals and grid is measured.
    EXPECT_FALSE(t.sheet->failureShown());
    EXPECT_EQ(t.sheet->grid()->geometry().top(), totals->geometry().bottom() + 1 + 10);
}

// A pick takes 180 ms on the fake clock. The first press is at 0 and the second at 90, so they
// finish at 180 and 270. The sheet is deleted between the two, which shows that a running pick
// does not need the sheet to deliver its day.
TEST(CalendarSheet, EachPressHandsItsDayOrMonthBackInTheOrderTheyFinish)
{
    struct Case {
        QString view;
        QString key;
        QString day;
        QString secondKey;
        QString secondDay;
    };
    // In the year view a pressed month hands back its first day, so "2024-03" becomes
    // "2024-03-01". In the month view the key is already the day.
    const Case cases[] = { { "month", "2024-03-15", "2024-03-15", "2024-03-18", "2024-03-18" },
        { "year", "2024-03", "2024-03-01", "2024-05", "2024-05-01" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.toStdString());
        SheetEnv t;
        t.sheet->show();
        t.sheet->store().setView(c.view);
        // Both rectangles are read before the first press. A key the grid does not show would
        // leave nothing to click, so empty ones end the test here.
        const QRect cell = t.sheet->grid()->cellRect(c.key);
        const QRect secondCell = t.sheet->grid()->cellRect(c.secondKey);
        ASSERT_FALSE(cell.isEmpty()) << c.key.toStdString();
        ASSERT_FALSE(secondCell.isEmpty()) << c.secondKey.toStdString();
        QTest::mouseClick(t.sheet->grid(), Qt::LeftButton, {}, cell.center());
        t.clock.advance(std::chrono::milliseconds(90));
        // A second press while the first is being picked is a pick of its own.
        QTest::mouseClick(t.sheet->grid(), Qt::LeftButton, {}, secondCell.center());
        EXPECT_TRUE(t.picked.isEmpty());
        // The first to finish hands its day back and closes the sheet.
        t.clock.advance(std::chrono::milliseconds(90));
        EXPECT_EQ(t.picked, QStringList { c.day });
        EXPECT_FALSE(t.sheet->isVisible());
        // The sheet goes once it has closed; the second pick still hands its day back, after the first.
        delete std::exchange(t.sheet, nullptr);
        t.clock.advance(std::chrono::milliseconds(90));
        EXPECT_EQ(t.picked, (QStringList { c.day, c.secondDay }));
        // Well past both picks, the count is still two: neither day is delivered again.
        t.clock.advance(std::chrono::milliseconds(500));
        EXPECT_EQ(t.picked.size(), 2);
    }
}

/// What assistive technology reads of the grid's cells, in order.
QStringList cellNames(CalendarGridView* grid)
{
    QStringList names;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(grid);
    if (!accessible)
        return names;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* cell = accessible->child(i);
        names << (cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>"));
    }
    return names;
}

TEST(CalendarSheet, EachCellReadsItsDayAndItsSignedBalance)
{
    // Heard, a cell is its whole day (or month) and the balance it shades,
    // with its sign and currency: a listener cannot see the shade.
    SheetEnv t;
    t.sheet->show();
    CalendarGridView* grid = t.sheet->grid();
    const QString approx = QString(QChar(0x2248)) + " ";
    struct Row {
        int index;
        QString name;
    };
    // Checks the number of cells, then only the rows listed. value() returns an empty string for
    // an index out of range, so a short list fails the comparison without reading past its end.
    const auto expectNames = [&](const char* period, int count, std::initializer_list<Row> rows) {
        const QStringList names = cellNames(grid);
        EXPECT_EQ(names.size(), count) << period << ": " << names.join(" | ").toStdString();
        for (const Row& row : rows)
            EXPECT_EQ(names.value(row.index).toStdString(), row.name.toStdString()) << period << " #" << row.index;
    };

    // Before the answer a day reads as its day alone.
    expectNames("March, loading", 31, { { 0, "Fri, March 1, 2024" }, { 30, "Sun, March 31, 2024" } });
    t.replies.answer(0, march());
    expectNames("March", 31,
        { { 0, "Fri, March 1, 2024: −€42.50" }, { 2, "Sun, March 3, 2024" }, { 3, "Mon, March 4, 2024: €2,400.00" },
            { 4, "Tue, March 5, 2024: −€8.20" }, { 6, "Thu, March 7, 2024: " + approx + "−€15.00" },
            { 30, "Sun, March 31, 2024" } });
    // Days near today read as a listener says them.
    grid->setToday([] { return QDate(2024, 3, 2); });
    expectNames("March, today the 2nd", 31,
        { { 0, "Yesterday, Fri, March 1, 2024: −€42.50" }, { 1, "Today, Sat, March 2, 2024: −€120.00" },
            { 2, "Sun, March 3, 2024" } });
    grid->setToday([] { return QDate(2024, 3, 20); });

    // Each cell is a button where it is drawn, and pressing it picks its day.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(grid);
    QAccessibleInterface* fifteenth = accessible->child(14);
    ASSERT_NE(fifteenth, nullptr);
    EXPECT_EQ(fifteenth->role(), QAccessible::Button);
    EXPECT_EQ(fifteenth->rect(),
        QRect(grid->mapToGlobal(grid->cellRect("2024-03-15").topLeft()), grid->cellRect("2024-03-15").size()));
    // The parent and child links must agree in both directions, and the cell must be found at its
    // own centre on the screen. Assistive technology uses these paths to move between cells and to
    // find the one under the pointer.
    EXPECT_EQ(accessible->indexOfChild(fifteenth), 14);
    EXPECT_EQ(fifteenth->parent(), accessible);
    EXPECT_EQ(accessible->childAt(fifteenth->rect().center().x(), fifteenth->rect().center().y()), fifteenth);
    ASSERT_NE(fifteenth->actionInterface(), nullptr);

    // Another month: its own days, without figures until its answer.
    t.sheet->store().shift(1);
    expectNames("April, loading", 30, { { 0, "Mon, April 1, 2024" }, { 29, "Tue, April 30, 2024" } });

    // The year view: twelve months.
    t.sheet->store().setView("year");
    // The step to April has left a request of its own unanswered, so the year's answer goes to the
    // latest request and not to a fixed index.
    t.replies.answer(t.replies.count() - 1, year2024());
    expectNames("2024", 12,
        { { 0, "January 2024: €640.00" }, { 1, "February 2024: −€310.50" }, { 2, "March 2024: €1,165.50" },
            { 11, "December 2024: −€12,800.00" } });

    // The action only starts the pick, just as a click does. The day arrives after the same 180
    // ms, and the third month gives its first day.
    accessible->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    t.clock.advance(std::chrono::milliseconds(180));
    EXPECT_EQ(t.picked, QStringList { "2024-03-01" });
}

TEST(CalendarSheet, TabWalksTheDaysSpacePicksOneAndTheArrowsStillTurnTheMonth)
{
    SheetEnv t;
    t.sheet->show();
    // Keyboard focus moves only inside an active window, so the test waits for activation before
    // it sends any key.
    t.sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.sheet));
    t.replies.answer(0, march());
    CalendarGridView* grid = t.sheet->grid();
    QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(grid);
    // The key goes to whichever widget has the focus now, and the widget focused afterwards is
    // returned. A walk can thus leave the grid and come back with the same call.
    auto press = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        return QApplication::focusWidget();
    };
    auto focusedName = [&] { return cells->focusChild() ? cells->focusChild()->text(QAccessible::Name) : QString(); };

    // Tab comes into the grid at the 1st, goes day by day, and leaves after the 31st.
    auto* balance = t.sheet->findChild<QWidget*>(QStringLiteral("calendarTotal2"));
    ASSERT_TRUE(balance);
    // The total becomes visible only once the layout has run, and a hidden widget would not take
    // the keyboard yet.
    ASSERT_TRUE(test::waitUntil([balance] { return balance->isVisible(); }));
    balance->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(Qt::Key_Tab), grid);
    EXPECT_EQ(grid->focusedCell(), 0);
    EXPECT_EQ(focusedName(), "Fri, March 1, 2024: −€42.50");
    EXPECT_TRUE(cells->focusChild()->state().focused);
    EXPECT_EQ(press(Qt::Key_Tab), grid);
    EXPECT_EQ(focusedName(), "Sat, March 2, 2024: −€120.00");
    EXPECT_EQ(press(Qt::Key_Backtab), grid);
    EXPECT_EQ(grid->focusedCell(), 0);
    EXPECT_NE(press(Qt::Key_Backtab), grid) << "Shift+Tab from the 1st leaves the grid";
    EXPECT_EQ(press(Qt::Key_Tab), grid);
    // Focus is on the 1st (cell 0), so the presses for day 2 to day 31 are thirty and end on cell
    // 30. Each one must stay inside the grid.
    for (int day = 2; day <= 31; ++day)
        ASSERT_EQ(press(Qt::Key_Tab), grid) << day;
    EXPECT_EQ(focusedName(), "Sun, March 31, 2024");
    EXPECT_NE(press(Qt::Key_Tab), grid) << "Tab from the 31st leaves the grid";
    EXPECT_EQ(press(Qt::Key_Backtab), grid);
    EXPECT_EQ(grid->focusedCell(), 30) << "Shift+Tab comes back in at the last day";

    // Left and Right still turn the month while a day has the keyboard.
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(t.sheet->store().month(), 4);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(t.sheet->store().month(), 3);
    EXPECT_TRUE(grid->hasFocus());

    // Space picks the focused day, as a click does.
    while (grid->focusedCell() > 14)
        press(Qt::Key_Backtab);
    QTest::keyClick(grid, Qt::Key_Space);
    t.clock.advance(std::chrono::milliseconds(180));
    EXPECT_EQ(t.picked, QStringList { "2024-03-15" });
}

namespace {

/// March's answer moved to another month of 2024.
CalendarDTO answerFor(int month)
{
    CalendarDTO d = march();
    d.month = month;
    // Only the month part of each key changes; the day is kept, so "2024-03-15" becomes
    // "2024-04-15". March's last filled day is the 26th, so every key is still a real date in any
    // month. The totals stay March's, which means they cannot tell one month from another.
    for (CalendarCellDTO& c : d.cells)
        c.key = QStringLiteral("2024-%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(c.key.right(2));
    return d;
}

/// The cells' names assistive technology is told of while a test listens,
/// each read when it is told.
class HeardRenames {
public:
    HeardRenames()
    {
        s_heard.clear();
        Announcement::setListener(&record);
    }
    ~HeardRenames() { Announcement::setListener(nullptr); }
    HeardRenames(const HeardRenames&) = delete;
    HeardRenames& operator=(const HeardRenames&) = delete;

    static void clear() { s_heard.clear(); }
    /// The last name told of each cell, by its place.
    static const QMap<int, QString>& heard() { return s_heard; }

private:
    static void record(QAccessibleEvent* event)
    {
        if (event->type() != QAccessible::NameChanged || !qobject_cast<CalendarGridView*>(event->object()))
            return;
        // An event about the grid as a whole carries a negative child index and is left out. The
        // name is read now, while the event is delivered, because that is when a screen reader
        // would ask for it.
        if (QAccessibleInterface* cell = event->accessibleInterface(); cell && event->child() >= 0)
            s_heard.insert(event->child(), cell->text(QAccessible::Name));
    }

    static inline QMap<int, QString> s_heard;
};

/// The sheet on March, with the months either side fetched before, so that a
/// step shows its answer at once; the keyboard in the sheet.
void openOnMarchBesideFetchedMonths(SheetEnv& t)
{
    t.sheet->show();
    t.sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.sheet));
    t.replies.answer(0, march());
    // Request 0 is March. One step back asks for February (1), two forward for April (2), and the
    // last step returns to March, whose answer the store still holds. Tests using this helper must
    // count these three requests before their own.
    CalendarStore& store = t.sheet->store();
    store.shift(-1);
    t.replies.answer(1, answerFor(2));
    store.shift(2);
    t.replies.answer(2, answerFor(4));
    store.shift(-1);
    ASSERT_EQ(store.month(), 3);
    ASSERT_TRUE(store.current().has_value());
    // The totals a layout has yet to show.
    ASSERT_TRUE(test::waitUntil([&t] {
        auto* balance = t.sheet->findChild<QWidget*>(QStringLiteral("calendarTotal2"));
        return balance && balance->isVisible();
    }));
}

} // namespace

TEST(CalendarSheet, AStepFromAnywhereKeepsTheKeyboardInPlaceAndEachCellNamedForItsDay)
{
    // The arrows step the period from every control but the view picker,
    // where they move between Month and Year.
    struct Step {
        const char* what;
        const char* from; ///< the control with the keyboard, by object name
        Qt::Key key;
        int month;
        const char* view;
        const char* focusedDay = nullptr; ///< what the 15th cell reads after a step on it
    };
    // The picker rows keep month 3: Right there changes the view to year, and Left on its first
    // segment has nowhere to go, so nothing changes. The 15th reads −€12.00 in April and February
    // alike because answerFor() moves March's figures over unchanged.
    const Step steps[] = {
        { "Next, pressed", "calendarNext", Qt::Key_Space, 4, "month" },
        { "Previous, pressed", "calendarPrevious", Qt::Key_Space, 2, "month" },
        { "Right on a day", "calendarGrid", Qt::Key_Right, 4, "month", "Mon, April 15, 2024: −€12.00" },
        { "Left on a day", "calendarGrid", Qt::Key_Left, 2, "month", "Thu, February 15, 2024: −€12.00" },
        { "Right on Today", "calendarToday", Qt::Key_Right, 4, "month" },
        { "Left on Close", "calendarClose", Qt::Key_Left, 2, "month" },
        { "Right on a total", "calendarTotal1", Qt::Key_Right, 4, "month" },
        { "Left on a total", "calendarTotal0", Qt::Key_Left, 2, "month" },
        { "Right on the view picker", "calendarView", Qt::Key_Right, 3, "year" },
        { "Left on the view picker's first segment", "calendarView", Qt::Key_Left, 3, "month" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const HeardRenames renames;
        SheetEnv t;
        openOnMarchBesideFetchedMonths(t);
        CalendarGridView* grid = t.sheet->grid();
        auto* from = t.sheet->findChild<QWidget*>(QString::fromLatin1(step.from));
        ASSERT_TRUE(from);
        from->setFocus(Qt::TabFocusReason);
        if (from == grid) {
            // Tab focus enters the grid at the 1st, so fourteen more presses end on cell 14, the
            // 15th.
            for (int day = 2; day <= 15; ++day)
                QTest::keyClick(grid, Qt::Key_Tab);
            ASSERT_EQ(grid->focusedCell(), 14);
        }
        const QStringList before = cellNames(grid);
        // Opening the sheet and walking to the day may already have caused renames. They are
        // dropped so that only those of the step itself are judged.
        HeardRenames::clear();

        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(t.sheet->store().month(), step.month);
        EXPECT_EQ(t.sheet->store().view(), QLatin1String(step.view));
        // The keyboard stays on the control, or on the one built in its place.
        EXPECT_TRUE(test::waitUntil([&] {
            QWidget* focused = QApplication::focusWidget();
            return focused && focused->objectName() == QLatin1String(step.from) && focused->isVisible();
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");

        // Every cell whose name changed is told its new one.
        const QStringList after = cellNames(grid);
        // The two lists can differ in length, 31 names against 30 for April, 29 for February or 12
        // for a year, so only places present in both are compared. A cell that kept its name must
        // not be announced either, or a listener would hear needless repeats.
        for (int i = 0; i < std::min(before.size(), after.size()); ++i) {
            if (before.at(i) != after.at(i))
                EXPECT_EQ(HeardRenames::heard().value(i).toStdString(), after.at(i).toStdString()) << "cell " << i;
            else
                EXPECT_FALSE(HeardRenames::heard().contains(i)) << "cell " << i << " kept its name";
        }
        if (step.focusedDay) {
            QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(grid);
            ASSERT_EQ(grid->focusedCell(), 14);
            ASSERT_TRUE(cells->focusChild());
            EXPECT_EQ(cells->focusChild()->text(QAccessible::Name).toStdString(), step.focusedDay);
        }
    }
}

TEST(CalendarSheet, TabReachesTheTotalsBetweenTheViewPickerAndTheGridAlsoAfterAStep)
{
    SheetEnv t;
    openOnMarchBesideFetchedMonths(t);
    // Starts again from the view picker on each call, so the order before and after the step is
    // measured in the same way.
    const auto tabsFromThePicker = [&] {
        QStringList reached;
        t.sheet->findChild<QWidget*>(QStringLiteral("calendarView"))->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        return reached;
    };
    const QStringList order { "calendarTotal0", "calendarTotal1", "calendarTotal2", "calendarGrid" };
    EXPECT_EQ(tabsFromThePicker(), order);
    t.sheet->store().shift(1);
    ASSERT_TRUE(test::waitUntil([&t] {
        auto* balance = t.sheet->findChild<QWidget*>(QStringLiteral("calendarTotal2"));
        return balance && balance->isVisible();
    }));
    EXPECT_EQ(tabsFromThePicker(), order);
}

TEST(CalendarSheet, ATotalAwaitingItsAnswerKeepsTheKeyboardInItsRow)
{
    SheetEnv t;
    t.sheet->show();
    t.sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.sheet));
    t.replies.answer(0, march());
    auto* spending = t.sheet->findChild<QWidget*>(QStringLiteral("calendarTotal1"));
    ASSERT_TRUE(test::waitUntil([spending] { return spending->isVisible(); }));
    spending->setFocus(Qt::TabFocusReason);
    // April has not been fetched here, unlike in the tests that use
    // openOnMarchBesideFetchedMonths(), so the step replaces the focused figure with a dash.
    QTest::keyClick(spending, Qt::Key_Right);
    ASSERT_EQ(t.sheet->totalsTexts(), (QStringList { "—", "—", "—" }));
    auto* totals = t.sheet->findChild<QWidget*>(QStringLiteral("calendarTotals"));
    // With the figure gone, the row itself holds the keyboard, and its name "Totals" gives a
    // listener something to hear. Once April's answer is in, focus goes to the first total, not
    // back to the second one it started from.
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == totals; }));
    EXPECT_EQ(totals->accessibleName(), "Totals");
    t.replies.answer(1, answerFor(4));
    EXPECT_TRUE(test::waitUntil([&] {
        QWidget* focused = QApplication::focusWidget();
        return focused && focused->objectName() == QLatin1String("calendarTotal0") && focused->isVisible();
    }));
}

TEST(CalendarSheet, PagingMonthsShowsEachTotalsFacesAndDeletesNone)
{
    SheetEnv t;
    t.sheet->show();
    t.replies.answer(0, march());
    // Each total's figure and its "—", as they stand once the first answer is in.
    QList<QPointer<QWidget>> faces;
    for (int i = 0; i < 3; ++i) {
        for (const QString& name : { QStringLiteral("calendarTotal%1"), QStringLiteral("calendarTotalAwaited%1") }) {
            faces << t.sheet->findChild<QWidget*>(name.arg(i));
            ASSERT_TRUE(faces.last()) << name.arg(i).toStdString();
        }
    }
    // With shown true, figures must be visible and dashes hidden; with false, the reverse. A
    // deleted face is passed over here and reported by the pointer check at the end.
    const auto figuresShown = [&](bool shown) {
        for (int i = 0; i < faces.size(); ++i) {
            // Even places hold the figures, odd ones their "—".
            if (faces[i] && faces[i]->isVisibleTo(t.sheet) != (shown == (i % 2 == 0)))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(figuresShown(true));

    // On to months not read yet, each "—" until its answer, then back to one read already.
    for (int month : { 4, 5 }) {
        SCOPED_TRACE(month);
        t.sheet->store().shift(1);
        EXPECT_EQ(t.sheet->totalsTexts(), (QStringList { "—", "—", "—" }));
        EXPECT_TRUE(figuresShown(false));
        t.replies.answer(t.replies.count() - 1, answerFor(month));
        ASSERT_TRUE(t.sheet->store().current().has_value());
        EXPECT_TRUE(figuresShown(true));
    }
    t.sheet->store().shift(-1);
    ASSERT_EQ(t.sheet->store().month(), 4);
    // Widgets released with deleteLater() live until their deferred deletion is delivered. Forcing
    // it now makes such a deletion show in the pointers below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(figuresShown(true));
    for (const QPointer<QWidget>& face : faces)
        EXPECT_TRUE(face) << "a total was deleted on the way";
    // Exactly one widget per name also rules out new totals built beside the old ones, which the
    // pointers alone would not reveal.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.sheet->findChildren<QWidget*>(QStringLiteral("calendarTotal%1").arg(i)).size(), 1);
        EXPECT_EQ(t.sheet->findChildren<QWidget*>(QStringLiteral("calendarTotalAwaited%1").arg(i)).size(), 1);
    }
}

TEST(CalendarSheet, TodayFailureAndLiveChanges)
{
    SheetEnv t;
    t.sheet->show();
    t.replies.fail(0);
    EXPECT_TRUE(t.sheet->failureShown());
    // "Today" and "Try Again" are small buttons.
    for (const char* name : { "calendarToday", "calendarRetry" })
        EXPECT_TRUE(pennafor::testing::isSmallControl(t.sheet->findChild<QPushButton*>(name))) << name;
    t.sheet->store().load(true);
    EXPECT_FALSE(t.sheet->failureShown());
    t.replies.answer(1, march());
    // Counting from here makes the next checks relative: news of another group sends no request, a
    // resync of this group sends one, and a changed limit sends none even for this group.
    const auto before = t.replies.count();
    AppNotices::instance().postDomain(DomainBroadcast::resync(QStringLiteral("other")));
    EXPECT_EQ(t.replies.count(), before);
    AppNotices::instance().postDomain(DomainBroadcast::resync(QStringLiteral("g1")));
    EXPECT_EQ(t.replies.count(), before + 1);
    DomainBroadcast limit = DomainBroadcast::resync(QStringLiteral("g1"));
    limit.type = DomainEventType::LimitChanged;
    AppNotices::instance().postDomain(limit);
    EXPECT_EQ(t.replies.count(), before + 1);
    QTest::mouseClick(t.sheet->findChild<QWidget*>("calendarToday"), Qt::LeftButton);
    EXPECT_EQ(t.todays, 1);
    // Today has a callback of its own and does not count as picking a day.
    EXPECT_TRUE(t.picked.isEmpty());
}

TEST(CalendarSheet, ALiveChangeChangesTheTotalsInPlaceTheKeyboardOnOneToldOnlyItsNewName)
{
    SheetEnv t;
    t.sheet->show();
    t.sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.sheet));
    t.replies.answer(0, march());
    // The pointer becomes null if the total is replaced, so the comparison with the focused widget
    // at the end holds only for the very same button.
    QPointer<AmountButton> balance;
    ASSERT_TRUE(test::waitUntil([&] {
        balance = t.sheet->findChild<AmountButton*>(QStringLiteral("calendarTotal2"));
        return balance && balance->isVisible();
    }));
    balance->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(balance);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Balance: ≈ €1,165.50"));
    // Records every focus move in the application. A focus that left the total and came back would
    // end in the right place but still show up in this list.
    QStringList landed;
    const auto watch = QObject::connect(qApp, &QApplication::focusChanged,
        [&](QWidget*, QWidget* now) { landed << (now ? now->objectName() : QStringLiteral("nothing")); });

    // Another member's change, told twice (the store reloads for each), and its answer.
    AppNotices::instance().postDomain(DomainBroadcast::resync(QStringLiteral("g1")));
    AppNotices::instance().postDomain(DomainBroadcast::resync(QStringLiteral("g1")));
    CalendarDTO changed = march();
    changed.outgo = 1300;
    changed.balance = 1100;
    changed.converted = false;
    // Each resync may have sent a request, so all those after the first are answered, whatever
    // their number, and with the same data.
    for (std::size_t i = 1; i < t.replies.count(); ++i)
        t.replies.answer(i, changed);
    QApplication::processEvents();

    EXPECT_TRUE(landed.isEmpty()) << landed.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), balance.data()) << "the same total keeps the keyboard";
    EXPECT_EQ(t.sheet->totalsTexts(), (QStringList { "€2,400.00", "€1,300.00", "€1,100.00" }));
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Balance: €1,100.00"));
    // The list is declared after the environment and so is destroyed before it. Deleting the sheet
    // can still move the focus, and a live connection would then write to a list that is gone.
    QObject::disconnect(watch);
}

TEST(CalendarSheet, HorizontalWheelMovesThePeriod)
{
    SheetEnv t;
    t.sheet->show();
    // Only the pixel delta is set, as a touchpad sends it. Moving 45 to the left goes to the next
    // month, while the same distance vertically must leave the period alone.
    QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(-45, 0), QPoint(), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.sheet->grid(), &wheel);
    EXPECT_EQ(t.sheet->store().month(), 4);
    QWheelEvent vertical(QPointF(100, 100), QPointF(100, 100), QPoint(0, -45), QPoint(), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.sheet->grid(), &vertical);
    EXPECT_EQ(t.sheet->store().month(), 4);
}

TEST(CalendarSheet, ASlidingFrameShowsTheCellsAsTheyAreDrawnAndFollowsANewAnswer)
{
    SheetEnv t;
    t.sheet->show();
    t.replies.answer(0, march());
    CalendarGridView* grid = t.sheet->grid();
    const int slide = 24;
    // Drawn in place, then the same frame moved by the slide, both at full opacity.
    auto still = [grid] {
        grid->setSlide(0);
        return grid->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    auto sliding = [grid, slide] {
        grid->setSlide(slide);
        return grid->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // A frame slid by 24 has its content 24 pixels further right, so the left part of the placed
    // image is matched with the moved one from x = 24, leaving out the strip that slid off the
    // edge. The small tolerance allows for slight rounding in the drawing.
    auto expectSame = [&](const QImage& placed, const QImage& moved, const char* what) {
        const int w = placed.width() - slide;
        EXPECT_LE(
            test::largestDifference(placed.copy(0, 0, w, placed.height()), moved.copy(slide, 0, w, moved.height())), 2)
            << what;
    };
    // The two frames may be drawn in either order, since C++ does not fix the order of arguments.
    // Each lambda sets its own slide first, so the result is the same.
    expectSame(still(), sliding(), "the month");

    t.sheet->store().setView("year");
    const QImage movedBefore = sliding(); // the year's cells before its answer
    t.replies.answer(1, year2024());
    const QImage moved = sliding();
    // The slide stays at 24 across the answer. A clear difference proves that the sliding frame
    // was drawn again and is not a picture kept from before the answer.
    EXPECT_GT(test::largestDifference(movedBefore, moved), 40) << "the answer shows while the grid slides";
    expectSame(still(), moved, "the year");
}

TEST(CalendarScreenshots, MonthAndYearInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    // Dates and amounts follow the locale, so it is fixed for the pictures and set back to the
    // system's after the loop.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        SheetEnv t;
        t.sheet->show();
        t.replies.answer(0, march());
        QApplication::processEvents();
        EXPECT_TRUE(t.sheet->grab().save(shots.dir().filePath("calendar-month-" + suffix + ".png")));
        // A day whose sum is far too long for its cell: shrunk, then cut with "…".
        CalendarDTO huge = march();
        // The fourth cell is March 5. The live tick makes the store ask again, so this answer
        // replaces the one on show without a change of period.
        huge.cells[3].balance = -1.234e25;
        t.sheet->store().realtimeTick();
        t.replies.answer(t.replies.count() - 1, huge);
        QApplication::processEvents();
        EXPECT_TRUE(t.sheet->grab().save(shots.dir().filePath("calendar-month-long-amount-" + suffix + ".png")));
        t.sheet->store().setView("year");
        t.replies.answer(t.replies.count() - 1, year2024());
        QApplication::processEvents();
        EXPECT_TRUE(t.sheet->grab().save(shots.dir().filePath("calendar-year-" + suffix + ".png")));
        t.sheet->store().load(true);
        t.replies.fail(t.replies.count() - 1);
        QApplication::processEvents();
        ASSERT_TRUE(t.sheet->failureShown());
        EXPECT_TRUE(t.sheet->grab().save(shots.dir().filePath("calendar-failure-" + suffix + ".png")));
    }
    QLocale::setDefault(QLocale::system());
}

namespace {

/// The calendar days the app tells assistive technology the keyboard came to
/// while a test listens, each read when it is told.
class HeardDays {
public:
    HeardDays()
    {
        s_heard.clear();
        Announcement::setListener(&record);
    }
    ~HeardDays() { Announcement::setListener(nullptr); }
    HeardDays(const HeardDays&) = delete;
    HeardDays& operator=(const HeardDays&) = delete;

    static void clear() { s_heard.clear(); }
    static const QStringList& heard() { return s_heard; }

private:
    static void record(QAccessibleEvent* event)
    {
        // Only focus events from the grid count. A cell that merely gets a new name, or focus
        // arriving on another control, leaves the list as it is.
        if (event->type() != QAccessible::Focus || !qobject_cast<CalendarGridView*>(event->object()))
            return;
        if (QAccessibleInterface* cell = event->accessibleInterface())
            s_heard << cell->text(QAccessible::Name);
    }

    static inline QStringList s_heard;
};

} // namespace

TEST(CalendarSheet, AStepFromADayTheNextMonthLacksMovesTheKeyboardToItsLastDayAndSaysSo)
{
    SheetEnv t;
    openOnMarchBesideFetchedMonths(t);
    CalendarGridView* grid = t.sheet->grid();
    QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(grid);
    const HeardDays heard;
    // Reached by Tab, day by day, to the 31st.
    t.sheet->findChild<QWidget*>(QStringLiteral("calendarTotal2"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int day = 2; day <= 31; ++day)
        QTest::keyClick(grid, Qt::Key_Tab);
    ASSERT_EQ(grid->focusedCell(), 30);
    // On an empty list the index is -1, for which value() gives an empty string, so the check
    // fails instead of reading outside the list.
    ASSERT_EQ(heard.heard().value(heard.heard().size() - 1), "Sun, March 31, 2024");

    // April has no 31st: the keyboard goes to the 30th, heard once.
    HeardDays::clear();
    QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_EQ(t.sheet->store().month(), 4);
    EXPECT_TRUE(grid->hasFocus());
    // Cell 30 does not exist among April's thirty cells, so the focus is held to the last one, 29.
    // Its name has no amount because the figures stop at the 26th.
    EXPECT_EQ(grid->focusedCell(), 29);
    ASSERT_TRUE(cells->focusChild());
    EXPECT_EQ(cells->focusChild()->text(QAccessible::Name), "Tue, April 30, 2024");
    EXPECT_EQ(heard.heard(), QStringList { "Tue, April 30, 2024" });

    // Back in March it stays on the 30th, whose new day it reads: no move.
    HeardDays::clear();
    // March has a cell 29 too, so the focus has no reason to move and does not jump back to the
    // 31st where it began. The cell's changed day is a rename and not a focus move, so this
    // listener hears nothing.
    QTest::keyClick(grid, Qt::Key_Left);
    ASSERT_EQ(t.sheet->store().month(), 3);
    EXPECT_EQ(grid->focusedCell(), 29);
    EXPECT_EQ(cells->focusChild()->text(QAccessible::Name), "Sat, March 30, 2024");
    EXPECT_TRUE(heard.heard().isEmpty()) << heard.heard().join(" | ").toStdString();
}
