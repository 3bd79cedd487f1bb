/*
 * Checks how a budget and its context become the texts, bar, pills and chips of a card, and how
 * much room they take. The tests start from budget() and context(), change the few fields in
 * question and compare what LimitCard, LimitBar and LimitRules report. Some go further and measure
 * painted pixels or laid-out rectangles, which needs a widget that has been given its size first.
 * A fixed day keeps the day counts stable, except where a label reads the real clock.
 */
#include "features/Budgets/LimitCard.h"
#include "core/TextRules.h"
#include "design/kit/AmountButton.h"
#include "design/records/TagChips.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Budgets/LimitPill.h"
#include "features/Budgets/LimitRules.h"
#include "support/PixelCounts.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using namespace pennafor;

namespace {

// Lies inside the window that budget() sets, 21 days before its end on 31 March.
const QDate kToday(2026, 3, 10);

// Spending is derived from the percentage so that the two agree: with a limit of 400, 50% gives 4
// * 50 = 200. The triggered flag is passed in as it is and not worked out from percentage and
// trigger, so a test can pair 30% with a raised flag. A NaN percentage makes the spending NaN as
// well.
LimitDTO budget(double percentage, bool triggered = false, double trigger = 80)
{
    LimitDTO l;
    l.id = QStringLiteral("l1");
    l.name = QStringLiteral("Groceries");
    l.type = QStringLiteral("monthly");
    l.scope = QStringLiteral("group");
    l.amountLimit = 400;
    l.currentSpending = 4 * percentage;
    l.currentPercentage = percentage;
    l.isTriggered = triggered;
    l.triggerPercentage = trigger;
    l.periodStart = QStringLiteral("2026-03-01");
    l.periodEnd = QStringLiteral("2026-03-31");
    return l;
}

LimitCard::Context context()
{
    LimitCard::Context c;
    c.currency = QStringLiteral("EUR");
    // Knows two accounts. Any other id gives no name, which the card shows as a dash pill.
    c.accountName = [](const QString& id) -> std::optional<QString> {
        if (id == QLatin1String("a1"))
            return QStringLiteral("Cash");
        if (id == QLatin1String("a2"))
            return QStringLiteral("Card");
        return std::nullopt;
    };
    // Ids that do not begin with "t" are dropped, as for tags the group does not know, and the
    // names come back sorted. The order of the chips in the tests below follows from this sort and
    // not from the order of the ids.
    c.tagNames = [](const QStringList& ids) {
        QStringList names;
        for (const QString& id : ids)
            if (id.startsWith(QLatin1Char('t')))
                names << QStringLiteral("Tag ") + id;
        names.sort();
        return names;
    };
    c.today = kToday;
    return c;
}

TEST(LimitCard, ColourFollowsTheShareAndTheTriggerFlag)
{
    struct Case {
        double percentage;
        bool triggered;
        LimitRules::Tone tone;
        QString used;
        double fill;
        int painted; ///< columns the fill covers in a bar 300 wide
    };
    // The tone goes by the unrounded share while the text rounds: 59.9 reads "60% used" but stays
    // Accent, and 60 itself turns Warning. A raised flag gives Warning at 30 as well. The fill is
    // held between 0 and 1, so 150 fills the whole bar and -20 none of it, though the text keeps
    // the sign. NaN counts as 0.
    const Case cases[] = {
        { 150, false, LimitRules::Tone::Negative, "150% used", 1.0, 300 },
        { 60, false, LimitRules::Tone::Warning, "60% used", 0.6, 180 },
        { 59.9, false, LimitRules::Tone::Accent, "60% used", 0.599, 180 },
        { 30, true, LimitRules::Tone::Warning, "30% used", 0.3, 90 },
        { 1, false, LimitRules::Tone::Accent, "1% used", 0.01, 3 }, // narrower than the bar is high
        { 0, false, LimitRules::Tone::Accent, "0% used", 0.0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), false, LimitRules::Tone::Accent, "0% used", 0.0, 0 },
        { -20, false, LimitRules::Tone::Accent, "-20% used", 0.0, 0 },
    };
    // The bar as it is empty, to tell the fill from the track.
    LimitBar empty(0, Theme::accent(), std::nullopt);
    // The same size as the bars compared with it below, since the two images are read column by
    // column. The expected column counts are image pixels and so assume one pixel per unit of
    // width.
    empty.resize(300, 10);
    const QImage track = empty.grab().toImage();
    const int middle = track.height() / 2;
    for (const Case& c : cases) {
        const LimitDTO l = budget(c.percentage, c.triggered);
        EXPECT_EQ(LimitRules::progressTone(l), c.tone) << c.percentage;
        LimitCard card(l, context());
        EXPECT_EQ(card.usedText(), c.used) << c.percentage;
        EXPECT_NEAR(card.bar()->fraction(), c.fill, 1e-9) << c.percentage;
        EXPECT_FALSE(card.usedText().contains(QLatin1String("nan"))) << c.percentage;

        // Painted as wide as the share, to the pixel: a column counts when the fill covers most of it.
        LimitBar bar(card.bar()->fraction(), Theme::accent(), std::nullopt);
        bar.resize(300, 10);
        const QImage shown = bar.grab().toImage();
        // Tells how far a column's colour is from the empty track at the same place, which leaves
        // out whatever the track itself paints there.
        const auto away
            = [&](int x) { return test::colourDistance(shown.pixelColor(x, middle), track.pixelColor(x, middle)); };
        int painted = 0;
        // Column 0 serves as the full fill colour, and a column counts when it is more than half
        // as far from the track as that one. At 0.599 the fill ends at 179.7, so the column it
        // covers by 0.7 counts and the total is 180. With an empty fill column 0 equals the track,
        // and the second condition keeps the count at 0.
        for (int x = 0; x < shown.width(); ++x)
            painted += away(x) > away(0) / 2 && away(0) > 0 ? 1 : 0;
        EXPECT_EQ(painted, c.painted) << c.percentage;
    }
}

