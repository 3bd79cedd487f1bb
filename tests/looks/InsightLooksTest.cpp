// What the insight screens, charts, budgets, groups, converter, export sheet
// and notifications draw, read off their pixels and geometry: the tone of an
// amount by its report's measure, symbols beside their texts, fonts and
// spacings, chart shapes, and the red of the buttons that cannot be taken back. Each case
// is checked in light and dark, and saved as a picture under
// <build>/tests/screenshots as looks-<name>-<appearance>.png.

#include "core/charts/ChartsStore.h"
#include "core/models/LimitDTO.h"
#include "core/models/reports/IncomeReportDTO.h"
#include "core/models/reports/PatternsReportDTO.h"
#include "core/models/reports/TagsReportDTO.h"
#include "design/charts/DonutView.h"
#include "design/charts/StatTile.h"
#include "design/kit/AmountButton.h"
#include "design/kit/DestructiveButton.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Budgets/LimitCard.h"
#include "features/Charts/BarChart.h"
#include "features/Charts/CashflowSection.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/HeatmapCalendar.h"
#include "features/Charts/LowerSections.h"
#include "features/Charts/TagDrilldown.h"
#include "features/Charts/TopEventsList.h"
#include "features/Converter/ConverterModel.h"
#include "features/Converter/ConverterView.h"
#include "features/Groups/GroupsView.h"
#include "features/Groups/InviteSheet.h"
#include "features/Notifications/NotificationRowDelegate.h"
#include "features/Notifications/NotificationsModel.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Settings/AccountPane.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"
#include "support/SmallControl.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace pennafor::insightlooks {
namespace {

using testing::FeatureEnv;
using testing::kLightAndDark;
using testing::Screenshots;

/// `colour` as it lands on `background`.
QColor composited(const QColor& colour, const QColor& background)
{
    // Plain source-over blending onto an opaque background. The result has no alpha of its own, so
    // it can be compared with pixels of a grabbed picture, which have none either. Black at alpha
    // 0.25 over white gives 0 * 0.25 + 1 * 0.75, a grey of about 191.
    const qreal a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + background.redF() * (1 - a)),
        float(colour.greenF() * a + background.greenF() * (1 - a)),
        float(colour.blueF() * a + background.blueF() * (1 - a)));
}

