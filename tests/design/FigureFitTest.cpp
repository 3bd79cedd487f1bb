/*
 * Checks that a money figure too wide for its room first shrinks to a least size and only then
 * loses its end to an ellipsis. The cases run against the fitting itself, then against the button
 * and label that use it, where size hints, shown text and the clicked amount are read from the
 * widgets. For the calendar and the donut, the drawn text runs are captured from a render and
 * compared with the whole figure. The last test saves pictures of a donut with an overlong total.
 * Tests that format amounts change the process-wide default locale and set it back at their end.
 */
#include "design/theme/FigureFit.h"
#include "core/ConverterHandoff.h"
#include "core/events/CalendarStore.h"
#include "design/charts/DonutView.h"
#include "design/kit/AmountButton.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Events/CalendarGridView.h"

#include "support/DrawnTexts.h"
#include "support/PendingReplies.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QLocale>

#include <functional>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// One UTF-16 unit, so chopping a single character off a cut text removes the whole ellipsis.
const QChar kFigureCut(0x2026);

/// A figure's room as a share of its width at full size, and what it then shows.
struct FitCase {
    const char* what;
    // The smallest font size allowed, as a share of the full size; 1.0 rules out shrinking.
    qreal leastScale;
    qreal room; ///< of the full width
    bool shrinks;
    bool cut;
};

// With a least scale of 0.7, room for 0.72 of the width is still met by shrinking, while 0.5 needs
// the least size and a cut as well. At a least scale of 1.0, a room of 0.9 goes straight to the
// cut.
const FitCase kFitCases[] = {
    { "room to spare", 0.7, 1.3, false, false },
    { "exactly its width", 0.7, 1.0, false, false },
    { "a little short", 0.7, 0.85, true, false },
    { "at its least size", 0.7, 0.72, true, false },
    { "short even at its least size", 0.7, 0.5, true, true },
    { "a figure that never shrinks, short", 1.0, 0.9, false, true },
};

} // namespace

TEST(FigureFit, ShrinksDownToItsLeastSizeAndOnlyThenCuts)
{
    Screenshots::useAppLook();
    const QFont full = Typography::systemFont(13, QFont::DemiBold);
    const QString text = QString::fromUtf8("−€103,020.95");
    const int whole = FigureFit::width(text, full);
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.what);
        const FigureFit fit(c.leastScale);
        // Truncated to whole pixels, so the room is never wider than the share asked for: a width
        // of 90 at 0.85 gives 76, not 76.5.
        const int room = int(whole * c.room);
        const FigureFit::Shown& shown = fit.shown(text, full, room);
        const qreal size = Typography::pixelSize(shown.font);
        // The 0.01 absorbs floating-point error: at a scale of 0.7 the least size is 9.1, and at
        // 1.0 it is the full 13.
        EXPECT_GE(size, 13 * c.leastScale - 0.01);
        EXPECT_EQ(size < 13 - 0.01, c.shrinks) << size;
        EXPECT_EQ(shown.text != text, c.cut) << shown.text.toStdString();
        if (c.cut) {
            EXPECT_TRUE(shown.text.endsWith(kFigureCut)) << shown.text.toStdString();
            // A cut is allowed only once shrinking is used up, so a cut text has to stand at
            // exactly its least size.
            EXPECT_NEAR(size, 13 * c.leastScale, 0.01) << "cut above its least size";
        }
        // Measured in the shown font, with the ellipsis counted in, since that is what takes up
        // the room.
        EXPECT_LE(FigureFit::width(shown.text, shown.font), room) << "drawn past its room at " << size;
    }
}

