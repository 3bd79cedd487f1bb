#pragma once

#include <QList>

class QWidget;

namespace pennafor::ScreenOrder {

/// Whether a widget is one Tab stops at: it takes Tab focus itself rather
/// than handing it to another.
bool isTabStop(const QWidget* widget);

/// The child widgets of `parent` in the order they show: those of its layout
/// in the layout's order (a grid row by row), then those outside a layout by
/// where they stand, top to bottom, in reading direction.
QList<QWidget*> childrenInOrder(QWidget* parent);

/// The controls Tab reaches inside `root` (not `root` itself), in screen
/// order, leaving out hidden widgets; with `waiting`, also those a layout has
/// yet to show (hidden, but never hidden on purpose).
QList<QWidget*> tabStops(QWidget* root, bool waiting = false);

} // namespace pennafor::ScreenOrder
