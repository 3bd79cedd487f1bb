#pragma once

#include <QPainterPath>
#include <QStringView>

namespace pennafor::SVGPath {

/// Reads SVG path data into a path. Supports M L H V C S Q Z in both cases;
/// arcs (A), smooth quadratics (T) and anything else are skipped without moving
/// the pen. Never fails: malformed numbers and incomplete groups are dropped.
QPainterPath parse(QStringView data);

} // namespace pennafor::SVGPath
