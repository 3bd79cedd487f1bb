// One bordered look: a toggle chip off is the small bordered button's face,
// edge and corners pixel for pixel; on, the same shape tinted inside an accent
// edge; disabled, both dim and one that is on loses its tint. A bordered and a
// prominent button of one size stand in one shape. Push buttons, pop-up
// pickers, menus and chips ring alike under keyboard focus and grey their
// titles and symbols alike while they cannot be used. A filled control (a
// check box's mark, a switch's track, a chosen segment) keeps a gap of the
// ground inside its ring, which stands 3:1 off both sides.

#include "core/ColorContrast.h"
#include "design/kit/BorderedFace.h"
#include "design/kit/FocusRing.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/MenuButton.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/ToggleChip.h"
#include "design/kit/ToggleSwitch.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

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
        // Rounder: the ground still shows where the corner curves in, and the curve is another.
        EXPECT_EQ(QColor(rounder.pixel(1, 1)), Theme::windowBackground().resolve(&round));
        EXPECT_NE(rounder.copy(0, 0, 4, 4), bordered.copy(0, 0, 4, 4));
    }
}

namespace {

std::string sizeName(ControlSize size)
{
    switch (size) {
    case ControlSize::Small:
        return "small";
    case ControlSize::Large:
        return "large";
    case ControlSize::Regular:
        break;
    }
    return "regular";
}

void giveSize(QAbstractButton* button, ControlSize size)
{
    if (size == ControlSize::Small)
        setSmallControlSize(button);
    else if (size == ControlSize::Large)
        setLargeControlSize(button);
}

/// `widget` at `size`, painted over `ground`.
QImage drawnOver(QWidget& widget, const QSize& size, const QColor& ground)
{
    widget.setFixedSize(size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(ground);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

/// Where a corner's curve runs in `image`, drawn over `ground`: for each of its
/// first `rows` rows from the top, the first column from the left that the
/// shape covers at least half, measured against the shape's own left edge
/// halfway down; then the same from the bottom-right corner inwards.
std::vector<int> cornerCurve(const QImage& image, const QColor& ground, int rows)
{
    const int w = image.width();
    const int h = image.height();
    const auto covered = [&](int x, int y, const QColor& full) {
        return 2 * colourGap(QColor(image.pixel(x, y)), ground) >= colourGap(full, ground);
    };
    std::vector<int> curve;
    const QColor left(image.pixel(0, h / 2));
    const QColor right(image.pixel(w - 1, h / 2));
    for (int y = 0; y < rows; ++y) {
        int x = 0;
        while (x < w / 2 && !covered(x, y, left))
            ++x;
        curve.push_back(x);
    }
    for (int y = 0; y < rows; ++y) {
        int x = 0;
        while (x < w / 2 && !covered(w - 1 - x, h - 1 - y, right))
            ++x;
        curve.push_back(x);
    }
    return curve;
}

class BezelPair : public ::testing::TestWithParam<std::tuple<ControlSize, Appearance>> {
protected:
    void SetUp() override { ASSERT_TRUE(m_shots.prepare()); }
    void TearDown() override { Screenshots::use(Appearance::Light); }

    Screenshots m_shots;
};

} // namespace

TEST_P(BezelPair, ABorderedAndAProminentButtonOfOneSizeStandInOneShape)
{
    const auto [size, appearance] = GetParam();
    Screenshots::use(appearance);
    const QString title = QStringLiteral("Continue");
    QPushButton bordered(title);
    ProminentButton prominent(title, Theme::accent());
    giveSize(&bordered, size);
    giveSize(&prominent, size);
    EXPECT_EQ(bordered.sizeHint().height(), prominent.sizeHint().height()) << "side by side, one height";
    EXPECT_EQ(BorderedFace::radius(&bordered), BorderedFace::radius(&prominent));

    // Over a ground neither face comes near, so the curve reads alike on both.
    const QColor ground(255, 0, 255);
    const QSize box(120, prominent.sizeHint().height());
    const int rows = int(BorderedFace::radius(&prominent)) + 2;
    const std::vector<int> borderedCurve = cornerCurve(drawnOver(bordered, box, ground), ground, rows);
    const std::vector<int> prominentCurve = cornerCurve(drawnOver(prominent, box, ground), ground, rows);
    // Alike to the pixel: a stroked edge and a fill smooth the same curve a little differently.
    ASSERT_EQ(borderedCurve.size(), prominentCurve.size());
    for (std::size_t row = 0; row < borderedCurve.size(); ++row)
        EXPECT_LE(std::abs(borderedCurve[row] - prominentCurve[row]), 1) << "row " << row;
    EXPECT_GT(borderedCurve.front(), 0) << "a rounded corner";
    EXPECT_EQ(borderedCurve[rows - 1], 0) << "the straight edge below it";
}

INSTANTIATE_TEST_SUITE_P(EachControlSizeLightAndDark, BezelPair,
    ::testing::Combine(::testing::Values(ControlSize::Small, ControlSize::Regular, ControlSize::Large),
        ::testing::Values(Appearance::Light, Appearance::Dark)),
    [](const ::testing::TestParamInfo<BezelPair::ParamType>& info) {
        return sizeName(std::get<0>(info.param)) + "_" + lookName(std::get<1>(info.param));
    });

namespace {

/// A control with a bordered face, titled "Limit" with a symbol before it where it takes one; `symbol` names
/// the symbol, or none that draws anything to leave its room empty.
struct Faced {
    const char* name;
    std::function<QWidget*(QWidget* parent, const QString& symbol)> make;
    bool hasSymbol;
};

QIcon iconOf(const QString& symbol)
{
    if (Symbols::has(symbol))
        return Symbols::icon(symbol);
    // Its room kept, nothing in it.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

std::vector<Faced> borderedFaces()
{
    return {
        { "push button",
            [](QWidget* parent, const QString& symbol) {
                return new QPushButton(iconOf(symbol), QStringLiteral("Limit"), parent);
            },
            true },
        { "pop-up picker",
            [](QWidget* parent, const QString& symbol) {
                auto* combo = new QComboBox(parent);
                combo->addItem(iconOf(symbol), QStringLiteral("Limit"));
                return combo;
            },
            true },
        { "menu",
            [](QWidget* parent, const QString& symbol) {
                auto* menu = new MenuButton(QStringLiteral("Limit"), symbol, parent);
                menu->setMenu(new QMenu(menu));
                return menu;
            },
            true },
        { "chip, off", [](QWidget* parent, const QString&) { return new ToggleChip(QStringLiteral("Limit"), parent); },
            false },
    };
}

/// A window holding a control with a focusable label before it, shown and active.
struct Stage {
    QWidget window;
    QLabel* before = nullptr;
    QWidget* control = nullptr;

    explicit Stage(const std::function<QWidget*(QWidget*)>& make)
    {
        window.setAutoFillBackground(true);
        auto* line = new QHBoxLayout(&window);
        line->setContentsMargins(8, 8, 8, 8);
        before = new QLabel(QStringLiteral("·"), &window);
        before->setFocusPolicy(Qt::StrongFocus);
        line->addWidget(before);
        control = make(&window);
        line->addWidget(control);
        window.show();
        window.activateWindow();
    }

    /// The picture round the control, `margin` of the window round it.
    QImage around(int margin)
    {
        return window.grab(control->geometry().adjusted(-margin, -margin, margin, margin)).toImage();
    }
};

/// The pixel of `image` that stands out most from `ground`, within `area`.
QColor strongestInk(
    const QImage& image, const QRect& area, const QColor& ground,
    const std::function<bool(int, int)>& counts = [](int, int) { return true; })
{
    QColor ink = ground;
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!counts(x, y))
                continue;
            const QColor pixel(image.pixel(x, y));
            if (const double contrast = ColorContrast::ratio(pixel, ground); contrast > best) {
                best = contrast;
                ink = pixel;
            }
        }
    }
    return ink;
}

} // namespace

