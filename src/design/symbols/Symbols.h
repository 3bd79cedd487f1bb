#pragma once

#include "design/theme/ThemeColor.h"

#include <QIcon>
#include <QPainterPath>
#include <QString>

class QPainter;

namespace pennafor::Symbols {

/// Whether a platform symbol name (such as "person.2" or "tag.fill") has a drawing.
bool has(const QString& name);

/// How many drawings have been read so far: a name's drawing is read the first
/// time it is drawn or asked for, never to answer `has`.
int drawingsRead();
/// The symbol's outline on its 256-unit grid; empty for an unknown name. A name
/// ending in ".fill" takes the solid drawing of its base name.
QPainterPath path(const QString& name);

/// Fills the symbol into the largest square of `rect`, centred, in `color`.
void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color);

/// An icon that draws the symbol in `color`, resolved against the application
/// palette each time it paints (so it follows appearance switches); disabled
/// icons fade, selected ones take the highlighted text colour. A null icon for
/// an unknown name.
QIcon icon(const QString& name, const ThemeColor& color);
/// The same in the palette's text colour.
QIcon icon(const QString& name);

} // namespace pennafor::Symbols