TEST(LimitCard, MarkerOnlyStrictlyInsideTheBarAndLevelCutToAWholeNumber)
{
    struct Case {
        double trigger;
        bool marker;
        QString alert;
    };
    // The level is cut and not rounded, so 80.7 reads 80%, and it is held between 0 and 100, so
    // 250 reads 100%. A trigger at either end of the bar, or beyond it, gets no marker, and NaN is
    // treated as 0.
    const Case cases[] = {
        { 0, false, "· Alert at 0%" },
        { 100, false, "· Alert at 100%" },
        { 80.7, true, "· Alert at 80%" },
        { 250, false, "· Alert at 100%" },
        { std::numeric_limits<double>::quiet_NaN(), false, "· Alert at 0%" },
    };
    for (const Case& c : cases) {
        LimitCard card(budget(40, false, c.trigger), context());
        EXPECT_EQ(card.bar()->marker().has_value(), c.marker) << c.trigger;
        EXPECT_EQ(card.alertText(), c.alert) << c.trigger;
        // One case in the table has a marker, which is why the tip can be compared with a fixed
        // 80%.
        if (c.marker) {
            EXPECT_EQ(card.markerTip(), "Alerts at 80%");
        }
    }
}

TEST(LimitCard, ResetAndEndLinesCountDaysToTheWindowsEnd)
{
    struct Case {
        QString type;
        QDate end;
        std::optional<QString> line;
    };
    // A monthly window that ended three days ago still reads "Resets today", so the count of days
    // does not go below zero. The invalid date in the last case stands for an end that cannot be
    // parsed.
    const Case cases[] = {
        { "monthly", kToday, QStringLiteral("Resets today") },
        { "monthly", kToday.addDays(-3), QStringLiteral("Resets today") },
        { "monthly", kToday.addDays(1), QStringLiteral("Resets tomorrow") },
        { "monthly", kToday.addDays(5), QStringLiteral("Resets in 5 days") },
        { "fixed", QDate(), std::nullopt },
    };
    for (const Case& c : cases) {
        LimitDTO l = budget(10);
        l.type = c.type;
        // An invalid date is sent as the text "soon", which is no ISO date, and the expected
        // result is no line at all.
        l.periodEnd = c.end.isValid() ? c.end.toString(Qt::ISODate) : QStringLiteral("soon");
        EXPECT_EQ(LimitRules::resetsLine(l, kToday), c.line) << c.end.toString().toStdString();
    }
    // One-off windows against the real today, since the day label reads "Today" from the clock.
    LimitDTO once = budget(10);
    once.type = QStringLiteral("fixed");
    once.periodEnd = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(LimitRules::resetsLine(once, QDate::currentDate()), "Ends Today");
    once.periodEnd = QDate::currentDate().addDays(-3).toString(Qt::ISODate);
    const QString ended = *LimitRules::resetsLine(once, QDate::currentDate());
    EXPECT_TRUE(ended.startsWith("Ended ")) << ended.toStdString();
    // The day must be written out for a reader and not be the raw ISO text of the field.
    EXPECT_NE(ended, "Ended " + once.periodEnd);

    LimitDTO odd = budget(10);
    // With an end that cannot be read the card leaves the reset text out, yet still shows the raw
    // word after the dash in the dates.
    odd.periodEnd = QStringLiteral("soon");
    LimitCard card(odd, context());
    EXPECT_FALSE(card.resetText());
    EXPECT_TRUE(card.datesText().endsWith(QStringLiteral(" – soon")));
}

