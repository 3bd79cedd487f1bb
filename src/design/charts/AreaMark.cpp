#include "design/charts/AreaMark.h"

namespace pennafor::AreaMark {

QPainterPath toZero(const QPainterPath& line, qreal zeroY)
{
    if (line.elementCount() == 0)
        return {};
    const QPointF first = line.elementAt(0);
    const QPointF last = line.currentPosition();
    QPainterPath area = line;
    area.lineTo(last.x(), zeroY);
    area.lineTo(first.x(), zeroY);
    area.closeSubpath();
    return area;
}

} // namespace pennafor::AreaMark
