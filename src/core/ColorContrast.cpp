/*
 * Rates two colours by the WCAG contrast ratio, built on their relative luminance, and picks the
 * ink that stands out more.
 */
#include "core/ColorContrast.h"

#include <QRgba64>

#include <algorithm>
#include <cmath>

namespace pennafor::ColorContrast {

double luminance(const QColor& color)
{
    // From the 16-bit channels in double, so an 8-bit channel c reads exactly c / 255.
    const auto linear = [](quint16 channel) {
        const double v = channel / 65535.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QRgba64 rgb = color.rgba64();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the argument order doesn't matter: black and white give
    // 1.05 / 0.05 = 21, equal colours 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor inkOn(const QColor& background, const QColor& preferred, const QColor& other)
{
    // A tie keeps the preferred ink.
    return ratio(preferred, background) >= ratio(other, background) ? preferred : other;
}

} // namespace pennafor::ColorContrast
