/*
 * Turns the balances and event counts of a calendar answer into what a cell shows: a shade, a
 * number of dots and an amount text with its font size. The ranges come first: extremes() gathers
 * them over the cells, and tint() and dots() then place one value within them. shade() takes the
 * tint through mix() to a background and picks the ink for it. fit() works apart from the ranges:
 * it builds texts of falling precision and measures them with estimateWidth(). Nothing is kept
 * between calls but a constant table of character widths.
 */
#include "core/events/CalendarScale.h"
#include "core/ColorContrast.h"
#include "core/TextRules.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace pennafor::CalendarScale {

namespace {

const QHash<QString, double>& emWidths()
{
    // Widths in em, multiplied by the font size in estimateWidth(). The letters are the suffixes
    // of compactMagnitude(), and U+2248 is the sign fit() puts before converted amounts.
    static const QHash<QString, double> table {
        { QStringLiteral(","), 0.28 },
        { QStringLiteral("."), 0.28 },
        { QStringLiteral(" "), 0.28 },
        { QString(QChar(0x00A0)), 0.28 },
        { QString(QChar(0x202F)), 0.28 },
        { QString(QChar(0x2248)), 0.62 },
        { QStringLiteral("k"), 0.52 },
        { QStringLiteral("M"), 0.86 },
        { QStringLiteral("B"), 0.66 },
        { QStringLiteral("T"), 0.60 },
    };
    return table;
}

// Rounds half away from zero, as the shown amounts do.
double roundHalfAway(double v)
{
    return std::round(v);
}

QString decimal(double value, int minFraction, int maxFraction, const QLocale& locale)
{
    // QLocale has no separate minimum: format with the maximum, then trim
    // trailing zeros down to the minimum.
    QString text = locale.toString(value, 'f', maxFraction);
    if (maxFraction > minFraction) {
        const QString point = locale.decimalPoint();
        const qsizetype at = text.lastIndexOf(point);
        if (at >= 0) {
            qsizetype keep = text.size();
            // Compares with the locale's own zero digit, so trimming also works where digits are
            // not ASCII. With a minimum of 0, "12.0" shrinks to "12." here and "1.5" stays whole.
            while (keep > at + point.size() + minFraction && text.at(keep - 1) == locale.zeroDigit().at(0))
                --keep;
            // With no fraction digit left, the separator goes too: "12." becomes "12".
            if (keep == at + point.size())
                keep = at;
            text.truncate(keep);
        }
    }
    return text;
}

} // namespace

Extremes extremes(const QList<CalendarCellDTO>& cells)
{
    Extremes e;
    for (const auto& cell : cells) {
        if (cell.count >= 1) {
            // A minCount of 0 means none seen yet, which is unambiguous because only counts of at
            // least 1 get here.
            if (e.minCount == 0 || cell.count < e.minCount)
                e.minCount = cell.count;
            if (cell.count > e.maxCount)
                e.maxCount = cell.count;
        }
        // A NaN balance is left out of the balance range, but the cell's count has already been
        // taken.
        if (std::isnan(cell.balance))
            continue;
        e.minBalance = std::min(e.minBalance, cell.balance);
        e.maxBalance = std::max(e.maxBalance, cell.balance);
    }
    return e;
}

Tint tint(double balance, const Extremes& extremes)
{
    if (balance == 0 || std::isnan(balance))
        return {};
    // Each sign is measured against its own side, so a large income does not pale the losses. With
    // a minimum of -200, a balance of -50 gives a ratio of 0.25 and a strength of 0.25 * 0.85 +
    // 0.15 = 0.3625.
    const double extreme = balance < 0 ? extremes.minBalance : extremes.maxBalance;
    if (extreme == 0)
        return {};
    double ratio = balance / extreme;
    // Infinity divided by infinity is NaN, and an extreme of the opposite sign gives a negative
    // ratio; both end at the weakest strength, 0.15.
    if (std::isnan(ratio) || ratio < 0)
        ratio = 0;
    ratio = std::min(ratio, 1.0);
    return { balance < 0 ? -1 : 1, ratio * 0.85 + 0.15 };
}

int dots(qint64 count, const Extremes& extremes)
{
    if (count <= 0 || extremes.maxCount <= 0)
        return 0;
    // When all counts are equal there is no range to divide by, so they take the full seven dots.
    if (extremes.minCount == extremes.maxCount)
        return 7;
    double t = double(count - extremes.minCount) / double(extremes.maxCount - extremes.minCount);
    t = std::clamp(t, 0.0, 1.0);
    // Spreads the range over 1 to 7 dots. For counts from 1 to 13, a count of 4 gives t = 0.25,
    // then 1.5 rounded to 2, so 3 dots.
    return int(roundHalfAway(t * 6)) + 1;
}

