/*
 * Draws a series of amounts, scaled to fit the widget with zero in range. setPoints stores the
 * series and asks for a repaint; paintEvent then works out the scale afresh and lets the number of
 * points choose between bars and a filled line.
 */
#include "features/Info/InfoSpendChart.h"

#include "design/charts/AreaMark.h"
#include "design/charts/MonotoneTangents.h"
#include "design/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pennafor {

InfoSpendChart::InfoSpendChart(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(76);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("info-chart"));
}

void InfoSpendChart::setPoints(QList<SpendPoint> points)
{
    m_points = std::move(points);
    update();
}

// Turns each interval into a cubic Bezier whose control points lie a third of the way in from
// either end, along the tangents. From (0,0) to (3,3) with slopes of 1 they are (1,1) and (2,2).
// No points give an empty path, and one point gives a path without a segment.
QPainterPath InfoSpendChart::monotonePath(const QList<QPointF>& pts)
{
    QPainterPath path;
    const qsizetype n = pts.size();
    if (n == 0)
        return path;
    path.moveTo(pts[0]);
    if (n == 1)
        return path;
    const QList<double> tangent = monotoneTangents(pts);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double h = (pts[i + 1].x() - pts[i].x()) / 3;
        path.cubicTo(QPointF(pts[i].x() + h, pts[i].y() + tangent[i] * h),
            QPointF(pts[i + 1].x() - h, pts[i + 1].y() - tangent[i + 1] * h), pts[i + 1]);
    }
    return path;
}

void InfoSpendChart::paintEvent(QPaintEvent*)
{
    if (m_points.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 2, -1, -1);
    // Starting both limits at 0 keeps the zero line inside the area. Amounts of -10 and 30 give a
    // span of 40 and put zero a quarter of the way up.
    double low = 0;
    double high = 0;
    for (const SpendPoint& point : m_points) {
        low = std::min(low, point.amount);
        high = std::max(high, point.amount);
    }
    // The floor avoids dividing by zero when all amounts are 0.
    const double span = std::max(high - low, 1e-9);
    const auto yOf = [&](double v) { return area.bottom() - (v - low) / span * area.height(); };
    const qsizetype n = m_points.size();
    if (mode() == Mode::Bars) {
        // An area 300 wide with 30 points gives slots of 10 and bars of 7, with 1.5 free on each
        // side.
        const double slot = area.width() / double(n);
        const double width = std::max(1.0, slot * 0.7);
        const double zero = yOf(0);
        for (qsizetype i = 0; i < n; ++i) {
            const double v = m_points[i].amount;
            QColor colour = (v < 0 ? Theme::amountNegative() : Theme::accent()).resolve(this);
            colour.setAlphaF(0.85);
            const double top = std::min(zero, yOf(v));
            const double bottom = std::max(zero, yOf(v));
            p.fillRect(QRectF(area.left() + slot * double(i) + (slot - width) / 2, top, width, bottom - top), colour);
        }
        return;
    }
    QList<QPointF> pts;
    const double step = n > 1 ? area.width() / double(n - 1) : 0;
    for (qsizetype i = 0; i < n; ++i)
        pts.append({ area.left() + step * double(i), yOf(m_points[i].amount) });
    const QPainterPath line = monotonePath(pts);
    QColor wash = Theme::accent().resolve(this);
    wash.setAlphaF(0.12);
    p.fillPath(AreaMark::toZero(line, yOf(0)), wash);
    QPen pen(Theme::accent().resolve(this), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPath(line);
}

} // namespace pennafor
