/*
 * Defines the app's colours as tokens that are resolved against an appearance and a palette, so
 * one token serves both light and dark. Tokens and colour lists are function-local statics, built
 * on first use, which lets one refer to another without depending on the order of static
 * initialisation. Tags and members get their colours by picking from fixed lists, through a hash
 * or a sorted position, so the order and length of those lists decide who gets which colour.
 * `palette` builds the widget palette from fixed values and takes its highlight and link colours
 * from the tokens.
 */
#include "design/theme/Theme.h"

#include "design/theme/Palette.h"

#include <algorithm>

namespace pennafor::Theme {

namespace {

/// The deep green-black that text takes on a bright fill, and the wordmark's light colour.
constexpr quint32 kDeepInk = 0x0C1A0D;

// A role of the palette's text colour at the given opacity in each appearance.
ThemeColor textTint(qreal lightAlpha, qreal darkAlpha)
{
    // The alphas are captured by value because the token outlives this call. The Active group is
    // read on purpose: a disabled or inactive widget still gets the full text colour as the start
    // for the tint.
    return ThemeColor([lightAlpha, darkAlpha](Appearance appearance, const QPalette& palette) {
        QColor color = palette.color(QPalette::Active, QPalette::WindowText);
        color.setAlphaF(float(appearance == Appearance::Dark ? darkAlpha : lightAlpha));
        return color;
    });
}

// Mixes 6% of the tint into the palette's base and returns an opaque colour. On a white base the
// light tint's red channel gives 0.06 * 184 + 0.94 * 255, about 250.7, so the wash stays close to
// the base.
QColor washIn(Appearance appearance, const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base).toRgb();
    const QColor tint = rgbColor(appearance == Appearance::Dark ? 0xFBBF24 : 0xB8860B);
    return receiptMix(tint, base, 0.06);
}

} // namespace

// Commas in `expression` must stand inside parentheses, or the preprocessor takes them for further
// macro arguments; that is why the lambdas below are wrapped in ThemeColor(...).
#define PENNAFOR_TOKEN(name, expression)                                                                               \
    const ThemeColor& name()                                                                                           \
    {                                                                                                                  \
        static const ThemeColor token = expression;                                                                    \
        return token;                                                                                                  \
    }

PENNAFOR_TOKEN(windowBackground, paletteColor(QPalette::Window))
PENNAFOR_TOKEN(contentBackground, paletteColor(QPalette::Base))
PENNAFOR_TOKEN(separator, textTint(0.12, 0.14))
PENNAFOR_TOKEN(label, textTint(0.88, 0.88))
// Each step is fainter than the one before, and even the faintest keeps 3:1 against
// the window, content and card colours of its appearance.
PENNAFOR_TOKEN(secondaryLabel, textTint(0.66, 0.62))
PENNAFOR_TOKEN(tertiaryLabel, textTint(0.58, 0.50))
PENNAFOR_TOKEN(quaternaryLabel, textTint(0.52, 0.42))
PENNAFOR_TOKEN(subtleFill, textTint(0.05, 0.09))

PENNAFOR_TOKEN(accent, dynamicColor(0x15803D, 0x22C55E))
PENNAFOR_TOKEN(deepInk, dynamicColor(kDeepInk, kDeepInk))
PENNAFOR_TOKEN(brandWordmark, dynamicColor(kDeepInk, 0xF0FDF4))
PENNAFOR_TOKEN(brandBlue, dynamicColor(0x1A5CCC, 0x60A5FA))
PENNAFOR_TOKEN(tagIcon, ThemeColor([](Appearance, const QPalette&) { return Palette::bl500(); }))
PENNAFOR_TOKEN(tagIconTile, ThemeColor([](Appearance appearance, const QPalette&) {
    // The same value as Palette::bl500, which draws the glyph on this tile; change both together.
    return rgbColor(0x3B82F6, appearance == Appearance::Dark ? 0.16 : 0.10);
}))
PENNAFOR_TOKEN(amountPositive, dynamicColor(0x1E7A3A, 0x22C55E))
PENNAFOR_TOKEN(amountNegative, dynamicColor(0xC0392B, 0xF87171))
PENNAFOR_TOKEN(warning, dynamicColor(0xB85C00, 0xFBBF24))
PENNAFOR_TOKEN(receiptWash, ThemeColor(&washIn))
PENNAFOR_TOKEN(receiptFrameLineOverWash, ThemeColor([](Appearance appearance, const QPalette& palette) {
    // Mixed over the wash rather than the plain base, so the line comes out opaque and already
    // includes the wash beneath it.
    const bool dark = appearance == Appearance::Dark;
    return receiptMix(rgbColor(dark ? 0xFBBF24 : 0xB8860B), washIn(appearance, palette), dark ? 0.55 : 0.7);
}))
PENNAFOR_TOKEN(seriesOther, dynamicColor(0x64748B, 0x64748B))

#undef PENNAFOR_TOKEN

