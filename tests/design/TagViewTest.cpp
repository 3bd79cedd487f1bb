/*
 * Checks how tags are drawn and how long names are cut: glyphs and tiles, chip colours, the choice
 * of icon, and names that are too wide, hold line breaks or carry masses of combining marks. Icons
 * are answered by one installed TagIconLookup; tests that need one create a FakeLookup, and what
 * stands before it in a test runs with nobody signed in. Cutting is tested through a table of
 * functions, one for each control, so that six controls are held to the same rule.
 */
#include "design/records/TagView.h"
#include "core/events/EventRowModel.h"
#include "core/tagicons/TagIconSet.h"
#include "design/charts/HBarRow.h"
#include "design/kit/TokenLabel.h"
#include "design/records/EventIconTile.h"
#include "design/records/EventRowPainter.h"
#include "design/records/TagIconGlyphs.h"
#include "design/records/TagIconLookup.h"
#include "design/theme/FigureFit.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Budgets/LimitPill.h"
#include "support/DrawnTexts.h"
#include "support/MemberTexts.h"

#include <QApplication>
#include <QHash>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;

namespace {

// The session's answers, set per test.
class FakeLookup : public TagIconLookup {
public:
    // Creating the object installs it for the whole process, and its end leaves no lookup at all
    // rather than the one before. So a test keeps just one, alive for as long as its icons are
    // needed.
    FakeLookup() { install(this); }
    ~FakeLookup() override { install(nullptr); }

    std::optional<QString> tagIcon(const QString& tagID) const override
    {
        // An id that was not entered has no answer, and with icons switched off neither has one
        // that was.
        return shown() && byID.contains(tagID) ? std::optional(byID.value(tagID)) : std::nullopt;
    }
    std::optional<QString> tagIconNamed(const QString& name) const override
    {
        return shown() && byName.contains(name) ? std::optional(byName.value(name)) : std::nullopt;
    }
    std::optional<bool> showTagIcons() const override { return preference; }

    // A preference that is not set counts as on; only an explicit false hides the icons.
    bool shown() const { return preference.value_or(true); }

