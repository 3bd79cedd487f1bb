#pragma once

#include <QColor>
#include <QPalette>

#include <functional>

class QWidget;

namespace pennafor {

/// The two appearances every colour token knows.
enum class Appearance { Light, Dark };

/// The appearance a palette stands for: dark when its window colour is darker than
/// mid-grey, light otherwise.
Appearance appearanceOf(const QPalette& palette);

/// A colour token. It keeps what it needs for both appearances and resolves when
/// drawn, so a palette switch recolours every view without rebuilding anything.
class ThemeColor {
public:
    using Resolver = std::function<QColor(Appearance, const QPalette&)>;

    ThemeColor() = default;
    explicit ThemeColor(Resolver resolver)
        : m_resolve(std::move(resolver))
    { }

    /// The colour under `appearance`; `palette` supplies the desktop's own roles.
    QColor resolve(Appearance appearance, const QPalette& palette) const;
    /// The colour under the appearance of `palette`.
    QColor resolve(const QPalette& palette) const { return resolve(appearanceOf(palette), palette); }
    /// The colour as `widget` draws it now.
    QColor resolve(const QWidget* widget) const;
    /// The colour under the application's palette.
    QColor resolve() const;
    /// Whether `other` resolves as this one does in both appearances under the
    /// application's palette: a view given it again has nothing to draw anew.
    bool looksLike(const ThemeColor& other) const;

private:
    Resolver m_resolve;
};

/// An appearance-dependent colour from two 0xRRGGBB values sharing one alpha.
ThemeColor dynamicColor(quint32 light, quint32 dark, qreal alpha = 1.0);

/// A colour that is one of the palette's own roles, optionally made translucent.
ThemeColor paletteColor(QPalette::ColorRole role, qreal alpha = 1.0);

/// 0xRRGGBB with an alpha as a QColor.
QColor rgbColor(quint32 value, qreal alpha = 1.0);

} // namespace pennafor
