// The one painter of shadows: black at its opacity under the shape, fading
// out over its radius past the shape's edge, fallen by its offset; the same
// pixels onto a widget as into a picture; the popover's by default.

#include "design/kit/SoftShadow.h"
#include "design/kit/Popover.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

struct ShadowCase {
    const char* what;
    SoftShadow shadow;
    qreal corner;
};

const ShadowCase kCases[] {
    { "the popover's, the default", SoftShadow(), Popover::kRadius },
    { "the partner toast's", SoftShadow { 0.18, 8, { 0, 2 } }, 15 },
    { "the discard card's", SoftShadow { 0.33, 18, { 0, 5 } }, 12 },
};

const QRectF kShape(60, 50, 160, 90);

/// The shadow alone of `kShape`, on nothing, in a picture of `ratio` device pixels a point.
QImage shadowOf(const ShadowCase& c, qreal ratio = 1)
{
    QImage image(QSize(280, 220) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    c.shadow.paint(painter, kShape, c.corner);
    return image;
}

int alphaAt(const QImage& image, QPointF point)
{
    const QPoint pixel = (point * image.devicePixelRatio()).toPoint();
    return qAlpha(image.pixel(pixel));
}

} // namespace

TEST(SoftShadow, BlackAtItsOpacityUnderTheShapeFadingOutOverItsRadiusAndFallenByItsOffset)
{
    for (const ShadowCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const QImage image = shadowOf(c);
        const SoftShadow& s = c.shadow;
        const QRectF cast = kShape.translated(s.offset);
        const int deepest = qRound(255 * s.opacity);
        EXPECT_NEAR(alphaAt(image, cast.center()), deepest, 1) << "as deep as its opacity under the shape";
        EXPECT_EQ(qRed(image.pixel(cast.center().toPoint())), 0) << "black";
        // Half as deep at the cast shape's edge, then gone by the radius past it.
        const QPointF edge(cast.center().x(), cast.bottom());
        EXPECT_NEAR(alphaAt(image, edge), deepest / 2, 2);
        EXPECT_LE(alphaAt(image, edge + QPointF(0, s.radius)), 1) << "gone at its radius";
        EXPECT_GT(alphaAt(image, edge + QPointF(0, s.radius / 4)), 0) << "soft, not cut at the edge";
        // Fallen by the offset: deeper under the shape's foot than over its head.
        const qreal middle = kShape.center().x();
        EXPECT_GT(
            alphaAt(image, QPointF(middle, kShape.bottom() + 1)), alphaAt(image, QPointF(middle, kShape.top() - 2)));
        // Alike on the left and the right, with no sideways offset.
        EXPECT_EQ(alphaAt(image, QPointF(kShape.left() - 3, kShape.center().y())),
            alphaAt(image, QPointF(kShape.right() + 2, kShape.center().y())));
        // Everything it draws falls within its reach round the shape.
        const QRect reached = kShape.toRect().marginsAdded(s.reach());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!reached.contains(x, y)) {
                    ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
                }
            }
        }
    }
}

TEST(SoftShadow, ThePopoversFallsWithinTheRoomItKeepsAndTheToastsKeepsItsRoom)
{
    const QMargins room(Popover::kShadow, Popover::kShadow, Popover::kShadow, Popover::kShadow);
    const QMargins reach = SoftShadow().reach();
    EXPECT_LE(reach.left(), room.left());
    EXPECT_LE(reach.top(), room.top());
    EXPECT_LE(reach.right(), room.right());
    EXPECT_LE(reach.bottom(), room.bottom());
    EXPECT_EQ((SoftShadow { 0.18, 8, { 0, 2 } }.reach()), QMargins(8, 6, 8, 10));
}

TEST(SoftShadow, TheSameShadowOntoAWidgetAsIntoAPictureAtAnyPixelRatio)
{
    const ShadowCase& c = kCases[2];
    struct Shadowed : QWidget {
        const ShadowCase* shadow = nullptr;
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            shadow->shadow.paint(painter, kShape, shadow->corner);
        }
    } widget;
    widget.shadow = &c;
    widget.setAttribute(Qt::WA_TranslucentBackground);
    widget.resize(280, 220);
    QImage onWidget(widget.size(), QImage::Format_ARGB32_Premultiplied);
    onWidget.fill(Qt::transparent);
    widget.render(&onWidget, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(onWidget, shadowOf(c));

    // Twice as many pixels, the same shadow: alike at each point.
    const QImage sharp = shadowOf(c, 2);
    const QImage plain = shadowOf(c, 1);
    for (const QPointF point : { kShape.center(), QPointF(kShape.center().x(), kShape.bottom() + 5 + 6),
             QPointF(kShape.left() - 4, kShape.center().y()), QPointF(kShape.right() + 3, kShape.bottom() + 9) })
        EXPECT_NEAR(alphaAt(sharp, point), alphaAt(plain, point), 6) << point.x() << "," << point.y();
}
