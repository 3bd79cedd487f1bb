#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace pennafor {

/// The ring a custom-drawn control shows while it has keyboard focus: the
/// accent colour, two wide, inside the control's shape. Like the desktop's own
/// controls, it shows only for focus that came from the keyboard.
namespace FocusRing {

/// Whether `widget` shows its ring now.
bool shows(const QWidget* widget);
/// Strokes the ring inside `shape` with corners of `radius`.
void paint(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget);

} // namespace FocusRing

} // namespace pennafor
