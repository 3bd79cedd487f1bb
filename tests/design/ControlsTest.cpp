/*
 * Exercises the symbol drawings, text labels, segmented picker and small buttons through their
 * public calls, comparing sizes, laid-out lines, pixels and emitted signals with expected values.
 * Widgets are built on the stack inside a test, so state mostly ends with it. Two things outlive a
 * test: the application palette, which a test sets itself before it samples colours, and the
 * running count of drawings read, which is compared with a value taken at the start. Pixel checks
 * grab the widget or render the icon into an image. The tests create widgets and fonts, so a
 * QApplication must exist before they run.
 */
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/LoadMoreFailed.h"
#include "design/kit/PlainButton.h"
#include "design/kit/StatusBadge.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolDrawings.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "support/HostileText.h"
#include "support/MemberTexts.h"
#include "support/SmallControl.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

QList<IconSegmentedPicker::Segment> measureSegments()
{
    // The middle segment names a symbol that has no drawing, which gives the title-only case.
    // Values are lower case while titles are capitalised, so a selection matched by title instead
    // of value would show up as a failure.
    return { { "Spending", "arrow.up", QStringLiteral("spending") },
        { "Income", "no.such.symbol", QStringLiteral("income") },
        { "Balance", "equal.circle", QStringLiteral("balance") } };
}

void clickAt(QWidget& widget, QPoint at)
{
    // Only a press is built, with no release after it, so the picker has to pick on the press for
    // the tests using this to pass. `at` is in the widget's own coordinates.
    QMouseEvent press(
        QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // `sendEvent` delivers before it returns, so a caller can check the signal and the selection
    // on its next line without running the event loop.
    QCoreApplication::sendEvent(&widget, &press);
}

} // namespace

TEST(Symbols, NamesMapToDrawings)
{
    for (const char* name : { "bell", "person.2", "chevron.up.chevron.down", "tag", "xmark", "arrow.clockwise" })
        EXPECT_TRUE(Symbols::has(QString::fromLatin1(name))) << name;
    // ".fill" takes the solid drawing of its base name.
    EXPECT_TRUE(Symbols::has("person.2.fill"));
    // `has` alone would also pass if the suffix were dropped and the outline returned; comparing
    // the two paths shows that the solid form is a different drawing.
    EXPECT_NE(Symbols::path("person.2.fill"), Symbols::path("person.2"));
    EXPECT_FALSE(Symbols::has("apple.logo"));
    EXPECT_TRUE(Symbols::path("no.such.symbol").isEmpty());
    EXPECT_TRUE(Symbols::icon("no.such.symbol").isNull());
    EXPECT_LE(Symbols::path("bell").boundingRect().right(), 256.5);
}

TEST(Symbols, ExistenceIsAnsweredFromNamesAndDrawingsAreReadOnFirstUse)
{
    // The count belongs to the whole process and earlier tests may already have raised it, so what
    // follows is measured against this value and not against zero.
    const int before = Symbols::drawingsRead();
    for (const SymbolDrawing& drawing : symbolDrawings()) {
        EXPECT_TRUE(Symbols::has(QString::fromLatin1(drawing.id))) << drawing.id;
        EXPECT_TRUE(Symbols::has(QString::fromLatin1(drawing.id) + QStringLiteral(".fill"))) << drawing.id;
        EXPECT_FALSE(Symbols::icon(QString::fromLatin1(drawing.id)).isNull());
    }
    EXPECT_FALSE(Symbols::has("no.such.symbol.fill"));
    // Asking for every name, its filled form and an icon has read nothing: building an icon must
    // put off the drawing until it is painted.
    EXPECT_EQ(Symbols::drawingsRead(), before);

    // The first draw reads one drawing; later draws reuse it.
    const QString name = QString::fromLatin1(symbolDrawings().back().id);
    const QPainterPath first = Symbols::path(name);
    const int afterFirst = Symbols::drawingsRead();
    // At most one more, not exactly one: if the last drawing in the table was already read earlier
    // in the process, this draw leaves the count unchanged.
    EXPECT_LE(afterFirst, before + 1);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(Symbols::path(name), first);
    EXPECT_EQ(Symbols::drawingsRead(), afterFirst);
}

