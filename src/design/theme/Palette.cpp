/*
 * Holds the two brand colours, each built on first use and handed out by reference.
 */
#include "design/theme/Palette.h"

#include "design/theme/ThemeColor.h"

namespace pennafor::Palette {

const QColor& g400()
{
    static const QColor color = rgbColor(0x22C55E);
    return color;
}

const QColor& bl500()
{
    static const QColor color = rgbColor(0x3B82F6);
    return color;
}

} // namespace pennafor::Palette