TEST(FigureFit, AnAmountAndALabelFitAlike)
{
    // The clickable figure and the plain one share the fitting: each asks for its
    // whole width at its least size, shrinks to it and is cut when given less.
    Screenshots::useAppLook();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QList<ConverterHandoff::Seed> seeds;
    ConverterHandoff::setHandler([&seeds](const ConverterHandoff::Seed& seed) { seeds.append(seed); });
    const QFont full = Typography::systemFont(13, QFont::DemiBold);
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.what);
        AmountButton::Options options { QStringLiteral("EUR"), full, Theme::amountNegative(), false, {}, c.leastScale };
        AmountButton button(-103020.95, options);
        TokenLabel label(button.text(), Theme::label(), full);
        label.setFitting(c.leastScale);
        const int least = FigureFit(c.leastScale).leastWidth(button.text(), full);
        // Subtracting the two hints cancels whatever the button adds around its text. With a text
        // 90 wide, 63 at its least, and 20 around it, the hints are 83 and 110, and both sides
        // come to -27.
        EXPECT_EQ(
            button.minimumSizeHint().width() - button.sizeHint().width(), least - FigureFit::width(button.text(), full))
            << "the button asks for its whole width at its least size";
        EXPECT_EQ(label.minimumSizeHint().width(), least);
        const int room = int(FigureFit::width(button.text(), full) * c.room);
        // The button gets the room plus its own surround, so its text has the same room as the
        // label's.
        button.resize(
            room + button.sizeHint().width() - FigureFit::width(button.text(), full), button.sizeHint().height());
        label.resize(room, label.sizeHint().height());
        for (const auto& [shownText, shownFont] :
            { std::pair(button.shownText(), button.shownFont()), std::pair(label.shownText(), label.shownFont()) }) {
            EXPECT_EQ(shownText != button.text(), c.cut) << shownText.toStdString();
            EXPECT_EQ(Typography::pixelSize(shownFont) < 13 - 0.01, c.shrinks);
        }
        // Cut or not, the click hands over the whole signed amount.
        button.click();
        ASSERT_FALSE(seeds.isEmpty());
        EXPECT_EQ(seeds.last(), (ConverterHandoff::Seed { -103020.95, QStringLiteral("EUR") }));
    }
    // The handler captures the local list by reference, so it must not stay installed once this
    // test returns.
    ConverterHandoff::setHandler({});
    QLocale::setDefault(QLocale::system());
}

TEST(FigureFit, AnAmountThatNeverShrinksKeepsItsSizeAsItsLeast)
{
    Screenshots::useAppLook();
    // The options leave out the least scale, and the expectations below pin the default: no
    // shrinking, hence a minimum equal to the size hint.
    AmountButton button(-42, { QStringLiteral("EUR"), Typography::systemFont(11), Theme::label(), false, {} });
    EXPECT_EQ(button.minimumSizeHint(), button.sizeHint());
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    AmountButton shrinking(-42, { QStringLiteral("EUR"), Typography::systemFont(11), Theme::label(), false, {}, 0.7 });
    EXPECT_LT(shrinking.minimumSizeHint().width(), shrinking.sizeHint().width());
    EXPECT_EQ(shrinking.minimumSizeHint().height(), shrinking.sizeHint().height()) << "its line keeps its height";
}

namespace {

/// A figure as a painted block draws it: the text it shows, its font and the
/// whole text with its full size and its room.
struct PaintedFigure {
    QString whole;
    qreal fullSize = 0;
    int room = 0;
    QString shown;
    QFont font;
};

/// The runs `widget` draws inside `area`, read as one text, with the font of the last.
std::pair<QString, QFont> drawnIn(QWidget& widget, const QRectF& area)
{
    // Rendering into a recording painter gives the texts really drawn, independent of what the
    // widget reports about itself.
    const QList<DrawnText> runs = drawnTexts(widget.size(), [&widget](QPainter& p) { widget.render(&p); });
    QString text;
    QFont font;
    for (const DrawnText& run : runs) {
        // A run counts by where its baseline starts, not by its bounds: one that starts inside and
        // runs past the edge is still taken whole.
        if (!area.contains(run.baselineStart))
            continue;
        text += run.text;
        font = run.font;
    }
    return { text, font };
}

/// A day of March 2024 with `balance`, in the calendar's month view.
PaintedFigure calendarCell(double balance)
{
    PendingReplies<CalendarDTO> replies;
    // A fixed clock keeps the grid independent of the day the test runs.
    CalendarStore store(QStringLiteral("g1"), QStringLiteral("2024-03-15"), replies.fetch(),
        [] { return QDateTime(QDate(2024, 3, 20), QTime(12, 0)); });
    CalendarGridView grid(store);
    grid.resize(grid.sizeHint());
    // Started but not awaited: the load has to have asked before reply 0 can be answered below.
    const QCoro::Task<> loading = store.load();
    CalendarDTO answer;
    answer.view = "month";
    answer.year = 2024;
    answer.month = 3;
    answer.baseCurrencyCode = "EUR";
    CalendarCellDTO cell;
    cell.key = QStringLiteral("2024-03-05");
    cell.balance = balance;
    cell.count = 2;
    answer.cells = { cell };
    replies.answer(0, answer);
    const QRect rect = grid.cellRect(cell.key);
    std::optional<CalendarScale::Fitted> amount;
    for (const auto& [where, shown] : grid.shownCells()) {
        if (shown.key == cell.key)
            amount = shown.amount;
    }
    // With no amount shown for the day, the empty result fails the caller's check on the whole
    // text.
    if (!amount)
        return {};
    // Below the day's number, which stands at the top of the cell.
    const QRectF below = QRectF(rect).adjusted(0, 18, 0, 0);
    const auto [text, font] = drawnIn(grid, below);
    // The whole text and full size come from the grid's data, the shown text and font from its
    // painting, so the test compares two separate sources.
    return { amount->text, amount->fontSize, rect.width() - 8, text, font };
}

/// The donut's centre showing `value`.
PaintedFigure donutCentre(const QString& value)
{
    DonutView donut(
        { { QStringLiteral("a"), QStringLiteral("Food"), 1, Theme::accent() } }, value, QStringLiteral("Total"));
    // Down to just past the centre: the caption stands under it.
    const QRectF above(0, 0, donut.width(), donut.height() / 2.0 + 3);
    // Runs are joined into one text, so a caption inside the area would be read as part of the
    // figure.
    const auto [text, font] = drawnIn(donut, above);
    return { value, 14, 110, text, font };
}

} // namespace