const QList<TagVariant>& tagVariants()
{
    // A tag's hash is taken modulo the length of this list, so adding, removing or reordering
    // pairs recolours existing tags. `palette` also takes its visited-link colour from index 2.
    static const QList<TagVariant> variants = [] {
        const quint32 pairs[6][2] = { { 0x1E7A3A, 0x22C55E }, { 0x1A5CCC, 0x60A5FA }, { 0x6B3FD4, 0xC084FC },
            { 0xB85C00, 0xFBBF24 }, { 0xC0392B, 0xF87171 }, { 0x0F766E, 0x2DD4BF } };
        QList<TagVariant> list;
        for (const auto& pair : pairs)
            list.append({ dynamicColor(pair[0], pair[1]), dynamicColor(pair[0], pair[1], 0.13) });
        return list;
    }();
    return variants;
}

const QList<ThemeColor>& seriesSlots()
{
    // `partnerColor` hands these out by position, so a new order changes the members' colours.
    static const QList<ThemeColor> slots = [] {
        const quint32 pairs[8][2]
            = { { 0x15803D, 0x16A34A }, { 0x7C3AED, 0x8B5CF6 }, { 0x0D9488, 0x0D9488 }, { 0xC2410C, 0xEA580C },
                  { 0x0369A1, 0x1899D6 }, { 0xA16207, 0xB8860B }, { 0x1D4ED8, 0x3B82F6 }, { 0xBE185D, 0xEC4899 } };
        QList<ThemeColor> list;
        for (const auto& pair : pairs)
            list.append(dynamicColor(pair[0], pair[1]));
        return list;
    }();
    return slots;
}

namespace {

QList<ThemeColor> ramp(const quint32 (&pairs)[4][2])
{
    // Index 0 is the neutral fill, followed by the four steps, five entries in all. The steps
    // passed in grow darker in light appearance and brighter in dark, so a higher index stands out
    // more in both.
    QList<ThemeColor> list { subtleFill() };
    for (const auto& pair : pairs)
        list.append(dynamicColor(pair[0], pair[1]));
    return list;
}

} // namespace

const QList<ThemeColor>& heatRamp()
{
    static const QList<ThemeColor> list
        = ramp({ { 0x34B268, 0x166534 }, { 0x1D8F4B, 0x16A34A }, { 0x136B36, 0x4ADE80 }, { 0x0A4423, 0xA7F3D0 } });
    return list;
}

const QList<ThemeColor>& heatRampNegative()
{
    static const QList<ThemeColor> list
        = ramp({ { 0xF28B8B, 0x7F1D1D }, { 0xDC4B4B, 0xB91C1C }, { 0xB91C1C, 0xF87171 }, { 0x7F1D1D, 0xFECACA } });
    return list;
}

namespace {

constexpr quint32 fnvOffset = 0x811C9DC5u;
constexpr quint32 fnvPrime = 0x01000193u;

inline void mix(quint32& h, quint8 byte)
{
    // FNV-1a needs the XOR before the multiplication, and the product is meant to wrap at 32 bits.
    // Any change here gives other hashes, and so other colours for tags.
    h ^= byte;
    h *= fnvPrime;
}

} // namespace

quint32 fnv1a(QByteArrayView bytes)
{
    quint32 h = fnvOffset;
    for (const char c : bytes)
        mix(h, quint8(c));
    return h;
}