// The largest difference in a single channel, not a sum or a Euclidean length: (200, 40, 40) and
// (180, 40, 90) are 50 apart. The thresholds of 24 and 40 used in these tests are in this unit.
int channelDistance(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

/// What a widget shows: its picture, the colour it is drawn on (the most
/// common one) and its ink, the pixel furthest from that background, which is
/// where a stroke is drawn at full strength.
struct Drawn {
    QImage image;
    QColor background;
    QColor ink;
    // Pixels more than 24 away from the background, so faint anti-aliasing is left out. Zero means
    // that nothing noticeable was drawn.
    int inkPixels = 0;
};

// Takes the picture of `widget` and its children alone, not of what lies behind or beside them.
// The background is found by counting, so the widget must have more pixels of plain background
// than of any one other colour.
Drawn drawn(QWidget* widget)
{
    // Pending layout, palette and paint events must be handled first, or the picture could show
    // the state before the last resize or change of appearance.
    QApplication::processEvents();
    Drawn d;
    d.image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    d.background = QColor(test::mostCommon(test::pixelCounts(d.image, d.image.rect())));
    // Below any real distance, so the first pixel sets the ink. A blank widget then ends with an
    // ink equal to its background and no ink pixels, rather than with an invalid colour.
    int furthest = -1;
    for (int y = 0; y < d.image.height(); ++y) {
        for (int x = 0; x < d.image.width(); ++x) {
            const QColor pixel(d.image.pixel(x, y));
            const int distance = channelDistance(pixel, d.background);
            if (distance > 24)
                ++d.inkPixels;
            // The strict comparison keeps the first of several equally distant pixels, counted row
            // by row from the top.
            if (distance > furthest) {
                furthest = distance;
                d.ink = pixel;
            }
        }
    }
    return d;
}

/// Whether `d` shows strokes of `token` on its background: pixels on the way
/// from the background to the token's colour, at least half of the way
/// (anti-aliased edges and thin strokes never reach all of it).
::testing::AssertionResult inkIs(const Drawn& d, const ThemeColor& token, const QWidget* widget)
{
    // The token is resolved for the widget now, so it takes the appearance in force at the call. A
    // translucent token is blended with the background that was measured, since that is the colour
    // its full strokes have in the picture.
    const QColor expected = composited(token.resolve(widget), d.background);
    const std::array<qreal, 3> bg { qreal(d.background.red()), qreal(d.background.green()),
        qreal(d.background.blue()) };
    // The straight line in RGB from the background to the token. Anti-aliasing mixes the two, so
    // every partly covered pixel of a stroke lies close to this line.
    const std::array<qreal, 3> span { expected.red() - bg[0], expected.green() - bg[1], expected.blue() - bg[2] };
    // The squared length, which is what the projection below divides by.
    const qreal length = span[0] * span[0] + span[1] * span[1] + span[2] * span[2];
    // 400 is a length of 20. With less than that the direction of the line would be mostly
    // rounding error, and a token equal to the background would lead to a division by zero.
    if (length < 400)
        return ::testing::AssertionFailure() << "the token hardly differs from the background";
    int strokes = 0;
    qreal strongest = 0;
    for (int y = 0; y < d.image.height(); ++y) {
        for (int x = 0; x < d.image.width(); ++x) {
            const QColor pixel(d.image.pixel(x, y));
            const std::array<qreal, 3> p { pixel.red() - bg[0], pixel.green() - bg[1], pixel.blue() - bg[2] };
            // How far along the line the pixel lies: 0 at the background, 1 at the token. With a
            // white background and a black token, a grey of 127 has p = -128 and span = -255 in
            // each channel, so t is about 0.5.
            const qreal t = (p[0] * span[0] + p[1] * span[1] + p[2] * span[2]) / length;
            // How far the pixel strays from the line, in its worst channel. For a red token on
            // white, pure blue also projects to t = 0.5, but its red channel is 255 off the line.
            qreal off = 0;
            for (int i = 0; i < 3; ++i)
                off = std::max(off, std::abs(p[i] - t * span[i]));
            // Ink of another hue is passed over rather than failed, so a widget may hold more than
            // one colour. The 14 leaves room for rounding and for blending that is not quite
            // linear.
            if (off > 14)
                continue;
            // Recorded before the half-way test, and allowed to go beyond 1. With a token of grey
            // 150 on white, a black pixel gives 255 / 105, about 2.4, which shows that a stronger
            // colour was used and exceeds the limit of 1.2 below.
            strongest = std::max(strongest, t);
            if (t >= 0.5)
                ++strokes;
        }
    }
    // Strokes of the token, and none of a stronger colour of the same hue (a
    // label where a quieter one belongs).
    if (strokes >= 6 && strongest <= 1.2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << strokes << " pixels of " << expected.name().toStdString() << " (strongest "
                                         << strongest << "); the most distant ink is " << d.ink.name().toStdString();
}

/// A font's size in the design's unit, logical pixels.
qreal designSize(const QFont& font)
{
    // QFont holds a size in pixels or in points, and reports -1 for the one that was not set.
    // Pixels are returned as they are; points are converted at 96 to the inch, so 9 points come
    // out as 12.
    return font.pixelSize() > 0 && font.pointSizeF() <= 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}

void save(QWidget* widget, const QString& name, const QString& appearance)
{
    QApplication::processEvents();
    // Saving a pixmap does not create directories, so the folder must exist by now. A picture that
    // cannot be written fails the test but lets it go on.
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    EXPECT_TRUE(widget->grab().save(dir.filePath(QStringLiteral("looks-%1-%2.png").arg(name, appearance))));
}

// T has to be named at the call: a lambda converts to the std::function, but the compiler cannot
// deduce T from it. Returns null when nothing matches, so callers assert on the result before they
// use it.
template <class T>
T* visibleChild(QWidget* root, const std::function<bool(T*)>& match)
{
    for (T* child : root->findChildren<T*>()) {
        // Visibility is judged relative to `root`: a child in a hidden branch is skipped, while
        // one that would show together with the root counts even if the root itself is not on
        // screen.
        if (child->isVisibleTo(root) && match(child))
            return child;
    }
    return nullptr;
}

// The widget's rectangle in the coordinates of `root`, which must be one of its ancestors. As with
// any QRect, right() and bottom() name the last pixel inside, one less than left + width or top +
// height; the gap sums in the tests allow for that.
QRect within(QWidget* widget, QWidget* root)
{
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

/// The signed-in service of the feature tests, with the app's look on.
class InsightLooks : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so that the widgets of each test are created
    // with the look already in place.
    static void SetUpTestSuite() { Screenshots::useAppLook(); }
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test runs on without
        // its screenshot set-up.
        ASSERT_TRUE(shots.prepare());
        // Each test starts in light, and the loops over both appearances return to it, so widgets
        // are built in the same appearance whatever ran before.
        Screenshots::use(Appearance::Light);
    }

    Screenshots shots;
};

// ---- tones

QByteArray eventGroupsPage(ReportMeasure measure, double total)
{
    // The measure as the reply spells it; whatever is neither income nor balance becomes outgo.
    const char* name = measure == ReportMeasure::Income ? "income"
        : measure == ReportMeasure::Balance             ? "balance"
                                                        : "outgo";
    // A page with a single group. Just the measure and the group's own total vary; the page's
    // totals stay at 1, so an amount taken from them by mistake would not match the expected one.
    return QByteArray(R"({"totalCount":1,"totalAmountBase":1,"netAmountBase":1,"baseCurrencyCode":"EUR","measure":")")
        + name + R"(","items":[{"subject":"Corner Cafe","eventCount":2,"totalAmountBase":)" + QByteArray::number(total)
        + R"(,"percentage":100}]})";
}

// Each case builds one section around one amount, reads the number its button holds, then reads
// the button's colour off its pixels in both appearances.
TEST_F(InsightLooks, AmountsTakeTheToneOfTheirMeasure)
{
    enum class Tone { Negative, Positive };
    struct Case {
        const char* section;
        ReportMeasure measure;
        double total;
        // The amount the button must hold, which can differ in sign from the report's total: an
        // outgo total of 12.5 is shown as -12.5, while income and balance totals keep their sign.
        double shown;
        Tone tone;
    };
    // The tone does not simply follow the sign. Outgo is negative even at 0, income is positive
    // even at -5, and balance alone goes by its sign, with 0 counted as positive. The zero and the
    // -5 rows would catch a section that picked its tone from the number.
    const Case cases[] = {
        { "by-events", ReportMeasure::Outgo, 12.5, -12.5, Tone::Negative },
        { "by-events", ReportMeasure::Outgo, 0, 0, Tone::Negative },
        { "by-events", ReportMeasure::Income, 40, 40, Tone::Positive },
        { "by-events", ReportMeasure::Income, -5, -5, Tone::Positive }, // a refund the server nets in
        { "by-events", ReportMeasure::Income, 0, 0, Tone::Positive },
        { "by-events", ReportMeasure::Balance, -3, -3, Tone::Negative },
        { "by-events", ReportMeasure::Balance, 3, 3, Tone::Positive },
        { "by-events", ReportMeasure::Balance, 0, 0, Tone::Positive },
        { "biggest-day", ReportMeasure::Outgo, 250, -250, Tone::Negative },
        { "biggest-day", ReportMeasure::Outgo, 0, 0, Tone::Negative },
        { "biggest-day", ReportMeasure::Income, 0, 0, Tone::Positive },
        { "biggest-day", ReportMeasure::Balance, -7, -7, Tone::Negative },
        { "biggest-day", ReportMeasure::Balance, 0, 0, Tone::Positive },
    };
    FeatureEnv env;
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, measure %2, total %3")
                         .arg(QLatin1String(c.section))
                         .arg(int(c.measure))
                         .arg(c.total)
                         .toStdString());
        std::unique_ptr<QWidget> section;
        std::unique_ptr<ChartsStore> store;
        if (QLatin1String(c.section) == QLatin1String("by-events")) {
            // The reply has to be in place before the load below asks for it. The same route is
            // overwritten by each case that uses the store.
            env.service.routes["GET /groups/g1/reporting/events/grouped"]
                = testing::json(200, eventGroupsPage(c.measure, c.total));
            store = std::make_unique<ChartsStore>(APIClient::shared());
            ChartsStore::Params params { QStringLiteral("g1"), QStringLiteral("2025-01-01"),
                QStringLiteral("2025-01-31"), std::nullopt, {}, ChartsStore::Params::Mode::Full, c.measure };
            store->setParams(params);
            // The load is awaited and its result asserted before the section is built, so the
            // section has the groups from the start and no later reply can change it while it is
            // being measured.
            test::awaitVoid(store->loadAll(params));
            ASSERT_TRUE(store->eventGroups().has_value());
            section = std::make_unique<EventsSection>(*store, EventsSection::OpenEvent {}, nullptr);
        } else {
            // This section takes its report directly, so no request is involved. The report is
            // filled just enough for the tile under test.
            PatternsReportDTO patterns;
            patterns.biggestSingleDay = BiggestDayInsight { QStringLiteral("2025-01-03"), c.total, 2 };
            patterns.totalDays = 31;
            patterns.baseCurrencyCode = QStringLiteral("EUR");
            patterns.measure = c.measure;
            section = std::make_unique<PatternsSection>(patterns, false);
        }
        section->resize(620, section->sizeHint().height());
        section->show();
        // The widget searched for the amount. For the biggest day it is narrowed to the tile with
        // that label, so an amount in another tile cannot be picked by mistake.
        QWidget* host = section.get();
        if (QLatin1String(c.section) == QLatin1String("biggest-day")) {
            host = visibleChild<StatTile>(
                section.get(), [](StatTile* tile) { return tile->data().label == QLatin1String("Biggest day"); });
            ASSERT_TRUE(host);
        }
        auto* amount = visibleChild<AmountButton>(host, [](AmountButton*) { return true; });
        ASSERT_TRUE(amount);
        // Its focus line is drawn in the accent, the positive tone's green: kept out of the picture.
        amount->setFocusPolicy(Qt::NoFocus);
        // The policy keeps focus from arriving by click or Tab; focus the button may already hold
        // has to be dropped separately.
        amount->clearFocus();
        // Compared exactly, but -0.0 equals 0 here. A negated zero total would pass this line,
        // which is why the next check reads the formatted text for a minus sign.
        EXPECT_EQ(amount->amount(), c.shown);
        EXPECT_FALSE(AmountButton::labelText(amount->amount(), QStringLiteral("EUR"), false, {}).startsWith(u'-')
            && c.shown == 0)
            << "zero is shown without a sign";
        // Kept as a token, not as a colour: inkIs resolves it after each change of appearance, so
        // one reference serves for light and dark.
        const ThemeColor& tone = c.tone == Tone::Negative ? Theme::amountNegative() : Theme::amountPositive();
        for (Appearance appearance : kLightAndDark) {
            // Changes the appearance and returns its name, used in the picture's file name and in
            // failure messages. It must come before the grab.
            const QString suffix = Screenshots::use(appearance);
            EXPECT_TRUE(inkIs(drawn(amount), tone, amount)) << suffix.toStdString();
            if (shot < 2 && c.total != 0)
                save(section.get(), QStringLiteral("tone-%1").arg(QLatin1String(c.section)), suffix);
        }
        if (c.total != 0)
            ++shot;
        // The next case builds its section in light again, as the first one did.
        Screenshots::use(Appearance::Light);
    }
}

