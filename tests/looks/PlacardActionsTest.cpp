// The action button of every placard that has one, on the screen that shows
// it: bordered prominent where that screen asks for it, the default push
// button elsewhere, each with its own symbol or none. Each case is checked in
// light and dark, and saved under <build>/tests/screenshots as
// placard-<name>-<appearance>.png.

#include "design/charts/ChartCard.h"
#include "design/kit/Placard.h"
#include "features/Charts/AccountInsightsPage.h"
#include "features/Charts/ChartsFixtures.h"
#include "features/Charts/ChartsView.h"
#include "features/Overview/OverviewView.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::waitUntil;

namespace {

// Each entry serves twice in answerReports, as the end of the route's path and as the name handed
// to chartsFixture, so a report added here needs a fixture under the same name.
const char* const kReports[]
    = { "overview", "flow", "patterns", "partners", "income", "currencies", "tags", "events/grouped" };

/// Every report of the group answered from the fixtures, but those in
/// `replies` answered as given there.
void answerReports(FeatureEnv& env, const QHash<QByteArray, CannedReply>& replies = {})
{
    for (const char* report : kReports) {
        // The lookup goes by the bare report name: with "overview" in `replies`, that route gets
        // the given reply and the other seven get their fixture. A key not spelled as in kReports
        // is passed over without a word.
        env.service.routes[QByteArray("GET /groups/g1/reporting/") + report]
            = replies.value(report, json(200, chartsFixture(QString::fromLatin1(report), 42)));
    }
}

CannedReply refused()
{
    return json(500, R"({"error":"x","message":"The reports are resting."})");
}

/// The period's overview with its spending but no tag on any of it.
QByteArray overviewWithoutTags()
{
    QByteArray overview = chartsFixture(QStringLiteral("overview"), 42);
    // Cuts the report off at its tag list and closes it again by hand, with an empty list and one
    // brace. This holds only while `tagBreakdown` is a top-level field and the last one, since
    // whatever follows it is dropped too.
    overview.truncate(overview.indexOf(R"("tagBreakdown":[)"));
    return overview + R"("tagBreakdown":[]})";
}

/// The placard under `screen` shown with the action `title`.
Placard* shownPlacard(QWidget* screen, const QString& title)
{
    for (Placard* placard : screen->findChildren<Placard*>()) {
        // isVisibleTo asks whether the placard would show if `screen` did, so one hidden inside
        // the screen is passed over even when its title matches.
        if (placard->content().action == title && placard->isVisibleTo(screen))
            return placard;
    }
    return nullptr;
}

/// What a user sees around the placard: its card, or the whole screen.
QWidget* surroundings(Placard* placard, QWidget* screen)
{
    // Climbs from the placard to the nearest ChartCard. A placard in no card reaches `screen`, and
    // the whole of it is grabbed.
    for (QWidget* w = placard; w && w != screen; w = w->parentWidget()) {
        if (qobject_cast<ChartCard*>(w))
            return w;
    }
    return screen;
}

} // namespace

TEST(PlacardActions, EachScreenGivesItsButtonTheStyleAndSymbolItAsksFor)
{
    using Open = std::function<QWidget*(FeatureEnv&)>;
    struct Case {
        const char* name;
        Open open;
        const char* title;
        bool prominent;
        const char* symbol; ///< empty: none
    };
    const Case cases[] = {
        { "charts-error",
            [](FeatureEnv& env) {
                answerReports(env, { { "overview", refused() } });
                return new ChartsView(env.env());
            },
            "Try Again", true, "arrow.clockwise" },
        { "charts-empty",
            [](FeatureEnv& env) {
                answerReports(env, { { "overview", json(200, chartsFixture(QStringLiteral("overview"), 0)) } });
                return new ChartsView(env.env());
            },
            "Show this year", true, "calendar" },
        { "overview-error",
            [](FeatureEnv& env) {
                env.service.routes["GET /users/u1/dashboard"]
                    = json(500, R"({"error":"x","message":"Overview is down"})");
                return new OverviewView(env.env());
            },
            "Try Again", true, "arrow.clockwise" },
        { "charts-invite",
            [](FeatureEnv& env) {
                // Ada alone in the group, and no split between partners.
                env.service.routes["GET /groups/g1/users"] = json(200,
                    R"([{"id":"m1","userId":"u1","groupId":"g1","role":"admin","addedOn":"x",)"
                    R"("user":{"id":"u1","name":"Ada","email":"ada@example.com"}}])");
                // The group is loaded after its users route is set and before the screen is built,
                // so the screen starts with Ada as the sole member.
                test::awaitVoid(env.session().loadGroupContext());
                answerReports(env, { { "partners", refused() } });
                return new ChartsView(env.env());
            },
            "Invite someone", false, "person.badge.plus" },
        { "charts-untagged",
            [](FeatureEnv& env) {
                answerReports(env, { { "overview", json(200, overviewWithoutTags()) } });
                return new ChartsView(env.env());
            },
            "Set up tags", false, "tag" },
        { "account-empty",
            [](FeatureEnv& env) {
                answerReports(env, { { "overview", json(200, chartsFixture(QStringLiteral("overview"), 0)) } });
                return new AccountInsightsPage(QStringLiteral("a1"), env.env());
            },
            "Show the whole year", false, "calendar" },
        { "charts-events-error",
            [](FeatureEnv& env) {
                // The same title as in "charts-error", but the refused report is not the overview,
                // and here the button is expected plain and without a symbol.
                answerReports(env, { { "events/grouped", refused() } });
                return new ChartsView(env.env());
            },
            "Try Again", false, "" },
    };
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each case, so no route carries over to the next. It is declared
        // before the screen, which is therefore destroyed first, while the session it was built on
        // still exists.
        FeatureEnv env;
        const std::unique_ptr<QWidget> screen(c.open(env));
        screen->resize(1100, 800);
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return shownPlacard(screen.get(), c.title) != nullptr; }));
        QApplication::processEvents();
        // Looked up again instead of kept from the wait, so that a placard rebuilt while the
        // events ran is not used after it is gone.
        Placard* placard = shownPlacard(screen.get(), c.title);
        QPushButton* button = placard->actionButton();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), c.title);
        EXPECT_EQ(placard->content().actionSymbol, c.symbol);
        // Both sides say "no symbol": for "tag" the right side is false and the icon must not be
        // null, for "" it is true and the icon must be null.
        EXPECT_EQ(button->icon().isNull(), *c.symbol == '\0') << "a symbol beside the title";
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            SCOPED_TRACE(suffix.toStdString());
            Screenshots::settle();
            ASSERT_TRUE(button->isEnabled() && !button->size().isEmpty()) << "a button to press";
            if (c.prominent)
                EXPECT_TRUE(isProminent(button));
            else
                EXPECT_FALSE(isProminent(button)) << "the default push button";
            EXPECT_TRUE(surroundings(placard, screen.get())
                            ->grab()
                            .save(shots.dir().filePath(QStringLiteral("placard-%1-%2.png").arg(c.name, suffix))));
        }
    }
}
