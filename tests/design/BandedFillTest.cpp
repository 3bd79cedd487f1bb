/*
 * Holds fillRoundedRect to the result of filling one rounded QPainterPath, pixel for pixel. Both
 * ways paint the same shape over identical patterned grounds, and the finished images are compared
 * whole. One test varies geometry and transform; the other adds a clip and checks that it survives
 * the call.
 */
#include "design/charts/BandedFill.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

/// A translucent fill over a patterned ground, so that a row filled twice or
/// missed at a band's edge changes its pixels.
QImage patternedGround(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Cells are 3 pixels wide and 5 tall: (3, 0) gives 1 + 0, odd and light, while (3, 5) gives 1
    // + 1, even and dark.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, (x / 3 + y / 5) % 2 ? QColor(240, 240, 236) : QColor(30, 60, 90));
    return image;
}

struct BandCase {
    const char* what;
    QRectF rect;
    qreal radius;
    QTransform transform;
};

QImage filledBar(const BandCase& c, bool banded)
{
    // Large enough for every case after its transform; the doubled bar ends at (4.7 + 250.1) * 2 =
    // 509.6.
    QImage image = patternedGround({ 220, 560 });
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(c.transform);
    // Alpha 217 covers about 85%; a row filled twice would reach about 98% and show up.
    const QColor colour(200, 40, 60, 217);
    if (banded) {
        fillRoundedRect(p, c.rect, c.radius, colour);
    } else {
        QPainterPath path;
        // Qt limits each radius to half the side, so a bar 2.52 wide gets a horizontal radius of
        // 1.26.
        path.addRoundedRect(c.rect, c.radius, c.radius);
        p.fillPath(path, colour);
    }
    return image;
}

} // namespace

TEST(BandedFill, GivesThePixelsOfOneFill)
{
    // Fractional edges and scales put partly covered pixels along the outline, where joining bands
    // is hardest to get exact. The empty bar checks that zero height gives the same image both
    // ways.
    const BandCase cases[] = {
        { "a narrow tall bar", QRectF(10.3, 7.6, 2.52, 203.1), 3, {} },
        { "a wide bar, whole edges", QRectF(20, 30, 150, 240), 3, {} },
        { "a card's surface", QRectF(0.5, 0.5, 199, 261), 12, {} },
        { "a bar lower than its radius", QRectF(40.2, 100.7, 5.5, 4.2), 3, {} },
        { "a bar one band tall", QRectF(60.6, 10.25, 9.1, 26.5), 3, {} },
        { "a horizontal bar", QRectF(90.4, 300.3, 120.7, 21.6), 3, {} },
        { "an empty bar", QRectF(100.5, 250, 3, 0), 3, {} },
        { "twice the pixels", QRectF(5.3, 4.7, 3.3, 250.1), 3, QTransform::fromScale(2, 2) },
        { "a shifted painter", QRectF(5.3, 4.7, 3.3, 150.1), 3, QTransform::fromTranslate(7, 11) },
        { "a fractional scale", QRectF(5.3, 4.7, 3.3, 150.1), 3, QTransform::fromScale(1.25, 1.25) },
        { "a half-pixel shift", QRectF(5.3, 4.7, 3.3, 150.1), 3, QTransform::fromTranslate(0.5, 0.5) },
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(filledBar(c, true), filledBar(c, false));
    }
}

TEST(BandedFill, KeepsThePaintersClip)
{
    const BandCase bar { "a tall bar", QRectF(10.3, 7.6, 12.5, 300.1), 3, {} };
    QImage banded = patternedGround({ 220, 560 });
    // QImage shares its data until written to, so painting on one leaves the other's ground
    // untouched.
    QImage whole = banded;
    const QColor colour(20, 140, 60, 200);
    for (QImage* image : { &banded, &whole }) {
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        // Keeps rows 50 to 149 of a bar running from 7.6 to 307.7, so the clip cuts it at both
        // ends.
        p.setClipRect(QRect(0, 50, 220, 100));
        if (image == &banded) {
            fillRoundedRect(p, bar.rect, bar.radius, colour);
        } else {
            QPainterPath path;
            path.addRoundedRect(bar.rect, bar.radius, bar.radius);
            p.fillPath(path, colour);
        }
        // What comes after is clipped as before.
        EXPECT_TRUE(p.hasClipping());
        // Covers the whole image, so a clip that was widened, narrowed or dropped by the fill
        // would tint different rows and break the comparison.
        p.fillRect(QRect(0, 0, 220, 560), QColor(0, 0, 255, 40));
    }
    EXPECT_EQ(banded, whole);
}
