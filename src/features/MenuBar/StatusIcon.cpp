/*
 * Draws a two-stroke mark from fixed design points and packs it into an icon at two sizes. Points
 * and pen width go through the same scale, so the mark keeps its proportions at any size.
 */
#include "features/MenuBar/StatusIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace pennafor::StatusIcon {

namespace {

// Design units of a 520 by 434 box.
constexpr qreal designWidth = 520;
constexpr qreal designHeight = 434;
constexpr qreal designLine = 72;

qreal scaleFor(const QSizeF& size)
{
    // The smaller ratio fits both ways: for 18 by 15, 15 / 434 is just below 18 / 520, so height
    // decides and the pen is about 2.5 wide.
    return std::min(size.height() / designHeight, size.width() / designWidth);
}

} // namespace

QList<QPolygonF> strokes(const QSizeF& size)
{
    const qreal s = scaleFor(size);
    // The outer points lie 36 units inside the box, half the line width, so the round caps are not
    // cut off.
    const QPolygonF first { QPointF(36, 36) * s, QPointF(161, 398) * s, QPointF(260, 173) * s };
    const QPolygonF second { QPointF(260, 173) * s, QPointF(359, 398) * s, QPointF(484, 36) * s };
    return { first, second };
}

qreal lineWidth(const QSizeF& size)
{
    return designLine * scaleFor(size);
}

QImage render(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, lineWidth(size), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF& stroke : strokes(size))
        painter.drawPolyline(stroke);
    return image;
}

QIcon icon()
{
    const QColor colour = QGuiApplication::palette().color(QPalette::WindowText);
    QIcon result;
    for (const QSize size : { QSize(18, 15), QSize(36, 30) })
        result.addPixmap(QPixmap::fromImage(render(size, colour)));
    return result;
}

} // namespace pennafor::StatusIcon