TEST_F(BorderedLook, EveryBorderedFaceRingsAndGreysAlike)
{
    const QString symbol = QStringLiteral("circle.fill");
    ASSERT_TRUE(Symbols::has(symbol));
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        const QPalette palette = QApplication::palette();
        const QColor grey = palette.color(QPalette::Disabled, QPalette::ButtonText);
        const QColor ring = FocusRing::inkOver(palette, palette.color(QPalette::Active, QPalette::Base));
        for (const Faced& faced : borderedFaces()) {
            SCOPED_TRACE(std::string(faced.name) + " in " + lookName(appearance));

            // Under keyboard focus: one ring, a pixel inside the edge, in the colour the contrast rule gives.
            Stage stage([&](QWidget* parent) { return faced.make(parent, symbol); });
            ASSERT_TRUE(QTest::qWaitForWindowActive(&stage.window));
            stage.before->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            const QImage resting = stage.control->grab().toImage();
            QTest::keyClick(stage.before, Qt::Key_Tab);
            ASSERT_TRUE(stage.control->hasFocus());
            const QImage ringed = stage.control->grab().toImage();
            const int middle = ringed.height() / 2;
            int inset = 0;
            while (inset < ringed.width() / 2 && ringed.pixel(inset, middle) == resting.pixel(inset, middle))
                ++inset;
            int insetFromTop = 0;
            const int column = ringed.width() / 2;
            while (insetFromTop < middle && ringed.pixel(column, insetFromTop) == resting.pixel(column, insetFromTop))
                ++insetFromTop;
            EXPECT_EQ(inset, 1) << "the ring's inset at the side";
            EXPECT_EQ(insetFromTop, 1) << "the ring's inset at the top";
            EXPECT_EQ(QColor(ringed.pixel(1, middle)).name().toStdString(), ring.name().toStdString());
            EXPECT_EQ(QColor(ringed.pixel(column, 1)).name().toStdString(), ring.name().toStdString());

            // While it cannot be used: the title, and the symbol, in the palette's grey. The symbol is what differs
            // from the same control with its symbol's room left empty; the title is the ink left there.
            const auto disabled = [&](const QString& shown) {
                Stage made([&](QWidget* parent) { return faced.make(parent, shown); });
                made.control->setEnabled(false);
                return made.control->grab().toImage();
            };
            const QImage withSymbol = disabled(symbol);
            const QImage without = disabled(QStringLiteral("no.such.symbol"));
            ASSERT_EQ(withSymbol.size(), without.size());
            const QColor face(without.pixel(4, middle));
            const QRect inside = without.rect().adjusted(3, 3, -3, -3);
            const QColor title = strongestInk(without, inside, face);
            EXPECT_LE(colourGap(title, grey), 6)
                << title.name().toStdString() << " against " << grey.name().toStdString();
            if (faced.hasSymbol) {
                const QColor drawn = strongestInk(withSymbol, inside, face,
                    [&](int x, int y) { return withSymbol.pixel(x, y) != without.pixel(x, y); });
                EXPECT_LE(colourGap(drawn, grey), 6)
                    << drawn.name().toStdString() << " against " << grey.name().toStdString();
            }
        }
    }
}

