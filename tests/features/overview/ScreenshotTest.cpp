/*
 * Renders OverviewView from scripted service answers and saves what it shows as PNG files. Each
 * test prepares the output folder, puts JSON into the fixture's routes, and then for each
 * appearance builds a new view, waits until its state and its store agree that loading is over,
 * and grabs it. The fixture outlives the views of a test, so routes and session data carry over
 * from one view to the next unless they are replaced. No image is compared with a reference: a
 * test fails when a wait runs out or when the folder or a file can't be written.
 */
#include "OverviewFixture.h"
#include "core/overview/DashboardStore.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Overview/OverviewView.h"
#include "support/FeatureEnv.h"
#include "support/Screenshots.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace pennafor;
using namespace pennafor::testing;
using test::waitUntil;

/// Saves the dashboard, populated and fresh, in light and dark under <build>/tests/screenshots.
TEST(OverviewScreenshots, PopulatedAndFreshStart)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    FeatureEnv fixture;
    fixture.service.routes["GET /invitations/pending"] = json(200, kPendingInvitation);
    // The name becomes the start of the file name, and the state is the one the body has to lead
    // to, which the wait below insists on.
    const struct {
        const char* name;
        QByteArray body;
        OverviewView::State state;
    } screens[] = {
        { "overview", kHomeDashboard, OverviewView::State::Populated },
        { "overview-fresh", kFreshDashboard, OverviewView::State::FreshStart },
    };
    for (const auto& screen : screens) {
        // Replaces only the dashboard's answer, before the view that reads it exists. The
        // invitation set above stays for both screens.
        fixture.service.routes["GET /users/u1/dashboard"] = json(200, screen.body);
        for (Appearance appearance : kLightAndDark) {
            // Switched before the view is built, so that it is made and drawn in this appearance
            // from the start. The suffix keeps the two files apart.
            const QString suffix = Screenshots::use(appearance);
            OverviewView view(fixture.env());
            view.resize(1180, 780);
            view.show();
            // The state alone could match while a request is still under way, so the store has to
            // be idle too.
            ASSERT_TRUE(waitUntil([&] { return view.state() == screen.state && !view.store().isLoading(); }));
            // The condition is never true, so this always waits the full 50 and its result is
            // ignored. It gives pending layout and painting time to finish before the grab.
            waitUntil([] { return false; }, 50);
            EXPECT_TRUE(view.grab().toImage().save(
                shots.dir().filePath(QString::fromLatin1(screen.name) + u'-' + suffix + QStringLiteral(".png"))));
        }
    }
}

/// The invitations banner with one, two, three and seven invitations, wrapping
/// within a window of the smallest size, in light and dark.
TEST(OverviewScreenshots, InvitationsWrapWithinTheWindow)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    FeatureEnv fixture;
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, kHomeDashboard);
    for (int count : { 1, 2, 3, 7 }) {
        // Has to be replaced before the view is built. The file name carries the count too, so the
        // four counts don't overwrite each other.
        fixture.service.routes["GET /invitations/pending"] = json(200, pendingInvitations(count));
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            OverviewView view(fixture.env());
            view.resize(1120, 700);
            view.show();
            // Invitations arrive apart from the dashboard, and the session is shared by all the
            // views here. Going from two to three, it may still hold two when the dashboard is
            // ready, so the size check keeps the old banner out of the picture.
            ASSERT_TRUE(waitUntil([&] {
                return view.state() == OverviewView::State::Populated && !view.store().isLoading()
                    && fixture.session().invitations().pending().size() == count;
            }));
            waitUntil([] { return false; }, 50);
            EXPECT_TRUE(view.grab().toImage().save(shots.dir().filePath(
                QStringLiteral("overview-invitations-%1-").arg(count) + suffix + QStringLiteral(".png"))));
        }
    }
}

/// The dashboard with long subjects, tag names and figures at the width of the
/// smallest window and a little wider, in light and dark.
TEST(OverviewScreenshots, NarrowWindows)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    FeatureEnv fixture;
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, longWordsDashboard());
    for (int width : { kSmallestWindowWidth, 800 }) {
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            OverviewView view(fixture.env());
            view.resize(width, 900);
            view.show();
            ASSERT_TRUE(
                waitUntil([&] { return view.state() == OverviewView::State::Populated && !view.store().isLoading(); }));
            waitUntil([] { return false; }, 50);
            EXPECT_TRUE(view.grab().toImage().save(shots.dir().filePath(
                QStringLiteral("overview-narrow-%1-").arg(width) + suffix + QStringLiteral(".png"))));
        }
    }
}

/// Sixty budgets: the board as its first pass shows it (the rows in view)
/// and once every row is built, in light and dark.
TEST(OverviewScreenshots, ManyBudgetsFirstPassAndWhole)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    FeatureEnv fixture;
    // Only the budgets of the home dashboard are replaced, so the rest of the page is the same as
    // in the populated screenshot.
    auto dashboard = nlohmann::json::parse(kHomeDashboard.toStdString());
    auto budgets = nlohmann::json::array();
    // The rows differ in a repeatable way. Row 7 gets a limit of 359, a spending of 80.5 and 7
    // percent, and is triggered, as is every seventh row from 0 to 56.
    for (int i = 0; i < 60; ++i)
        budgets.push_back({ { "id", "b" + std::to_string(i) }, { "name", "Budget " + std::to_string(i) },
            { "amountLimit", 100 + i * 37 }, { "currentSpending", i * 11.5 }, { "currentPercentage", i % 120 },
            { "isTriggered", i % 7 == 0 }, { "type", "monthly" }, { "periodEnd", "2026-11-30" } });
    dashboard["budgets"] = budgets;
    fixture.service.routes["GET /users/u1/dashboard"] = json(200, QByteArray::fromStdString(dashboard.dump()));
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        OverviewView view(fixture.env());
        view.resize(1180, 780);
        view.show();
        QImage first;
        // As first painted: once what the board posted is done, before the rest of the rows.
        bool built = false;
        // The view is the context object, so the connection ends with it.
        QObject::connect(&view.store(), &DashboardStore::changed, &view, [&] {
            // The store can report changes more than once. Only the first one that finds the view
            // populated may schedule the grab, or a later one would overwrite the first pass with
            // a fuller board.
            if (built || view.state() != OverviewView::State::Populated)
                return;
            built = true;
            QTimer::singleShot(0, &view, [&] { first = view.grab().toImage(); });
        });
        // An image in hand shows that the timer has run, and the second condition that the
        // remaining rows are done. The second alone could hold before building has even begun.
        ASSERT_TRUE(waitUntil([&] { return !first.isNull() && !view.isBuildingRest(); }));
        waitUntil([] { return false; }, 50);
        EXPECT_TRUE(first.save(shots.dir().filePath(QStringLiteral("overview-many-budgets-first-") + suffix + ".png")));
        EXPECT_TRUE(view.grab().toImage().save(
            shots.dir().filePath(QStringLiteral("overview-many-budgets-") + suffix + QStringLiteral(".png"))));
    }
}