// ---- symbols beside their texts

struct SymbolCase {
    // Also the name of the saved picture, so it must be unique among the cases.
    const char* name;
    /// Builds and shows the screen; returns its top widget.
    std::function<std::unique_ptr<QWidget>(FeatureEnv&)> make;
    const char* symbol;
    const char* text;
    // The function that returns the token, called at the time of the check. The symbol and its
    // text must both be drawn in it.
    const ThemeColor& (*tone)();
};

TEST_F(InsightLooks, SymbolsStandBesideTheirTexts)
{
    const SymbolCase cases[] = {
        { "invite-address-warning",
            [](FeatureEnv& env) -> std::unique_ptr<QWidget> {
                // The session belongs to the environment that is passed in, so the sheet must not
                // outlive it.
                auto sheet = std::make_unique<InviteSheet>(env.session(), [] {});
                sheet->show();
                // The domain has no dot, which is expected to bring up the warning. The text is
                // set on the field of a sheet that is already shown, as when someone types it.
                sheet->emailField()->setText(QStringLiteral("ann@example"));
                return sheet;
            },
            "exclamationmark.circle", "That doesn't look like an email address.", &Theme::amountNegative },
        { "export-no-groups",
            [](FeatureEnv& env) -> std::unique_ptr<QWidget> {
                // Set before the sheet exists, so its request for the groups meets the error. A
                // failed request must still end with the groups counted as loaded, and the sheet
                // must then show the no-groups text.
                env.service.routes["GET /users/me/export/groups"] = testing::json(500, R"({"message":"down"})");
                auto sheet = std::make_unique<DataExportSheet>(APIClient::shared());
                sheet->show();
                // EXPECT rather than ASSERT: the fatal form returns from a void function, and this
                // lambda returns a widget.
                EXPECT_TRUE(test::waitUntil([&] { return sheet->model()->groupsLoaded(); }));
                return sheet;
            },
            "lock", "No exportable groups — export is a contributor privilege.", &Theme::secondaryLabel },
    };
    for (const SymbolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh environment for each case, declared before the screen so that it is destroyed
        // after it. Swapping the two lines would leave the screen with a session that is already
        // gone.
        FeatureEnv env;
        std::unique_ptr<QWidget> screen = c.make(env);
        QApplication::processEvents();
        // Matched by name and by visibility, so a symbol that exists but is hidden does not count
        // as shown.
        auto* symbol = visibleChild<SymbolView>(
            screen.get(), [&](SymbolView* s) { return s->name() == QLatin1String(c.symbol); });
        ASSERT_TRUE(symbol) << "no " << c.symbol << " symbol shown";
        auto* label
            = visibleChild<QLabel>(screen.get(), [&](QLabel* l) { return l->text() == QString::fromUtf8(c.text); });
        ASSERT_TRUE(label);
        // Before the text, on its first line.
        const QRect mark = within(symbol, screen.get());
        // Both rectangles are taken in the screen's coordinates, since the symbol and the label
        // need not share a parent.
        const QRect words = within(label, screen.get());
        EXPECT_LT(mark.right(), words.left());
        // right() is the symbol's last pixel, so the difference is one more than the free space: a
        // symbol ending at 13 and a text starting at 20 give 7, with 6 pixels between them.
        EXPECT_LE(words.left() - mark.right(), 10);
        // Compared with the middle of the first line, not of the whole label, which would be too
        // low once the text wraps. With the label's top at 100 and a line height of 15, the
        // symbol's centre must lie between 103 and 111.
        EXPECT_LT(std::abs(mark.center().y() - (words.top() + label->fontMetrics().height() / 2)), 5);
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            const Drawn d = drawn(symbol);
            // Tells a symbol that was not drawn at all apart from one in the wrong colour, which
            // the next line reports.
            EXPECT_GT(d.inkPixels, 12) << "the symbol is not drawn";
            EXPECT_TRUE(inkIs(d, c.tone(), symbol)) << suffix.toStdString();
            EXPECT_TRUE(inkIs(drawn(label), c.tone(), label)) << suffix.toStdString();
            save(screen.get(), QString::fromLatin1(c.name), suffix);
        }
        Screenshots::use(Appearance::Light);
    }
}

// ---- fonts, sizes and colours

LimitDTO individualBudget()
{
    // The figures agree with each other: 120 of 300 is 40 per cent, below the trigger of 80. The
    // budget carries no currency; the card gets that from its context. The individual scope is
    // what should bring up the person symbol the font test looks for.
    LimitDTO limit;
    limit.id = QStringLiteral("l1");
    limit.name = QStringLiteral("Eating out");
    limit.type = QStringLiteral("monthly");
    limit.scope = QStringLiteral("individual");
    limit.amountLimit = 300;
    limit.triggerPercentage = 80;
    limit.currentSpending = 120;
    limit.currentPercentage = 40;
    limit.periodStart = QStringLiteral("2026-03-01");
    limit.periodEnd = QStringLiteral("2026-03-31");
    return limit;
}

