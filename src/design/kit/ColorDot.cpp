/*
 * Paints a fixed square widget as a circle or a rounded square, resolving its colour token at each
 * paint so that it follows the palette.
 */
#include "design/kit/ColorDot.h"

#include "design/kit/CapsuleShape.h"

#include <QPainter>

namespace pennafor {

ColorDot::ColorDot(ThemeColor color, int side, QWidget* parent, Shape shape)
    : QWidget(parent)
    , m_color(std::move(color))
    , m_shape(shape)
{
    setFixedSize(side, side);
}

void ColorDot::setColor(ThemeColor color)
{
    // A colour that looks the same is dropped without a repaint.
    if (color.looksLike(m_color))
        return;
    m_color = std::move(color);
    update();
}

void ColorDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_shape == Shape::Circle) {
        // The widget is square, so the capsule comes out as a circle.
        CapsuleShape::paint(painter, QRectF(rect()), m_color.resolve(this));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color.resolve(this));
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
}

} // namespace pennafor
