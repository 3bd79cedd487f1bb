#pragma once

#include <QColor>

namespace pennafor::ColorContrast {

/// The relative luminance of a colour's opaque value through the sRGB curve:
/// 0 for black, 1 for white.
double luminance(const QColor& color);

/// The contrast ratio of two colours' opaque values, from 1 (the same colour)
/// to 21 (black on white).
double ratio(const QColor& a, const QColor& b);

/// Of two inks, the one that reads better on `background`; `preferred` when
/// both read alike.
QColor inkOn(const QColor& background, const QColor& preferred, const QColor& other);

} // namespace pennafor::ColorContrast