    QHash<QString, QString> byID;
    QHash<QString, QString> byName;
    // True, false, or nothing while the preferences are not loaded. Tests change it midway, and
    // the answers follow at once because they read it at each call.
    std::optional<bool> preference = true;
};

// Allows up to 7 steps a channel, for the rounding in blending a translucent fill.
bool same(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

/// A control that cuts a name to its width, and what it shows of a name at a width.
struct CuttingControl {
    const char* what;
    // Returns the text as shown, ellipsis included, or the name unchanged when it fits. The
    // entries build their control or layout afresh at each call, so one width does not influence
    // the next.
    std::function<QString(const QString& name, int width)> shown;
};

/// Wide enough for every name of the tests whole, in every control.
constexpr int kWholeWidth = 400;

/// The subject of an event row `width` wide, as its painter draws it.
QString shownSubject(const QString& subject, int width)
{
    EventRowModel m;
    m.id = QStringLiteral("e1");
    m.subject = subject;
    m.amount = -10;
    m.currency = QStringLiteral("EUR");
    const QRectF cell(0, 0, width, 28);
    // Laying out and painting are separate steps: the cell is laid out for the width first, and
    // the text is then picked up from what the painter is told to draw.
    const EventRowPainter::Cell laid = EventRowPainter::tableCell(
        m, EventRowPainter::Column::Subject, std::nullopt, cell, Typography::systemFont(13));
    const QList<pennafor::testing::DrawnText> drawn = pennafor::testing::drawnTexts(cell.size().toSize(),
        [&](QPainter& painter) { EventRowPainter::paint(painter, laid, cell, nullptr, false, {}); });
    // Takes the first text drawn as the subject. In a cell too narrow for any text the result is
    // empty, which the cutting test accepts.
    return drawn.isEmpty() ? QString() : drawn.first().text;
}

// A new control that cuts names is covered by adding an entry here. Entries that use a widget take
// the height from its hint, so that only the width limits the text.
const CuttingControl kCuttingControls[] {
    { "tag chip", [](const QString& name, int width) { return TagView::chipText(name, std::nullopt, width); } },
    { "elided label",
        [](const QString& name, int width) {
            TokenLabel label(name, Theme::label(), Typography::systemFont(13));
            label.setElided(true);
            label.resize(width, label.sizeHint().height());
            return label.shownText();
        } },
    { "figure",
        [](const QString& name, int width) {
            return FigureFit().shown(name, Typography::systemFont(13), width).text;
        } },
    { "budget pill",
        [](const QString& name, int width) {
            LimitPill pill(name, Typography::chip(), Theme::secondaryLabel(), 4);
            pill.resize(width, pill.sizeHint().height());
            return pill.shownText();
        } },
    { "event row's subject", shownSubject },
    { "bar row's label",
        [](const QString& name, int width) {
            HBarRow row({ name, 1, 2, QStringLiteral("€ 1"), Theme::accent() });
            row.resize(width, row.sizeHint().height());
            return row.shownLabel();
        } },
};

} // namespace

TEST(TagIconGlyphs, GlyphFitsTheTopLeftSquare)
{
    // The glyph is scaled to the shorter side of the rectangle, here 20, from a drawing 256 units
    // wide: an outline 192 wide would come out at 192 * 20 / 256 = 15.
    const QRectF bounds
        = TagIconGlyphs::shape("groceries", TagIconGlyphs::Weight::Regular, QRectF(0, 0, 40, 20)).boundingRect();
    const QRectF full = TagIconGlyphs::path("groceries").boundingRect();
    EXPECT_NEAR(bounds.width(), full.width() * 20 / 256, 0.01);
    EXPECT_NEAR(bounds.left(), full.left() * 20 / 256, 0.01);
    EXPECT_LE(bounds.right(), 20.01);
    EXPECT_LE(bounds.bottom(), 20.01);

    // Now the width is the shorter side. The spare height stays below the glyph, which starts at
    // the rectangle's own corner and is not centred.
    const QRectF moved
        = TagIconGlyphs::shape("groceries", TagIconGlyphs::Weight::Regular, QRectF(10, 5, 20, 40)).boundingRect();
    EXPECT_NEAR(moved.left(), 10 + full.left() * 20 / 256, 0.01);
    EXPECT_NEAR(moved.top(), 5 + full.top() * 20 / 256, 0.01);
}

TEST(TagIconGlyphs, EveryCatalogueIconHasTwoDrawingsAndUnknownDrawsOther)
{
    // Walks the catalogue itself, so an icon added there is checked with no change here, and a
    // failure prints its key.
    for (auto it = TagIconSet::paths().cbegin(); it != TagIconSet::paths().cend(); ++it) {
        const QPainterPath& regular = TagIconGlyphs::path(it.key(), TagIconGlyphs::Weight::Regular);
        const QPainterPath& fill = TagIconGlyphs::path(it.key(), TagIconGlyphs::Weight::Fill);
        EXPECT_FALSE(regular.isEmpty()) << it.key().toStdString();
        EXPECT_NE(regular, fill) << it.key().toStdString();
        // The drawing square runs from 0 to 256; one unit of overhang is allowed on each side.
        EXPECT_TRUE(QRectF(-1, -1, 258, 258).contains(regular.boundingRect())) << it.key().toStdString();
    }
    // An unknown name falls back to "other" in the same weight, so the filled drawing does not
    // turn into an outline.
    EXPECT_EQ(TagIconGlyphs::path("no-such-icon"), TagIconGlyphs::path("other"));
    EXPECT_EQ(TagIconGlyphs::path("no-such-icon", TagIconGlyphs::Weight::Fill),
        TagIconGlyphs::path("other", TagIconGlyphs::Weight::Fill));
}

TEST(EventIconTile, SizesAndUnknownIcon)
{
    // The glyph sits centred in its tile: 13 in 20 leaves 3.5 on each side, 16 in 26 leaves 5.
    const struct {
        EventIconTile::Size size;
        int tile;
        qreal glyph;
    } cases[] = { { EventIconTile::Size::Row, 20, 13 }, { EventIconTile::Size::Card, 26, 16 } };
    QApplication::setPalette(Theme::palette(Appearance::Light));
    for (const auto& c : cases) {
        EventIconTile unknown("no-such-icon", c.size);
        EventIconTile other("other", c.size);
        EXPECT_EQ(unknown.sizeHint(), QSize(c.tile, c.tile));
        EXPECT_EQ(EventIconTile::glyphRect(c.size).size(), QSizeF(c.glyph, c.glyph));
        EXPECT_EQ(EventIconTile::glyphRect(c.size).center(), QPointF(c.tile / 2.0, c.tile / 2.0));
        // Compares the drawn pixels, which shows that the unknown icon really is painted as
        // "other".
        EXPECT_EQ(unknown.grab().toImage(), other.grab().toImage());
    }
}

TEST(TagView, ChipColourByLowerCasedName)
{
    FakeLookup lookup;
    lookup.byName.insert("Groceries", "groceries");
    QApplication::setPalette(Theme::palette(Appearance::Light));
    // Only the first spelling has an icon in the lookup, yet both must get the same colour, so the
    // colour cannot hang on finding an icon.
    for (const QString& name : { QStringLiteral("Groceries"), QStringLiteral("GROCERIES") }) {
        TagView chip(name, {});
        chip.resize(chip.sizeHint());
        const QImage image = chip.grab().toImage();
        // Right of the name, the green variant's translucent fill over the window.
        const QColor fill = Theme::tagVariants()[0].background.resolve(&chip);
        // The fill is translucent, so the expected pixel is the fill mixed into the window colour
        // by the fill's own alpha.
        const QColor expected = Theme::receiptMix(fill, chip.palette().color(QPalette::Window), fill.alphaF());
        EXPECT_TRUE(same(image.pixelColor(image.width() - 2, image.height() / 2), expected)) << name.toStdString();
    }
    TagView glyphChip("Groceries", {});
    ASSERT_FALSE(glyphChip.iconRect().isEmpty());
    EXPECT_EQ(glyphChip.iconRect().size(), QSizeF(11.5, 11.5));
    EXPECT_EQ(glyphChip.iconRect().left(), 5);
}

// Sets the order of the sources: icons switched off beats everything, then comes the pending icon,
// then the one for the id, then the one for the name.
TEST(TagView, IconRules)
{
    TagView::Options withPending;
    withPending.pendingIcon = QStringLiteral("cafe");
    TagView::Options byID;
    byID.id = QStringLiteral("t1");

    {
        // Nobody signed in: only a pending icon shows.
        EXPECT_EQ(TagView("Food", withPending).icon(), "cafe");
        EXPECT_EQ(TagView("Food", byID).icon(), std::nullopt);
    }
    // From here on somebody is signed in. The checks above must stay ahead of this line, as they
    // rely on no lookup being installed.
    FakeLookup lookup;
    lookup.byID.insert("t1", "dining");
    lookup.byName.insert("Food", "groceries");
    EXPECT_EQ(TagView("Food", byID).icon(), "dining"); // the id wins over the name
    EXPECT_EQ(TagView("Food", {}).icon(), "groceries");
    EXPECT_EQ(TagView("Food", withPending).icon(), "cafe");

    // A preference not yet known must not be taken for one switched off.
    lookup.preference = std::nullopt; // preferences not loaded yet
    EXPECT_EQ(TagView("Food", withPending).icon(), "cafe");

    lookup.preference = false; // icons switched off: nothing, pending included
    // Each flavour must also give up the room for the icon, hence the check for an empty
    // rectangle.
    for (const auto flavor : { TagView::Flavor::Chip, TagView::Flavor::Label, TagView::Flavor::Option }) {
        TagView::Options options = withPending;
        options.flavor = flavor;
        EXPECT_EQ(TagView("Food", options).icon(), std::nullopt);
        EXPECT_TRUE(TagView("Food", options).iconRect().isEmpty());
    }
}

TEST(TagView, OptionShowsTilePlaceholderOrNameAlone)
{
    // Only "Pets" has an icon, so "Misc" shows what an option does without one: the name alone, or
    // a placeholder once one is set.
    FakeLookup lookup;
    lookup.byName.insert("Pets", "pets");
    TagView::Options option;
    option.flavor = TagView::Flavor::Option;
    TagView tiled("Pets", option);
    EXPECT_EQ(tiled.iconRect().size(), QSizeF(20, 20));

    TagView bare("Misc", option);
    EXPECT_TRUE(bare.iconRect().isEmpty());

    option.placeholder = QStringLiteral("tag");
    TagView placeholder("Misc", option);
    EXPECT_EQ(placeholder.iconRect().width(), 20);
    placeholder.resize(placeholder.sizeHint());
    QApplication::setPalette(Theme::palette(Appearance::Light));
    const QImage image = placeholder.grab().toImage();
    const QColor foreground = Theme::tagVariant("Misc").foreground.resolve(&placeholder);
    // The thin outline is antialiased: its strongest pixel is close to the variant colour.
    int best = 1000;
    // Looks for the closest pixel in columns 0 to 19, as wide as the placeholder, to keep the
    // name's own pixels out of the match. The start value of 1000 is above the largest possible
    // sum, 765, so the first pixel replaces it.
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            best = std::min(best,
                std::abs(c.red() - foreground.red()) + std::abs(c.green() - foreground.green())
                    + std::abs(c.blue() - foreground.blue()));
        }
    }
    // The limit is for the three channels together, about 20 each.
    EXPECT_LT(best, 60);
}

