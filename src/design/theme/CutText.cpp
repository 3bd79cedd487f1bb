/*
 * Measures a text whole and cut after its first kKeptCharacters characters plus "…", and returns
 * the narrower width, rounded up. The text is first put on one line, as line breaks would distort
 * the measure.
 */
#include "design/theme/CutText.h"

#include "core/TextRules.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace pennafor::CutText {

int leastWidth(const QString& text, const QFont& font)
{
    const QString line = TextRules::onOneLine(text);
    const QFontMetricsF metrics(font);
    const int whole = int(std::ceil(metrics.horizontalAdvance(line)));
    CharacterBreaks breaks(line);
    qsizetype end = 0;
    for (int kept = 0; kept < kKeptCharacters && end != -1; ++kept)
        end = breaks.next();
    // A text with no more characters than the kept ones has nothing to cut, so "Food" needs its
    // whole width.
    if (end == -1 || end >= line.size())
        return whole;
    const QString cut = line.left(end) + QChar(0x2026);
    return std::min(whole, int(std::ceil(metrics.horizontalAdvance(cut))));
}

} // namespace pennafor::CutText
