/*
 * Draws a series of values as a small smoothed line with a dot on the last one. Painting scales
 * the values into the widget by scale(), smooths the points with monotoneCurve() and strokes the
 * result as short straight lines.
 */
#include "design/charts/Sparkline.h"

#include "design/charts/MonotoneTangents.h"
#include "design/keyboard/HiddenFromAccessibility.h"
#include "design/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pennafor {

QList<QPointF> monotoneCurve(const QList<QPointF>& points, int samplesPerSegment)
{
    const qsizetype n = points.size();
    // Two points make a straight line anyway, and monotoneTangents() cannot take fewer than two.
    if (n < 3)
        return points;
    const QList<double> tangent = monotoneTangents(points);
    QList<QPointF> out;
    out.reserve((n - 1) * samplesPerSegment + 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF p0 = points[i];
        const QPointF p1 = points[i + 1];
        const double dx = p1.x() - p0.x();
        // Stops short of the segment's end, which the next segment adds as its own start; the very
        // last point is appended after the loop.
        for (int k = 0; k < samplesPerSegment; ++k) {
            const double t = double(k) / samplesPerSegment;
            const double t2 = t * t;
            const double t3 = t2 * t;
            // The cubic Hermite form. Tangents are slopes per unit of x while t runs from 0 to 1,
            // hence the factor dx.
            const double y = (2 * t3 - 3 * t2 + 1) * p0.y() + (t3 - 2 * t2 + t) * dx * tangent[i]
                + (-2 * t3 + 3 * t2) * p1.y() + (t3 - t2) * dx * tangent[i + 1];
            out.append({ p0.x() + t * dx, y });
        }
    }
    out.append(points.last());
    return out;
}

Sparkline::Sparkline(QList<double> values, QWidget* parent)
    : QWidget(parent)
    , m_values(std::move(values))
{
    hideFromAccessibility(this); // the tile's texts carry its meaning
    setFixedSize(64, 18);
}

void Sparkline::setValues(QList<double> values)
{
    if (values == m_values)
        return;
    m_values = std::move(values);
    update();
}

std::pair<double, double> Sparkline::scale() const
{
    if (m_values.isEmpty())
        return { 0, 1 };
    const auto [lo, hi] = std::minmax_element(m_values.cbegin(), m_values.cend());
    // A flat series gets a range of 1, because paintEvent() divides by the range; its line then
    // lies along the bottom.
    return *lo == *hi ? std::pair { *lo, *lo + 1 } : std::pair { *lo, *hi };
}

void Sparkline::paintEvent(QPaintEvent*)
{
    if (m_values.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto [lo, hi] = scale();
    // The margin of 3 keeps the dot, 2.2 in radius, inside the widget and leaves an area of 58 by
    // 12.
    const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
    const qsizetype n = m_values.size();
    QList<QPointF> points;
    for (qsizetype i = 0; i < n; ++i) {
        // A single value sits in the middle, where the formula would divide by zero.
        const double x = n > 1 ? area.left() + area.width() * i / (n - 1) : area.center().x();
        const double y = area.bottom() - area.height() * (m_values[i] - lo) / (hi - lo);
        points.append({ x, y });
    }
    // A single value shows just its dot. Across the width of 58, 12 values get 8 samples a
    // segment, 30 values get 4 and 365 get 1.
    if (n > 1) {
        // Eight samples a segment smooth a few wide segments; a year of days
        // leaves each segment a fraction of a pixel, where one sample draws
        // the same line at a tenth of the stroking.
        const int samples = std::clamp(int(std::ceil(2 * area.width() / double(n - 1))), 1, 8);
        QPainterPath path;
        const auto curve = monotoneCurve(points, samples);
        path.moveTo(curve.first());
        for (qsizetype i = 1; i < curve.size(); ++i)
            path.lineTo(curve[i]);
        p.setPen(QPen(Theme::quaternaryLabel().resolve(this), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    // The dot comes last, over the line's end, and without a pen, which would widen it.
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::accent().resolve(this));
    p.drawEllipse(points.last(), 2.2, 2.2);
}

} // namespace pennafor
