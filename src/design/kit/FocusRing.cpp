/*
 * Decides when keyboard focus is drawn, in which colour, and paints it as a ring or as a tinted
 * row. The colour helpers all end in `inkOver`: `overPicture` reduces an image to one colour for
 * `over`, which defers the choice until a palette is known. Both painting functions save and
 * restore the painter, so the caller's pen, brush and clip survive.
 */
#include "design/kit/FocusRing.h"

#include "core/ColorContrast.h"
#include "design/theme/Theme.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QWidget>

namespace pennafor {

bool FocusRing::shows(const QWidget* widget)
{
    // Qt keeps the keyboard-focus attribute on the window, not on the focused widget; `widget`
    // must not be null.
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

bool FocusRing::shows(const QStyleOption& option)
{
    return option.state.testFlag(QStyle::State_HasFocus) && option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

void FocusRing::paint(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget,
    const std::optional<ThemeColor>& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.value_or(Theme::accent()).resolve(widget), kWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so an inset of half its width keeps the stroke inside: a shape
    // from 0 to 20 gets a path from 1 to 19, inked over 0 to 2 and 18 to 20.
    const QRectF inside = shape.adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(inside, std::max<qreal>(0, radius - 1), std::max<qreal>(0, radius - 1));
    painter.restore();
}

QColor FocusRing::inkOver(const QPalette& palette, const QColor& ground, bool outlinedInAccent)
{
    // Non-text contrast: the ring must stand 3:1 off what it lies on.
    constexpr double kLeastContrast = 3.0;
    const QColor accent = Theme::accent().resolve(palette);
    // An invalid ground gives the accent even when `outlinedInAccent` is set, as there is nothing
    // to measure against.
    if (!ground.isValid())
        return accent;
    if (!outlinedInAccent && ColorContrast::ratio(accent, ground) >= kLeastContrast)
        return accent;
    return ColorContrast::inkOn(ground, Qt::white, Theme::deepInk().resolve(palette));
}

ThemeColor FocusRing::over(ThemeColor ground, bool outlinedInAccent)
{
    return ThemeColor([ground = std::move(ground), outlinedInAccent](Appearance appearance, const QPalette& palette) {
        return inkOver(palette, ground.resolve(appearance, palette), outlinedInAccent);
    });
}

ThemeColor FocusRing::overPicture(const QImage& picture)
{
    // Smooth scaling to one pixel does the averaging; a null picture yields an invalid colour
    // instead.
    const QColor mean = picture.isNull()
        ? QColor()
        : picture.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
    return over(ThemeColor([mean](Appearance, const QPalette&) { return mean; }));
}

void FocusRing::paintTint(QPainter& painter, const QRectF& shape, qreal radius, const QWidget* widget)
{
    const QColor accent = Theme::accent().resolve(widget);
    QColor tint = accent;
    tint.setAlphaF(0.16f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(shape, radius, radius);
    // Intersecting keeps the clip the painter already had, and the rounded outline also trims the
    // ends of both edge bars.
    painter.setClipPath(outline, Qt::IntersectClip);
    painter.fillRect(shape, tint);
    // The tint alone is too faint to tell: the ring's width in the accent
    // along its top and bottom holds the look. Its texts run to its ends, where
    // the ring's sides would cross them.
    painter.fillRect(QRectF(shape.left(), shape.top(), shape.width(), kWidth), accent);
    painter.fillRect(QRectF(shape.left(), shape.bottom() - kWidth, shape.width(), kWidth), accent);
    painter.restore();
}

} // namespace pennafor
