/*
 * Renders the settings window and the support sheet to PNG files, once for each appearance. For
 * each one it walks through the tabs, then forces the denied permission and a refused support
 * message to picture those states too. Asynchronous parts are awaited before each picture that
 * depends on them, and the permission status and support route are put back at the end of their
 * use.
 */
#include "SettingsTestSupport.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/Settings/NotificationsPane.h"
#include "features/Settings/SettingsView.h"
#include "features/Settings/SupportSheet.h"

#include "support/Screenshots.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>

using namespace pennafor;
using namespace pennafor::testing;
using test::waitUntil;

namespace {

class SettingsScreenshots : public SettingsFixture { };

/// Saves the settings tabs and the support sheet in light and dark under <build>/tests/screenshots.
TEST_F(SettingsScreenshots, PanesInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const QDir& dir = shots.dir();
    preferences
        = R"({"baseCurrency":"EUR","showDaysWithoutEvents":true,"pushNotifyEvents":true,"pushNotifyGroup":true})";
    signIn();
    // The currencies are loaded first, so no picture catches the loading row.
    ASSERT_TRUE(waitUntil([&] { return !session->currencies().isEmpty(); }));

    for (Appearance appearance : kLightAndDark) {
        // The appearance is applied before the widgets are built, and the suffix keeps the files
        // of the two rounds apart.
        const QString suffix = Screenshots::use(appearance);

        SettingsView view(env, *api, notifier.get(), InterfaceLanguage([] { return QStringList { "en-US" }; }));
        view.show();
        const QStringList names { "settings-general", "settings-notifications", "settings-account" };
        for (int tab = 0; tab < 3; ++tab) {
            view.tabs()->setCurrentIndex(tab);
            // The notifications pane asks the desktop for its permission as it shows (and as the
            // app becomes active, which it may already be when other tests came before).
            ASSERT_TRUE(waitUntil([&] {
                // True at once for the other tabs; for the notifications tab it holds the picture
                // back while the permission is unknown, which would show a spinner.
                return view.tabs()->currentWidget() != view.tabs()->widget(1)
                    || notifier->authorization() != SystemNotifier::Authorization::Unknown;
            }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(view.grab().toImage().save(dir.filePath(names[tab] + "-" + suffix + ".png")));
        }
        // Notifications with no notification service on the desktop.
        center.status = PermissionCenter::AuthorizationStatus::Denied;
        // The pane asks for the permission as it appears, so it is hidden and shown to pick up the
        // denied status.
        view.tabs()->setCurrentIndex(1);
        view.notificationsPane()->hide();
        view.notificationsPane()->show();
        ASSERT_TRUE(waitUntil([&] { return view.notificationsPane()->permissionOffReason()->isVisible(); }));
        EXPECT_TRUE(view.grab().toImage().save(dir.filePath("settings-notifications-off-" + suffix + ".png")));
        // Put back so the second appearance does not start from the denied status.
        center.status = PermissionCenter::AuthorizationStatus::Authorized;
        // The whole general pane, scrolled parts included.
        EXPECT_TRUE(
            view.generalPane()->grab().toImage().save(dir.filePath("settings-general-full-" + suffix + ".png")));

        SupportSheet sheet(session.get(), *api);
        sheet.show();
        QTest::keyClicks(sheet.subjectField(), QStringLiteral("Charts stay empty"));
        QTest::keyClicks(sheet.messageField(), QStringLiteral("Since this morning the Charts section shows nothing."));
        // Refuses the message, so the picture shows the filled-in sheet after a failed send.
        routes["POST /support/inquiry"] = answer(429, R"({"error":"rate_limited","message":"x"})");
        sheet.send();
        // The failure appears when the reply is in, so the picture waits until sending has ended.
        ASSERT_TRUE(waitUntil([&] { return !sheet.isSending(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(sheet.grab().toImage().save(dir.filePath(QStringLiteral("support-") + suffix + ".png")));
        routes["POST /support/inquiry"] = answer(204, "");
    }
}

} // namespace
