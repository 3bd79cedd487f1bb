// The tint behind a highlighted row: the accent of the appearance at the
// strength the list asks for, over the room it gives, its corners rounded,
// and nothing at all once the highlight has faded.

#include "design/lists/RowHighlight.h"
#include "design/theme/Theme.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Larger than the room on each side: the room covers x 10 to 190 and y 4 to 26, so pixels such as
// (8, 15) and (100, 2) can show that nothing spills out.
constexpr QSize kTintedRow(200, 30);
const QRectF kTintRoom(10, 4, 180, 22);

QColor tintGround()
{
    return Theme::contentBackground().resolve();
}

// Fills the ground before painting, because a new QImage holds undefined pixels. The format has no
// alpha, so what is read back is the colour already blended.
QImage tinted(qreal opacity, const QWidget& list)
{
    QImage image(kTintedRow, QImage::Format_RGB32);
    image.fill(tintGround());
    QPainter painter(&image);
    RowHighlight::paint(painter, kTintRoom, opacity, &list);
    return image;
}

/// `tint` at `opacity` over `under`.
QColor tintOver(const QColor& under, const QColor& tint, qreal opacity)
{
    // Goes from a to b by the share `opacity`: 255 towards 55 at 0.22 gives 255 - 44 = 211.
    const auto mix = [opacity](int a, int b) { return int(std::lround(a + (b - a) * opacity)); };
    return QColor(mix(under.red(), tint.red()), mix(under.green(), tint.green()), mix(under.blue(), tint.blue()));
}

bool nearColor(const QColor& a, const QColor& b)
{
    // Two steps a channel leave room for the painter rounding its blend differently from tintOver.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
        && std::abs(a.blue() - b.blue()) <= 2;
}

} // namespace

TEST(RowHighlight, TheAccentAtTheListsStrengthOverItsRoomWithRoundedCorners)
{
    for (const Appearance appearance : kLightAndDark) {
        SCOPED_TRACE(Screenshots::use(appearance).toStdString());
        QWidget list;
        const QColor accent = Theme::accent().resolve(&list);
        for (const qreal opacity : { 0.22, 0.25, 0.11 }) {
            SCOPED_TRACE(opacity);
            const QImage row = tinted(opacity, list);
            const QColor middle = row.pixelColor(100, 15);
            EXPECT_TRUE(nearColor(middle, tintOver(tintGround(), accent, opacity))) << middle.name().toStdString();
            EXPECT_TRUE(nearColor(row.pixelColor(11, 15), middle)) << "the room's leading end";
            EXPECT_TRUE(nearColor(row.pixelColor(188, 15), middle)) << "the room's trailing end";
            // The top left pixel of the room, which a square corner would tint. The exact
            // comparison asks that the rounding leave it wholly untouched.
            EXPECT_EQ(row.pixelColor(10, 4), tintGround()) << "a rounded corner";
            EXPECT_EQ(row.pixelColor(8, 15), tintGround()) << "nothing outside the room";
            EXPECT_EQ(row.pixelColor(100, 2), tintGround()) << "nothing outside the room";
        }
        // An opacity below zero counts as faded out and must draw the same as zero.
        EXPECT_EQ(tinted(0, list), tinted(-0.1, list));
        QImage blank(kTintedRow, QImage::Format_RGB32);
        blank.fill(tintGround());
        EXPECT_EQ(tinted(0, list), blank) << "faded out";
    }
    // The appearance outlives this test, so light is put back for those that run after it.
    Screenshots::use(Appearance::Light);
}