TEST(FigureFit, ACalendarCellsAmountAndTheDonutsCentreShrinkThenEndInAnEllipsis)
{
    // Too long even at their least size, they show their first digits and
    // "…", never digits lost at both ends.
    Screenshots::useAppLook();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* what;
        // Deferred until the loop calls it, after the look and locale are set.
        std::function<PaintedFigure()> paint;
        qreal leastScale;
        bool cut;
    };
    const Case cases[] = {
        { "a calendar day of a few euros", [] { return calendarCell(-42.5); }, 0.8, false },
        { "a calendar day of a sum beyond its cell", [] { return calendarCell(-1.234e25); }, 0.8, true },
        { "the donut's centre, a usual total", [] { return donutCentre(QString::fromUtf8("−€1,234.56")); }, 0.6,
            false },
        { "the donut's centre, a total too long for it",
            [] { return donutCentre(QString::fromUtf8("−€1,234,567,890,123,456.78")); }, 0.6, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PaintedFigure figure = c.paint();
        ASSERT_FALSE(figure.whole.isEmpty());
        // An empty text would pass the width check below without proving anything.
        ASSERT_FALSE(figure.shown.isEmpty());
        const qreal size = Typography::pixelSize(figure.font);
        EXPECT_GE(size, figure.fullSize * c.leastScale - 0.01);
        EXPECT_LE(FigureFit::width(figure.shown, figure.font), figure.room) << figure.shown.toStdString();
        if (c.cut) {
            EXPECT_TRUE(figure.shown.endsWith(kFigureCut)) << figure.shown.toStdString();
            // Without its ellipsis the shown text must be a beginning of the whole one: "−€1,2…"
            // leaves "−€1,2", so digits went only from the end.
            EXPECT_TRUE(figure.whole.startsWith(figure.shown.chopped(1))) << figure.shown.toStdString();
            // Looser than the lower bound above: for the donut, 14 at 0.6 gives 8.4, and sizes up
            // to 8.9 pass.
            EXPECT_NEAR(size, figure.fullSize * c.leastScale, 0.5) << "cut before it shrank";
        } else {
            EXPECT_EQ(figure.shown, figure.whole);
        }
    }
    QLocale::setDefault(QLocale::system());
}

TEST(FigureFit, Screenshots)
{
    // The donut with a total too long for its centre, light and dark.
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        // Set before the page is built, and its suffix keeps the light and dark files apart.
        const QString suffix = Screenshots::use(appearance);
        QWidget page;
        page.setAutoFillBackground(true);
        auto* donut = new DonutView({ { QStringLiteral("a"), QStringLiteral("Food"), 3, Theme::accent() },
                                        { QStringLiteral("b"), QStringLiteral("Travel"), 1, Theme::warning() } },
            QString::fromUtf8("−€1,234,567,890,123,456.78"), QStringLiteral("Total"), &page);
        donut->move(10, 10);
        page.resize(210, 210);
        page.show();
        QApplication::processEvents();
        EXPECT_TRUE(page.grab().save(shots.dir().filePath("donut-long-centre-" + suffix + ".png")));
    }
}
