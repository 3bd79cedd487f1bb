#pragma once

#include <QString>

namespace pennafor {

/// One number written with a printf format ("%+.0f%%", "%.1f") exactly as the
/// C library writes it: an exact half rounds to the even digit, so "%.0f" of
/// 12.5 is "12" and "%.1f" of 0.25 is "0.2". Qt's own formatting rounds such
/// halves away from zero.
QString cFormat(const char* format, double value);

} // namespace pennafor