TEST(TagView, MenuLabelsAndCachedImages)
{
    // Asked before a lookup exists, so even a tag with an id gets the general symbol, and the
    // label says that it is not the tag's own icon.
    const TagView::MenuLabel signedOut = TagView::menuLabel("Food", QStringLiteral("t1"));
    EXPECT_FALSE(signedOut.hasTagIcon);
    EXPECT_FALSE(signedOut.icon.isNull()); // the "tag" symbol

    FakeLookup lookup;
    lookup.byID.insert("t1", "dining");
    const TagView::MenuLabel label = TagView::menuLabel("Food", QStringLiteral("t1"));
    EXPECT_TRUE(label.hasTagIcon);
    EXPECT_EQ(label.title, "Food");

    const QPixmap first = TagView::menuIcon("dining");
    const QPixmap second = TagView::menuIcon("dining");
    // Equal cache keys mean that the second call handed out the same pixmap and did not draw a new
    // one.
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    // Measured in points, so the check holds at any pixel ratio.
    EXPECT_EQ(first.deviceIndependentSize(), QSizeF(16, 16));
}

TEST(TagView, ACutNameEndsAsQtsOwnWidgetsCutItTheBlankBeforeTheEllipsisKept)
{
    const QChar ellipsis(0x2026);
    const struct {
        QString name;
        // The blank between the word and the ellipsis is part of the text: "City …" passes,
        // "City…" does not.
        QString cutAfterWord; ///< shown at some width between the least and the whole
    } names[] = {
        { "City centre", "City …" },
        { "Public transport", "Public …" },
    };
    for (const CuttingControl& control : kCuttingControls) {
        for (const auto& c : names) {
            SCOPED_TRACE(std::string(control.what) + ": " + c.name.toStdString());
            bool cutAfterWord = false;
            // Tries each width in turn, because the one at which the cut falls right after the
            // word differs between controls and fonts.
            for (int width = 1; width <= kWholeWidth; ++width) {
                const QString shown = control.shown(c.name, width);
                // Narrower than whole, even by its last pixel, a control shows it is cut.
                if (shown != c.name && !shown.isEmpty()) {
                    // Stops at the first width that shows a shortened name without an ellipsis. An
                    // empty text is let through, for widths too small to hold anything.
                    ASSERT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString() << " at " << width;
                }
                // Stays true once the wanted cut has been seen; one width that gives it is enough.
                cutAfterWord = cutAfterWord || shown == c.cutAfterWord;
            }
            EXPECT_TRUE(cutAfterWord);
            EXPECT_EQ(control.shown(c.name, kWholeWidth), c.name);
        }
    }
}