TEST(Symbols, IconsRecolourFromThePaletteWhenPainted)
{
    // One icon is built before either palette is set and painted under both. Had it fixed its
    // colour when built, or kept a pixmap from the Light pass, the Dark comparison would fail.
    // Pixel (16, 16) is the middle of a 32 pixel picture, well inside the filled circle.
    const QIcon icon = Symbols::icon("circle.fill", Theme::accent());
    ASSERT_FALSE(icon.isNull());
    QApplication::setPalette(Theme::palette(Appearance::Light));
    EXPECT_EQ(icon.pixmap(32).toImage().pixelColor(16, 16), Theme::accent().resolve(Theme::palette(Appearance::Light)));
    QApplication::setPalette(Theme::palette(Appearance::Dark));
    EXPECT_EQ(icon.pixmap(32).toImage().pixelColor(16, 16), Theme::accent().resolve(Theme::palette(Appearance::Dark)));
    // The palette is shared by the application, so Light is put back for whatever runs next.
    QApplication::setPalette(Theme::palette(Appearance::Light));
}

TEST(TokenLabel, WrapsToAtMostItsLinesAndEndsTheLastWithAnEllipsis)
{
    const QString words = QStringLiteral("Marienplatz 1, Altstadt-Lehel, 80331 Munich, Upper Bavaria, Germany");
    struct Case {
        // `lines` is the number of lines expected under a limit of two, and `ellipsis` whether the
        // last of them ends in one. "First\nSecond\nThird" expects two lines and no ellipsis,
        // since "Second" and "Third" fit side by side in 200 pixels.
        QString text;
        int width;
        qsizetype lines;
        bool ellipsis;
    };
    const Case cases[] = {
        { QStringLiteral("Short"), 200, 1, false },
        { words, 10000, 1, false },
        { words, 150, 2, true }, // needs more than two lines at this width
        { QStringLiteral("First\nSecond\nThird"), 200, 2, false }, // the rest shares the last line
        { QStringLiteral("First\nSecond"), 200, 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.width));
        TokenLabel label(c.text, Theme::secondaryLabel(), Typography::systemFont(11));
        label.setMaximumLines(2);
        const QStringList lines = label.shownLines(c.width);
        // Stops the test on a wrong count, because `last()` below needs a list that isn't empty.
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.last().endsWith(QStringLiteral("…")), c.ellipsis);
        for (const QString& line : lines)
            EXPECT_LE(label.fontMetrics().horizontalAdvance(line), c.width);
        // Height is exactly lines times line spacing: two lines at a spacing of 14 would have to
        // give 28, with no margin added.
        EXPECT_EQ(label.heightForWidth(c.width), int(c.lines) * label.fontMetrics().lineSpacing());
    }
}

TEST(TokenLabel, ItsLinesFollowTheTextTheLimitAndTheFont)
{
    const QString words = QStringLiteral("Marienplatz 1, Altstadt-Lehel, 80331 Munich, Upper Bavaria, Germany");
    const int width = 150;
    TokenLabel label(QStringLiteral("Short"), Theme::secondaryLabel(), Typography::systemFont(11));
    label.setMaximumLines(2);
    // Lays the label out once at this width before anything changes. The width then stays at 150
    // throughout, so lines remembered by width alone would be returned stale after a setter and
    // fail the comparisons below.
    ASSERT_EQ(label.shownLines(width), QStringList { QStringLiteral("Short") });

    label.setText(words);
    QStringList before = label.shownLines(width);
    // The static `wrapLines` works from its arguments and serves as the reference for what the
    // label should show after each change.
    EXPECT_EQ(before, TokenLabel::wrapLines(words, label.font(), width, 2));

    label.setMaximumLines(3);
    EXPECT_NE(label.shownLines(width), before);
    EXPECT_EQ(label.shownLines(width), TokenLabel::wrapLines(words, label.font(), width, 3));

    // Retaken with the limit at three, so the next difference can come only from the font.
    before = label.shownLines(width);
    label.setFont(Typography::systemFont(16));
    EXPECT_NE(label.shownLines(width), before);
    EXPECT_EQ(label.shownLines(width), TokenLabel::wrapLines(words, label.font(), width, 3));
    EXPECT_EQ(label.heightForWidth(width), 3 * label.fontMetrics().lineSpacing());
}