TEST(LimitCard, TheInfoLineWrapsAfterTheDatesAndNeverStartsALineWithItsSeparator)
{
    const QFont font = Typography::systemFont(10);
    const QFontMetrics metrics(font);
    const QString gap = QStringLiteral("  ");
    // Widths are measured in the font under test, so the cases keep their meaning whichever font
    // is installed. The extra pixel leaves a little slack over the exact advance.
    const auto room = [&](const QString& text) { return metrics.horizontalAdvance(text) + 1; };
    const QString month = QStringLiteral("Sun 1 March 2026 – Tue 31 March 2026");
    // The dates come first and the later pieces carry their own leading separator. A piece that
    // starts a line loses it, so "· Alert at 80%" becomes "Alert at 80%" there and keeps the dot
    // when it follows another piece.
    const QStringList monthly { month, QStringLiteral("· Alert at 80%"), QStringLiteral("· Resets in 20 days") };
    const QString once = QStringLiteral("Sun 1 March 2026 – Today");
    const QStringList oneOff { once, QStringLiteral("· Alert at 80%"), QStringLiteral("· Ended Tue 31 March 2026") };
    // In the last case the width is the wider of the dates and the final piece plus 4 pixels, so
    // each piece fits alone but alert and ending do not fit side by side. That forces three lines.
    const struct {
        const char* name;
        QStringList pieces;
        int width;
        QStringList lines;
    } cases[] = {
        { "room for everything", monthly, room(monthly.join(gap)), { monthly.join(gap) } },
        // Room for the dates and the alert, not for the reset as well: the dates keep
        // their line and the other two go beneath together.
        { "room for the dates and the alert", monthly, room(month + gap + monthly[1]),
            { month, QStringLiteral("Alert at 80%") + gap + monthly[2] } },
        { "room for the dates, not for the rest on one line", oneOff,
            std::max(room(once), room(QStringLiteral("Ended Tue 31 March 2026"))) + 4,
            { once, QStringLiteral("Alert at 80%"), QStringLiteral("Ended Tue 31 March 2026") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = LimitCard::infoLines(c.pieces, font, c.width);
        EXPECT_EQ(lines.join(u'|').toStdString(), c.lines.join(u'|').toStdString());
        for (const QString& line : lines) {
            EXPECT_FALSE(line.startsWith(QChar(0x00B7))) << line.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(line), c.width) << line.toStdString();
        }
    }

    // A card shows what it lays out, every line whole.
    LimitCard card(budget(30), context());
    card.resize(300, 200);
    card.show();
    // Lets the pending show and layout events run, so that the lines and the label's height below
    // belong to the width of 300.
    QCoreApplication::processEvents();
    const QStringList shown = card.infoLines();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(card.datesText()));
    auto* line = card.findChild<QLabel*>(QStringLiteral("limitInfoLine"));
    ASSERT_NE(line, nullptr);
    // The label has to be tall enough for all its lines, or the lower ones would be cut off.
    EXPECT_GE(line->height(), int(shown.size()) * line->fontMetrics().lineSpacing());

    // Another font lays the line out anew at the same width.
    QStringList pieces { card.datesText(), card.alertText() };
    if (const auto reset = card.resetText())
        pieces << QStringLiteral("· ") + *reset;
    const QFont larger = Typography::systemFont(16);
    const QStringList relaid = LimitCard::infoLines(pieces, larger, line->width());
    // Makes sure that the larger font really breaks the text differently. Without this the final
    // check could pass even if the card kept its old lines.
    ASSERT_NE(relaid, shown);
    // No resize comes with this, so the card has to lay its lines out anew on the font change
    // alone.
    line->setFont(larger);
    EXPECT_EQ(card.infoLines(), relaid);
}

