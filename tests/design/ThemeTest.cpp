/*
 * Pins the hash behind the tag and member colours, the slot each name or id is given, and the
 * colours the theme's tokens resolve to in light and dark. The tests share two constant palettes
 * and resolve tokens against them, so no widget is needed. Tests of slot choice compare addresses
 * rather than colours, which also requires the lookups to return references into the shared tables
 * and not copies.
 */
#include "design/theme/Theme.h"
#include "design/theme/Palette.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// Initialised before any test runs, so Theme::palette has to work without an application object
// created in main().
const QPalette lightPalette = Theme::palette(Appearance::Light);
const QPalette darkPalette = Theme::palette(Appearance::Dark);

// HexRgb leaves out alpha, so a translucent colour needs a separate check of its alpha. QColor
// writes lower-case digits, hence toUpper.
QString hexOf(const QColor& color)
{
    return color.name(QColor::HexRgb).toUpper();
}

} // namespace

TEST(Theme, Fnv1aPublishedValues)
{
    EXPECT_EQ(Theme::fnv1a(u""), 2166136261u);
    // One round of 32-bit FNV-1a: the offset basis 2166136261 is XORed with 0x61, then multiplied
    // by the prime 16777619 modulo 2^32, giving 0xE40C292C.
    EXPECT_EQ(Theme::fnv1a(u"a"), 0xE40C292Cu);
    EXPECT_EQ(Theme::fnv1a(QByteArrayView("a")), 0xE40C292Cu);
    // Text hashes its UTF-8 bytes, non-ASCII and astral characters included.
    for (const QString& text : { QStringLiteral("Café"), QStringLiteral("Кафе"), QStringLiteral("🍕 pizza") })
        EXPECT_EQ(Theme::fnv1a(text), Theme::fnv1a(QByteArrayView(text.toUtf8()))) << text.toStdString();
}

TEST(Theme, TagColourIgnoresLetterCase)
{
    const struct {
        const char* name;
        qsizetype variant;
    } cases[] = { { "Groceries", 0 }, { "GROCERIES", 0 }, { "groceries", 0 }, { "Food", 1 }, { "", 1 } };
    for (const auto& c : cases) {
        const auto& expected = Theme::tagVariants()[c.variant];
        const auto& variant = Theme::tagVariant(QString::fromUtf8(c.name));
        EXPECT_EQ(&variant, &expected) << c.name;
    }
    // Ties index 0 above to the hash of the lower-case spelling, taken modulo the six variants.
    EXPECT_EQ(Theme::fnv1a(u"groceries") % 6, 0u);
}

TEST(Theme, TagVariantsCarryForegroundAndTranslucentFill)
{
    ASSERT_EQ(Theme::tagVariants().size(), 6);
    const auto& green = Theme::tagVariants()[0];
    EXPECT_EQ(hexOf(green.foreground.resolve(lightPalette)), "#1E7A3A");
    EXPECT_EQ(hexOf(green.foreground.resolve(darkPalette)), "#22C55E");
    // RGB alone would miss a fill turned opaque. Storing 0.13 in 8 bits gives 33/255, about
    // 0.1294, well within the tolerance.
    EXPECT_NEAR(green.background.resolve(lightPalette).alphaF(), 0.13, 0.005);
    EXPECT_EQ(hexOf(Theme::tagVariants()[5].foreground.resolve(darkPalette)), "#2DD4BF");
}

TEST(Theme, PartnerColourBySortedPlace)
{
    // Slots are chosen by index modulo eight, so adding or removing one changes the colours
    // members get, and the literal 8s below must follow.
    const auto& slots = Theme::seriesSlots();
    ASSERT_EQ(slots.size(), 8);
    // m2 is second in sorted order whatever the service's order.
    for (const QStringList& members : { QStringList { "m3", "m1", "m2" }, QStringList { "m2", "m3", "m1" } })
        EXPECT_EQ(&Theme::partnerColor("m2", members), &slots[1]);
    EXPECT_EQ(hexOf(slots[1].resolve(lightPalette)), "#7C3AED");
    EXPECT_EQ(hexOf(slots[1].resolve(darkPalette)), "#8B5CF6");

    // Absent ids and empty lists fall back to the hash.
    EXPECT_EQ(&Theme::partnerColor("zz", { "m1" }), &slots[Theme::fnv1a(u"zz") % 8]);
    EXPECT_EQ(&Theme::partnerColor("m1", {}), &slots[Theme::fnv1a(u"m1") % 8]);

    // The ninth member wraps round to the first slot.
    QStringList nine;
    // One-digit suffixes keep text order equal to number order; a "u10" would sort between u1 and
    // u2. Here u8 has index 7 and u9 index 8, and 8 % 8 is 0.
    for (int i = 1; i <= 9; ++i)
        nine.append(QStringLiteral("u%1").arg(i));
    EXPECT_EQ(&Theme::partnerColor("u9", nine), &slots[0]);
    EXPECT_EQ(&Theme::partnerColor("u8", nine), &slots[7]);
}

