/*
 * Derives the colours of controls that cannot be used, from a given colour or from the palette.
 */
#include "design/theme/DisabledLook.h"

#include "design/theme/Theme.h"

#include <QPalette>

namespace pennafor::DisabledLook {

QColor ink(QColor color)
{
    // Scales the alpha the colour already has: 0.5 becomes 0.225, and full transparency stays.
    color.setAlphaF(float(color.alphaF() * kOpacity));
    return color;
}

QColor fill(const QPalette& palette)
{
    QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(appearanceOf(palette) == Appearance::Dark ? 0.14f : 0.10f);
    return color;
}

QColor title(const QPalette& palette)
{
    return Theme::tertiaryLabel().resolve(palette);
}

} // namespace pennafor::DisabledLook
