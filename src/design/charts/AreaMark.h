#pragma once

#include <QPainterPath>

namespace pennafor::AreaMark {

/// The area a chart's area mark fills under `line` (drawn from its first point
/// to its last, left to right): the region between the line and the zero
/// baseline at `zeroY`, below the line where it runs above zero and above it
/// where it dips under. Empty for an empty line.
QPainterPath toZero(const QPainterPath& line, qreal zeroY);

} // namespace pennafor::AreaMark
