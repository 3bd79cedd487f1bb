/*
 * Checks how AppearanceController picks light or dark: a stored preference comes first, then the
 * portal's answer, then the lightness of the application palette. Most tests drive a FakePortal by
 * hand and read the outcome from the controller, the application palette or widgets already built.
 * The settings key, the palette and AppearanceController::current() are shared by the whole
 * process, so the fixture resets the first two around its tests and each controller lives on the
 * stack. Where a starting palette or stored value matters, it is set before the controller is
 * constructed.
 */
#include "design/kit/KitStyle.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/AppearanceController.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QApplication>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QWidget>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// Stands in for the desktop. start() only counts, so no scheme exists until a test calls answer(),
// which hands it on through the base's setScheme().
class FakePortal : public AppearancePortal {
public:
    void start() override { ++starts; }
    void answer(Scheme scheme) { setScheme(scheme); }
    int starts = 0;
};

// Paints itself in the accent token, as every control does.
class AccentSwatch : public QWidget {
protected:
    // Resolves the token on each paint instead of keeping a colour, so a repaint alone is enough
    // to pick up a new palette.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::accent().resolve(this)); }
};

// The style a test installs is not undone here; only the stored preference and the palette are put
// back.
class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QSettings persists between runs, and a leftover choice would outrank the portal and the
        // palette.
        QSettings().remove(AppearanceController::settingsKey());
        QApplication::setPalette(Theme::palette(Appearance::Light));
    }
    void TearDown() override
    {
        QSettings().remove(AppearanceController::settingsKey());
        QApplication::setPalette(Theme::palette(Appearance::Light));
    }
};

} // namespace

TEST_F(AppearanceTest, ExplicitChoiceWinsOverTheDesktop)
{
    FakePortal portal;
    // Both the portal and the starting palette say light, so a dark result can only come from the
    // stored setting.
    portal.answer(AppearancePortal::Scheme::Light);
    QSettings().setValue(AppearanceController::settingsKey(), QStringLiteral("dark"));
    AppearanceController controller(&portal, KitStyle::install);
    // The constructor starts the portal itself, once, even though an explicit preference is
    // stored.
    EXPECT_EQ(portal.starts, 1);
    EXPECT_EQ(controller.appearance(), Appearance::Dark);
    EXPECT_EQ(appearanceOf(QApplication::palette()), Appearance::Dark);
    // The kit's style over Fusion.
    const auto* style = qobject_cast<KitStyle*>(QApplication::style());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->baseStyle()->name().toLower(), "fusion");

    EXPECT_EQ(AppearanceController::current(), &controller);
    // The new palette is checked with no event processing in between, so setPreference() has to
    // apply it before returning.
    controller.setPreference(QStringLiteral("light"));
    EXPECT_EQ(AppearanceController::preference(), "light");
    EXPECT_EQ(appearanceOf(QApplication::palette()), Appearance::Light);
}

TEST_F(AppearanceTest, SystemChoiceFollowsThePortal)
{
    FakePortal portal;
    AppearanceController controller(&portal, KitStyle::install);
    int changes = 0;
    // Connected after construction, so only later switches count: light to dark, then dark to
    // light, makes 2.
    QObject::connect(&controller, &AppearanceController::appearanceChanged, &controller, [&changes] { ++changes; });
    EXPECT_EQ(controller.appearance(), Appearance::Light); // no answer yet: the desktop palette decides

    portal.answer(AppearancePortal::Scheme::Dark);
    EXPECT_EQ(controller.appearance(), Appearance::Dark);
    portal.answer(AppearancePortal::Scheme::Light);
    EXPECT_EQ(controller.appearance(), Appearance::Light);
    EXPECT_EQ(changes, 2);
}

TEST_F(AppearanceTest, PaletteLightnessIsTheFallback)
{
    // Has to precede the controller, which falls back on this palette when the portal answers
    // NoPreference.
    QApplication::setPalette(Theme::palette(Appearance::Dark)); // the desktop's own palette is dark
    FakePortal portal;
    portal.answer(AppearancePortal::Scheme::NoPreference);
    AppearanceController controller(&portal, KitStyle::install);
    EXPECT_EQ(controller.appearance(), Appearance::Dark);
    // A null portal is accepted and ends in the same fallback.
    AppearanceController withoutPortal(nullptr, KitStyle::install);
    EXPECT_EQ(withoutPortal.appearance(), Appearance::Dark);
}

