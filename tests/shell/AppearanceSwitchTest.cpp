/*
 * Renders shell widgets into images and reports texts whose pixels hardly differ from what lies
 * behind them, after the application palette has been swapped at run time. The fixture starts each
 * test in light; its check sets an appearance, lets pending events run, then has faintTexts list
 * the unreadable texts. The state shared by the tests is the palette of QApplication, so the
 * fixture saves it and puts it back. The about panel test compares palette colours rather than
 * pixels.
 */
#include "TestEnv.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "shell/AboutPanel.h"
#include "shell/AccountFooter.h"
#include "shell/AccountLoadFailureView.h"
#include "shell/LoginView.h"
#include "shell/MenuCommands.h"
#include "shell/PartnerToast.h"
#include "shell/ProfilePopover.h"
#include "shell/RootView.h"
#include "shell/TermsView.h"

#include "support/PixelCounts.h"
#include "support/Screenshots.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QStyleFactory>

#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Texts on `top` drawn in (nearly) the colour behind them: in each text widget's
/// rectangle the most common colour is taken as the background, and some pixel
/// must stand clearly apart from it.
QStringList faintTexts(QWidget* top)
{
    // Pending palette and layout events have to run before the grab, or the image could still show
    // the previous colours.
    QApplication::processEvents();
    const QImage image = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList faint;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // A child that is a window of its own, such as an open popup, is not part of the grabbed
        // image, so its position would point at unrelated pixels. isVisibleTo leaves out children
        // hidden inside `top`.
        if (!w->isVisibleTo(top) || w->window() != top)
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        // Widgets other than labels and buttons leave the text empty and drop out here, as do
        // labels that show just a picture.
        if (text.trimmed().isEmpty())
            continue;
        // The position is mapped into the coordinates of `top`, and parts scrolled or clipped
        // beyond the image are cut off.
        const QRect area = QRect(w->mapTo(top, QPoint(0, 0)), w->size()) & image.rect();
        const QHash<QRgb, int> counts = test::pixelCounts(image, area);
        const QRgb background = test::mostCommon(counts);
        int spread = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const QRgb p = it.key();
            // The largest difference in a single channel counts, not the sum. On a background of
            // (255, 255, 255), a pixel of (250, 240, 255) differs by 5, 15 and 0, which gives 15
            // and is still faint; a green of 239 would give 16 and pass.
            spread = std::max({ spread, std::abs(qRed(p) - qRed(background)), std::abs(qGreen(p) - qGreen(background)),
                std::abs(qBlue(p) - qBlue(background)) });
        }
        if (spread < 16)
            faint << text;
    }
    return faint;
}

// Widgets learn of the change through events, so the event loop runs before returning; callers can
// then grab or read colours at once.
void setAppearance(Appearance appearance)
{
    // What AppearanceController::apply does.
    QApplication::setPalette(Theme::palette(appearance));
    QApplication::processEvents();
}

const char* nameOf(Appearance appearance)
{
    return appearance == Appearance::Dark ? "dark" : "light";
}

/// Builds, in light, every screen of the shell that shows text, then switches to
/// dark and back; after each switch no text may vanish into its background.
class AppearanceSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved first, because setAppearance below overwrites the application palette.
        m_original = QApplication::palette();
        Screenshots::useAppLook();
        setAppearance(Appearance::Light);
    }
    void TearDown() override { QApplication::setPalette(m_original); }

    /// Checks `top` in light, in dark after a live switch, and in light again.
    void expectReadableAcrossSwitches(QWidget* top, const std::function<void()>& afterSwitch = {})
    {
        // Light comes a second time to catch a widget that keeps its dark colours after switching
        // back.
        for (Appearance appearance : { Appearance::Light, Appearance::Dark, Appearance::Light }) {
            setAppearance(appearance);
            // Runs between the switch and the grab; an empty function tests false and is skipped.
            if (afterSwitch)
                afterSwitch();
            // Comparing the joined texts with an empty string makes a failure print the faint
            // ones, and EXPECT lets the remaining appearances run.
            EXPECT_EQ(faintTexts(top).join(QStringLiteral(" | ")).toStdString(), "")
                << top->objectName().toStdString() << " in " << nameOf(appearance);
        }
    }

private:
    QPalette m_original;
};

