/*
 * Fills and strokes rounded rectangles whose corner radius is always half the shorter side.
 */
#include "design/kit/CapsuleShape.h"

#include <QPainter>

#include <algorithm>

namespace pennafor {

qreal CapsuleShape::radius(const QRectF& shape)
{
    // A shape 40 by 16 gets 8, which makes each end a half circle.
    return std::min(shape.width(), shape.height()) / 2;
}

QPainterPath CapsuleShape::path(const QRectF& shape)
{
    QPainterPath outline;
    outline.addRoundedRect(shape, radius(shape), radius(shape));
    return outline;
}

void CapsuleShape::paint(QPainter& painter, const QRectF& shape, const QColor& fill, const QColor& edge)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius(shape), radius(shape));
    if (edge.isValid()) {
        // The stroke stays within the shape.
        const QRectF inside = shape.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(Qt::NoBrush);
        // The radius is taken anew from the inset shape: a height of 16 becomes 15 and the radius
        // 7.5, so the edge runs parallel to the rim.
        painter.drawRoundedRect(inside, radius(inside), radius(inside));
    }
    painter.restore();
}

} // namespace pennafor