TEST(LimitCard, AccountPillsTagChipsAndScope)
{
    LimitDTO l = budget(10);
    EXPECT_EQ(LimitCard(l, context()).accountPills(), QStringList { "All accounts" });
    EXPECT_EQ(LimitCard(l, context()).tagChips(), nullptr);
    EXPECT_FALSE(LimitCard(l, context()).showsPersonSymbol());

    // Five ids give three pills and "+2": the first three are shown in their order and repeats are
    // not merged. Of the tags "x" has no name, the other four are sorted by the context, and three
    // chips plus "+1" remain.
    l.transactionAccountIds = { "a1", "gone", "a2", "a1", "a2" };
    l.tagIds = { "t2", "t1", "x", "t3", "t4" };
    l.scope = QStringLiteral("individual");
    l.type = QStringLiteral("fixed");
    LimitCard card(l, context());
    EXPECT_EQ(card.accountPills(), (QStringList { "Cash", "—", "Card" }));
    EXPECT_EQ(card.moreAccounts(), "+2");
    ASSERT_NE(card.tagChips(), nullptr);
    EXPECT_EQ(card.tagChips()->shownNames(), (QStringList { "Tag t1", "Tag t2", "Tag t3" }));
    EXPECT_EQ(card.tagChips()->moreText(), "+1");
    EXPECT_TRUE(card.showsPersonSymbol());
    EXPECT_EQ(card.badgeText(), "One-off");
}

