#include "TestEnv.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "shell/AccountFooter.h"
#include "shell/LoginView.h"
#include "shell/MenuCommands.h"
#include "shell/ProfilePopover.h"
#include "shell/RootView.h"
#include "shell/Sidebar.h"
#include "shell/TermsView.h"

#include "support/Screenshots.h"
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Saves the main window, the login screen and the terms screen in light and
/// dark under <build>/tests/screenshots, for a look by eye.
TEST(Screenshots, MainWindowLoginAndTermsInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const QDir& dir = shots.dir();

    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);

        TestEnv t;
        t.signInWithPartner(4);
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Pennafor²"));
        auto* root = new RootView(t.env());
        window.setCentralWidget(root);
        MenuCommands commands(&window, t.env());
        window.resize(1120, 700);
        window.show();
        t.navigator.setSpotlightSection(AppSection::Limits);
        root->surfaceToast(DomainBroadcast { DomainEventType::TagChanged, {}, {}, QStringLiteral("u2"), {} });
        // The highlight and the toast as they stand once they have come in.
        for (QVariantAnimation* motion : { root->sidebar()->spotlightMotion(AppSection::Limits), root->toastMotion() })
            motion->setCurrentTime(motion->duration());
        QApplication::processEvents();
        const QImage main = window.grab().toImage();
        EXPECT_EQ(main.size(), window.size());
        EXPECT_TRUE(main.save(dir.filePath(QStringLiteral("main-window-") + suffix + QStringLiteral(".png"))));

        FakeSession session;
        session.setAuthError(QStringLiteral("The sign-in was not completed."));
        LoginView login(&session);
        login.resize(520, 520);
        login.show();
        QApplication::processEvents();
        EXPECT_TRUE(
            login.grab().toImage().save(dir.filePath(QStringLiteral("login-") + suffix + QStringLiteral(".png"))));

        TermsView terms(&session);
        terms.resize(520, 520);
        terms.show();
        QApplication::processEvents();
        EXPECT_TRUE(
            terms.grab().toImage().save(dir.filePath(QStringLiteral("terms-") + suffix + QStringLiteral(".png"))));
    }
}

/// Pictures of the main window with the profile popover open, and of the login
/// screen, built in one appearance and switched to the other while open: light
/// to dark, and dark to light.
TEST(Screenshots, AfterALiveSwitch)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const QDir& dir = shots.dir();
    for (Appearance target : kLightAndDark) {
        const Appearance start = target == Appearance::Dark ? Appearance::Light : Appearance::Dark;
        SCOPED_TRACE(target == Appearance::Dark ? "to dark" : "to light");
        Screenshots::use(start);

        TestEnv t;
        t.signInWithPartner(4);
        QMainWindow window;
        auto* root = new RootView(t.env());
        window.setCentralWidget(root);
        MenuCommands commands(&window, t.env());
        window.resize(1120, 700);
        window.show();
        root->surfaceToast(DomainBroadcast { DomainEventType::TagChanged, {}, {}, QStringLiteral("u2"), {} });
        root->toastMotion()->setCurrentTime(root->toastMotion()->duration());
        FakeSession session;
        session.setAuthError(QStringLiteral("The sign-in was not completed."));
        LoginView login(&session);
        login.resize(520, 520);
        login.show();
        QApplication::processEvents();
        root->accountFooter()->click();
        QPointer<ProfilePopover> popover = root->accountFooter()->popover();
        ASSERT_TRUE(popover);

        const QString suffix = Screenshots::use(target);
        QApplication::processEvents();
        ASSERT_TRUE(popover);
        // The popover is a window of its own: drawn into the main window's picture where it opened.
        QImage main = window.grab().toImage();
        {
            QPainter painter(&main);
            painter.drawImage(window.mapFromGlobal(popover->pos()), popover->grab().toImage());
        }
        EXPECT_TRUE(main.save(dir.filePath(QStringLiteral("main-window-live-%1.png").arg(suffix))));
        EXPECT_TRUE(login.grab().toImage().save(dir.filePath(QStringLiteral("login-live-%1.png").arg(suffix))));
        popover->close();
        QApplication::processEvents();
    }
}

} // namespace