QList<TopEventDTO> topEvents(int count)
{
    QList<TopEventDTO> events;
    for (int i = 0; i < count; ++i) {
        TopEventDTO e;
        e.id = QStringLiteral("e%1").arg(i);
        e.subject = QStringLiteral("Shop %1").arg(i);
        e.currencyCode = QStringLiteral("EUR");
        // Sorted from the largest to the smallest: with 15 events the amounts run from -150 in
        // steps of 10 to -10. The base amount equals the amount because both are in euros.
        e.amount = e.baseAmount = -10.0 * (count - i);
        // The remainder keeps the day within 1 to 28 for any count, and the padding gives two
        // digits: i = 0 becomes 2025-01-01, and i = 28 starts there again.
        e.forDate = QStringLiteral("2025-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        events.append(e);
    }
    return events;
}

// Builds a budget card, a list of events and the converter with its picker open, then compares
// fonts, sizes and ink from one table. The picker's row layout and the centring of the load button
// are measured separately afterwards.
TEST_F(InsightLooks, FontsSizesAndColoursAsDrawn)
{
    FeatureEnv env;
    // USD is not among these currencies and appears just in the rates, yet the picker is expected
    // to offer it. The Swiss description is long on purpose, to test how a row cuts it.
    env.service.routes["GET /currencies"] = testing::json(200,
        R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2},)"
        R"({"id":"c2","code":"JPY","description":"Japanese Yen","decimalDigits":0},)"
        R"({"id":"c3","code":"CHF","description":"Swiss Franc with a name long enough to be cut","decimalDigits":2}])");
    env.service.routes["GET /currencies/currentRates"] = testing::json(200,
        R"({"fetchedOn":"2026-03-01T10:00:00Z","rates":[{"currencyCode":"USD","rateToUsd":1},)"
        R"({"currencyCode":"EUR","rateToUsd":0.9},{"currencyCode":"JPY","rateToUsd":150},)"
        R"({"currencyCode":"CHF","rateToUsd":0.88}]})");
    // Awaited before the converter is built, so that the session already knows the currencies and
    // their descriptions.
    test::awaitVoid(env.session().loadCurrencies());

    // The date is fixed inside the budget's period, so what the card shows does not depend on the
    // day the test is run.
    LimitCard card(individualBudget(), LimitCard::Context { QStringLiteral("EUR"), {}, {}, QDate(2026, 3, 10) });
    card.resize(320, card.sizeHint().height());
    card.show();

    TopEventsList list(topEvents(15), QStringLiteral("EUR"), std::nullopt, {}, nullptr, {});
    list.resize(520, list.sizeHint().height());
    list.show();
    QApplication::processEvents();
    // Found by object name. The fifteen events are there to make the list offer this button, and
    // the next line stops the test if it does not.
    auto* loadMore = list.findChild<QPushButton*>(QStringLiteral("loadMore"));
    ASSERT_TRUE(loadMore);

    // Last, so that no window opened after it closes the picker.
    ConverterView converter(&env.session(), &env.navigator, APIClient::shared());
    converter.show();
    // Waits for the end of loading, whether it succeeded or failed; a failure would show in the
    // count of picker rows below.
    ASSERT_TRUE(test::waitUntil([&] { return converter.model()->phase() != ConverterModel::Phase::Loading; }));
    // Opened through the model, not by a click. The view has to handle its events before the
    // picker and its rows can be asked for.
    converter.model()->setAddPickerShown(true);
    QApplication::processEvents();
    ASSERT_TRUE(converter.picker());
    const QList<QAbstractButton*> rows = converter.pickerRows();
    ASSERT_EQ(rows.size(), 3); // CHF, JPY and USD, by code
    // The rows are sorted by code, so the first is the one with the long description.
    QAbstractButton* chf = rows.first();
    EXPECT_EQ(chf->property("currencyCode").toString(), "CHF");

    struct Case {
        const char* what;
        QWidget* widget;
        qreal pointSize; ///< 0: not a text
        QFont::Weight weight;
        QSize size; ///< empty: any
        const ThemeColor* ink; ///< null: not checked
    };
    // The widgets are looked up while the table is built, which needs the picker open. A lookup
    // that finds nothing leaves a null pointer, caught by the assertion at the top of the loop.
    const Case cases[] = {
        { "converter source badge", converter.findChild<QWidget*>(QStringLiteral("sourceBadge")), 8, QFont::DemiBold,
            {}, &Theme::tertiaryLabel() },
        { "picker row code", chf->findChild<QLabel*>(QStringLiteral("pickCode")), 12, QFont::DemiBold, {},
            &Theme::label() },
        { "picker row description", chf->findChild<QLabel*>(QStringLiteral("pickDescription")), 11, QFont::Normal, {},
            &Theme::tertiaryLabel() },
        { "budget person symbol", visibleChild<SymbolView>(&card, [](SymbolView* s) { return s->name() == "person"; }),
            0, QFont::Normal, QSize(9, 9), &Theme::tertiaryLabel() },
        { "top events load more", loadMore, 11.5, QFont::Normal, {}, &Theme::secondaryLabel() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.widget);
        EXPECT_TRUE(c.widget->isVisible());
        if (c.pointSize > 0) {
            // A size such as 11.5 cannot be held as a whole number of pixels, so it has to be set
            // in points: 8.625 points times 96 / 72 gives 11.5.
            EXPECT_DOUBLE_EQ(designSize(c.widget->font()), c.pointSize);
            EXPECT_EQ(c.widget->font().weight(), c.weight);
        }
        // The default QSize is -1 by -1, which counts as empty, so cases that leave it out accept
        // any size.
        if (!c.size.isEmpty()) {
            EXPECT_EQ(c.widget->size(), c.size);
        }
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            if (c.ink) {
                EXPECT_TRUE(inkIs(drawn(c.widget), *c.ink, c.widget)) << suffix.toStdString();
            }
        }
        Screenshots::use(Appearance::Light);
    }

    // A picker row: the code in a column 42 wide, the description after it on
    // one line, cut when long; the whole row takes the click.
    auto* code = chf->findChild<QLabel*>(QStringLiteral("pickCode"));
    auto* description = chf->findChild<QLabel*>(QStringLiteral("pickDescription"));
    // A fixed width lets the descriptions of all rows start at the same place, whatever the width
    // of their codes.
    EXPECT_EQ(code->width(), 42);
    EXPECT_GT(description->x(), code->geometry().right());
    // Two pixels of slack still rule out a second line: with a line height of 14 the label may be
    // 16 high, while two lines would need 28.
    EXPECT_LE(description->height(), description->fontMetrics().height() + 2);
    EXPECT_LE(within(description, chf).right(), chf->width());
    auto* scroller = converter.picker()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroller);
    EXPECT_LE(chf->width(), scroller->viewport()->width()) << "the rows run under the scroll bar";
    // Just the beginning is compared, because the label may hold the shortened text with an
    // ellipsis.
    EXPECT_TRUE(description->text().startsWith(QStringLiteral("Swiss Franc")));
    // The load button spans the list, its label centred.
    EXPECT_EQ(loadMore->width(), list.width());
    const Drawn button = drawn(loadMore);
    // The two ends start crossed over, so the first ink pixel sets them both and later ones move
    // them apart. That there is ink at all was established by the table above.
    int left = button.image.width();
    int right = 0;
    for (int y = 0; y < button.image.height(); ++y)
        for (int x = 0; x < button.image.width(); ++x)
            if (channelDistance(QColor(button.image.pixel(x, y)), button.background) > 24) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Compares the middle of the ink with the middle of the button: ink from 225 to 297 in a
    // picture 520 wide has its middle at 261, 1 away from 260.
    EXPECT_LT(std::abs((left + right) / 2 - button.image.width() / 2), 6);

    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        save(converter.picker(), QStringLiteral("converter-picker"), suffix);
        save(&converter, QStringLiteral("converter"), suffix);
        save(&card, QStringLiteral("budget-card"), suffix);
        save(&list, QStringLiteral("top-events"), suffix);
    }
    Screenshots::use(Appearance::Light);
    // The picker is closed, and the view given its turn to react, while the converter and the
    // environment still exist, rather than leaving it open when they are destroyed.
    converter.model()->setAddPickerShown(false);
    QApplication::processEvents();
}

