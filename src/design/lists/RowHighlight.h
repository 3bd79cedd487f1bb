#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace pennafor::RowHighlight {

/// Paints the accent tint that lies behind a row the app points the user to
/// (one it has just shown, moved to or been asked for): the accent at
/// `opacity` over `rect`, its corners rounded. Each list gives its own
/// strength, which rises and falls with the highlight, and its own room in the row.
void paint(QPainter& painter, const QRectF& rect, qreal opacity, const QWidget* widget);

} // namespace pennafor::RowHighlight