TEST(LimitCard, AccountPillsStayOnOneLineInsideTheNarrowestCardCutWithAnEllipsis)
{
    // The word has 36 letters, so two of them are cut to a name of 60 without a space at which it
    // could wrap.
    const QString longName = QStringLiteral("Sharedhouseholdgroceriesandutilities").repeated(2).left(60);
    const QHash<QString, QString> names {
        { "short", "Cash" },
        { "short2", "Card" },
        { "long1", longName },
        { "long2", longName.toUpper() },
        { "long3", longName.toLower() },
        { "broken", "Joint\nsavings" },
        { "emoji", QString::fromUtf8("\xF0\x9F\x8F\xA0 Home \xF0\x9F\x8F\xA6") },
    };
    LimitCard::Context c = context();
    c.accountName = [names](const QString& id) -> std::optional<QString> {
        if (names.contains(id))
            return names.value(id);
        return std::nullopt;
    };
    // Names listed in wholeNames must appear uncut even beside a long one, so the long pill is the
    // one that gives way. An empty list leaves open which names are cut.
    struct Case {
        const char* what;
        QStringList accounts;
        QStringList wholeNames; ///< pills that must show whole
    };
    const Case cases[] = {
        { "short names", { "short", "short2" }, { "Cash", "Card" } },
        { "three long names", { "long1", "long2", "long3", "short" }, {} },
        { "short beside long", { "short", "long1", "short2" }, { "Cash", "Card" } },
        { "a line break", { "broken" }, { "Joint savings" } },
        { "emoji", { "emoji", "long1" }, {} },
    };
    // The card's own least width, and the grid's least column.
    for (const int width : { 260, 300 }) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::to_string(width) + " " + k.what);
            LimitDTO l = budget(40);
            l.transactionAccountIds = k.accounts;
            l.tagIds = { "t1", "t2", "t3" };
            LimitCard card(l, c);
            // Resizing below the least width would test a size that the card cannot take, so the
            // loop stops here before measuring.
            ASSERT_LE(card.minimumSizeHint().width(), width) << "the card asks more than its cell";
            card.resize(width, card.heightForWidth(width));
            card.show();
            // Places the children at once, so the rectangles read below are final without a turn
            // of the event loop.
            card.layout()->activate();
            const QRect inside = card.rect().adjusted(8, 8, -8, -8);
            QList<QRect> taken;
            QStringList shown;
            // The search also finds the pill of the window badge, so pills are told apart by
            // whether their text is one of the account names.
            for (LimitPill* pill : card.findChildren<LimitPill*>()) {
                if (!card.accountPills().contains(pill->text()))
                    continue; // the window badge
                const QFontMetrics metrics(Typography::chip());
                SCOPED_TRACE(pill->text().toStdString());
                EXPECT_EQ(pill->accessibleName(), pill->text()) << "a reader hears the whole name";
                EXPECT_LT(pill->height(), 2 * metrics.lineSpacing()) << "one line";
                const QString line = pill->shownText();
                EXPECT_FALSE(line.contains(QLatin1Char('\n')));
                EXPECT_FALSE(line.isEmpty());
                // The text is measured with its padding on both sides, so a pill that merely clips
                // its text would fail here.
                EXPECT_LE(
                    QFontMetricsF(Typography::chip()).horizontalAdvance(line) + 2 * LimitPill::kPadding, pill->width());
                // A pill shows its whole name, with a line break turned into a space as in "Joint
                // savings", or else it must end in an ellipsis. No other shortening is accepted.
                if (line != TextRules::onOneLine(pill->text())) {
                    EXPECT_TRUE(line.endsWith(QChar(0x2026))) << line.toStdString();
                }
                shown << line;
                taken << pill->geometry();
            }
            // At most three pills are shown: the case with four accounts gives three pills and
            // leaves the fourth to the count.
            EXPECT_EQ(taken.size(), std::min<qsizetype>(3, k.accounts.size()));
            for (const QString& whole : k.wholeNames)
                EXPECT_TRUE(shown.contains(whole)) << whole.toStdString() << " in " << shown.join('|').toStdString();
            if (!card.moreAccounts().isEmpty()) {
                // The count has no accessor for its widget, so its label is found by its text.
                const QLabel* more = nullptr;
                for (const QLabel* label : card.findChildren<QLabel*>())
                    if (label->text() == card.moreAccounts())
                        more = label;
                ASSERT_TRUE(more);
                EXPECT_GE(more->width(), more->sizeHint().width()) << "the count shows whole";
                taken << more->geometry();
            }
            ASSERT_NE(card.tagChips(), nullptr);
            taken << card.tagChips()->geometry();
            // Pills, count and chips side by side inside the card's padding.
            for (qsizetype i = 0; i < taken.size(); ++i) {
                // A widget's geometry is relative to its parent, so comparing it with the card's
                // own rectangle relies on the pills, the count and the chips being placed directly
                // in the card.
                EXPECT_TRUE(inside.contains(taken[i])) << i;
                for (qsizetype j = i + 1; j < taken.size(); ++j)
                    EXPECT_FALSE(taken[i].intersects(taken[j])) << i << " " << j;
            }
            const QStringList chips = card.tagChips()->shownNames();
            // Shown chips and the number behind the plus sign must add up to the three tags, for
            // example two chips and "+1". When nothing is left over the text is empty and counts
            // as 0.
            EXPECT_EQ(chips.size() + card.tagChips()->moreText().mid(1).toInt(), 3);
        }
    }
}