namespace {

/// One word a line, whatever the width; counts how often it lays out.
class WordPerLine : public TokenLabel {
public:
    explicit WordPerLine(const QString& text)
        : TokenLabel(text, Theme::label(), Typography::systemFont(11))
    {
        // Makes painting use the lines from `layLines`, so the override decides what is drawn as
        // well as what is measured.
        setShowsLaidLines();
    }
    // Mutable because `layLines` is const and still has to count its calls.
    mutable int layouts = 0;

protected:
    QStringList layLines(int) const override
    {
        ++layouts;
        return text().split(u' ');
    }
};

} // namespace

TEST(TokenLabel, ALabelLayingOutItsOwnLinesShowsThemOneARowLaidOutOncePerWidth)
{
    WordPerLine label(QStringLiteral("one two three"));
    const int row = label.fontMetrics().lineSpacing();
    EXPECT_EQ(label.shownLines(300), (QStringList { "one", "two", "three" }));
    EXPECT_EQ(label.heightForWidth(300), 3 * row);
    // The widget takes the same width of 300 that was asked about above; painting at another width
    // would need a second layout and break the count at the end.
    label.resize(300, label.heightForWidth(300));
    const QImage shot = label.grab().toImage();
    // The top right corner serves as background: "one" is far shorter than 300 pixels and leaves
    // it blank.
    const QColor ground = shot.pixelColor(shot.width() - 1, 0);
    // Taken from the picture's height and not from `row`, since a grab on a scaled screen has more
    // pixels than the widget has units. At a scale of 2 and a row of 14, the picture is 84 high
    // and a band is 28.
    const int band = shot.height() / 3; // one row, in the picture's pixels
    for (int line = 0; line < 3; ++line) {
        bool ink = false;
        for (int y = line * band; y < (line + 1) * band && !ink; ++y)
            for (int x = 0; x < shot.width() && !ink; ++x)
                ink = shot.pixelColor(x, y) != ground;
        EXPECT_TRUE(ink) << "nothing drawn on row " << line;
    }
    EXPECT_EQ(label.layouts, 1) << "height and painting share the lines laid out at one width";
}

namespace {

/// Every isolate `text` opens it closes, and it closes none it did not open.
bool isolatesBalanced(const QString& text)
{
    // Depth of open isolates. U+2066 to U+2068 open one and U+2069 closes it. The count must not
    // dip below zero on the way, so a close followed by an open is rejected although the two add
    // up to zero.
    int open = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068)
            ++open;
        else if (c.unicode() == 0x2069 && --open < 0)
            return false;
    }
    return open == 0;
}

} // namespace

TEST(TokenLabel, AMembersTextKeepsItsIsolateWhenCutIntoLinesOrElided)
{
    const QFont font = Typography::systemFont(11);
    // Starts with a right-to-left override, a character that would turn the rest of the sentence
    // around if it escaped its isolate. Four repeats make the name long enough to run over several
    // lines.
    const QString name = QStringLiteral("\u202EGroceries for the week and more ").repeated(4);
    const QString sentence
        = QStringLiteral("Bob added “") + TextRules::isolated(name) + QStringLiteral("” and 12.50 EUR more");
    for (const int lines : { 0, 2 }) {
        const QStringList shown = TokenLabel::wrapLines(sentence, font, 160, lines);
        // With a single line the isolate would not be cut at all and the balance check would prove
        // nothing.
        ASSERT_GE(shown.size(), 2);
        for (const QString& line : shown)
            EXPECT_TRUE(isolatesBalanced(line)) << line.toStdString();
    }
    // Qt's elision keeps the closing mark, after the ellipsis.
    const QString elided = QFontMetrics(font).elidedText(sentence, Qt::ElideRight, 120);
    EXPECT_TRUE(elided.contains(QChar(0x2026)));
    EXPECT_TRUE(isolatesBalanced(elided)) << elided.toStdString();
    // The two marks take no room.
    const QFontMetricsF metrics(font);
    // Fractional metrics are used so that a width of less than a pixel would not be lost to
    // rounding.
    EXPECT_EQ(metrics.horizontalAdvance(TextRules::isolated(QStringLiteral("Bread"))),
        metrics.horizontalAdvance(QStringLiteral("Bread")));
}

