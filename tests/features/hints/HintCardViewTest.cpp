/*
 * Checks the sidebar's hint card against stubbed server replies and a shared navigator. Each test
 * stubs a reply that offers one hint, builds a card from the fixture's environment, waits for its
 * store to load that hint, and then clicks, types or calls the store. What happened is read back
 * from three sides: the widget's own state, the requests the stub service counted, and the
 * navigator's section and spotlight. Replies come in asynchronously, so a route has to be set
 * before the card that needs it is built, and checks on requests poll for them.
 */
#include "features/Hints/HintCardView.h"

#include "design/kit/ProminentButton.h"
#include "design/layout/HeightReveal.h"
#include "support/FeatureEnv.h"
#include "support/FocusOrder.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"
#include "support/SmallControl.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using test::waitUntil;

namespace {

class HintCardViewTest : public ::testing::Test {
protected:
    // Stubs a 204 for the preference save and for each pairing of three actions with five hints,
    // fifteen routes in all, so that a report made by a card finds an answer.
    HintCardViewTest()
    {
        // Set before setShowHints below, which saves a preference.
        fixture.service.routes["PUT /users/u1/preferences"] = json(204, "");
        setShowHints(true);
        for (const char* action : { "seen", "expanded", "dismiss" }) {
            for (const char* id : { "insights", "predictions", "pdf_reports", "share_wallet", "tap_convert" })
                fixture.service.routes[QByteArray("POST /users/me/hints/") + id + '/' + action] = json(204, "");
        }
    }
    void setShowHints(bool on)
    {
        fixture.session().savePreferences([on](UserPreferencesDTO& p) { p.showHints = on; });
    }
    // Makes the next load of hints return just this one. Call it before the card is built; a later
    // call replaces the earlier reply, as the service holds one per route.
    void offer(const char* id)
    {
        fixture.service.routes["GET /users/me/hints"]
            = json(200, QByteArray(R"({"showHints":true,"hints":[{"id":")") + id + R"(","priority":5}]})");
    }
    // Returns a visible card that has its hint loaded. The wait uses EXPECT because a gtest ASSERT
    // cannot return from a function with a result, so after a timeout the caller still gets a
    // card, but an empty one.
    std::unique_ptr<HintCardView> shown(const char* id)
    {
        offer(id);
        auto view = std::make_unique<HintCardView>(fixture.env());
        view->resize(210, 200);
        view->show();
        EXPECT_TRUE(waitUntil([&] { return view->store().card().has_value(); }));
        return view;
    }
    // The key is the method and path as in the routes, for example "POST
    // /users/me/hints/insights/seen".
    int sent(const QByteArray& key) const { return fixture.service.count(key); }

    FeatureEnv fixture;
    int settingsOpened = 0;
};

} // namespace

TEST_F(HintCardViewTest, OneCardOpensOnceOnAClickAndReportsExpandedOnce)
{
    auto view = shown("insights");
    EXPECT_FALSE(view->isHidden());
    EXPECT_EQ(view->headlineText(), "Your money has patterns");
    EXPECT_TRUE(view->chevronVisible());
    // The call to action exists only once the card is open, so this is null here and checked again
    // after the click.
    EXPECT_FALSE(view->ctaButton());
    EXPECT_EQ(view->dismissButton()->toolTip(), QStringLiteral("Dismiss — this card won't return"));
    EXPECT_TRUE(waitUntil([&] { return sent("POST /users/me/hints/insights/seen") == 1; }));

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_TRUE(view->store().expanded());
    EXPECT_FALSE(view->chevronVisible());
    ASSERT_TRUE(view->ctaButton());
    // The card is already open, so this second click must not lead to a second report.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_TRUE(waitUntil([&] { return sent("POST /users/me/hints/insights/expanded") == 1; }));
    // A predicate that is never true makes this a plain wait of 100 ms. A count of 1 above shows
    // only that the first report came; a duplicate needs this time to turn up.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(sent("POST /users/me/hints/insights/expanded"), 1);
}

TEST_F(HintCardViewTest, TheKeyboardOpensTheCardWithSpaceAsAClickDoes)
{
    auto view = shown("insights");
    // Masked because Qt::StrongFocus contains the TabFocus bit along with others, and either
    // policy makes the card a Tab stop.
    EXPECT_EQ(view->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // Qt's accessibility cache owns the interface, so it is not deleted here. The same pointer is
    // read again after the card opens, to see its state follow.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::Button);
    EXPECT_EQ(read->text(QAccessible::Name), "Your money has patterns");
    EXPECT_TRUE(read->state().collapsed);
    EXPECT_TRUE(read->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    view->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_TRUE(view->store().expanded());
    ASSERT_TRUE(view->ctaButton());
    EXPECT_TRUE(read->state().expanded);
    EXPECT_FALSE(read->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Open, it is still the stop before its buttons, and Space does nothing more.
    EXPECT_EQ(view->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QList<QWidget*> stops;
    // The list is assigned inside the predicate so that the checks below use the very list that
    // met the condition. It holds the stops within the card, not the card itself.
    ASSERT_TRUE(waitUntil([&] { return (stops = FocusOrder::stops(view.get())).size() >= 2; }));
    EXPECT_EQ(stops[0], view->dismissButton());
    EXPECT_EQ(stops.last(), view->ctaButton());
    QTest::keyClick(view.get(), Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return sent("POST /users/me/hints/insights/expanded") == 1; }));
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(sent("POST /users/me/hints/insights/expanded"), 1);
}

TEST_F(HintCardViewTest, PreferenceOffSendsNothingAndTurningItOffKeepsTheCard)
{
    setShowHints(false);
    offer("insights");
    HintCardView off(fixture.env());
    // Gives a load that should not happen 150 ms to show up before the count is checked.
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(sent("GET /users/me/hints"), 0);
    EXPECT_TRUE(off.isHidden());

    // No new card is built: the existing one has to notice the preference and load by itself.
    setShowHints(true);
    ASSERT_TRUE(waitUntil([&] { return off.store().card().has_value(); }));
    // Turning hints off stops loading but does not take away a card that is already there.
    setShowHints(false);
    EXPECT_TRUE(off.store().card().has_value());
}

TEST_F(HintCardViewTest, CallsToAction)
{
    // One hint with the section before and after its button is clicked, the spotlight left behind,
    // and how often settings and the group window were opened.
    struct Case {
        const char* id;
        AppSection before;
        AppSection after;
        std::optional<AppSection> spotlight;
        int settings;
        int groupWindows;
        const char* label;
        const char* symbol; ///< "arrow.right" on an action that leads somewhere
    };
    const Case cases[] = {
        { "tap_convert", AppSection::Overview, AppSection::Overview, std::nullopt, 0, 0, "Got it", "" },
        { "predictions", AppSection::Events, AppSection::Events, std::nullopt, 1, 0, "Turn on predictions",
            "arrow.right" },
        { "pdf_reports", AppSection::Charts, AppSection::Charts, AppSection::Charts, 0, 0, "See charts",
            "arrow.right" },
        { "insights", AppSection::Overview, AppSection::Charts, AppSection::Charts, 0, 0, "Open Charts",
            "arrow.right" },
        { "share_wallet", AppSection::Overview, AppSection::Overview, std::nullopt, 0, 1, "Invite someone",
            "arrow.right" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int settings = 0;
        int groupWindows = 0;
        fixture.navigator.setSection(c.before);
        // Cleared each round, or a spotlight would carry over: "insights" leaves Charts lit, and
        // "share_wallet" after it expects none.
        fixture.navigator.setSpotlightSection(std::nullopt);
        // Installed anew each round because it counts into that round's local variable.
        fixture.navigator.setOpenGroupWindow([&] { ++groupWindows; });
        ShellEnvironment env = fixture.env();
        // Replaced on this round's copy before the card is built from it, so the fixture's own
        // environment stays as it was.
        env.openSettings = [&] { ++settings; };
        offer(c.id);
        HintCardView view(env);
        ASSERT_TRUE(waitUntil([&] { return view.store().card().has_value(); }));
        view.store().expand();
        ASSERT_TRUE(view.ctaButton());
        EXPECT_EQ(view.ctaButton()->text(), c.label); // the arrow is a symbol, not text
        auto* prominent = qobject_cast<ProminentButton*>(view.ctaButton());
        ASSERT_TRUE(prominent);
        EXPECT_EQ(prominent->symbol(), c.symbol);
        EXPECT_TRUE(pennafor::testing::isSmallControl(prominent)) << "call to action";
        // Asks the card for its accent whatever the appearance or palette, so the button is held
        // to this hint's colour. It refers to the view and must not be used after it.
        const ThemeColor cardAccent([&view](Appearance, const QPalette&) { return view.accentColor(); });
        EXPECT_TRUE(pennafor::testing::isProminent(prominent, cardAccent)) << "call to action";
        view.ctaButton()->click();
        // The click works at once, so the card, the section and the counters are checked without
        // waiting; only the report below has to be polled for.
        EXPECT_FALSE(view.store().card());
        EXPECT_TRUE(view.isHidden());
        EXPECT_EQ(fixture.navigator.section(), c.after);
        EXPECT_EQ(fixture.navigator.spotlightSection(), c.spotlight);
        EXPECT_EQ(settings, c.settings);
        EXPECT_EQ(groupWindows, c.groupWindows);
        // Following the call to action also dismisses the hint on the server.
        EXPECT_TRUE(waitUntil([&] { return sent(QByteArray("POST /users/me/hints/") + c.id + "/dismiss") >= 1; }));
    }
}

TEST_F(HintCardViewTest, TheCardGrowsToItsDetailsAsTheyFadeIn)
{
    auto view = shown("insights");
    const int width = view->width();
    // Measured before opening, as the baseline for the last check.
    const int collapsed = view->heightForWidth(width);
    // No events run between this call and the two zero checks, so the animation is still at its
    // start.
    view->expand();
    auto* reveal = view->findChild<HeightReveal*>();
    ASSERT_NE(reveal, nullptr);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(reveal->content()->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    // The details take no room yet: the card grows to them rather than jumping.
    EXPECT_EQ(reveal->level(), 0.0);
    EXPECT_EQ(fade->opacity(), 0.0);
    // Its height and the details' fade move as one.
    ASSERT_TRUE(waitUntil([&] {
        // Checked on each poll, so a height and a fade that drift apart midway fail even if both
        // end at 1.
        EXPECT_EQ(reveal->level(), fade->opacity());
        return reveal->level() == 1.0;
    }));
    // Lets the layout take in the last step of the animation before heights are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(reveal->height(), reveal->content()->height()) << "the details show whole";
    // A lower bound, as the open card may gain more than the height of its details.
    EXPECT_GE(view->heightForWidth(width), collapsed + reveal->content()->height());
}

TEST_F(HintCardViewTest, DismissHidesTheCardForGood)
{
    auto view = shown("insights");
    view->dismissButton()->click();
    // Hidden straight away, without waiting for the server to confirm.
    EXPECT_TRUE(view->isHidden());
    EXPECT_TRUE(waitUntil([&] { return sent("POST /users/me/hints/insights/dismiss") == 1; }));
}

/// Saves the card collapsed and expanded in light and dark.
TEST_F(HintCardViewTest, Screenshots)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        // As in the sidebar: a column with the card at its foot.
        auto view = shown("insights");
        QWidget frame;
        frame.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        // The layout makes the card a child of the frame, which would then delete it along with
        // the unique_ptr. The end of the loop undoes this.
        column->addWidget(view.get());
        frame.resize(210, 300);
        frame.show();
        waitUntil([] { return false; }, 50);
        EXPECT_TRUE(frame.grab().toImage().save(shots.dir().filePath("hint-collapsed-" + suffix + ".png")));
        view->store().expand();
        // Waits for the reveal to finish, so the picture does not catch the card half open.
        waitUntil([&] {
            const auto* reveal = view->findChild<HeightReveal*>();
            return reveal && reveal->level() == 1.0;
        });
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame.grab().toImage().save(shots.dir().filePath("hint-expanded-" + suffix + ".png")));
        column->removeWidget(view.get());
        // The frame is destroyed before the card's unique_ptr, and would delete the card if it
        // were still its child.
        view->setParent(nullptr);
    }
}
