/*
 * Fills a rounded rectangle with the accent at the caller's opacity, capped at 1 because setAlphaF
 * takes 0 to 1; zero or less draws nothing, and the painter gets its old state back.
 */
#include "design/lists/RowHighlight.h"

#include "design/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pennafor::RowHighlight {

namespace {
constexpr qreal kRadius = 5;
} // namespace

void paint(QPainter& painter, const QRectF& rect, qreal opacity, const QWidget* widget)
{
    if (opacity <= 0)
        return;
    QColor tint = Theme::accent().resolve(widget);
    tint.setAlphaF(std::min<qreal>(opacity, 1));
    QPainterPath shape;
    shape.addRoundedRect(rect, kRadius, kRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, tint);
    painter.restore();
}

} // namespace pennafor::RowHighlight