TEST_F(AppearanceSwitch, MainWindowSidebarFooterAndToast)
{
    // Declared first and so destroyed last, because the root view and the menu commands are built
    // on its environment.
    TestEnv t;
    t.signInWithPartner(3);
    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    auto* root = new RootView(t.env());
    window.setCentralWidget(root);
    MenuCommands commands(&window, t.env());
    window.resize(1120, 700);
    window.show();
    root->surfaceToast(DomainBroadcast { DomainEventType::TagChanged, {}, {}, QStringLiteral("u2"), {} });
    ASSERT_NE(root->findChild<PartnerToast*>(), nullptr);
    root->toastMotion()->setCurrentTime(root->toastMotion()->duration()); // in place, fully drawn
    expectReadableAcrossSwitches(&window);

    // A toast raised after a switch takes the colours of the appearance it appears in.
    setAppearance(Appearance::Dark);
    root->surfaceToast(DomainBroadcast { DomainEventType::LimitChanged, {}, {}, QStringLiteral("u2"), {} });
    EXPECT_EQ(faintTexts(&window).join(QStringLiteral(" | ")).toStdString(), "") << "toast raised in dark";
    setAppearance(Appearance::Light);
}

TEST_F(AppearanceSwitch, OpenProfilePopover)
{
    TestEnv t;
    t.signIn();
    t.notifications.setUnseen(7);
    NotificationDTO recent;
    recent.id = QStringLiteral("n1");
    // Counted back from the current time, so the entry is 120 seconds old whenever the test runs.
    recent.createdOn = QDateTime::currentDateTimeUtc().addSecs(-120).toString(Qt::ISODateWithMs);
    RootView root(t.env());
    root.resize(900, 600);
    root.show();
    root.accountFooter()->click();
    // QPointer turns null if the popover is deleted, so the assertion below also catches one that
    // did not stay open.
    QPointer<ProfilePopover> popover = root.accountFooter()->popover();
    ASSERT_TRUE(popover);
    expectReadableAcrossSwitches(popover);
    // The list changes while the popover is open; the second round therefore covers the texts
    // shown for one entry, after the first covered a count of 7 with no list set.
    t.notifications.setList({ recent });
    expectReadableAcrossSwitches(popover);
    popover->close();
}

TEST_F(AppearanceSwitch, LoginTermsAndLoadFailureScreens)
{
    FakeSession session;
    // Both errors are in place before a view is built, so a view that reads them in its
    // constructor already finds them.
    session.setAuthError(QStringLiteral("The sign-in was not completed."));
    session.setLoadError(QStringLiteral("The service could not be reached."));
    LoginView login(&session);
    login.resize(520, 520);
    login.show();
    expectReadableAcrossSwitches(&login);

    TermsView terms(&session);
    terms.resize(520, 520);
    terms.show();
    expectReadableAcrossSwitches(&terms);

    AccountLoadFailureView failure(&session);
    failure.resize(520, 520);
    failure.show();
    expectReadableAcrossSwitches(&failure);
}

} // namespace

namespace {

TEST_F(AppearanceSwitch, AboutPanelSeparatorFollows)
{
    AboutPanel::show();
    QWidget* panel = nullptr;
    // AboutPanel::show hands nothing back here, so the panel is looked up by object name among the
    // visible top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("aboutPanel") && w->isVisible())
            panel = w;
    }
    ASSERT_NE(panel, nullptr);
    auto* separator = panel->findChild<QLabel*>(QStringLiteral("aboutCreditsSeparator"));
    ASSERT_NE(separator, nullptr);
    // Reads the palette anew at each call, so the checks below see the colour as it is after each
    // switch.
    auto shown = [separator] { return separator->palette().color(QPalette::WindowText); };
    const QColor light = shown();
    EXPECT_EQ(light, Theme::tertiaryLabel().resolve(separator->parentWidget()));
    setAppearance(Appearance::Dark);
    // A separator frozen at its light colour fails here; the next check makes sure the new colour
    // is the one the theme gives for dark.
    EXPECT_NE(shown(), light);
    EXPECT_EQ(shown(), Theme::tertiaryLabel().resolve(separator->parentWidget()));
    setAppearance(Appearance::Light);
    EXPECT_EQ(shown(), light);
    panel->close();
}

} // namespace