TEST_F(AppearanceTest, SwitchRepaintsWithoutRebuilding)
{
    FakePortal portal;
    AppearanceController controller(&portal, KitStyle::install);
    AccentSwatch swatch;
    swatch.resize(8, 8);
    // A hidden window, its child and a shown window cover the different ways a widget can receive
    // the new palette.
    QWidget hiddenWindow;
    QWidget hiddenChild(&hiddenWindow);
    QWidget shownWindow;
    shownWindow.show();
    // (4, 4) lies well inside the 8 by 8 fill. grab() renders the swatch although it is never
    // shown.
    EXPECT_EQ(swatch.grab().toImage().pixelColor(4, 4), Theme::accent().resolve(Theme::palette(Appearance::Light)));
    controller.setPreference(QStringLiteral("dark"));
    // Lets events posted by the switch be delivered before the widgets are inspected.
    QCoreApplication::processEvents();
    EXPECT_EQ(appearanceOf(QApplication::palette()), Appearance::Dark);
    EXPECT_EQ(appearanceOf(swatch.palette()), Appearance::Dark);
    EXPECT_EQ(appearanceOf(hiddenWindow.palette()), Appearance::Dark);
    EXPECT_EQ(appearanceOf(hiddenChild.palette()), Appearance::Dark);
    EXPECT_EQ(appearanceOf(shownWindow.palette()), Appearance::Dark);
    EXPECT_EQ(AppearanceController::preference(), "dark");
    EXPECT_EQ(swatch.grab().toImage().pixelColor(4, 4), Theme::accent().resolve(Theme::palette(Appearance::Dark)));
}

TEST_F(AppearanceTest, TokenLabelsRecolourOnASwitch)
{
    FakePortal portal;
    AppearanceController controller(&portal, KitStyle::install);
    QWidget window;
    // Owned by the window, which deletes it at the end of the test.
    auto* label = new TokenLabel("Couldn't load events", Theme::secondaryLabel(), Typography::rowSecondary(), &window);
    window.show();
    const QColor light = label->palette().color(QPalette::WindowText);
    EXPECT_EQ(light, Theme::secondaryLabel().resolve(Theme::palette(Appearance::Light)));
    controller.setPreference(QStringLiteral("dark"));
    QCoreApplication::processEvents();
    // The label shows the secondary token instead of the default text colour, so the token has to
    // be resolved afresh against the dark palette.
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
        Theme::secondaryLabel().resolve(Theme::palette(Appearance::Dark)));
    EXPECT_EQ(appearanceOf(label->palette()), Appearance::Dark);
}

TEST_F(AppearanceTest, CurrentControllerGoesAwayWithIt)
{
    {
        AppearanceController controller(nullptr, KitStyle::install);
        EXPECT_EQ(AppearanceController::current(), &controller);
    }
    EXPECT_EQ(AppearanceController::current(), nullptr);
}

TEST_F(AppearanceTest, RefusesToStartWithoutTheKitsStyle)
{
    // Without a style the palette would switch under Qt's own looks.
    EXPECT_THROW(AppearanceController(nullptr, {}), std::invalid_argument);
    // A constructor that throws never runs its destructor, so a refused controller must not stay
    // registered as current.
    EXPECT_EQ(AppearanceController::current(), nullptr);
}

TEST(XdgAppearancePortal, ColorSchemeValues)
{
    EXPECT_EQ(XdgAppearancePortal::schemeFromValue(0), AppearancePortal::Scheme::NoPreference);
    EXPECT_EQ(XdgAppearancePortal::schemeFromValue(1), AppearancePortal::Scheme::Dark);
    EXPECT_EQ(XdgAppearancePortal::schemeFromValue(2), AppearancePortal::Scheme::Light);
    // A value outside 0 to 2 counts as no preference instead of an error.
    EXPECT_EQ(XdgAppearancePortal::schemeFromValue(7), AppearancePortal::Scheme::NoPreference);
    // Without a portal on the bus it never answers and never fails.
    XdgAppearancePortal portal;
    portal.start();
    // An empty optional means no answer yet, which is distinct from an answer of NoPreference.
    EXPECT_FALSE(portal.scheme().has_value());
    EXPECT_FALSE(portal.reduceMotion().has_value());
    // Where nothing answers, motion stays on.
    AppearanceController controller(&portal, KitStyle::install);
    EXPECT_FALSE(controller.reducesMotion());
    AppearanceController withoutPortal(nullptr, KitStyle::install);
    EXPECT_FALSE(withoutPortal.reducesMotion());
}
