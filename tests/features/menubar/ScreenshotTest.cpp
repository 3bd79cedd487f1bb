/*
 * Renders the tray panel to PNG files in three stages: with loaded figures, with a failed
 * dashboard, and signed out. The stages share one environment and one store, so their order
 * matters: the failure stage needs the store emptied first, and signing out comes last because the
 * earlier stages need the session. In each stage a new panel is built per appearance, after the
 * application palette has been switched.
 */
#include "design/kit/KitStyle.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/MenuBar/MenuBarPanel.h"
#include "features/MenuBar/MenuBarStore.h"
#include "support/FeatureEnv.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using test::waitUntil;

namespace {

/// Saves the tray panel's overview and its gate in light and dark under <build>/tests/screenshots.
TEST(MenuBarScreenshots, PanelAndGateInLightAndDark)
{
    // Done once before any panel exists, so each image is drawn with the same fonts and style.
    initDesignResources();
    BrandFonts::registerFonts();
    KitStyle::install();
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // tests that run later in the same process.
    const QPalette original = QApplication::palette();
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    // Saving an image does not create folders. mkpath also succeeds when the folder is already
    // there, so repeated runs work.
    ASSERT_TRUE(QDir().mkpath(dir.path()));

    FeatureEnv fixture;
    fixture.service.routes["GET /users/u1/dashboard"] = json(
        200, R"({"spendingToday":-12.5,"spendingThisWeek":-86.4,"spendingThisMonth":-412.75,"baseCurrency":"EUR"})");
    fixture.service.routes["GET /groups/g1/subjectSuggestions"] = json(200,
        R"([{"subject":"Coffee","amount":-3.5,"transactionAccountId":"a1","tagIds":["t1"],"rating":9},)"
        R"({"subject":"Groceries","amount":-42.8,"transactionAccountId":"a2","tagIds":["t1"],"rating":7},)"
        R"({"subject":"Bus ticket","amount":-2.9,"transactionAccountId":"a1","tagIds":[],"rating":5},)"
        R"({"subject":"Refund","amount":15,"transactionAccountId":"a2","tagIds":[],"rating":2}])");
    MenuBarStore store(APIClient::shared());

    for (Appearance appearance : { Appearance::Light, Appearance::Dark }) {
        const QString suffix = appearance == Appearance::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QApplication::setPalette(Theme::palette(appearance));
        MenuBarPanel panel(fixture.env(), store, APIClient::shared());
        panel.show();
        // The test never calls refresh() itself and relies on the panel to start the load. In the
        // dark round the store still has the data of the light one.
        ASSERT_TRUE(waitUntil([&] { return store.dashboard() && store.suggestionsLoaded() && !store.isLoading(); }));
        // Hands the panel a saved event directly, with no request to the service. Pending events
        // are then processed so the picture shows the result.
        EventDTO added;
        added.subject = QStringLiteral("Coffee");
        panel.eventSaved(added);
        QCoreApplication::processEvents();
        EXPECT_TRUE(panel.grab().toImage().save(dir.filePath("tray-panel-" + suffix + ".png")));
        // Needs at least one preset row, which is why the wait above includes the suggestions.
        panel.presetRows().first()->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(panel.grab().toImage().save(dir.filePath("tray-panel-editor-" + suffix + ".png")));
    }

    // Figures that failed to load with a long reason: the warning and two lines at most.
    fixture.service.routes["GET /users/u1/dashboard"] = json(500,
        R"({"error":"x","message":"The figures for today could not be loaded because the service did not answer )"
        R"(in time; the connection was reset twice while waiting for the dashboard"})");
    // Without the reset the store would keep the earlier figures next to the error, and the
    // picture would not show a load that never succeeded.
    store.reset();
    for (Appearance appearance : { Appearance::Light, Appearance::Dark }) {
        const QString suffix = appearance == Appearance::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QApplication::setPalette(Theme::palette(appearance));
        MenuBarPanel panel(fixture.env(), store, APIClient::shared());
        panel.show();
        // Waits for the error in place of figures, and for loading to end, so no spinner is caught
        // in the picture.
        ASSERT_TRUE(waitUntil([&] { return store.error().has_value() && !store.isLoading(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(panel.grab().toImage().save(dir.filePath("tray-panel-failed-" + suffix + ".png")));
    }

    // The gate appears only without a session, so the state is checked before any panel is built.
    test::awaitVoid(fixture.session().signOut());
    ASSERT_EQ(fixture.session().state(), Session::State::SignedOut);
    for (Appearance appearance : { Appearance::Light, Appearance::Dark }) {
        const QString suffix = appearance == Appearance::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QApplication::setPalette(Theme::palette(appearance));
        MenuBarPanel panel(fixture.env(), store, APIClient::shared());
        panel.show();
        // No reply is awaited in this stage, so one pass over the pending events is enough.
        QCoreApplication::processEvents();
        ASSERT_EQ(panel.content(), MenuBarPanel::Content::Gate);
        EXPECT_TRUE(panel.grab().toImage().save(dir.filePath("tray-panel-gate-" + suffix + ".png")));
    }
    QApplication::setPalette(original);
}

} // namespace
