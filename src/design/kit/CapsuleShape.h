#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace pennafor {

/// The capsule: a shape whose two ends are half circles, the whole of its
/// shorter side round (a circle when square). Badges and chips that stand on
/// one paint it here and lay their own text or children over it.
namespace CapsuleShape {

/// The radius of the ends of a capsule filling `shape`.
qreal radius(const QRectF& shape);

/// The outline of a capsule filling `shape`: for a fill cut from it (a share of a track).
QPainterPath path(const QRectF& shape);

/// Fills `shape` as a capsule in `fill` and, when `edge` is valid, strokes a
/// one-pixel edge in it just inside the shape.
void paint(QPainter& painter, const QRectF& shape, const QColor& fill, const QColor& edge = QColor());

} // namespace CapsuleShape

} // namespace pennafor