TEST(Theme, FixedTokensMatchInBothAppearances)
{
    for (const ThemeColor* token : { &Theme::tagIcon(), &Theme::seriesOther(), &Theme::seriesSlots()[2] })
        EXPECT_EQ(token->resolve(lightPalette), token->resolve(darkPalette));
    EXPECT_EQ(Theme::tagIcon().resolve(darkPalette), Palette::bl500());
    EXPECT_EQ(hexOf(Palette::g400()), "#22C55E");

    const QColor tileLight = Theme::tagIconTile().resolve(lightPalette);
    const QColor tileDark = Theme::tagIconTile().resolve(darkPalette);
    // rgb() ignores alpha, so the tile has one tint in both appearances and differs only in
    // strength.
    EXPECT_EQ(tileLight.rgb(), tileDark.rgb());
    EXPECT_NEAR(tileLight.alphaF(), 0.10, 0.005);
    EXPECT_NEAR(tileDark.alphaF(), 0.16, 0.005);

    EXPECT_EQ(hexOf(Theme::accent().resolve(lightPalette)), "#15803D");
    EXPECT_EQ(hexOf(Theme::accent().resolve(darkPalette)), "#22C55E");
}

TEST(Theme, HeatRampsReverseLightnessBetweenAppearances)
{
    for (const auto* ramp : { &Theme::heatRamp(), &Theme::heatRampNegative() }) {
        ASSERT_EQ(ramp->size(), 5);
        EXPECT_EQ((*ramp)[0].resolve(lightPalette), Theme::subtleFill().resolve(lightPalette));
        EXPECT_EQ((*ramp)[0].resolve(darkPalette), Theme::subtleFill().resolve(darkPalette));
        // Stops at 3 because each pass also reads level + 1. Level 0 is the subtle fill and is
        // left out of the ordering; from 1 to 4 the steps darken in light and lighten in dark.
        for (int level = 1; level < 4; ++level) {
            EXPECT_GT((*ramp)[level].resolve(lightPalette).lightnessF(),
                (*ramp)[level + 1].resolve(lightPalette).lightnessF());
            EXPECT_LT(
                (*ramp)[level].resolve(darkPalette).lightnessF(), (*ramp)[level + 1].resolve(darkPalette).lightnessF());
        }
    }
}

TEST(Theme, ReceiptWashMixesTowardsTheTint)
{
    // The amount is the first colour's share: 0 gives the second colour unchanged, 1 gives the
    // first.
    EXPECT_EQ(Theme::receiptMix(Qt::red, Qt::blue, 0), QColor(Qt::blue));
    EXPECT_EQ(Theme::receiptMix(Qt::red, Qt::blue, 1), QColor(Qt::red));

    const QColor base = darkPalette.color(QPalette::Base);
    const QColor wash = Theme::receiptWash().resolve(darkPalette);
    EXPECT_EQ(wash, Theme::receiptMix(rgbColor(0xFBBF24), base, 0.06));
    // The frame line is mixed over the wash, not over the bare base, so a change to the wash moves
    // the line too.
    EXPECT_EQ(
        Theme::receiptFrameLineOverWash().resolve(darkPalette), Theme::receiptMix(rgbColor(0xFBBF24), wash, 0.55));

    const QColor lightWash = Theme::receiptWash().resolve(lightPalette);
    EXPECT_EQ(lightWash, Theme::receiptMix(rgbColor(0xB8860B), lightPalette.color(QPalette::Base), 0.06));
    EXPECT_EQ(
        Theme::receiptFrameLineOverWash().resolve(lightPalette), Theme::receiptMix(rgbColor(0xB8860B), lightWash, 0.7));
    // The wash is an already mixed solid colour, so it looks the same whatever lies beneath it.
    EXPECT_EQ(wash.alphaF(), 1.0f);
}

TEST(Theme, PalettesAreRecognisedAsTheirAppearance)
{
    EXPECT_EQ(appearanceOf(lightPalette), Appearance::Light);
    EXPECT_EQ(appearanceOf(darkPalette), Appearance::Dark);
    EXPECT_EQ(lightPalette.color(QPalette::Highlight), Theme::accent().resolve(lightPalette));
    // System tokens follow the palette's own roles.
    EXPECT_EQ(Theme::windowBackground().resolve(darkPalette), darkPalette.color(QPalette::Window));
    EXPECT_EQ(Theme::contentBackground().resolve(lightPalette), lightPalette.color(QPalette::Base));
}
