/*
 * Fills a control's rounded shape while it is enabled and hovered or pressed, then restores the
 * painter's state.
 */
#include "design/kit/PointerWash.h"

#include "design/theme/Theme.h"

#include <QPainter>

namespace pennafor {

bool PointerWash::shows(const State& state)
{
    return state.enabled && (state.hovered || state.pressed);
}

void PointerWash::paint(
    QPainter& painter, const QRectF& shape, const State& state, const QPalette& palette, qreal radius)
{
    if (!shows(state))
        return;
    // Pressed wins where the pointer also hovers.
    const QColor wash = (state.pressed ? Theme::separator() : Theme::subtleFill()).resolve(palette);
    // At most half the shorter side: radius 6 on a 40 by 8 shape becomes 4.
    const qreal corner = std::min(radius, std::min(shape.width(), shape.height()) / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawRoundedRect(shape, corner, corner);
    painter.restore();
}

} // namespace pennafor
