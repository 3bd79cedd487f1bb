// One bordered look: a toggle chip off is the small bordered button's face,
// edge and corners pixel for pixel; on, the same shape tinted inside an accent
// edge; disabled, both dim and one that is on loses its tint. A check box
// under keyboard focus is ringed round its mark at 3:1 against what it stands on.

#include "core/ColorContrast.h"
#include "design/kit/BorderedFace.h"
#include "design/kit/ToggleChip.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

std::string lookName(Appearance appearance)
{
    return appearance == Appearance::Light ? "light" : "dark";
}

int colourGap(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

/// `widget` at `size`, painted over the window's colour.
QImage drawnOnWindow(QWidget& widget, const QSize& size)
{
    widget.setFixedSize(size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Theme::windowBackground().resolve(&widget));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

/// Points of a control `size` large that show its shape, clear of its title.
struct Spot {
    const char* name;
    QPoint at;
};
std::vector<Spot> shapeSpots(const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    return {
        { "top-left corner", { 0, 0 } },
        { "inside the top-left corner", { 1, 1 } },
        { "bottom-right corner", { w - 1, h - 1 } },
        { "top edge", { w / 2, 0 } },
        { "left edge", { 0, h / 2 } },
        { "bottom edge", { w / 2, h - 1 } },
        { "right edge", { w - 1, h / 2 } },
        { "face near the top", { 4, 2 } },
        { "face at the side", { 3, h / 2 } },
        { "face near the foot", { w - 4, h - 3 } },
    };
}

class BorderedLook : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_shots.prepare()); }
    void TearDown() override { Screenshots::use(Appearance::Light); }

    Screenshots m_shots;
};

} // namespace

TEST_F(BorderedLook, AChipOffIsTheSmallBorderedButtonAtEveryPointOfItsShape)
{
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        ToggleChip chip(QStringLiteral("Cash"));
        QPushButton button(QStringLiteral("Cash"));
        setSmallControlSize(&button);
        // The same box for both: the look is compared, not the sizing.
        const QSize size(84, chip.sizeHint().height());
        const QImage chipOff = drawnOnWindow(chip, size);
        const QImage bordered = drawnOnWindow(button, size);
        const QColor ground = Theme::windowBackground().resolve(&chip);
        for (const Spot& spot : shapeSpots(size)) {
            SCOPED_TRACE(std::string(spot.name) + " in " + lookName(appearance));
            EXPECT_EQ(QColor(chipOff.pixel(spot.at)).name().toStdString(),
                QColor(bordered.pixel(spot.at)).name().toStdString());
        }
        // Something is drawn there: an edge off the ground and corners rounded off it.
        SCOPED_TRACE(lookName(appearance));
        const QColor edge(bordered.pixel(0, size.height() / 2));
        EXPECT_NE(edge, ground) << "the edge";
        EXPECT_NE(edge, QColor(bordered.pixel(4, size.height() / 2))) << "the edge against the face";
        EXPECT_NE(bordered.pixel(0, 0), bordered.pixel(0, size.height() / 2)) << "a rounded corner";
    }
}

TEST_F(BorderedLook, AChipOnIsTheShapeTintedAndDisabledLosesItsTint)
{
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        SCOPED_TRACE(lookName(appearance));
        ToggleChip chip(QStringLiteral("Cash"));
        const QSize size(84, chip.sizeHint().height());
        const QColor accent = Theme::accent().resolve(&chip);
        const QPoint face(4, size.height() / 2);
        const QPoint edge(size.width() / 2, 0);

        const QImage off = drawnOnWindow(chip, size);
        chip.setChecked(true);
        const QImage on = drawnOnWindow(chip, size);
        chip.setEnabled(false);
        const QImage onDisabled = drawnOnWindow(chip, size);
        chip.setChecked(false);
        const QImage offDisabled = drawnOnWindow(chip, size);

        // On: the edge is the accent, the face leans to it.
        EXPECT_LE(colourGap(QColor(on.pixel(edge)), accent), 2);
        const QColor offFace(off.pixel(face));
        const QColor onFace(on.pixel(face));
        EXPECT_LT(colourGap(onFace, accent), colourGap(offFace, accent)) << "tinted";
        EXPECT_EQ(on.pixel(0, 0), off.pixel(0, 0)) << "the same corners";

        // Disabled: no accent anywhere, the edge fainter, the title dimmed.
        for (const QImage* image : { &onDisabled, &offDisabled }) {
            for (int y = 0; y < image->height(); ++y)
                for (int x = 0; x < image->width(); ++x)
                    ASSERT_GT(colourGap(QColor(image->pixel(x, y)), accent), 24) << x << "," << y;
        }
        EXPECT_NE(offDisabled.pixel(edge), off.pixel(edge)) << "the edge fades";
        EXPECT_NE(onDisabled.pixel(face), onFace.rgb()) << "the tint is gone";
        EXPECT_NE(offDisabled, off) << "the title dims";
    }
}

