#pragma once

#include <QList>
#include <QPointF>

namespace pennafor {

/// Fritsch–Carlson tangents at each of `points` (two or more, x ascending): a
/// cubic Hermite curve through them does not overshoot between neighbours.
QList<double> monotoneTangents(const QList<QPointF>& points);

} // namespace pennafor