TEST(TokenLabel, AnElidedLabelShowsALineBreakAsASpaceOnOneLine)
{
    const QFont font = Typography::systemFont(13);
    // The reference has a plain space where the others have a line break. Equal height shows that
    // no second row is reserved, and an equal minimum size that the break takes the same room as
    // the space.
    TokenLabel oneLine(QStringLiteral("line one line two"), Theme::label(), font);
    oneLine.setElided(true);
    for (const pennafor::testing::NamedText& lineBreak : pennafor::testing::kLineBreaks) {
        SCOPED_TRACE(lineBreak.what);
        TokenLabel label(
            QStringLiteral("line one") + lineBreak.text + QStringLiteral("line two"), Theme::label(), font);
        label.setElided(true);
        EXPECT_EQ(label.sizeHint().height(), oneLine.sizeHint().height());
        EXPECT_EQ(label.minimumSizeHint(), oneLine.minimumSizeHint());
    }
}

TEST(TokenLabel, AWrappedLabelBreaksALongUnbrokenNameRatherThanWidenOrCutIt)
{
    // An e-mail address in a note: no place where a line may end.
    const QString name = QStringLiteral("maximiliane.wolkensteinrabenhorst@haushaltsbuch.example.org");
    const QString text = QStringLiteral("Invitation sent to ") + name + QStringLiteral(".");
    const QFont font = Typography::systemFont(12);
    // Qt's own wrapping would ask for the whole address, far wider than the column.
    QLabel byQt(text);
    byQt.setFont(font);
    byQt.setWordWrap(true);
    // Confirms that the text is a hard case with this font: plain wrapping needs more than twice
    // the 120 pixel column used below.
    ASSERT_GT(byQt.minimumSizeHint().width(), 240);

    for (const bool selectable : { false, true }) {
        SCOPED_TRACE(selectable ? "selectable" : "plain");
        QWidget sheet;
        auto* column = new QVBoxLayout(&sheet);
        column->setContentsMargins(0, 0, 0, 0);
        auto* label = new TokenLabel(text, Theme::secondaryLabel(), font, &sheet);
        label->setWrapped();
        if (selectable)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
        // Takes up the spare height of the 400 pixel window, leaving the label to the height it
        // asks for.
        column->addStretch(1);
        // A column of 120 pixels holds it, and its window asks for no more.
        EXPECT_LE(sheet.minimumSizeHint().width(), 120);
        sheet.resize(120, 400);
        sheet.show();
        // The layout gives the label its final geometry once the window is shown, so the width and
        // height are read after this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        ASSERT_EQ(label->width(), 120);
        // All of it shows: the address broken across lines, each within the
        // column, and the label as tall as its lines.
        const QStringList lines = label->shownLines(label->contentsRect().width());
        ASSERT_GE(lines.size(), 3);
        for (const QString& line : lines)
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), 120) << line.toStdString();
        // Wrapping may drop the space at a line's end, so spaces are removed from both sides. Any
        // lost letter, or an added hyphen or ellipsis, still makes them differ.
        EXPECT_EQ(QString(lines.join(QString())).remove(u' '), QString(text).remove(u' '));
        EXPECT_GE(label->height(), int(lines.size()) * label->fontMetrics().lineSpacing());
        if (!selectable)
            continue;
        // Selected by mouse over the lines as drawn: the first line, then all of it.
        const int row = label->fontMetrics().lineSpacing();
        // Half a row down is the middle of the first line. The drag runs along that height to the
        // right edge, so exactly that line should be selected.
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(0, row / 2));
        QTest::mouseMove(label, QPoint(label->width() - 1, row / 2));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, row / 2));
        EXPECT_EQ(label->selectedText().trimmed(), lines.first());
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(0, row / 2));
        QTest::mouseMove(label, QPoint(label->width() - 1, label->height() - 1));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, label->height() - 1));
        // Compared without trimming: a selection over several drawn lines must give the original
        // text, with its spaces and without breaks where the lines were wrapped.
        EXPECT_EQ(label->selectedText(), text);
    }
}