// Gives the same hash as the byte overload does for the text's UTF-8 form.
quint32 fnv1a(QStringView text)
{
    // Encodes to UTF-8 on the fly so hashing allocates nothing.
    quint32 h = fnvOffset;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid surrogate pair becomes one code point, and `++i` skips its second half so that
        // it isn't hashed again.
        char32_t cp = text[i].unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            cp = QChar::surrogateToUcs4(char16_t(cp), text[++i].unicode());
        else if (QChar::isSurrogate(cp))
            cp = 0xFFFD; // a lone surrogate encodes as the replacement character, as in a UTF-8 conversion
        if (cp < 0x80) {
            mix(h, quint8(cp));
        } else if (cp < 0x800) {
            // For example, U+00E9 gives the bytes 0xC3 and 0xA9: its upper bits go into the lead
            // byte, its low six into the next.
            mix(h, quint8(0xC0 | (cp >> 6)));
            mix(h, quint8(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            mix(h, quint8(0xE0 | (cp >> 12)));
            mix(h, quint8(0x80 | ((cp >> 6) & 0x3F)));
            mix(h, quint8(0x80 | (cp & 0x3F)));
        } else {
            // For example, U+1F600 gives 0xF0, 0x9F, 0x98, 0x80.
            mix(h, quint8(0xF0 | (cp >> 18)));
            mix(h, quint8(0x80 | ((cp >> 12) & 0x3F)));
            mix(h, quint8(0x80 | ((cp >> 6) & 0x3F)));
            mix(h, quint8(0x80 | (cp & 0x3F)));
        }
    }
    return h;
}

const TagVariant& tagVariant(const QString& name)
{
    const auto& variants = tagVariants();
    // Lower-casing first gives "Food" and "food" the same colour. The remainder is taken unsigned,
    // so the index can't be negative.
    return variants[qsizetype(fnv1a(name.toLower()) % quint32(variants.size()))];
}

const ThemeColor& partnerColor(const QString& userID, const QStringList& memberIDs)
{
    // Ordered by Unicode scalar values of the canonical form, so the service's list order never matters.
    auto key = [](const QString& id) { return id.normalized(QString::NormalizationForm_C).toUcs4(); };
    QList<QList<uint>> sorted;
    sorted.reserve(memberIDs.size());
    for (const QString& id : memberIDs)
        sorted.append(key(id));
    // UCS-4 values are compared because UTF-16 units sort differently: U+1F600 starts with the
    // unit 0xD83D and would come before U+FF5E.
    std::sort(sorted.begin(), sorted.end());

    const auto& slots = seriesSlots();
    const QList<uint> wanted = key(userID);
    // Members "b" and "a" sort to a, b and take slots 0 and 1 whichever comes first in the list; a
    // ninth member wraps round to slot 0. Someone joining can shift the colours of those sorted
    // after them.
    const auto found = std::find(sorted.cbegin(), sorted.cend(), wanted);
    if (found != sorted.cend())
        return slots[(found - sorted.cbegin()) % slots.size()];
    // An ID that isn't among the members, as with an empty list, still gets a repeatable colour,
    // though it may be one a member has.
    return slots[qsizetype(fnv1a(userID) % quint32(slots.size()))];
}

QColor receiptMix(const QColor& tint, const QColor& base, qreal amount)
{
    const QColor t = tint.toRgb();
    const QColor b = base.toRgb();
    // An `amount` of 1 gives the tint and 0 the base. The alpha of both inputs is ignored, and the
    // result is opaque.
    auto channel = [amount](float tc, float bc) { return tc * float(amount) + bc * float(1.0 - amount); };
    return QColor::fromRgbF(
        channel(t.redF(), b.redF()), channel(t.greenF(), b.greenF()), channel(t.blueF(), b.blueF()), 1.0f);
}

QPalette palette(Appearance appearance)
{
    const bool dark = appearance == Appearance::Dark;
    // Filled by position below, so a new field needs its value at the same place in both the dark
    // and the light list.
    struct Roles {
        quint32 window, base, alternateBase, text, button, light, midlight, mid, darkShade, shadow, disabledText,
            placeholder, tooltip, highlightedText;
    };
    const Roles r = dark ? Roles { 0x1C1D1C, 0x242624, 0x2A2C2A, 0xECEEEB, 0x2F312F, 0x464946, 0x3A3C3A, 0x4F524F,
        0x121312, 0x000000, 0x6E716D, 0x8A8D89, 0x2F312F, kDeepInk }
                         : Roles { 0xF4F5F3, 0xFFFFFF, 0xF7F8F6, 0x1B1D1B, 0xFFFFFF, 0xFFFFFF, 0xF0F1EF, 0xC9CCC8,
                               0xA3A6A2, 0x6E716D, 0xA2A5A1, 0x878A86, 0xFFFFFF, 0xFFFFFF };
    // The tokens resolved with this one are built from fixed colour pairs. A token made by
    // `textTint` would take its text colour from `empty` here, not from the palette being built.
    const QPalette empty;
    QPalette p;
    auto both = [&p](QPalette::ColorRole role, const QColor& color) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
        p.setColor(QPalette::Disabled, role, color);
    };
    both(QPalette::Window, rgbColor(r.window));
    both(QPalette::WindowText, rgbColor(r.text));
    both(QPalette::Base, rgbColor(r.base));
    both(QPalette::AlternateBase, rgbColor(r.alternateBase));
    both(QPalette::ToolTipBase, rgbColor(r.tooltip));
    both(QPalette::ToolTipText, rgbColor(r.text));
    both(QPalette::PlaceholderText, rgbColor(r.placeholder));
    both(QPalette::Text, rgbColor(r.text));
    both(QPalette::Button, rgbColor(r.button));
    both(QPalette::ButtonText, rgbColor(r.text));
    both(QPalette::BrightText, rgbColor(dark ? 0xFFFFFF : 0x000000));
    both(QPalette::Light, rgbColor(r.light));
    both(QPalette::Midlight, rgbColor(r.midlight));
    both(QPalette::Mid, rgbColor(r.mid));
    both(QPalette::Dark, rgbColor(r.darkShade));
    both(QPalette::Shadow, rgbColor(r.shadow));
    both(QPalette::Highlight, accent().resolve(appearance, empty));
    both(QPalette::HighlightedText, rgbColor(r.highlightedText));
    both(QPalette::Link, brandBlue().resolve(appearance, empty));
    both(QPalette::LinkVisited, tagVariants()[2].foreground.resolve(appearance, empty));
    // These have to follow the `both` calls, which write the Disabled group too and would
    // overwrite them.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, rgbColor(r.disabledText));
    p.setColor(QPalette::Disabled, QPalette::Highlight, rgbColor(r.mid));
    return p;
}

} // namespace pennafor::Theme