TEST(TagView, ALineBreakInANameShowsAsASpaceOnTheChipsOneLine)
{
    const QString oneLine = QStringLiteral("line one line two");
    // The size of the same name typed with a plain space. A break that made a second line or took
    // other room would change it.
    const QSizeF single = TagView::chipSize(oneLine, std::nullopt);
    for (const pennafor::testing::NamedText& lineBreak : pennafor::testing::kLineBreaks) {
        SCOPED_TRACE(lineBreak.what);
        const QString name = QStringLiteral("line one") + lineBreak.text + QStringLiteral("line two");
        EXPECT_EQ(TagView::chipSize(name, std::nullopt), single);
        // At exactly the width of the one line version the text must come back whole, with a space
        // for the break and no ellipsis.
        EXPECT_EQ(TagView::chipText(name, std::nullopt, single.width()), oneLine);
        EXPECT_EQ(TagView::menuLabel(name, std::nullopt).title, oneLine);
        TagView chip(name, TagView::Options {});
        EXPECT_EQ(chip.sizeHint(), TagView(oneLine, TagView::Options {}).sizeHint());
        // The name stays as typed: the chip's colour and icon follow it.
        EXPECT_EQ(chip.name(), name);
    }
}

TEST(TagView, ACharacterOfThousandsOfMarksShowsItsFirstSixteenUnits)
{
    // An accent mark joins the letter before it, so the "a" and its 250000 marks are one
    // character.
    const QString name = QStringLiteral("Tea a") + QString(250000, QChar(0x0301)) + QStringLiteral(" cake");
    // That character keeps 16 units, the letter and 15 marks. The words around it remain, so the
    // limit holds for a single character and not for the whole name.
    const QString shown = QStringLiteral("Tea a") + QString(15, QChar(0x0301)) + QStringLiteral(" cake");
    // A chip drawn without a view, and a menu item.
    const QSizeF chip = TagView::chipSize(shown, std::nullopt);
    // The long name must measure like the short one, which shows that the marks are dropped before
    // measuring and not just before drawing.
    EXPECT_EQ(TagView::chipSize(name, std::nullopt), chip);
    EXPECT_EQ(TagView::chipText(name, std::nullopt, chip.width()), shown);
    EXPECT_EQ(TagView::leastChipWidth(name, std::nullopt), TagView::leastChipWidth(shown, std::nullopt));
    EXPECT_EQ(TagView::menuLabel(name, std::nullopt).title, shown);
    // A view of each flavour.
    for (const TagView::Flavor flavor : { TagView::Flavor::Chip, TagView::Flavor::Label, TagView::Flavor::Option }) {
        SCOPED_TRACE(int(flavor));
        TagView view(name, TagView::Options { std::nullopt, flavor });
        // The hint of the already shortened name. Sized to exactly this, the view has no reason to
        // cut for width, so any difference in the text comes from the limit on marks.
        const QSize whole = TagView(shown, TagView::Options { std::nullopt, flavor }).sizeHint();
        EXPECT_EQ(view.sizeHint(), whole);
        view.resize(whole);
        EXPECT_EQ(view.shownName(), shown);
        // The name stays as typed: the chip's colour and icon follow it.
        EXPECT_EQ(view.name(), name);
    }
}