namespace {

/// A filled control the ring keeps clear of: `on` fills it, in the accent.
struct Filled {
    const char* name;
    std::function<QWidget*(QWidget* parent, bool on)> make;
    /// A point of its fill: the lines through it from each side meet the ring
    /// where its sides run straight.
    std::function<QPoint(QWidget* control)> through;
};

std::vector<Filled> filledControls()
{
    return {
        { "check box",
            [](QWidget* parent, bool on) {
                auto* box = new QCheckBox(QStringLiteral("Include hidden events"), parent);
                box->setChecked(on);
                return box;
            },
            [](QWidget* control) {
                QStyleOptionButton option;
                option.initFrom(control);
                return control->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, control).center();
            } },
        { "switch",
            [](QWidget* parent, bool on) {
                auto* toggle = new ToggleSwitch(parent);
                toggle->setChecked(on);
                return toggle;
            },
            [](QWidget* control) { return static_cast<ToggleSwitch*>(control)->trackRect().center(); } },
        { "segmented picker",
            [](QWidget* parent, bool on) {
                auto* picker = new IconSegmentedPicker(
                    { { QStringLiteral("Spent"), QString(), 0 }, { QStringLiteral("Received"), QString(), 1 },
                        { QStringLiteral("Both"), QString(), 2 } },
                    parent);
                // On: the first segment, which the lines from the left, the top and the bottom cross, is the
                // chosen one; off: the middle one is.
                picker->setValue(on ? 0 : 1);
                return picker;
            },
            [](QWidget* control) { return static_cast<IconSegmentedPicker*>(control)->segmentRect(0).center(); } },
    };
}

} // namespace

TEST_F(BorderedLook, AFilledControlsRingKeepsAGapOfTheGroundAndStandsThreeToOneOffBothSides)
{
    constexpr int kMargin = 4;
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        for (const Filled& filled : filledControls()) {
            for (const bool on : { false, true }) {
                SCOPED_TRACE(std::string(filled.name) + (on ? ", on, in " : ", off, in ") + lookName(appearance));
                Stage stage([&](QWidget* parent) { return filled.make(parent, on); });
                ASSERT_TRUE(QTest::qWaitForWindowActive(&stage.window));
                stage.before->setFocus(Qt::OtherFocusReason);
                QApplication::processEvents();
                const QImage resting = stage.around(kMargin);
                QTest::keyClick(stage.before, Qt::Key_Tab);
                ASSERT_TRUE(stage.control->hasFocus());
                const QImage ringed = stage.around(kMargin);
                ASSERT_EQ(ringed.size(), resting.size());

                const QPoint through = filled.through(stage.control) + QPoint(kMargin, kMargin);
                // From outside the control towards `through`, one side at a time.
                const struct {
                    const char* side;
                    QPoint from;
                    QPoint step;
                } lines[] = {
                    { "left", { 0, through.y() }, { 1, 0 } },
                    { "right", { ringed.width() - 1, through.y() }, { -1, 0 } },
                    { "top", { through.x(), 0 }, { 0, 1 } },
                    { "bottom", { through.x(), ringed.height() - 1 }, { 0, -1 } },
                };
                for (const auto& line : lines) {
                    SCOPED_TRACE(line.side);
                    QPoint at = line.from;
                    while (ringed.rect().contains(at) && ringed.pixel(at) == resting.pixel(at))
                        at += line.step;
                    ASSERT_TRUE(ringed.rect().contains(at)) << "no ring";
                    const QColor outside(resting.pixel(at - line.step));
                    const QColor outer(ringed.pixel(at));
                    const QColor inner(ringed.pixel(at + line.step));
                    const QColor inside(ringed.pixel(at + 2 * line.step));
                    EXPECT_GE(ColorContrast::ratio(outer, outside), 3.0)
                        << outer.name().toStdString() << " on " << outside.name().toStdString() << " outside it";
                    EXPECT_GE(ColorContrast::ratio(inner, inside), 3.0)
                        << inner.name().toStdString() << " against " << inside.name().toStdString() << " inside it";
                }
            }
        }
    }
}