TEST(IconSegmentedPicker, SelectionFollowsTheValueBothWays)
{
    IconSegmentedPicker picker(measureSegments());
    EXPECT_EQ(picker.selectedIndex(), -1); // nothing until the host's value arrives
    picker.setValue(QStringLiteral("income"));
    EXPECT_EQ(picker.selectedIndex(), 1);

    QVariant picked;
    int picks = 0;
    QObject::connect(&picker, &IconSegmentedPicker::valueChanged, &picker, [&](const QVariant& v) {
        picked = v;
        ++picks;
    });
    // Segment rectangles depend on the picker's size, so it is sized before a click position is
    // taken from one.
    picker.resize(picker.sizeHint());
    clickAt(picker, picker.segmentRect(2).center());
    EXPECT_EQ(picked, QVariant(QStringLiteral("balance")));
    EXPECT_EQ(picker.selectedIndex(), 2);
    EXPECT_EQ(picks, 1);

    picker.setValue(QStringLiteral("spending")); // from the host: moves, no pick reported
    EXPECT_EQ(picker.selectedIndex(), 0);
    picker.setValue(QStringLiteral("unknown")); // no segment has it: unchanged
    EXPECT_EQ(picker.selectedIndex(), 0);
    EXPECT_EQ(picks, 1);
}

TEST(IconSegmentedPicker, UnknownSymbolShowsTitleOnlyAndSelectedIsAccent)
{
    QApplication::setPalette(Theme::palette(Appearance::Light));
    IconSegmentedPicker picker(measureSegments());
    EXPECT_TRUE(picker.showsSymbol(0));
    EXPECT_FALSE(picker.showsSymbol(1));
    EXPECT_TRUE(picker.showsSymbol(2));
    EXPECT_LT(picker.segmentRect(1).width(), picker.segmentRect(0).width() + 20);

    picker.setValue(QStringLiteral("income"));
    picker.resize(picker.sizeHint());
    const QImage image = picker.grab().toImage();
    const QRect second = picker.segmentRect(1);
    // Three pixels in from the left edge at mid height is inside the segment but ahead of its
    // title, so the sample hits the fill and not a letter.
    EXPECT_EQ(image.pixelColor(second.left() + 3, second.center().y()),
        Theme::accent().resolve(Theme::palette(Appearance::Light)));
}

TEST(IconSegmentedPicker, SegmentsFollowTheFontAndTheIconsOnlyLook)
{
    IconSegmentedPicker picker(measureSegments());
    picker.resize(picker.sizeHint());
    const QRect before = picker.segmentRect(0);

    const auto titles = [](const QFont& font) {
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance("Spending") + metrics.horizontalAdvance("Income")
            + metrics.horizontalAdvance("Balance");
    };
    // Worked out before `setFont`; afterwards both terms would use the same font size and the
    // difference would be zero.
    const int grown = titles(Typography::systemFont(18)) - titles(picker.font());
    ASSERT_GT(grown, 0);
    picker.setFont(Typography::systemFont(18));
    // The picker has not been resized since the start, so `width()` is still the old hint. The
    // hint may grow by the titles' extra width alone, which means that icons and padding keep
    // their size.
    EXPECT_EQ(picker.sizeHint().width(), picker.width() + grown);
    EXPECT_GT(picker.segmentRect(0).width(), before.width()) << "at the same width, with the larger title";

    picker.setIconsOnly(true);
    picker.resize(picker.sizeHint());
    EXPECT_LT(picker.segmentRect(0).width(), before.width()) << "the symbol alone";
}

TEST(IconSegmentedPicker, ASmallPickerNarrowsItsSegmentsToTheRoomItIsGiven)
{
    const QList<IconSegmentedPicker::Segment> ranges { { "Day", {}, 0 }, { "Month", {}, 1 }, { "Year", {}, 2 },
        { "Custom", {}, 3 }, { "All", {}, 4 } };
    IconSegmentedPicker regular(ranges);
    IconSegmentedPicker small(ranges);
    small.setSmall(true);
    EXPECT_LT(small.sizeHint().width(), regular.sizeHint().width());
    EXPECT_LT(small.sizeHint().height(), regular.sizeHint().height());
    // The regular size refuses to shrink, while the small one has a minimum below its preferred
    // width. The widths tried next lie in that range.
    EXPECT_EQ(regular.minimumSizeHint(), regular.sizeHint());
    EXPECT_LT(small.minimumSizeHint().width(), small.sizeHint().width());

    const QFontMetrics metrics(small.font());
    // Preferred width, 13 pixels less, and the minimum. Thirteen does not divide evenly among five
    // segments, so the leftover pixels must be placed without leaving a gap.
    for (const int width :
        { small.sizeHint().width(), small.sizeHint().width() - 13, small.minimumSizeHint().width() }) {
        SCOPED_TRACE(width);
        small.resize(width, small.sizeHint().height());
        // The segments fill the track to its end, each title whole and apart from the next.
        EXPECT_EQ(small.segmentRect(4).right() + 1, width - small.segmentRect(0).left());
        for (int i = 0; i < ranges.size(); ++i) {
            EXPECT_GE(small.segmentRect(i).width(), metrics.horizontalAdvance(ranges[i].title) + 6) << i;
            if (i > 0) {
                EXPECT_EQ(small.segmentRect(i).left(), small.segmentRect(i - 1).right() + 1);
            }
        }
    }
}

