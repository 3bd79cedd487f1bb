/*
 * Draws a one-pixel divider, as a widget or through the static paint(), which both routes share so
 * their colour stays the same.
 */
#include "design/kit/SeparatorLine.h"

#include "design/theme/Theme.h"

#include <QPainter>

namespace pennafor {

SeparatorLine::SeparatorLine(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
{
    // The orientation is the line's own: Qt::Horizontal pins the height and lets the width grow.
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void SeparatorLine::paint(QPainter& painter, const QRect& line, const QPalette& palette)
{
    painter.fillRect(line, Theme::separator().resolve(palette));
}

void SeparatorLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), palette());
}

} // namespace pennafor
