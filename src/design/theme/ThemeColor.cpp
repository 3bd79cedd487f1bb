/*
 * Turns colour tokens into concrete colours when something is drawn. The resolve overloads all end
 * in the two-argument one, which runs the stored function; the widget and application forms only
 * choose the palette, whose window colour then settles light or dark. The two factories build
 * tokens that capture plain values.
 */
#include "design/theme/ThemeColor.h"

#include <QApplication>
#include <QWidget>

namespace pennafor {

Appearance appearanceOf(const QPalette& palette)
{
    // The window colour alone decides, so a widget that recolours its own text keeps its appearance.
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5 ? Appearance::Dark : Appearance::Light;
}

QColor ThemeColor::resolve(Appearance appearance, const QPalette& palette) const
{
    // Calling an empty std::function would throw, so a default-constructed token gives an invalid
    // QColor instead.
    return m_resolve ? m_resolve(appearance, palette) : QColor();
}

QColor ThemeColor::resolve(const QWidget* widget) const
{
    return widget ? resolve(widget->palette()) : resolve();
}

QColor ThemeColor::resolve() const
{
    return resolve(QApplication::palette());
}

bool ThemeColor::looksLike(const ThemeColor& other) const
{
    const QPalette palette = QApplication::palette();
    return resolve(Appearance::Light, palette) == other.resolve(Appearance::Light, palette)
        && resolve(Appearance::Dark, palette) == other.resolve(Appearance::Dark, palette);
}

QColor rgbColor(quint32 value, qreal alpha)
{
    // 0x3366CC splits into red 51, green 102 and blue 204.
    QColor color(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
    color.setAlphaF(float(alpha));
    return color;
}

ThemeColor dynamicColor(quint32 light, quint32 dark, qreal alpha)
{
    const QColor lightColor = rgbColor(light, alpha);
    const QColor darkColor = rgbColor(dark, alpha);
    return ThemeColor([lightColor, darkColor](Appearance appearance, const QPalette&) {
        return appearance == Appearance::Dark ? darkColor : lightColor;
    });
}

ThemeColor paletteColor(QPalette::ColorRole role, qreal alpha)
{
    return ThemeColor([role, alpha](Appearance, const QPalette& palette) {
        QColor color = palette.color(QPalette::Active, role);
        // Scales the role's own alpha instead of replacing it: 0.5 with alpha 0.5 ends at 0.25.
        color.setAlphaF(float(color.alphaF() * alpha));
        return color;
    });
}

} // namespace pennafor