TEST(StatusBadge, ShowsUpperCase)
{
    StatusBadge badge("beta");
    EXPECT_EQ(badge.shownText(), "BETA");
    // Wider than the bare text, so the badge keeps some room around it.
    EXPECT_GT(badge.sizeHint().width(), badge.fontMetrics().horizontalAdvance("BETA"));
    EXPECT_EQ(badge.font().pixelSize(), 8);
    EXPECT_TRUE(badge.font().bold());
}

TEST(LoadMoreFailed, RetriesOncePerClick)
{
    LoadMoreFailed row;
    int retries = 0;
    QObject::connect(&row, &LoadMoreFailed::retry, &row, [&retries] { ++retries; });
    EXPECT_EQ(row.retryButton()->text(), "Try Again");
    EXPECT_FALSE(row.retryButton()->icon().isNull());
    row.retryButton()->click();
    EXPECT_EQ(retries, 1);
    // A second click has to count too: `click()` does nothing on a disabled button, so the row
    // must leave its button enabled after a retry.
    row.retryButton()->click();
    EXPECT_EQ(retries, 2);
    // The plain button is measured through `fontInfo()`, because `pixelSize()` on a font set in
    // points returns -1.
    EXPECT_LT(row.retryButton()->font().pixelSize(), QPushButton().fontInfo().pixelSize());
    EXPECT_TRUE(pennafor::testing::isSmallControl(row.retryButton()));
}

TEST(PlainButton, ShowsItsTextAsAPushButtonDoes)
{
    struct Case {
        // `text` is what the button is given and `shown` what must be visible. A doubled ampersand
        // shows as one, and a single one marks a shortcut and disappears, even at the end: "Save
        // &" keeps its space and becomes "Save ".
        QString text;
        QString shown;
    };
    for (const Case& c : { Case { "Ann && Ben", "Ann & Ben" }, Case { "&Save", "Save" }, Case { "Save &", "Save " },
             Case { "Save&", "Save" }, Case { "&&", "&" } }) {
        PlainButton button(QIcon(), c.text);
        button.resize(button.sizeHint());
        EXPECT_EQ(button.shownText(), c.shown) << c.text.toStdString();
    }
}

TEST(TypedText, MarkupShowsAsTypedInTokenLabelsTooltipsAndMessageBoxes)
{
    for (const QString& hostile : pennafor::testing::kHostileTexts) {
        TokenLabel label(hostile, Theme::label(), Typography::systemFont(12));
        EXPECT_EQ(label.textFormat(), Qt::PlainText);
        // Text taken as markup could bring in large headings, images or tables; the size limits
        // catch that without looking at what was drawn.
        EXPECT_LT(label.sizeHint().width(), 600) << hostile.toStdString();
        EXPECT_LT(label.sizeHint().height(), 60) << hostile.toStdString();
        EXPECT_EQ(pennafor::testing::shownToolTip(typedText(hostile)), hostile);

        QMessageBox box;
        box.setInformativeText(typedText(hostile));
        // Looked up after `setInformativeText`, since the message box creates this label when it
        // first gets such a text.
        const auto* informative = box.findChild<QLabel*>("qt_msgbox_informativelabel");
        ASSERT_NE(informative, nullptr);
        // A free-standing label with the same format and text gives the size without the wrapping
        // and layout of the message box.
        QLabel shown;
        shown.setTextFormat(informative->textFormat());
        shown.setText(informative->text());
        EXPECT_LT(shown.sizeHint().width(), 600) << hostile.toStdString();
        EXPECT_EQ(pennafor::testing::shownToolTip(informative->text()), hostile);
    }
    // Ordinary text is left as it is.
    EXPECT_EQ(typedText("Ann & Ben · contributor"), "Ann & Ben · contributor");
    EXPECT_EQ(typedText(QString()), QString());
}
