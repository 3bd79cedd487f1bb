/*
 * Paints a 12-megapixel picture in memory in three layers: a vertical gradient, 400 translucent
 * ellipses, then noise on each pixel. One generator with a fixed seed feeds both shapes and noise,
 * so a build gets the same picture on each run; adding or moving a draw changes everything after
 * it.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace pennafor::bench {

// Gradients, shapes and grain, so the JPEG compresses like a photo, not like a flat fill.
inline QImage photoLike()
{
    QImage image(4032, 3024, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(0x7C, 0xA8, 0xD8));
    sky.setColorAt(0.55, QColor(0xE8, 0xD8, 0xB0));
    sky.setColorAt(1, QColor(0x4A, 0x5A, 0x30));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(42);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv(
            int(random.bounded(360)), 90 + int(random.bounded(120)), 80 + int(random.bounded(170)), 160));
        painter.drawEllipse(QPointF(random.bounded(4032.0), random.bounded(3024.0)), 20 + random.bounded(220.0),
            20 + random.bounded(160.0));
    }
    // Painting must be over before the loop below writes to the pixels directly.
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // From -8 to 8, one value for all three channels, so brightness varies. Without the
            // clamp, 250 + 8 would wrap to 2.
            const int grain = int(random.bounded(17)) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    return image;
}

} // namespace pennafor::bench