// ---- spacings

TEST_F(InsightLooks, SpacingsAsDrawn)
{
    // A budget card keeps 8 inside its box.
    LimitCard card(individualBudget(), LimitCard::Context { QStringLiteral("EUR"), {}, {}, QDate(2026, 3, 10) });
    card.resize(320, card.sizeHint().height());
    card.show();

    // A tag's top events in short form, 2 apart.
    TagsReportDTO report;
    // Three events, so there are two gaps between rows to measure.
    report.tagId = QStringLiteral("t1");
    report.tagName = QStringLiteral("Food");
    report.total = 90;
    report.eventCount = 3;
    report.baseCurrencyCode = QStringLiteral("EUR");
    for (int i = 0; i < 3; ++i)
        report.topTransactions.append({ QStringLiteral("e%1").arg(i), QStringLiteral("Market %1").arg(i),
            QStringLiteral("2025-01-0%1").arg(i + 1), -30.0 + i });
    TagDrilldown drilldown({ report, std::nullopt, false, {}, QStringLiteral("2025-01-01"),
                               QStringLiteral("2025-01-31"), nullptr, nullptr },
        {});
    drilldown.resize(900, drilldown.sizeHint().height());
    drilldown.show();
    // The two actions are singled out by their text, since the drill-down may hold other buttons
    // that are not meant to be small.
    for (const QPushButton* button : drilldown.findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Open full view") || button->text() == QLatin1String("Export PDF")) {
            EXPECT_TRUE(pennafor::testing::isSmallControl(button));
        }
    }

    // The income card: sources 4 below the tiles' block, the months 6 below the sources.
    IncomeReportDTO income;
    // The figures fit together: 2800 and 400 add up to 3200, of which they are 87.5 and 12.5 per
    // cent, and 3200 over the 1 + 2 events is 1066.67. The flag marks January as the current
    // month.
    income.totalIncome = 3200;
    income.avgPerEvent = 1066.67;
    income.savingsRatePercent = 18.75;
    income.baseCurrencyCode = QStringLiteral("EUR");
    income.sources = { { QStringLiteral("Salary"), 1, 2800, 87.5 }, { QStringLiteral("Refund"), 2, 400, 12.5 } };
    income.monthOverMonth = { { QStringLiteral("Dec"), 3100, false }, { QStringLiteral("Jan"), 3200, true } };
    IncomeSection incomeCard(income, false);
    incomeCard.resize(420, incomeCard.sizeHint().height());
    incomeCard.show();
    // The layouts must have run before the positions below are read; until then the children may
    // still have their initial geometry.
    QApplication::processEvents();

    // Taken as the topmost and leftmost content of the card, so its offset from the card's corner
    // is the inset.
    auto* name = visibleChild<QLabel>(&card, [](QLabel* l) { return l->text() == QLatin1String("Eating out"); });
    ASSERT_TRUE(name);
    QList<QWidget*> transactions;
    for (QWidget* row : drilldown.findChildren<QWidget*>(QStringLiteral("topTransaction")))
        transactions.append(row);
    // findChildren follows the order of the object tree, which need not be the order on screen, so
    // the rows are sorted from top to bottom before the gaps are taken.
    std::sort(transactions.begin(), transactions.end(),
        [&](QWidget* a, QWidget* b) { return within(a, &drilldown).top() < within(b, &drilldown).top(); });
    ASSERT_EQ(transactions.size(), 3);
    auto* sources = incomeCard.findChild<QWidget*>(QStringLiteral("incomeSources"));
    auto* months = incomeCard.findChild<QWidget*>(QStringLiteral("incomeMonths"));
    ASSERT_TRUE(sources && months);
    // The first item of the container's layout. Its y is relative to the container, so it is the
    // space above it. The first item has to be a widget: for a spacer or a nested layout the
    // pointer would be null.
    QWidget* firstSource = sources->layout()->itemAt(0)->widget();
    QWidget* chart = months->layout()->itemAt(0)->widget();

    // A notification row: 2 above and below its text inside the list's own 4.
    QStandardItemModel model(1, 1);
    // The delegate is asked directly, without a view: one item with the text, time and symbol
    // roles is all it is given.
    const QModelIndex row = model.index(0, 0);
    model.setData(row, QStringLiteral("Ann added “Coffee” to Food"), Qt::DisplayRole);
    model.setData(row, QStringLiteral("5 minutes ago"), NotificationsModel::TimeRole);
    model.setData(row, QStringLiteral("tag"), NotificationsModel::SymbolRole);
    NotificationRowDelegate delegate;
    QStyleOptionViewItem option;
    // The height of 100 is just room to offer; the row's height comes from the size hint.
    option.rect = QRect(0, 0, 480, 100);
    const int rowHeight = delegate.sizeHint(option, row).height();
    // The title line at size 12, one pixel between the lines, and the time line at size 10. With
    // line spacings of 15 and 12 this is 28, and a row of 40 then leaves (40 - 28) / 2 = 6 above
    // and below, the 4 and the 2 together.
    const int textBlock = QFontMetrics(Typography::systemFont(12)).lineSpacing() + 1
        + QFontMetrics(Typography::systemFont(10)).lineSpacing();

    struct Case {
        const char* what;
        int measured;
        int expected;
    };
    // The extra -1 in the row gaps is due to bottom() being the last pixel inside: a row from 100
    // with height 20 has bottom 119, and with the next one starting at 122 the gap is 122 - 119 -
    // 1 = 2.
    const Case cases[] = {
        { "budget card inset, left", within(name, &card).left(), 8 },
        { "budget card inset, top", within(name, &card).top(), 8 },
        { "top events, between rows 1 and 2",
            within(transactions[1], &drilldown).top() - within(transactions[0], &drilldown).bottom() - 1, 2 },
        { "top events, between rows 2 and 3",
            within(transactions[2], &drilldown).top() - within(transactions[1], &drilldown).bottom() - 1, 2 },
        { "income sources, above the first", firstSource->y(), 4 },
        { "income months, above the chart", chart->y(), 6 },
        { "notification row, above and below its text", (rowHeight - textBlock) / 2, 6 },
    };
    // Not fatal, so one run reports all the spacings that are off.
    for (const Case& c : cases)
        EXPECT_EQ(c.measured, c.expected) << c.what;

    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        save(&drilldown, QStringLiteral("top-transactions"), suffix);
        save(&incomeCard, QStringLiteral("income"), suffix);
    }
    Screenshots::use(Appearance::Light);
}

