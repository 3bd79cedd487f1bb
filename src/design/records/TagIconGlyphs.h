#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace pennafor::TagIconGlyphs {

/// Which of an icon's two drawings to use.
enum class Weight { Regular, Fill };

/// The glyph of `id` on its 256-unit grid; an id the catalogue does not know gives "other".
/// All drawings are parsed together on the first request and kept.
const QPainterPath& path(const QString& id, Weight weight = Weight::Regular);

/// The glyph fitted into `rect`: scaled by min(width, height) / 256 from the rectangle's
/// top-left corner, so in a wide rectangle it sits in the left-hand square.
QPainterPath shape(const QString& id, Weight weight, const QRectF& rect);

/// Fills the glyph into `rect` in `color`.
void paint(QPainter& painter, const QString& id, Weight weight, const QRectF& rect, const QColor& color);

} // namespace pennafor::TagIconGlyphs