TEST(LimitCard, AmountsInTheBaseCurrencyOrWithoutOne)
{
    LimitCard card(budget(50), context());
    // 50% of the limit of 400 that budget() sets.
    EXPECT_EQ(card.spentButton()->amount(), 200);
    EXPECT_EQ(card.limitButton()->options().currency, QStringLiteral("EUR"));
    LimitCard::Context none = context();
    none.currency.reset();
    LimitCard bare(budget(50), none);
    EXPECT_FALSE(bare.limitButton()->options().currency.has_value());
}

TEST(LimitCard, NeverPaintsOutsideItselfWithWildFigures)
{
    // A share far past the limit, a trigger below zero and an infinite spending at once. The bar
    // is held at 1.0 and the infinite amount becomes 0, while the grab must still have the card's
    // own size in device pixels.
    LimitDTO l = budget(1e300, true, -5);
    l.currentSpending = std::numeric_limits<double>::infinity();
    LimitCard card(l, context());
    card.resize(320, card.sizeHint().height());
    const QImage image = card.grab().toImage();
    EXPECT_EQ(image.size(), card.size() * card.devicePixelRatio());
    EXPECT_EQ(card.bar()->fraction(), 1.0);
    EXPECT_EQ(card.spentButton()->amount(), 0);
}

} // namespace

namespace {

// A height can be worked out from a card's shape and measures taken from another card, without
// building the card itself. This compares that figure with what the built card answers for the
// same width, so a change to the card's layout has to be matched in heightFor or it fails here.
TEST(LimitCard, HeightWorkedOutWithoutBuildingIsTheBuiltCardsHeight)
{
    struct Case {
        const char* what;
        QStringList accounts;
        QStringList tags;
        QString scope;
        QString type;
        QString periodEnd;
        int width;
    };
    const Case cases[] = {
        { "all accounts, no tags, wide", {}, {}, "group", "monthly", "2026-03-31", 420 },
        { "tag chips", {}, { "t1", "t2" }, "group", "monthly", "2026-03-31", 420 },
        { "tags the group does not know", {}, { "x1" }, "group", "monthly", "2026-03-31", 420 },
        { "accounts and more of them", { "a1", "a2", "a9", "a8" }, { "t1" }, "individual", "monthly", "2026-03-31",
            300 },
        { "narrow: the info row wraps", {}, {}, "group", "fixed", "2026-06-30", 180 },
        { "very narrow, with chips", { "a1" }, { "t1" }, "individual", "fixed", "2026-06-30", 120 },
    };
    for (const Case& c : cases) {
        LimitDTO l = budget(40);
        l.transactionAccountIds = c.accounts;
        l.tagIds = c.tags;
        l.scope = c.scope;
        l.type = c.type;
        l.periodEnd = c.periodEnd;
        LimitCard card(l, context());
        LimitCard::DayLabels labels;
        const LimitCard::Shape shape = LimitCard::shapeOf(l, context(), labels);
        // Measured on a plain card of the same kind: with or without chips.
        LimitDTO plain = budget(10);
        // The sample needs chips exactly when the shape has them. A budget with just the unknown
        // tag "x1" has a tag id but no chip, so the choice goes by the shape and not by the ids.
        plain.tagIds = shape.chips ? QStringList { QStringLiteral("t1") } : QStringList();
        const LimitCard sample(plain, context());
        // The sample has another share and, in some cases, another scope, type and set of accounts
        // than the card. The measures may therefore depend on the width and the presence of chips,
        // but not on those.
        EXPECT_EQ(LimitCard::heightFor(shape, c.width, sample.measures(c.width)), card.heightForWidth(c.width))
            << c.what;
    }
}

} // namespace
