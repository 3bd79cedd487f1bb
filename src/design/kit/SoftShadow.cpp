#include "design/kit/SoftShadow.h"

#include <QCache>
#include <QHashFunctions>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace {

/// What one drawn shadow was made for, in 1/64 device pixels: the same key
/// gives the same picture.
struct PictureKey {
    QSize picture;
    QRect shape;
    int corner = 0;
    int radius = 0;
    int opacity = 0;
    bool operator==(const PictureKey&) const = default;
};

size_t qHash(const PictureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.picture.width(), key.picture.height(), key.shape.x(), key.shape.y(), key.shape.width(),
        key.shape.height(), key.corner, key.radius, key.opacity);
}

int sixtyFourths(qreal value)
{
    return int(std::lround(value * 64));
}

/// How far `point` lies outside a rectangle with rounded corners (negative inside).
qreal distanceOutside(QPointF point, const QRectF& shape, qreal corner)
{
    const QPointF half(shape.width() / 2, shape.height() / 2);
    const QPointF fromCentre = point - shape.center();
    const qreal qx = std::abs(fromCentre.x()) - half.x() + corner;
    const qreal qy = std::abs(fromCentre.y()) - half.y() + corner;
    const qreal outside = std::hypot(std::max<qreal>(qx, 0), std::max<qreal>(qy, 0));
    return outside + std::min<qreal>(std::max(qx, qy), 0) - corner;
}

/// The shadow alone, black, each pixel as opaque as the share of the blurred
/// shape that falls on it: the shape's edge blurred as by a Gaussian whose
/// spread is half the radius, so it has all but gone at the radius.
QImage drawPicture(QSize size, const QRectF& shape, qreal corner, qreal radius, qreal opacity)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const qreal spread = std::max<qreal>(radius / 2, 0.25) * std::sqrt(2.0);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const qreal outside = distanceOutside(QPointF(x + 0.5, y + 0.5), shape, corner);
            const qreal cover = 0.5 * std::erfc(outside / spread);
            line[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(255 * opacity * cover)), 0, 255));
        }
    }
    return image;
}

/// The pictures drawn last: a popover, a toast or a card asks for the same one at each paint.
QCache<PictureKey, QImage>& pictures()
{
    static QCache<PictureKey, QImage> cache(24);
    return cache;
}

} // namespace

QMargins SoftShadow::reach() const
{
    const auto past = [this](qreal towards) { return std::max(0, int(std::ceil(radius + towards))); };
    return { past(-offset.x()), past(-offset.y()), past(offset.x()), past(offset.y()) };
}

void SoftShadow::paint(QPainter& painter, const QRectF& shape, qreal cornerRadius) const
{
    if (opacity <= 0 || shape.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QRectF cast = shape.translated(offset);
    const QRectF reached = cast.adjusted(-radius, -radius, radius, radius);
    // On whole device pixels, so the same shadow looks the same wherever it falls.
    const QPoint from(int(std::floor(reached.left() * ratio)), int(std::floor(reached.top() * ratio)));
    const QPoint to(int(std::ceil(reached.right() * ratio)), int(std::ceil(reached.bottom() * ratio)));
    const QSize size(to.x() - from.x(), to.y() - from.y());
    const QRectF shapeAt(cast.topLeft() * ratio - QPointF(from), cast.size() * ratio);
    const qreal corner = std::clamp<qreal>(cornerRadius * ratio, 0, std::min(shapeAt.width(), shapeAt.height()) / 2);
    const PictureKey key { size,
        QRect(sixtyFourths(shapeAt.x()), sixtyFourths(shapeAt.y()), sixtyFourths(shapeAt.width()),
            sixtyFourths(shapeAt.height())),
        sixtyFourths(corner), sixtyFourths(radius * ratio), int(std::lround(opacity * 10000)) };
    QImage* picture = pictures().object(key);
    if (!picture) {
        picture = new QImage(drawPicture(size, shapeAt, corner, radius * ratio, opacity));
        pictures().insert(key, picture);
    }
    QImage shown = *picture;
    shown.setDevicePixelRatio(ratio);
    painter.drawImage(QPointF(from) / ratio, shown);
}

} // namespace pennafor
