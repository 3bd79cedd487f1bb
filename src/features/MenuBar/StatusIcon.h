#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPolygonF>

namespace pennafor {

/// The tray's image: two strokes of the brand mark. Linux trays do not
/// recolour icons, so it is painted in the palette's text colour.
namespace StatusIcon {

/// The two strokes for a drawing area of `size`, scaled from the origin.
QList<QPolygonF> strokes(const QSizeF& size);
/// The stroke width for a drawing area of `size`.
qreal lineWidth(const QSizeF& size);
/// The mark painted into a transparent image of `size`.
QImage render(const QSize& size, const QColor& colour);
/// 18×15 and 36×30 renderings in the current palette's text colour.
QIcon icon();

} // namespace StatusIcon

} // namespace pennafor
