/*
 * Averages the slopes of neighbouring segments into a tangent for each point, then limits them
 * segment by segment.
 */
#include "design/charts/MonotoneTangents.h"

#include <cmath>

namespace pennafor {

QList<double> monotoneTangents(const QList<QPointF>& points)
{
    const qsizetype n = points.size();
    // Two points are the least this works for, as the first and last slopes are read
    // unconditionally.
    QList<double> slope(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double dx = points[i + 1].x() - points[i].x();
        slope[i] = dx == 0 ? 0 : (points[i + 1].y() - points[i].y()) / dx;
    }
    QList<double> tangent(n);
    tangent[0] = slope[0];
    tangent[n - 1] = slope[n - 2];
    // Slopes of opposite sign mark a peak or a dip, where the curve has to run level.
    for (qsizetype i = 1; i + 1 < n; ++i)
        tangent[i] = slope[i - 1] * slope[i] <= 0 ? 0 : (slope[i - 1] + slope[i]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (slope[i] == 0) {
            tangent[i] = tangent[i + 1] = 0;
            continue;
        }
        const double a = tangent[i] / slope[i];
        const double b = tangent[i + 1] / slope[i];
        const double s = a * a + b * b;
        // Slopes 1 and 9 give a middle tangent of 5; on the first segment s is 26, so its tangents
        // shrink from 1 and 5 to about 0.59 and 2.94.
        if (s > 9) {
            const double t = 3 / std::sqrt(s);
            tangent[i] = t * a * slope[i];
            tangent[i + 1] = t * b * slope[i];
        }
    }
    return tangent;
}

} // namespace pennafor