quint32 mix(quint32 base, quint32 target, double alpha)
{
    quint32 out = 0;
    for (int shift : { 16, 8, 0 }) {
        const double b = (base >> shift) & 0xFF;
        const double t = (target >> shift) & 0xFF;
        // Blends one channel linearly: from 255 towards 192 with alpha 0.5 gives 223.5, stored as
        // 224. The clamp keeps an alpha outside 0 to 1 from spilling into the neighbouring
        // channel.
        const auto channel = quint32(std::clamp(roundHalfAway(b + (t - b) * alpha), 0.0, 255.0)) & 0xFF;
        out |= channel << shift;
    }
    return out;
}

double estimateWidth(const QString& text, double fontSize, double digitEm)
{
    double sum = 0;
    for (const QStringView character : TextRules::characters(text)) {
        const QString cluster = character.toString();
        const auto known = emWidths().constFind(cluster);
        // Characters in the table use their own width, other numerals use digitEm and the rest
        // 0.6. At size 10 and digitEm 0.58, "1.5k" sums to 1.96 em, so 19.6.
        if (known != emWidths().constEnd())
            sum += *known;
        else if (!cluster.isEmpty() && cluster.at(0).isNumber())
            sum += digitEm;
        else
            sum += 0.6;
    }
    return sum * fontSize;
}

QString formatted(double value, int fractionDigits, const QLocale& locale)
{
    QString text = locale.toString(value, 'f', fractionDigits);
    if (text.isEmpty())
        text = QString::asprintf("%.*f", fractionDigits, value);
    return text;
}

QString compactMagnitude(double value, const QLocale& locale)
{
    static const std::pair<double, const char*> steps[] = { { 1e12, "T" }, { 1e9, "B" }, { 1e6, "M" }, { 1e3, "k" } };
    for (const auto& [threshold, suffix] : steps) {
        // The steps run from large to small, so the first threshold not above the value is the
        // right one. The value must be a magnitude: a negative one would match no step.
        if (threshold <= value) {
            const double scaled = value / threshold;
            // One decimal below 100 and none from there on: 12345 becomes "12.3k" and 123456
            // becomes "123k" in an English locale.
            QString text = decimal(scaled, 0, scaled < 100 ? 1 : 0, locale);
            if (text.isEmpty())
                text = QString::number(qint64(scaled));
            return text + QLatin1String(suffix);
        }
    }
    return formatted(roundHalfAway(value), 0, locale);
}

std::optional<Shade> shade(double balance, const Extremes& extremes, const ScalePalette& palette)
{
    const Tint t = tint(balance, extremes);
    // Zero strength is the mark for no tint; a real tint starts at 0.15.
    if (t.strength <= 0)
        return std::nullopt;
    const quint32 target = t.sign < 1 ? palette.negative : palette.positive;
    const quint32 rgb = mix(palette.base, target, std::min(t.strength, 1.0));
    const QColor ink = ColorContrast::inkOn(QColor::fromRgb(rgb), Qt::white, Qt::black);
    // The mask drops the alpha byte that QRgb carries, leaving 0xRRGGBB like the palette.
    return Shade { rgb, ink.rgb() & 0xFFFFFFu };
}

Fitted fit(double balance, bool converted, const QList<double>& fontSizes, double width, const QLocale& locale)
{
    const double m = std::abs(balance);
    const QString prefix = converted ? QString(QChar(0x2248)) + QLatin1Char(' ') : QString();
    QStringList candidates;
    const QString a = formatted(m, 2, locale);
    const QString b = formatted(roundHalfAway(m), 0, locale);
    const QString c = compactMagnitude(m, locale);
    candidates << a;
    // Skips texts equal to the one before. In an English locale 1234.5 gives "1,234.50", "1,235"
    // and "1.2k", while below 1000 the compact text equals the whole number and is not added.
    if (b != a)
        candidates << b;
    if (c != b)
        candidates << c;
    // Precision outranks size: a text is tried at each font size before a shorter one gets its
    // turn.
    for (const QString& candidate : candidates) {
        for (double size : fontSizes) {
            const QString text = prefix + candidate;
            if (estimateWidth(text, size, 0.58) <= width)
                return { text, size };
        }
    }
    // When nothing fits, the shortest text is returned at the last size and may be wider than
    // asked.
    return { prefix + candidates.last(), fontSizes.isEmpty() ? 0 : fontSizes.last() };
}

} // namespace pennafor::CalendarScale
