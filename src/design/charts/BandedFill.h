#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace pennafor {

// Qt's raster engine hands an antialiased fill of more than about a hundred
// spans (a few rows of a tall shape) to its worker threads and waits for
// them; on a busy machine their wake-ups cost the painting thread far more
// than the fill itself. These fills give the same pixels as
// `QPainter::fillPath` in bands of a few rows each: every band's edges lie on
// pixel rows, so no pixel's coverage changes. Under a transform that does not
// keep pixel rows on whole logical rows they fill whole, as `fillPath` does.

/// Fills the rounded rectangle `QPainterPath::addRoundedRect(rect, radius,
/// radius)` gives: its rounded ends in bands clipped from it, its straight
/// middle as plain rectangles.
void fillRoundedRect(QPainter& p, const QRectF& rect, qreal radius, const QColor& colour);

} // namespace pennafor
