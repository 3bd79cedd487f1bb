// The capsule: both ends half circles whatever its length (a circle when
// square), filled to its edge, with an edge stroked just inside it when asked.

#include "design/kit/CapsuleShape.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// Three opaque colours far apart, so that a pixel can be compared exactly and tells at once which
// part it belongs to.
const QColor kGround(Qt::white);
const QColor kFill(40, 120, 200);
const QColor kEdge(200, 40, 40);

// Without an edge an invalid colour is passed on, which stands for no stroke.
QImage capsule(QSize size, const QColor& edge = QColor())
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kGround);
    QPainter painter(&image);
    CapsuleShape::paint(painter, QRectF(image.rect()), kFill, edge);
    return image;
}

} // namespace

TEST(CapsuleShape, BothEndsAreHalfCirclesAndTheMiddleIsFilledToItsEdge)
{
    for (const QSize size : { QSize(60, 16), QSize(16, 16), QSize(120, 30) }) {
        SCOPED_TRACE(size.width());
        const QImage image = capsule(size);
        const int last = size.width() - 1;
        const int foot = size.height() - 1;
        // At 60 by 16 the ends have a radius of 8. The corner pixel lies more than 9 from the
        // centre of its half circle, so not even antialiasing may tint it.
        for (const QPoint corner : { QPoint(0, 0), QPoint(last, 0), QPoint(0, foot), QPoint(last, foot) })
            EXPECT_EQ(QColor(image.pixel(corner)), kGround) << "round at " << corner.x() << "," << corner.y();
        // The outermost pixels may be partly covered by the curve, so they only have to differ
        // from the ground. Two pixels further in, the fill must be exact.
        EXPECT_NE(QColor(image.pixel(0, size.height() / 2)), kGround) << "the end reaches the side at mid-height";
        EXPECT_NE(QColor(image.pixel(size.width() / 2, 0)), kGround) << "the middle reaches the top";
        EXPECT_EQ(QColor(image.pixel(2, size.height() / 2)), kFill) << "filled inside";
        EXPECT_EQ(QColor(image.pixel(size.width() / 2, 2)), kFill) << "filled inside";
    }
}

TEST(CapsuleShape, AnEdgeIsStrokedJustInsideTheShape)
{
    const QImage image = capsule(QSize(60, 16), kEdge);
    EXPECT_EQ(QColor(image.pixel(30, 0)), kEdge) << "on the outermost row";
    EXPECT_EQ(QColor(image.pixel(30, 1)), kFill) << "one pixel wide";
    // The last row of a shape 16 tall is 15, so the bottom edge is inside the picture too.
    EXPECT_EQ(QColor(image.pixel(30, 15)), kEdge);
}