TEST_F(BorderedLook, ACornerRadiusGivenKeepsTheBorderedFaceAndEdge)
{
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        SCOPED_TRACE(lookName(appearance));
        QPushButton round;
        BorderedFace::setRadius(&round, 8);
        QPushButton plain;
        const QSize size(120, 34);
        const QImage rounder = drawnOnWindow(round, size);
        const QImage bordered = drawnOnWindow(plain, size);
        EXPECT_EQ(rounder.pixel(size.width() / 2, 0), bordered.pixel(size.width() / 2, 0)) << "the edge";
        EXPECT_EQ(rounder.pixel(0, size.height() / 2), bordered.pixel(0, size.height() / 2)) << "the edge";
        EXPECT_EQ(
            rounder.pixel(size.width() / 2, size.height() / 2), bordered.pixel(size.width() / 2, size.height() / 2))
            << "the face";
        // Rounder: the ground still shows where the desktop's corner has its edge.
        EXPECT_EQ(QColor(rounder.pixel(1, 1)), Theme::windowBackground().resolve(&round));
        EXPECT_NE(rounder.pixel(1, 1), bordered.pixel(1, 1));
    }
}

TEST_F(BorderedLook, ACheckBoxIsRingedRoundItsMarkAtThreeToOne)
{
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        for (const bool checked : { false, true }) {
            SCOPED_TRACE(lookName(appearance) + (checked ? ", on" : ", off"));
            QWidget window;
            window.setAutoFillBackground(true);
            auto* line = new QHBoxLayout(&window);
            auto* before = new QLabel(QStringLiteral("·"), &window);
            before->setFocusPolicy(Qt::StrongFocus);
            line->addWidget(before);
            auto* box = new QCheckBox(QStringLiteral("Include hidden events"), &window);
            box->setChecked(checked);
            line->addWidget(box);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            before->setFocus(Qt::OtherFocusReason);
            const QImage resting = box->grab().toImage();
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(box->hasFocus());
            const QImage ringed = box->grab().toImage();

            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            const QColor ground = box->palette().color(QPalette::Window);
            // One pixel clear of the mark's edge, then the ring's two: the middle of each side's ring.
            const QRect mark = indicator.adjusted(3, 3, -3, -3);
            const QPoint middle = mark.center();
            const struct {
                const char* side;
                QPoint at;
            } ring[] = {
                { "above", { middle.x(), mark.top() - 2 } },
                { "below", { middle.x(), mark.bottom() + 2 } },
                { "left", { mark.left() - 2, middle.y() } },
                { "right", { mark.right() + 2, middle.y() } },
            };
            for (const auto& r : ring) {
                SCOPED_TRACE(r.side);
                ASSERT_TRUE(ringed.rect().contains(r.at));
                EXPECT_EQ(QColor(resting.pixel(r.at)), ground) << "nothing there at rest";
                EXPECT_GE(ColorContrast::ratio(QColor(ringed.pixel(r.at)), ground), 3.0)
                    << QColor(ringed.pixel(r.at)).name().toStdString();
            }
            // The gap between ring and mark stays the ground.
            EXPECT_EQ(QColor(ringed.pixel(middle.x(), mark.top() - 1)), ground);
        }
    }
}
