#include "design/Typography.h"

#include <QApplication>

namespace pennafor::Typography {

QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    // Sizes are in logical pixels, the unit every layout metric of the design uses.
    QFont font = QApplication::font();
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    if (!qFuzzyCompare(pixelSize, qreal(qRound(pixelSize))))
        font.setPointSizeF(pixelSize * 72.0 / 96.0);
    font.setWeight(weight);
    return font;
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
