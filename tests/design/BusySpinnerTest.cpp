/*
 * Checks that a spinner turns only while it can be seen, keeps its fixed size, lets clicks through
 * and recolours when the appearance changes. Visibility is driven through a stacked widget, whose
 * pages hide and show their children. For the colour, the window is grabbed with the spinner on
 * it, inkOf picks the pixel least like the background, and distance compares it with the ink
 * blended by hand. Each new appearance has to be processed by the event loop before colours are
 * read.
 */
#include "design/kit/BusySpinner.h"
#include "design/theme/Theme.h"
#include "support/BusySpinnerCheck.h"
#include "support/Screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// The pixel of the picture furthest from `background`.
QColor inkOf(const QImage& picture, const QColor& background)
{
    QColor ink = background;
    // Starting below zero makes the first pixel count even if it equals the background. Of equally
    // distant pixels the first in reading order stays, and an empty picture gives the background
    // back.
    int furthest = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            const int d = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                + std::abs(c.blue() - background.blue());
            if (d > furthest) {
                furthest = d;
                ink = c;
            }
        }
    }
    return ink;
}

int distance(const QColor& a, const QColor& b)
{
    // The sum over three channels runs from 0 to 765, so the limits below are for all channels
    // together.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

TEST(BusySpinner, TurnsOnlyWhileOnScreen)
{
    QStackedWidget window;
    auto* first = new QWidget(&window);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, first);
    auto* second = new QWidget(&window);
    auto* other = new BusySpinner(BusySpinner::Size::Small, second);
    window.addWidget(first);
    window.addWidget(second);
    EXPECT_FALSE(spinner->isSpinning()); // made, not shown yet

    window.show();
    // The page added first is the current one, so showing the window shows its spinner alone.
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_FALSE(other->isSpinning()); // on a page not shown

    window.setCurrentIndex(1);
    EXPECT_FALSE(spinner->isSpinning());
    EXPECT_TRUE(other->isSpinning());

    // Hides the spinner itself while its page is still the current one, a different way out of
    // sight than changing the page.
    other->hide();
    EXPECT_FALSE(other->isSpinning());
    window.hide();
    EXPECT_FALSE(spinner->isSpinning());
    EXPECT_FALSE(other->isSpinning());
}

TEST(BusySpinner, SizesAndWhatItIsToOthers)
{
    struct Case {
        BusySpinner::Size size;
        int side;
    };
    for (const Case& c : { Case { BusySpinner::Size::Small, 16 }, Case { BusySpinner::Size::Mini, 10 } }) {
        BusySpinner spinner(c.size);
        EXPECT_EQ(spinner.size(), QSize(c.side, c.side));
        EXPECT_EQ(spinner.sizeHint(), QSize(c.side, c.side));
        EXPECT_TRUE(isBusySpinner(&spinner, c.size));
        // Clicks reach what it sits on.
        EXPECT_TRUE(spinner.testAttribute(Qt::WA_TransparentForMouseEvents));
        // Qt keeps the interface for the widget, so it is not deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&spinner);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
    }
    BusySpinner mini(BusySpinner::Size::Mini);
    EXPECT_FALSE(isBusySpinner(&mini, BusySpinner::Size::Small));
    QWidget plain;
    EXPECT_FALSE(isBusySpinner(&plain));
    EXPECT_FALSE(isBusySpinner(nullptr));
}

TEST(BusySpinner, FollowsTheAppearanceLive)
{
    Screenshots shots;
    Screenshots::useAppLook();
    QWidget window;
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, &window);
    column->addWidget(spinner);
    window.show();
    QList<QColor> inks;
    for (Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        // Lets the change of appearance arrive before the palette is read and the window is drawn.
        QApplication::processEvents();
        const QColor background = window.palette().color(QPalette::Window);
        // This colour may be translucent, so it cannot be compared with a pixel directly. Black at
        // alpha 0.5 over white, for example, shows as 0 * 0.5 + 1 * 0.5, a middle grey.
        const QColor expected = Theme::secondaryLabel().resolve(appearance, window.palette());
        // The arc's ink blended over the window, as it is drawn there.
        const QColor drawn
            = QColor::fromRgbF(expected.redF() * expected.alphaF() + background.redF() * (1 - expected.alphaF()),
                expected.greenF() * expected.alphaF() + background.greenF() * (1 - expected.alphaF()),
                expected.blueF() * expected.alphaF() + background.blueF() * (1 - expected.alphaF()));
        // The picture is taken from the window and not from the spinner, so that the arc lies on
        // the real background.
        const QColor ink = inkOf(window.grab(spinner->geometry()).toImage(), background);
        EXPECT_LE(distance(ink, drawn), 40)
            << "ink " << ink.name().toStdString() << " expected " << drawn.name().toStdString();
        inks << ink;
    }
    // Guards against an ink that stays the same while still being near both expected colours.
    EXPECT_GT(distance(inks[0], inks[1]), 150) << "the same ink in light and dark";
}