// ---- chart shapes

/// `widget` painted four times its size on its window's background, so that
/// a shape's corners can be read pixel by pixel.
QImage magnified(QWidget* widget, int scale)
{
    // The widget is painted anew through a scaled painter, not enlarged from a picture, so its
    // curves are drawn at the finer resolution: a widget 190 wide gives 760 pixels of real detail.
    QImage image(widget->size() * scale, QImage::Format_RGB32);
    image.fill(widget->palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.scale(scale, scale);
    // With these flags the widget draws itself and its children but not the window background,
    // which is why the image is filled first. Without the fill, unpainted pixels would be
    // undefined.
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

/// Whether `pixel` is nearer `one` than `other`.
bool nearer(const QColor& pixel, const QColor& one, const QColor& other)
{
    // A pixel just as far from both colours counts as not nearer.
    return channelDistance(pixel, one) < channelDistance(pixel, other);
}

QList<CalendarHeatmapDay> heatmapDays(QDate first, QDate last)
{
    // Both ends are included. Each day has day % 5 events, and an amount in proportion: the 4th
    // has 4 and -4938.24, the 5th none and 0. The 31st has one, so the last day, which the hover
    // test uses, is not empty.
    QList<CalendarHeatmapDay> days;
    for (QDate d = first; d <= last; d = d.addDays(1))
        days.append({ d.toString(Qt::ISODate), -1234.56 * (d.day() % 5), d.day() % 5 });
    return days;
}

// One chart and what must hold of it. The check runs on the same widget once in light and once in
// dark, so it must leave the widget fit for a second run, and the picture is taken after it. It
// returns nothing, which is what lets it use the fatal assertions.
struct ChartShapeCase {
    const char* name;
    /// Builds and shows the chart; returns its top widget.
    std::function<std::unique_ptr<QWidget>()> make;
    /// What must hold of it, in the appearance being drawn.
    std::function<void(QWidget*)> check;
};

TEST_F(InsightLooks, ChartShapesAsDrawn)
{
    const ChartShapeCase cases[] = {
        { "donut-corners",
            [] {
                // A quarter from the top to three o'clock, then the rest.
                auto donut
                    = std::make_unique<DonutView>(QList<DonutView::Slice> { { "a", "A", 1, Theme::amountNegative() },
                                                      { "b", "B", 3, Theme::accent() } },
                        QStringLiteral("€4.00"), QStringLiteral("Spent"));
                donut->show();
                return donut;
            },
            [](QWidget* widget) {
                // Four pixels to a point, so that half a point, the distance the corners are
                // probed at, is two whole pixels.
                constexpr int scale = 4;
                const QImage image = magnified(widget, scale);
                const QColor background = widget->palette().color(QPalette::Window);
                const QColor first = Theme::amountNegative().resolve(widget);
                // The ring as the donut lays it out: 1 in from its frame, 1.2-pt gaps.
                const QPointF centre(95, 95);
                const qreal outer = 94;
                // The hole is 0.68 of the outer radius: 63.92, which leaves a ring 30.08 thick.
                const qreal inner = outer * 0.68;
                // Half of the gap as an angle at the outer edge: 0.6 / 94 is about 0.0064 radians.
                // The first sector therefore runs from just after the top to just before three
                // o'clock.
                const qreal halfGap = 0.6 / outer;
                // The colour at a point given by angle and radius. Angles run counter-clockwise
                // from three o'clock, so the sine is negated for a y that grows downwards. Angle 0
                // at radius 93.5 is the point (188.5, 95), the pixel (754, 380).
                const auto at = [&](qreal radians, qreal radius) {
                    const QPointF p
                        = (centre + QPointF(radius * std::cos(radians), -radius * std::sin(radians))) * scale;
                    return QColor(image.pixel(int(p.x()), int(p.y())));
                };
                // Half a point in from both the edge and the arc: the corner of a
                // plain arc, outside a corner rounded by 3.
                const struct {
                    const char* corner;
                    // The angle at which the sector ends on this side, with the gap already taken
                    // off.
                    qreal edge;
                    qreal inwards; ///< the angle's sign into the sector
                    qreal radius;
                } corners[] = {
                    { "outer, at the top", M_PI / 2 - halfGap, -1, outer - 0.5 },
                    { "outer, at three o'clock", halfGap, 1, outer - 0.5 },
                    { "inner, at the top", M_PI / 2 - halfGap, -1, inner + 0.5 },
                    { "inner, at three o'clock", halfGap, 1, inner + 0.5 },
                };
                for (const auto& c : corners) {
                    // Dividing by the radius turns half a point along the arc into an angle. Seen
                    // from the corner the probe is at (0.5, 0.5), and the centre of a rounding of
                    // 3 at (3, 3): they are 2.5 * √2, about 3.5, apart, so the probe falls outside
                    // the rounded shape and must show the background.
                    const QColor corner = at(c.edge + c.inwards * 0.5 / c.radius, c.radius);
                    EXPECT_TRUE(nearer(corner, background, first))
                        << c.corner << ": " << corner.name().toStdString() << " is the sector's, not rounded";
                    // Further along the arc the sector is drawn in full.
                    const QColor along = at(c.edge + c.inwards * 8 / c.radius, c.radius + (c.radius > 80 ? -1 : 1));
                    // Eight points along the arc is well past the rounding of 3, and one more
                    // point goes deeper into the ring: 93.5 becomes 92.5 at the outer edge, 64.42
                    // becomes 65.42 at the inner one. Without this check an empty ring would pass
                    // the corner test.
                    EXPECT_LE(channelDistance(along, first), 24) << c.corner << ": " << along.name().toStdString();
                }
                // A sector too thin for the corners still shows, with smaller ones.
                const QPainterPath thin = DonutView::sector(centre, outer, inner, 90, 0.4, 3);
                EXPECT_FALSE(thin.isEmpty());
                // The sector points straight up, so its height is the thickness of the ring: 90
                // per cent of 30.08 is about 27.
                EXPECT_GT(thin.boundingRect().height(), (outer - inner) * 0.9);
                // An angle of 0.4 degrees at radius 94 is about 0.66 wide.
                EXPECT_LT(thin.boundingRect().width(), 2);
            } },
        { "heatmap-month",
            [] {
                PatternsReportDTO patterns;
                patterns.heatmap = heatmapDays(QDate(2025, 1, 1), QDate(2025, 1, 31));
                patterns.baseCurrencyCode = QStringLiteral("EUR");
                patterns.measure = ReportMeasure::Balance; // the widest legend: "Out", nine swatches, "In"
                patterns.totalDays = 31;
                auto section = std::make_unique<PatternsSection>(patterns, false);
                // Much wider than the month's grid needs, so that there is spare room for the map
                // to fill.
                section->resize(1000, section->sizeHint().height());
                section->show();
                return section;
            },
            [](QWidget* section) {
                auto* heat = section->findChild<HeatmapCalendar*>();
                ASSERT_TRUE(heat);
                auto* scroller = section->findChild<QScrollArea*>(QStringLiteral("heatmapScroller"));
                ASSERT_TRUE(scroller);
                // The map spans its card; the legend sits at the trailing edge.
                EXPECT_EQ(heat->width(), scroller->viewport()->width());
                EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
                // Six week columns of 19 and the 32 to the left of them make 146; the map must be
                // over 100 wider than that.
                EXPECT_GT(heat->width(), 6 * 19 + 32 + 100) << "as narrow as the grid";
                EXPECT_NEAR(heat->legendRect().right(), heat->width(), 0.5);
                // Kept for comparison: after the hover below, the legend's part of the picture
                // must not have changed.
                const QImage still = heat->grab().toImage();
                // The last day hovered: its read-out at the leading edge, clear of the legend.
                const auto last = heat->cells().last();
                // A point inside the last day's cell: 32 to the left of the columns, 14 above the
                // rows, a step of 19 for each cell and 8 into it. Week 4 and weekday 4 give (116,
                // 98).
                heat->hoverAt(QPointF(26 + 6 + last.week * 19 + 8, 14 + last.weekday * 19 + 8));
                ASSERT_FALSE(heat->readout().isEmpty());
                EXPECT_EQ(heat->readoutRect().left(), 0);
                // At least 12 stay free between the two, with half a pixel of tolerance for
                // fractional text widths.
                EXPECT_LT(heat->readoutRect().right() + 12, heat->legendRect().left() + 0.5);
                // The rectangle is as wide as the whole text in its font; a shortened read-out
                // would be narrower.
                EXPECT_NEAR(heat->readoutRect().width(),
                    QFontMetricsF(Typography::systemFont(9.5)).horizontalAdvance(heat->readout()), 0.5)
                    << "the read-out is cut";
                const QImage hovered = heat->grab().toImage();
                // Rounded outwards to whole pixels and widened by 2 on the left, the side the
                // read-out comes from, so that text just touching the legend is noticed too.
                const QRect legend = heat->legendRect().toAlignedRect().adjusted(-2, 0, 0, 0);
                EXPECT_EQ(hovered.copy(legend), still.copy(legend)) << "the read-out is drawn over the legend";
                // Even a card narrower than the read-out and the legend keeps them apart: the map scrolls.
                section->resize(300, section->height());
                QApplication::processEvents();
                EXPECT_LT(heat->readoutRect().right() + 12, heat->legendRect().left() + 0.5);
                // Back to the first width: the picture is taken after this check, and the dark run
                // begins by measuring the map at that width.
                section->resize(1000, section->height());
                QApplication::processEvents();
            } },
        { "weekly-bars-year",
            [] {
                FlowReportDTO flow;
                flow.baseCurrencyCode = QStringLiteral("EUR");
                // Every fourth week has an income of 2800; the others stay between 130 and 630.
                // Week 4 is one of the tall ones, and its bar is the one measured in pixels.
                for (int week = 0; week < 52; ++week)
                    flow.weeklyBars.append({ QDate(2025, 1, 6).addDays(7 * week).toString(QStringLiteral("MMM d")),
                        week % 4 == 0 ? 2800.0 : 120.0 + 10 * week, 400.0 + 9 * week });
                flow.cumulativeBalance = { { "2025-01-01", 10 }, { "2025-12-31", 40 } };
                auto section = std::make_unique<CashflowSection>(flow, false);
                section->resize(900, 280); // each card about as wide as at the default window size
                section->show();
                return section;
            },
            [](QWidget* section) {
                auto* bars = section->findChild<BarChart*>(QStringLiteral("weeklyBars"));
                ASSERT_TRUE(bars);
                // The first index is the week, the second the bar within it: 0 for money in, 1 for
                // money out.
                const QRectF firstWeek = bars->barRect(0, 0);
                const QRectF lastWeek = bars->barRect(51, 1);
                // The width of one week, worked out from the bars themselves. From the left of the
                // first to the right of the last there are 51 whole weeks and two bars of 0.36.
                // With a week of 8 that distance is 413.76, and 413.76 / 51.72 is 8 again.
                const qreal band = (lastWeek.right() - firstWeek.left()) / (51 + 0.72);
                const Drawn drawnBars = drawn(bars);
                const QImage& image = drawnBars.image;
                QColor in = Theme::amountPositive().resolve(bars);
                // The bar is expected to be painted at 85 per cent opacity, so the colour to look
                // for is the tone blended with the background.
                in.setAlphaF(0.85f);
                in = composited(in, drawnBars.background);
                for (qsizetype week = 0; week < 52; ++week) {
                    for (qsizetype bar = 0; bar < 2; ++bar) {
                        const QRectF r = bars->barRect(week, bar);
                        // With a week of 8 a bar is 2.88 wide. The next check, wider than 2, thus
                        // needs weeks of more than about 5.6.
                        EXPECT_NEAR(r.width(), 0.36 * band, 0.01) << week << "/" << bar;
                        EXPECT_GT(r.width(), 2) << "a hairline in week " << week;
                    }
                    // In and out side by side, touching.
                    EXPECT_NEAR(bars->barRect(week, 0).right(), bars->barRect(week, 1).left(), 0.01);
                }
                // As drawn: the "in" bar of a salary week is over two pixels wide at half its height.
                const QRectF salary = bars->barRect(4, 0);
                int inked = 0;
                // Half-way up the bar, clear of its ends, where rounding or the axis could change
                // what is read.
                const int y = int(salary.center().y());
                // One pixel further on each side, because the bar's edges fall between pixels.
                // Each pixel counts if it is nearer the bar's colour than the background.
                for (int x = int(salary.left()) - 1; x <= int(salary.right()) + 1; ++x)
                    inked += nearer(QColor(image.pixel(x, y)), in, drawnBars.background) ? 1 : 0;
                EXPECT_GE(inked, 2);
                // A chart without the ratio keeps its bars and their gaps.
                BarChart months({ { QStringLiteral("Jan"), { { 10, Theme::accent(), 1, {} } } },
                                    { QStringLiteral("Feb"), { { 20, Theme::accent(), 1, {} } } } },
                    BarChart::Orientation::Vertical);
                // This chart is never shown: its bar geometry is available from its size alone.
                months.resize(300, 130);
                const qreal monthBand = (months.barRect(1, 0).center().x() - months.barRect(0, 0).center().x());
                // The bar takes 0.6 of its month less 2: with months 130 apart it is 76 wide.
                EXPECT_NEAR(months.barRect(0, 0).width(), monthBand * 0.6 - 2, 0.01);
            } },
        { "drilldown-empty",
            [] {
                // No events and no total are set, which is what brings up the placard.
                TagsReportDTO report;
                report.tagId = QStringLiteral("t1");
                report.tagName = QStringLiteral("Holidays");
                report.baseCurrencyCode = QStringLiteral("EUR");
                auto host = std::make_unique<QScrollArea>();
                // Makes the column follow the width of the scroll area, so resizing the host in
                // the check changes the width the text has.
                host->setWidgetResizable(true);
                // Created without a parent; the scroll area takes ownership when it is set as its
                // widget below.
                auto* column = new QWidget;
                auto* rows = new QVBoxLayout(column);
                rows->addWidget(new TagDrilldown({ report, std::nullopt, false, {}, QStringLiteral("2025-01-01"),
                                                     QStringLiteral("2025-01-31"), nullptr, nullptr },
                    {}, column));
                // Takes up the spare height, so the drill-down keeps the height it asks for
                // instead of being stretched to fill the host.
                rows->addStretch(1);
                host->setWidget(column);
                host->resize(720, 360);
                host->show();
                return host;
            },
            [](QWidget* host) {
                // Both widths are set here, so the dark run does not depend on the 420 at which
                // the light one ended.
                for (const int width : { 720, 420 }) {
                    SCOPED_TRACE(width);
                    host->resize(width, 360);
                    QApplication::processEvents();
                    auto* description = visibleChild<QLabel>(
                        host, [](QLabel* l) { return l->objectName() == QLatin1String("placardDescription"); });
                    ASSERT_TRUE(description);
                    EXPECT_EQ(description->text(),
                        QStringLiteral("This tag has no events in the selected period. Try a longer period."));
                    // Both lines whole: as tall as its text at the width it has, inside the placard.
                    EXPECT_GE(description->height(), description->heightForWidth(description->width()));
                    if (width < 600) {
                        // Makes sure the narrow width really wraps the text, so that the height
                        // check above has been tried with more than one line.
                        EXPECT_GE(description->heightForWidth(description->width()),
                            2 * description->fontMetrics().lineSpacing())
                            << "the narrow drill-down wraps the text";
                    }
                    QWidget* placard = description->parentWidget();
                    // The label's position is relative to its parent, so the two rectangles can be
                    // compared directly. The whole label must lie inside the placard.
                    EXPECT_TRUE(placard->rect().contains(QRect(description->pos(), description->size())));
                    EXPECT_GE(placard->height(), 140);
                }
            } },
    };
    for (const ChartShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> chart = c.make();
        QApplication::processEvents();
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            // Lets the widgets take in the new appearance before the check reads their palette and
            // colours.
            QApplication::processEvents();
            c.check(chart.get());
            save(chart.get(), QString::fromLatin1(c.name), suffix);
        }
        Screenshots::use(Appearance::Light);
    }
}

// ---- destructive buttons

TEST_F(InsightLooks, ButtonsThatCannotBeUndoneDrawRed)
{
    FeatureEnv env(QStringLiteral("contributor"), false); // Ann added Ada, so Ada may leave
    GroupsView groups(env.env());
    groups.resize(720, 900);
    groups.show();
    // The groups arrive after the view is shown, so the button may not exist at first; the null
    // test comes first for that reason.
    ASSERT_TRUE(test::waitUntil([&] { return groups.leaveButton() && groups.leaveButton()->isVisible(); }));
    AccountPane account(env.session(), APIClient::shared());
    account.resize(560, 640);
    account.show();
    QApplication::processEvents();

    const QList<std::pair<const char*, QPushButton*>> buttons { { "Leave Group…", groups.leaveButton() },
        { "Delete Account…", account.deleteButton() } };
    for (const auto& [title, button] : buttons) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(button);
        // The titles end in an ellipsis character, so they are read as UTF-8.
        EXPECT_EQ(button->text(), QString::fromUtf8(title));
        // The accessors return plain push buttons, so the class is checked at run time.
        EXPECT_TRUE(qobject_cast<DestructiveButton*>(button)) << "one destructive look for both";
        EXPECT_TRUE(button->isEnabled());
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            // The title's ink, away from the button's frame.
            const Drawn d = drawn(button);
            // Cuts 6 off the sides and 5 off the top and bottom, so that a coloured frame cannot
            // pass for a red title.
            QImage inner = d.image.copy(d.image.rect().adjusted(6, 5, -6, -5));
            QColor reddest = d.background;
            int furthest = -1;
            for (int y = 0; y < inner.height(); ++y)
                for (int x = 0; x < inner.width(); ++x) {
                    const QColor pixel(inner.pixel(x, y));
                    // How much the red channel stands out above the stronger of the other two:
                    // (220, 50, 60) gives 160, while white, black and any grey give 0. The search
                    // therefore finds the title in both appearances, whether the background is
                    // light or dark.
                    const int distance = pixel.red() - std::max(pixel.green(), pixel.blue());
                    if (distance > furthest) {
                        furthest = distance;
                        reddest = pixel;
                    }
                }
            const QColor red = DestructiveButton::tone().resolve(button);
            EXPECT_GT(furthest, 60) << "no red title in " << suffix.toStdString();
            // Looser than the 24 used elsewhere, since thin, smoothed letters may have no pixel of
            // the full colour.
            EXPECT_LE(channelDistance(reddest, red), 40)
                << reddest.name().toStdString() << " for " << red.name().toStdString();
        }
        Screenshots::use(Appearance::Light);
    }
    // The whole screens are saved once both buttons have been checked, so each picture is written
    // once and not again for each button.
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        save(&groups, QStringLiteral("groups"), suffix);
        save(&account, QStringLiteral("account-pane"), suffix);
    }
    Screenshots::use(Appearance::Light);
}

} // namespace
} // namespace pennafor::insightlooks
