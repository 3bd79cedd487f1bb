#pragma once

#include <QPoint>

#include <functional>

class QMenu;
class QWidget;

namespace pennafor {

/// Builds a widget's context menu for a point in it (in its viewport, for a
/// table or another scroll area). Null, or a menu without items: no menu there.
using ContextMenuAt = std::function<QMenu*(const QPoint& at)>;

/// Gives `widget` a context menu that the mouse, the Menu key and Shift+F10
/// open alike. With the mouse it opens at the pointer. From the keyboard it is
/// the menu of the current row (a table's) or of the widget itself, opened at
/// that row or widget, not wherever the pointer rests, on its first enabled,
/// visible item, so that a screen reader announces it and the arrows go on
/// from there; a menu whose items are all disabled opens with none active,
/// its first item told to a reader. Before it opens from the keyboard, the
/// row or widget is scrolled into view, and the menu opens at its part in
/// sight, inside its window.
/// The menu is deleted once it closes.
void offerContextMenu(QWidget* widget, ContextMenuAt menuAt);

} // namespace pennafor
