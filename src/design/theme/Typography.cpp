/*
 * Derives the design's fonts from the application font, with every size going through resized.
 */
#include "design/theme/Typography.h"

#include <QApplication>

namespace pennafor::Typography {

QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = resized(QApplication::font(), pixelSize);
    font.setWeight(weight);
    return font;
}

QFont figures(qreal pixelSize, QFont::Weight weight)
{
    return systemFont(pixelSize, weight);
}

QFont resized(QFont font, qreal pixelSize)
{
    // Sizes are in logical pixels, the unit every layout metric of the design uses.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    // QFont holds pixel sizes as whole numbers, so 10.5 is set as 7.875 points, which replaces the
    // rounded size above.
    if (!qFuzzyCompare(pixelSize, qreal(qRound(pixelSize))))
        font.setPointSizeF(pixelSize * 72.0 / 96.0);
    return font;
}

qreal pixelSize(const QFont& font)
{
    // pixelSize() is -1 for a font set in points; 7.875 points gives 10.5 again.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
}

QFont rowSecondary()
{
    return systemFont(11);
}

QFont chip()
{
    return systemFont(10, QFont::Medium);
}

} // namespace pennafor::Typography
