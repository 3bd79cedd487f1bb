#include "shell/RootView.h"
#include "TestEnv.h"
#include "core/AppNotices.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/ToolbarButton.h"
#include "design/lists/LetGo.h"
#include "design/theme/DefaultMotion.h"
#include "features/Hints/HintCardView.h"
#include "features/Settings/SupportSheet.h"
#include "shell/AccountFooter.h"
#include "shell/FadingPicture.h"
#include "shell/ProfilePopover.h"
#include "shell/Sidebar.h"
#include "support/AwaitTask.h"
#include "support/GroupPicker.h"
#include "support/MemberTexts.h"
#include "support/SectionFrame.h"
#include "support/WindowSearchField.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <memory>

using namespace pennafor;
using namespace pennafor::testing;
using namespace std::chrono_literals;

namespace {

// Names a screen for comparison: the title if it is a SectionFrame, else the object name, so a
// mismatch prints something readable. `screen` must not be null, as the fallback reads from it.
QString sectionTitle(QWidget* screen)
{
    auto* frame = qobject_cast<SectionFrame*>(screen);
    return frame ? frame->title() : screen->objectName();
}

// Pins the order of the rows as well as their number: a section added to the sidebar has to be
// added here, and one moved changes the index of the heading checked below.
TEST(RootView, SidebarRowsHaveNoGroupsRow)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    EXPECT_EQ(root.sidebar()->rowSections(),
        (QList<AppSection> { AppSection::Overview, AppSection::Events, AppSection::Charts, AppSection::Inventory,
            AppSection::Limits, AppSection::Notifications }));
    // Index 3 follows from the order above: Overview, Events and Charts take 0 to 2, and the
    // heading comes before Inventory. It is an item of the list but no section, hence its absence
    // from rowSections().
    EXPECT_EQ(root.sidebar()->item(3)->text(), QStringLiteral("Manage"));
    // Without flags the item is neither enabled nor selectable, so clicks and arrow keys cannot
    // land on the heading.
    EXPECT_EQ(root.sidebar()->item(3)->flags(), Qt::NoItemFlags);
    // A null item is how the sidebar says a section has no row; the tests on selection and on the
    // spotlight below depend on Groups being such a section.
    EXPECT_EQ(root.sidebar()->itemFor(AppSection::Groups), nullptr);
}

TEST(RootView, HintCardSitsAboveTheDividerAndTheAccountButton)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    ASSERT_TRUE(root.hintCard());
    EXPECT_TRUE(root.hintCard()->isHidden()); // no card on show draws nothing
    // All positions are read from the one layout that holds the card, so the card, the sidebar and
    // the footer must be direct items of the same column.
    auto* column = root.hintCard()->parentWidget()->layout();
    const int hint = column->indexOf(root.hintCard());
    EXPECT_EQ(hint, column->indexOf(root.sidebar()) + 1);
    // A distance of 2 leaves exactly one item between card and footer, the divider. With the
    // sidebar at index n, the card is at n + 1 and the footer at n + 3.
    EXPECT_EQ(column->indexOf(root.accountFooter()), hint + 2);
}

TEST(RootView, SidebarSelectsSectionsAndPopsInsightPages)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    root.show();
    // The signal is emitted directly instead of clicking with the mouse, so the test does not
    // depend on where the row is laid out.
    root.sidebar()->itemClicked(root.sidebar()->itemFor(AppSection::Charts));
    EXPECT_EQ(t.navigator.section(), AppSection::Charts);
    EXPECT_EQ(sectionTitle(root.detailScreen()), QStringLiteral("Charts"));

    t.navigator.openTagInsights(QStringLiteral("t1"));
    ASSERT_NE(root.insightPage(), nullptr);
    // The spy starts after the first click and after the insight page opened, so it counts what
    // the second click alone causes.
    QSignalSpy sections(&t.navigator, &Navigator::sectionChanged);
    root.sidebar()->itemClicked(root.sidebar()->itemFor(AppSection::Charts));
    // Charts is already the section, so clicking its row again must not announce a change; its one
    // effect is to empty the insight path and take the page away.
    EXPECT_EQ(sections.count(), 0);
    EXPECT_TRUE(t.navigator.insightPath().isEmpty());
    EXPECT_EQ(root.insightPage(), nullptr);

    // The groups section shows its screen with no row selected.
    t.navigator.setSection(AppSection::Groups);
    EXPECT_EQ(sectionTitle(root.detailScreen()), QStringLiteral("Group"));
    EXPECT_TRUE(root.sidebar()->selectedItems().isEmpty());
}

// Signed in without any group, each section shows the same message instead of its own screen, and
// the real screen comes as soon as a group is active, with no new navigation.
TEST(RootView, NoGroupUntilAGroupIsActive)
{
    TestEnv t;
    t.signIn(0);
    RootView root(t.env());
    // The loop leaves the navigator on the last section of all(), and the final check expects that
    // to be Notifications. Adding a section after it changes what that check must name.
    for (AppSection section : AppSections::all()) {
        t.navigator.setSection(section);
        EXPECT_TRUE(root.showsNoGroup());
    }
    auto* title = root.detailScreen()->findChild<QLabel*>(QStringLiteral("noGroupTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("No group"));
    // The list of groups is set before the active ID, so the ID names a group the session already
    // knows when the view reacts to it.
    t.session.setGroups({ makeGroup(QStringLiteral("g1"), QStringLiteral("Home")) });
    t.session.setActiveGroupID(QStringLiteral("g1"));
    EXPECT_FALSE(root.showsNoGroup());
    EXPECT_EQ(sectionTitle(root.detailScreen()), QStringLiteral("Notifications"));
}

TEST(RootView, KeepsTheNotificationsScreenWhileOtherSectionsShow)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    root.resize(1120, 700);
    root.show();
    root.activateWindow();
    // QApplication::focusWidget() stays null while no window of the application is active, so each
    // focus check below depends on this wait.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &root; }));
    // Takes a screen that is a SectionFrame: the result of the cast is used without a check, which
    // holds for the two sections visited here.
    const auto searchFieldOf = [](QWidget* screen) { return qobject_cast<SectionFrame*>(screen)->searchField(); };

    // The keyboard on the screen that goes moves to the first control of the one that comes.
    t.navigator.setSection(AppSection::Charts);
    // A QPointer turns null when its widget is deleted, which lets the test tell a screen that is
    // merely hidden from one that is gone.
    QPointer<QWidget> charts = root.detailScreen();
    searchFieldOf(charts)->setFocus(Qt::TabFocusReason);
    t.navigator.setSection(AppSection::Notifications);
    QPointer<QWidget> notifications = root.detailScreen();
    // Remembered as the landing place on a newly built screen; the return to the kept screen
    // further down must lead to this same widget.
    QWidget* landed = QApplication::focusWidget();
    ASSERT_TRUE(landed && notifications->isAncestorOf(landed));
    QTest::keyClick(landed, Qt::Key_Tab); // the window's controls chained in screen order
    // The Tab also leaves the keyboard on another control than the first, so landing on `landed`
    // again later cannot come from the screen simply restoring its last focus.
    ASSERT_NE(QApplication::focusWidget(), landed);

    // Charts is built anew each time, the old one let go of; the notifications' screen waits out of sight.
    t.navigator.setSection(AppSection::Charts);
    // Both outcomes are accepted here: already deleted, or still alive but no longer inside the
    // window. The deletion itself may come later, so it is waited for on its own.
    EXPECT_TRUE(!charts || !root.isAncestorOf(charts));
    ASSERT_TRUE(test::waitUntil([&] { return !charts; }));
    ASSERT_TRUE(notifications);
    EXPECT_FALSE(notifications->isVisible());

    // Back, it is the same screen, and the keyboard lands where it did on the new one.
    searchFieldOf(root.detailScreen())->setFocus(Qt::TabFocusReason);
    t.navigator.setSection(AppSection::Notifications);
    // Comparing addresses is sound here because the QPointer was found non-null after the switch
    // away, so the old screen was never deleted and its address not reused.
    EXPECT_EQ(root.detailScreen(), notifications.data());
    EXPECT_TRUE(notifications->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), landed);
    // Its search field is the one "Search" focuses again.
    t.navigator.setSection(AppSection::Charts);
    t.navigator.setSection(AppSection::Notifications);
    // The first pair of parentheses fetches the hook, the second runs it. The visit to Charts in
    // between matters: the hook must lead to the kept screen's field again although that screen
    // was not rebuilt.
    t.navigator.focusWindowSearch()();
    EXPECT_EQ(QApplication::focusWidget(), searchFieldOf(notifications));
}

/// A screen that counts the live changes it answers and notes, at its first
/// paint, whether the screen it took the place of is still there.
class ListeningScreen : public SectionFrame {
public:
    // Stands in for a real screen by listening to the two sources a screen reacts to, the
    // application-wide notices and the session, and counting both in one number.
    ListeningScreen(AppSection section, const ShellEnvironment& env, QWidget* parent)
        : SectionFrame(AppSections::title(section), env, parent)
    {
        // `this` as the context ties the connection to the screen's life. Until it is deleted the
        // connection would still deliver, so a count of 0 on a waiting screen shows that it was
        // silenced before its deletion.
        connect(&AppNotices::instance(), &AppNotices::domain, this, [this] { ++answered; });
        connect(env.session, &ShellSession::membersChanged, this, [this] { ++answered; });
    }

    int answered = 0;
    int paints = 0;
    // Set by the test after construction. A QPointer, so that at the first paint a screen already
    // deleted reads as null instead of dangling.
    QPointer<QWidget> before;
    bool beforeStoodAtFirstPaint = false;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The post-increment makes this true for the first paint alone. The flag needs `before` to
        // exist and to be hidden: a screen deleted too early and one still on show both leave it
        // false.
        if (paints++ == 0)
            beforeStoodAtFirstPaint = before && !before->isVisible();
        SectionFrame::paintEvent(event);
    }
};

TEST(RootView, TheScreenThatGoesStaysDeafUntilTheNewOneHasPaintedThenGoes)
{
    TestEnv t;
    t.signIn();
    // The factory is static, so it is set before the view is constructed; that way the first
    // screen is a ListeningScreen too, and the static casts below hold.
    RootView::setScreenFactory([](AppSection section, const ShellEnvironment& env, QWidget* parent) {
        return new ListeningScreen(section, env, parent);
    });
    RootView root(t.env());
    root.resize(1120, 700);
    root.show();
    // Waits for the first paint and for no screen to be left waiting to go, so that what is let go
    // of later in the test is the overview and nothing from before.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* shown = static_cast<ListeningScreen*>(root.detailScreen());
        return shown->paints > 0 && LetGo::waiting() == 0;
    }));
    QPointer<ListeningScreen> overview = static_cast<ListeningScreen*>(root.detailScreen());
    // A call it queued for itself just before it goes (to place the keyboard,
    // say) comes to nothing: its environment need not outlive its going.
    auto queuedRan = std::make_shared<int>(0);
    // Posted with the overview as its receiver, so it would run at the next pass of the event loop
    // if the overview still took calls. The counter is shared between test and lambda, so it can
    // be read after the overview is deleted.
    QMetaObject::invokeMethod(
        overview.data(), [queuedRan] { ++*queuedRan; }, Qt::QueuedConnection);

    t.navigator.setSection(AppSection::Limits);
    auto* budgets = static_cast<ListeningScreen*>(root.detailScreen());
    // The new screen exists as soon as setSection returns, while its first paint needs the event
    // loop. Setting `before` here, ahead of the next wait, is therefore early enough for
    // paintEvent to see it.
    budgets->before = overview.data();
    // Out of sight and out of the window at once, not deleted yet.
    ASSERT_TRUE(overview);
    EXPECT_FALSE(overview->isVisible());
    EXPECT_FALSE(root.isAncestorOf(overview));
    // A widget taken out of its parent is its own window, so this differs from root's once the
    // overview has been detached.
    EXPECT_NE(overview->window(), root.window());

    // While it waits, it answers no change; the screen shown does.
    AppNotices::instance().postDomain(DomainBroadcast::resync(QStringLiteral("g1")));
    t.session.setMembers({ makeMember(QStringLiteral("u1"), QStringLiteral("Ada Lovelace")) });
    EXPECT_EQ(overview->answered, 0);
    // One answer for the notice and one for the change of members. The count on the new screen
    // proves that both were really sent, which gives the 0 on the old one its meaning.
    EXPECT_EQ(budgets->answered, 2);

    // It goes once the new screen has painted.
    ASSERT_TRUE(test::waitUntil([&] { return !overview; }));
    EXPECT_GT(budgets->paints, 0);
    EXPECT_TRUE(budgets->beforeStoodAtFirstPaint);
    // Read after the overview is gone: by then the queued call has either run or been dropped, so
    // 0 is final.
    EXPECT_EQ(*queuedRan, 0);
    // An empty function takes the factory out again; being static, it would otherwise build
    // ListeningScreens for the tests that follow.
    RootView::setScreenFactory({});
}

TEST(RootView, ASignOutsPassingStatesBuildNoScreenAndLeaveTheKeyboardAlone)
{
    // A sign-out empties the session field by field before the view goes:
    // the user and the group gone, then the section reset. No screen is built
    // for those states, nothing renamed and the keyboard not moved on. A group lost while
    // signed in shows the screen that says so, which holds the keyboard.
    for (const bool signingOut : { true, false }) {
        // Both rounds lose the group and reset the section in the same way; they differ in the
        // `resetting` flag and in whether the user goes too.
        SCOPED_TRACE(signingOut ? "signing out" : "the last group gone");
        TestEnv t;
        t.signIn(1);
        RootView root(t.env());
        root.resize(1120, 700);
        t.navigator.setSection(AppSection::Charts);
        root.show();
        root.activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &root; }));
        QPointer<QWidget> charts = root.detailScreen();
        // The search field serves as the place of the keyboard, so that any move away from it is
        // recorded below.
        QWidget* search = qobject_cast<SectionFrame*>(charts.data())->searchField();
        search->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return search->hasFocus(); }));
        QList<QWidget*> moves;
        // Ends the connection at the close of each round. Declared after `moves` and `root`, it is
        // destroyed before them, so focus changes while the view is torn down are not recorded
        // into a list that is gone.
        QObject context;
        // Onto a control; a keyboard lifted quietly is no move a reader hears.
        QObject::connect(qApp, &QApplication::focusChanged, &context, [&](QWidget*, QWidget* now) {
            if (now)
                moves << now;
        });

        // The flag has to be up before the first field is emptied and stay up until the section is
        // reset, as the view reacts to each setter at once.
        t.session.resetting = signingOut;
        if (signingOut)
            t.session.setUser(std::nullopt);
        t.session.setActiveGroupID(std::nullopt);
        t.navigator.setSection(AppSection::Overview);
        t.session.resetting = false;
        // Gives work the view may have put off until the event loop a chance to run; without it, a
        // rebuild queued for later would go unnoticed by the checks.
        QApplication::processEvents();
        if (signingOut) {
            // The same widget, not merely the same section: the Charts screen is neither replaced
            // nor hidden behind the message for a missing group.
            EXPECT_EQ(root.detailScreen(), charts.data());
            EXPECT_TRUE(moves.isEmpty());
            // Nor is anything on screen renamed for them.
            EXPECT_EQ(root.accountFooter()->primaryLine(), QStringLiteral("Ada Lovelace"));
        } else {
            ASSERT_TRUE(root.showsNoGroup());
            // Exactly one move, and onto the screen itself. Losing the group and then changing the
            // section are two steps, but they must not be heard as two moves of the keyboard.
            EXPECT_EQ(moves, QList<QWidget*> { root.detailScreen() });
            EXPECT_EQ(root.detailScreen()->accessibleName(), QStringLiteral("No group"));
        }
    }
}

TEST(RootView, TheSidebarKeepsItsWidthWhileAScreensToolbarGainsButtons)
{
    // A screen with a toolbar like the events screen's: labelled buttons, of
    // which "Clear Filters" and "Return to today" show only at times.
    QPointer<SectionFrame> screen;
    // Filled by the factory in the order of its table, so index 0 is "Clear Filters" and index 1
    // "Return to today"; the combinations further down refer to these indices.
    QList<QPointer<QToolButton>> comingAndGoing;
    // Resets the factory in a destructor, so it also happens when a failed ASSERT returns early.
    // The factory captures locals by reference, and as this object is declared after them it is
    // destroyed first, before they go.
    struct BackToTheAppsScreens {
        ~BackToTheAppsScreens() { RootView::setScreenFactory({}); }
    } backToTheAppsScreens;
    RootView::setScreenFactory([&](AppSection section, const ShellEnvironment& env, QWidget* parent) -> QWidget* {
        auto* frame = new SectionFrame(AppSections::title(section), env, parent);
        const std::pair<const char*, const char*> buttons[] = { { "Accounts", "creditcard" }, { "Tags", "tag" },
            { "People", "person.2" }, { "Clear Filters", "xmark.circle.fill" }, { "Return to today", "arrow.uturn.up" },
            { "Calendar", "calendar" }, { "New Event", "plus" } };
        // The factory runs for each screen built, so the list starts over each time; it and
        // `screen` then describe the latest screen alone.
        comingAndGoing.clear();
        for (const auto& [title, symbol] : buttons) {
            auto* button = new ToolbarButton(QString::fromLatin1(title), QString::fromLatin1(symbol), frame->toolbar());
            frame->toolbarItems()->addWidget(button);
            if (button->text() == QLatin1String("Clear Filters")
                || button->text() == QLatin1String("Return to today")) {
                // Hidden before the screen is first shown, so the widths measured first are those
                // of the bar without them.
                button->hide();
                comingAndGoing << button;
            }
        }
        frame->contentLayout()->addStretch(1);
        screen = frame;
        return frame;
    });
    TestEnv t;
    t.signIn();
    // Chosen before the view is constructed, so the screen it starts with is already the one for
    // events.
    t.navigator.setSection(AppSection::Events);
    RootView root(t.env());
    root.resize(1120, 700);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    ASSERT_TRUE(screen);
    ASSERT_EQ(comingAndGoing.size(), 2);
    QWidget* sidebar = root.findChild<QWidget*>(QStringLiteral("sidebarColumn"));
    ASSERT_TRUE(sidebar);
    QWidget* bar = screen->toolbar();
    // Every button of the bar stands whole inside it, labelled or folded to its icon.
    const auto barFits = [&] {
        // Direct children only, so that buttons nested inside another control of the bar are not
        // measured against the bar.
        for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (!button->isVisible())
                continue;
            const QRect at(button->mapTo(bar, QPoint(0, 0)), button->size());
            // QRect::right() is the last column inside, so a bar 800 wide fits a button at 760 of
            // width 40: its right is 799. A right of 800 would be one column outside. The second
            // test catches a button inside the bar but squeezed below the width it asks for.
            if (at.right() >= bar->width() || button->width() < button->sizeHint().width())
                return false;
        }
        return true;
    };
    // Counts the visible buttons still showing text beside their icon. The number is compared
    // before and after, to tell that labels folded for want of room have come back.
    const auto labelled = [&] {
        int count = 0;
        for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            count += button->isVisible() && button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        return count;
    };
    // From the smallest window to a wide one, each button coming and going,
    // alone and together: the labels fold and come back, the sidebar stays.
    const QList<QList<int>> shown { { 0 }, { 1 }, { 0, 1 } };
    // Steps of 60 from 860 give 13 widths, the last being 860 + 12 × 60 = 1580; 1600 is a bound
    // and is not itself tried.
    for (int width = 860; width <= 1600; width += 60) {
        root.resize(width, 700);
        // The folding may settle after the resize, so both the width and the fit are waited for
        // before the reference values are taken. They are taken anew at each width.
        ASSERT_TRUE(test::waitUntil([&] { return root.width() == width && barFits(); })) << width;
        const int before = sidebar->width();
        const int labelsBefore = labelled();
        for (const QList<int>& which : shown) {
            SCOPED_TRACE(QStringLiteral("%1 wide, %2 shown").arg(width).arg(which.size()).toStdString());
            for (int i : which)
                comingAndGoing[i]->show();
            EXPECT_TRUE(test::waitUntil(barFits)) << "the bar's buttons run out of it";
            EXPECT_EQ(sidebar->width(), before);
            // Hiding them again returns the bar to its starting state, so each combination is
            // measured against the same reference.
            for (int i : which)
                comingAndGoing[i]->hide();
            // Fitting is not enough here: a bar that kept its labels folded would fit as well, so
            // the number of labels must also be back to what it was.
            EXPECT_TRUE(test::waitUntil([&] { return barFits() && labelled() == labelsBefore; }))
                << "the labels come back";
            EXPECT_EQ(sidebar->width(), before);
        }
    }
}

// One count feeds two places, the sidebar's badge and the footer's dot, and both must follow it up
// and down. Zero is shown as an empty badge, not as "0".
TEST(RootView, UnreadBadgeAndFooterDot)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    EXPECT_EQ(root.sidebar()->badgeText(), QString());
    EXPECT_FALSE(root.accountFooter()->showsUnreadDot());
    t.notifications.setUnseen(3);
    EXPECT_EQ(root.sidebar()->badgeText(), QStringLiteral("3"));
    EXPECT_TRUE(root.accountFooter()->showsUnreadDot());
    t.notifications.setUnseen(0);
    EXPECT_EQ(root.sidebar()->badgeText(), QString());
    EXPECT_FALSE(root.accountFooter()->showsUnreadDot());
}

TEST(RootView, FooterLines)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    EXPECT_EQ(root.accountFooter()->primaryLine(), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(root.accountFooter()->secondaryLine(), QStringLiteral("ada@example.com"));
    // With an empty name the email moves up to the first line and the second becomes empty, so the
    // address is not shown twice.
    t.session.setUser(makeUser(QStringLiteral("u1"), QString(), QStringLiteral("ada@example.com")));
    EXPECT_EQ(root.accountFooter()->primaryLine(), QStringLiteral("ada@example.com"));
    EXPECT_EQ(root.accountFooter()->secondaryLine(), QString());
    // Here the session is not marked as resetting, so a missing user does empty the line; during a
    // sign-out the old name stays instead.
    t.session.setUser(std::nullopt);
    EXPECT_EQ(root.accountFooter()->primaryLine(), QString());
}

TEST(RootView, SpotlightRunsForItsTimeThenClears)
{
    TestEnv t;
    t.signIn();
    // On the heap because the test deletes it halfway through its last step, to see what its
    // destruction does to the spotlight.
    auto* root = new RootView(t.env());
    t.navigator.setSpotlightSection(AppSection::Limits);
    EXPECT_EQ(root->sidebar()->highlighted(), AppSection::Limits);
    // The spotlight lasts 2200 ms. Stopping 1 ms short and then adding that 1 ms pins the end
    // exactly, and shows that the repeated write in between did not add time.
    t.clock.advance(2199ms);
    EXPECT_EQ(t.navigator.spotlightSection(), AppSection::Limits);
    // Writing the same section again does not restart the wait.
    t.navigator.setSpotlightSection(AppSection::Limits);
    t.clock.advance(1ms);
    EXPECT_EQ(t.navigator.spotlightSection(), std::nullopt);
    EXPECT_EQ(root->sidebar()->highlighted(), std::nullopt);

    // Moving the spotlight restarts the wait for the new row.
    t.navigator.setSpotlightSection(AppSection::Charts);
    t.clock.advance(2000ms);
    t.navigator.setSpotlightSection(AppSection::Events);
    // Charts began at 0 and Events at 2000. At 4000 the wait for Charts would long be over, yet
    // Events has had just 2000 of its 2200, so it must still be lit; another 200 ends it.
    t.clock.advance(2000ms);
    EXPECT_EQ(t.navigator.spotlightSection(), AppSection::Events);
    t.clock.advance(200ms);
    EXPECT_EQ(t.navigator.spotlightSection(), std::nullopt);

    // The groups section has no row: nothing runs for it.
    t.navigator.setSpotlightSection(AppSection::Groups);
    // More than twice the usual time, and the value is still there: the wait is tied to a row, so
    // without one nobody clears the spotlight.
    t.clock.advance(5000ms);
    EXPECT_EQ(t.navigator.spotlightSection(), AppSection::Groups);

    // A row that goes away while highlighted clears it at once.
    t.navigator.setSpotlightSection(AppSection::Overview);
    delete root;
    EXPECT_EQ(t.navigator.spotlightSection(), std::nullopt);
}

TEST(RootView, GroupPickerOnlyWithTwoOrMoreGroups)
{
    TestEnv t;
    t.signIn(1);
    RootView root(t.env());
    // isVisible() is false for any child of a window not shown, so the view is shown first to make
    // the check on the hidden picker mean something.
    root.show();
    auto* frame = qobject_cast<SectionFrame*>(root.detailScreen());
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->groupPicker()->isVisible());
    t.session.setGroups({ makeGroup(QStringLiteral("g1"), QStringLiteral("Home")),
        makeGroup(QStringLiteral("g2"), QStringLiteral("Trip")) });
    GroupPicker* picker = frame->groupPicker();
    EXPECT_TRUE(picker->isVisible());
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Home"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Trip"));
    EXPECT_EQ(picker->currentIndex(), 0);
    // Drops what earlier steps recorded, so the list compared below holds nothing but the effect
    // of the pick.
    t.session.calls.clear();
    // activated is the combo box's signal for a choice by the user. Index 1 has to be turned into
    // the ID of the second group, "g2", and asked of the session once.
    picker->activated(1);
    EXPECT_EQ(t.session.calls, QStringList { "setActiveGroupID:g2" });
}

TEST(RootView, SearchModelFollowsTheActiveGroup)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    // Created after the view and before it is shown, so the count of 1 comes from showing it.
    QSignalSpy configured(&t.search, &SearchModel::configured);
    root.show();
    EXPECT_EQ(configured.count(), 1);
    EXPECT_EQ(t.search.groupID(), QStringLiteral("g1"));
    EXPECT_EQ(t.search.session(), &t.session);
    t.session.setActiveGroupID(QStringLiteral("g2"));
    // Changing the group while the view is visible configures the model again. Hiding and showing
    // afterwards must not, as the group is still "g2".
    EXPECT_EQ(configured.count(), 2);
    root.hide();
    root.show();
    EXPECT_EQ(configured.count(), 2); // the same group does nothing
}

TEST(RootView, InstallsWindowHooksWhenShown)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    // The hook is an empty function until the view is shown, so a caller has to test it before
    // calling.
    EXPECT_FALSE(t.navigator.openConverterWindow());
    root.show();
    // The getter returns the hook and the second parentheses call it. Both calls end in the
    // environment's list of opened windows, in the order made.
    t.navigator.openConverterWindow()();
    t.navigator.openGroupWindow()();
    EXPECT_EQ(t.opened, (QStringList { "converter", "groupManagement" }));
}

TEST(RootView, SheetsFollowTheNavigator)
{
    TestEnv t;
    t.signIn();
    QList<RootView::SheetRequest> requests;
    // Replaces the real sheets with plain dialogs and records each request, so the test sees what
    // was asked for without building the sheets. The lambda keeps a reference to `requests`.
    RootView::setSheetFactory([&](const RootView::SheetRequest& r, const ShellEnvironment&, QWidget* parent) {
        requests << r;
        return new QDialog(parent);
    });
    RootView root(t.env());
    root.show();
    t.navigator.setExportSheet(Navigator::ExportSheet::forDay(QStringLiteral("2026-04-05")));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, RootView::SheetRequest::Kind::Export);
    EXPECT_EQ(requests[0].exportSheet->identity(), QStringLiteral("day-2026-04-05"));
    // Closing the sheet writes the request back.
    root.sheet()->reject();
    EXPECT_FALSE(t.navigator.exportSheet().has_value());

    t.navigator.setSearchPresented(true);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].kind, RootView::SheetRequest::Kind::Search);
    EXPECT_TRUE(requests[1].windowSize.isValid());
    // The opposite direction from the export sheet: here the navigator withdraws the request and
    // the view has to close the dialog.
    t.navigator.setSearchPresented(false);
    EXPECT_EQ(root.sheet(), nullptr);
    // The static factory refers to the local list of requests, so it is taken out before that list
    // goes.
    RootView::setSheetFactory({});
}

TEST(RootView, HelpsContactSupportPresentsTheSupportSheet)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    root.show();
    // No sheet factory is set here, so the view builds the real support sheet, which the cast
    // below relies on.
    t.navigator.setSupportPresented(true);
    auto* sheet = qobject_cast<SupportSheet*>(root.sheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->subjectField()->text().isEmpty());
    sheet->reject();
    EXPECT_FALSE(t.navigator.supportPresented());
    // Each presentation is a fresh sheet.
    t.navigator.setSupportPresented(true);
    ASSERT_NE(qobject_cast<SupportSheet*>(root.sheet()), nullptr);
    EXPECT_NE(root.sheet(), sheet);
}

// Builds a broadcast in which a missing subject and an empty one differ: without a subject there
// is no event at all, with an empty string there is an event whose subject is empty. The table
// below needs both, as "updated" gives a toast and "updated without its event" gives none.
DomainBroadcast broadcast(DomainEventType type, std::optional<QString> actor, std::optional<QString> subject = {})
{
    DomainBroadcast b;
    b.type = type;
    b.actorUserId = actor;
    if (subject) {
        EventDTO event;
        // The ID and the date are fixed, and the test that clicks a toast expects exactly this
        // pair as the navigator's pending focus.
        event.id = QStringLiteral("e1");
        event.forDate = QStringLiteral("2026-03-01");
        event.subject = *subject;
        b.event = event;
    }
    return b;
}

TEST(PartnerToast, WhatIsAnnouncedAndHow)
{
    struct Case {
        const char* name;
        DomainBroadcast b;
        int members;
        QString text; // empty: no toast
    };
    const QString bob = QStringLiteral("u2");
    // The signed-in user is "u1" and Bob is "u2", so the first case is the user's own change. "u9"
    // is no member, so its toast stands but shows a dash for the name.
    const Case cases[] = {
        { "own change", broadcast(DomainEventType::EventCreated, QStringLiteral("u1"), QStringLiteral("Tea")), 2, {} },
        { "no actor", broadcast(DomainEventType::TagChanged, std::nullopt), 2, {} },
        { "group of one", broadcast(DomainEventType::EventCreated, bob, QStringLiteral("Tea")), 1, {} },
        { "created with subject", broadcast(DomainEventType::EventCreated, bob, QStringLiteral("Groceries")), 2,
            isolating(QStringLiteral("{{Bob}} added “{{Groceries}}”")) },
        { "created without subject", broadcast(DomainEventType::EventCreated, bob, QString()), 2,
            isolating(QStringLiteral("{{Bob}} added an event")) },
        { "updated", broadcast(DomainEventType::EventUpdated, bob, QString()), 2,
            isolating(QStringLiteral("{{Bob}} updated an event")) },
        { "updated without its event", broadcast(DomainEventType::EventUpdated, bob), 2, {} },
        { "deleted", broadcast(DomainEventType::EventDeleted, bob, QStringLiteral("x")), 2, {} },
        { "tags", broadcast(DomainEventType::TagChanged, bob), 2,
            isolating(QStringLiteral("{{Bob}} changed the tags")) },
        { "accounts", broadcast(DomainEventType::AccountChanged, bob), 2,
            isolating(QStringLiteral("{{Bob}} changed the accounts")) },
        { "budget", broadcast(DomainEventType::LimitChanged, bob), 2,
            isolating(QStringLiteral("{{Bob}} changed a budget")) },
        { "stranger", broadcast(DomainEventType::TagChanged, QStringLiteral("u9")), 2,
            isolating(QStringLiteral("{{—}} changed the tags")) },
        { "group", broadcast(DomainEventType::GroupChanged, bob), 2, {} },
        { "resync", broadcast(DomainEventType::Resync, bob), 2, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own environment and view, so a toast raised by one case cannot still
        // be on show in the next.
        TestEnv t;
        t.signIn();
        QList<GroupUserDTO> members { makeMember(QStringLiteral("u1"), QStringLiteral("Ada")) };
        if (c.members > 1)
            members << makeMember(QStringLiteral("u2"), QStringLiteral("Bob"));
        t.session.setMembers(members);
        RootView root(t.env());
        root.show();
        // Posted through the application's notices and not handed to surfaceToast, so the whole
        // way from an arriving broadcast to the toast is covered, including the decision to show
        // none.
        AppNotices::instance().postDomain(c.b);
        EXPECT_EQ(root.isToastShown(), !c.text.isEmpty());
        if (!c.text.isEmpty()) {
            EXPECT_EQ(root.toast()->text(), c.text);
        }
    }
}

TEST(PartnerToast, LifetimeReplacementAndClicks)
{
    TestEnv t;
    t.signIn();
    t.session.setMembers({ makeMember(QStringLiteral("u1"), QStringLiteral("Ada")),
        makeMember(QStringLiteral("u2"), QStringLiteral("Bob")) });
    RootView root(t.env());
    root.show();
    root.surfaceToast(broadcast(DomainEventType::TagChanged, QStringLiteral("u2")));
    t.clock.advance(3000ms);
    root.surfaceToast(broadcast(DomainEventType::EventCreated, QStringLiteral("u2"), QStringLiteral("Tea")));
    EXPECT_EQ(root.toast()->text(), isolating(QStringLiteral("{{Bob}} added “{{Tea}}”")));
    // A toast lives 4500 ms. The second came at 3000, so at 4500 the first's time is over but the
    // second has had just 1500; it goes at 7500, after the next 3000.
    t.clock.advance(1500ms); // the first toast's time is up, but it was replaced
    EXPECT_TRUE(root.isToastShown());
    t.clock.advance(3000ms);
    EXPECT_FALSE(root.isToastShown());

    // The sentence takes the user to the event and closes the toast.
    t.navigator.openTagInsights(QStringLiteral("t"));
    root.surfaceToast(broadcast(DomainEventType::EventCreated, QStringLiteral("u2"), QStringLiteral("Tea")));
    EXPECT_EQ(root.toast()->sentenceButton()->toolTip(), QStringLiteral("Show me"));
    root.toast()->sentenceButton()->click();
    EXPECT_FALSE(root.isToastShown());
    EXPECT_EQ(t.navigator.section(), AppSection::Events);
    EXPECT_TRUE(t.navigator.insightPath().isEmpty());
    EXPECT_EQ(t.navigator.pendingFocus(), (Navigator::EventFocus { "e1", "2026-03-01" }));

    // Tag toast while Accounts & Tags is selected only closes.
    t.navigator.setSection(AppSection::Inventory);
    root.surfaceToast(broadcast(DomainEventType::TagChanged, QStringLiteral("u2")));
    // Created after the section was set to Inventory, so it would count a change made by the click
    // alone. A toast about tags leads to Inventory, which is already open, so there is nothing to
    // change.
    QSignalSpy sections(&t.navigator, &Navigator::sectionChanged);
    root.toast()->sentenceButton()->click();
    EXPECT_EQ(sections.count(), 0);
    EXPECT_FALSE(root.isToastShown());

    // The close button hides it and nothing else.
    root.surfaceToast(broadcast(DomainEventType::LimitChanged, QStringLiteral("u2")));
    root.toast()->closeButton()->click();
    EXPECT_FALSE(root.isToastShown());
    EXPECT_EQ(t.navigator.section(), AppSection::Inventory);
}

/// Runs a motion to its end, as its clock would.
void runToEnd(QVariantAnimation* motion)
{
    ASSERT_NE(motion, nullptr);
    // Setting the time to the full duration makes Qt finish the animation: the end value is
    // applied, the state becomes Stopped and what is connected to its end runs.
    motion->setCurrentTime(motion->duration());
}

// Follows two values that part ways: the spotlight in the navigator, which is on or off, and the
// level at which the row is painted, which moves between 0 and 1 in its motion.
TEST(RootView, SpotlightEasesInAndFadesOutWhenItsTimeIsUp)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    Sidebar* sidebar = root.sidebar();
    t.navigator.setSpotlightSection(AppSection::Limits);
    QVariantAnimation* in = sidebar->spotlightMotion(AppSection::Limits);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->state(), QAbstractAnimation::Running);
    EXPECT_EQ(in->duration(), 500);
    EXPECT_EQ(in->easingCurve().type(), DefaultMotion::kEaseOut);
    in->setCurrentTime(0); // the motion's own clock, not the wall's
    EXPECT_EQ(sidebar->spotlightLevel(AppSection::Limits), 0.0); // it starts clear
    in->setCurrentTime(250);
    EXPECT_GT(sidebar->spotlightLevel(AppSection::Limits), 0.5); // easing out: most of the way at half time
    EXPECT_LT(sidebar->spotlightLevel(AppSection::Limits), 1.0);
    runToEnd(in);
    EXPECT_EQ(sidebar->spotlightLevel(AppSection::Limits), 1.0);

    // Its time up, the highlight fades over 0.6 s; the spotlight is clear at once.
    t.clock.advance(2200ms);
    // At this moment the navigator has already let go of the section while the row is still fully
    // lit, as the level of 1.0 at time 0 of the fade shows.
    EXPECT_EQ(t.navigator.spotlightSection(), std::nullopt);
    QVariantAnimation* out = sidebar->spotlightMotion(AppSection::Limits);
    EXPECT_EQ(out->state(), QAbstractAnimation::Running);
    EXPECT_EQ(out->duration(), 600);
    EXPECT_EQ(out->endValue().toReal(), 0.0);
    out->setCurrentTime(0);
    EXPECT_EQ(sidebar->spotlightLevel(AppSection::Limits), 1.0);
    runToEnd(out);
    EXPECT_EQ(sidebar->spotlightLevel(AppSection::Limits), 0.0);

    // Moved to another row before its time: the old row eases out over 0.5 s, the new one in.
    t.navigator.setSpotlightSection(AppSection::Charts);
    runToEnd(sidebar->spotlightMotion(AppSection::Charts));
    t.navigator.setSpotlightSection(AppSection::Events);
    // Being moved away from takes 500 ms, unlike the 600 ms of a spotlight that ran out, so the
    // sidebar has to tell the two reasons apart.
    EXPECT_EQ(sidebar->spotlightMotion(AppSection::Charts)->duration(), 500);
    EXPECT_EQ(sidebar->spotlightMotion(AppSection::Charts)->endValue().toReal(), 0.0);
    // Both rows move at the same time, one towards 0 and one towards 1, so each row needs a motion
    // of its own.
    EXPECT_EQ(sidebar->spotlightMotion(AppSection::Events)->endValue().toReal(), 1.0);
    EXPECT_EQ(sidebar->highlighted(), AppSection::Events);
}

TEST(PartnerToast, RisesFromTheBottomEdgeAndSinksAwayWhenItsTimeIsUp)
{
    TestEnv t;
    t.signIn();
    t.session.setMembers({ makeMember(QStringLiteral("u1"), QStringLiteral("Ada")),
        makeMember(QStringLiteral("u2"), QStringLiteral("Bob")) });
    RootView root(t.env());
    root.resize(1000, 640);
    root.show();
    PartnerToast* toast = root.toast();
    FadingPicture* picture = root.toastPicture();
    QVariantAnimation* motion = root.toastMotion();
    // On its way its picture shows, faded, where the toast is; in place the toast itself.
    const auto opacity = [&] {
        EXPECT_EQ(picture->geometry(), toast->geometry());
        return picture->isVisible() ? picture->opacity() : toast->isVisible() ? 1.0 : 0.0;
    };

    root.surfaceToast(broadcast(DomainEventType::TagChanged, QStringLiteral("u2")));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(toast->isVisible());
    EXPECT_EQ(motion->state(), QAbstractAnimation::Running);
    EXPECT_EQ(motion->duration(), 500);
    EXPECT_EQ(motion->easingCurve().type(), DefaultMotion::kEaseOut);
    motion->setCurrentTime(0);
    // The geometry of the toast is read although it is hidden: it is moved along with the picture
    // through the whole motion.
    EXPECT_GE(toast->y(), root.height()); // below the bottom edge
    EXPECT_EQ(opacity(), 0.0);
    motion->setCurrentTime(250);
    EXPECT_GT(toast->y(), root.height() - toast->height() - 14);
    EXPECT_LT(toast->y(), root.height());
    // Half of the 500 ms gone, an ease-out is already past half of its way.
    EXPECT_GT(opacity(), 0.5);
    runToEnd(motion);
    // The capsule 14 from each edge, its shadow around it.
    const auto capsule = [toast] { return toast->geometry().marginsRemoved(PartnerToast::shadowMargins()); };
    // QRect's bottomRight is the last pixel inside, hence 15 for a gap of 14. In a view 1000 wide
    // the capsule ends at column 985, leaving 986 to 999 free.
    EXPECT_EQ(capsule().bottomRight(), QPoint(root.width() - 15, root.height() - 15));
    EXPECT_EQ(opacity(), 1.0);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_FALSE(picture->isVisible());

    // Replaced while on screen: it changes in place.
    t.clock.advance(3000ms);
    root.surfaceToast(broadcast(DomainEventType::LimitChanged, QStringLiteral("u2")));
    // A new sentence for a toast already in place starts no motion, but its time starts over: the
    // toast now leaves 4500 ms after this replacement.
    EXPECT_EQ(motion->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(toast->text(), isolating(QStringLiteral("{{Bob}} changed a budget")));
    EXPECT_EQ(capsule().bottom(), root.height() - 15);

    // Its 4.5 s up, it leaves over 0.4 s, still drawn until it is out of sight.
    t.clock.advance(4500ms);
    EXPECT_FALSE(root.isToastShown());
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(motion->state(), QAbstractAnimation::Running);
    EXPECT_EQ(motion->duration(), 400);
    EXPECT_EQ(motion->easingCurve().type(), DefaultMotion::kEaseOut);
    motion->setCurrentTime(200);
    EXPECT_GT(opacity(), 0.0);
    // Leaving eases out as well, so at 200 of 400 ms more than half of the opacity is already
    // lost.
    EXPECT_LT(opacity(), 0.5);
    runToEnd(motion);
    EXPECT_FALSE(toast->isVisible());
    EXPECT_FALSE(picture->isVisible());
    EXPECT_GE(toast->y(), root.height());

    // Closing it hides it at once, mid-entry or not.
    root.surfaceToast(broadcast(DomainEventType::TagChanged, QStringLiteral("u2")));
    motion->setCurrentTime(100);
    // Closed at 100 of 500 ms, while the picture is what shows. The motion has to stop too, or its
    // later steps would bring the picture back or put the toast in place.
    toast->closeButton()->click();
    EXPECT_FALSE(toast->isVisible());
    EXPECT_FALSE(picture->isVisible());
    EXPECT_EQ(motion->state(), QAbstractAnimation::Stopped);
    // A toast after it rises again from the edge.
    root.surfaceToast(broadcast(DomainEventType::TagChanged, QStringLiteral("u2")));
    EXPECT_EQ(motion->state(), QAbstractAnimation::Running);
    // The new entry starts from 0 and not from the point where the closed one was interrupted.
    EXPECT_EQ(motion->startValue().toReal(), 0.0);
    EXPECT_EQ(motion->endValue().toReal(), 1.0);
}

TEST(ProfilePopover, AvatarBadgeAndLines)
{
    // The fallbacks in order: no user gives a question mark, a name gives its first letter in
    // upper case, an empty name uses the email. With both empty the result is empty, not a
    // question mark.
    EXPECT_EQ(ProfilePopover::avatarInitial(std::nullopt), QStringLiteral("?"));
    EXPECT_EQ(ProfilePopover::avatarInitial(makeUser("u", "ada", "x@y")), QStringLiteral("A"));
    EXPECT_EQ(ProfilePopover::avatarInitial(makeUser("u", "", "zed@y")), QStringLiteral("Z"));
    EXPECT_EQ(ProfilePopover::avatarInitial(makeUser("u", "", "")), QString());
    // One user-perceived character, whole.
    const std::pair<QString, QString> initials[] = {
        { QStringLiteral("किरण"), QStringLiteral("कि") },
        { QStringLiteral("e\u0301mile"), QStringLiteral("E\u0301") },
        { QStringLiteral("🇩🇪 Berlin"), QStringLiteral("🇩🇪") },
        { QStringLiteral("👍🏽 ok"), QStringLiteral("👍🏽") },
        // A letter of 250,000 marks shows its first 16 units.
        { QStringLiteral("a") + QString(250000, QChar(0x0301)) + QStringLiteral("da"),
            QStringLiteral("A") + QString(15, QChar(0x0301)) },
    };
    // The unit is what a reader sees as one character, not one QChar: the flag and the thumb with
    // its skin tone take 4 UTF-16 units each. The letter with endless marks is cut at 16 units,
    // which is "A" and 15 marks.
    for (const auto& [name, initial] : initials)
        EXPECT_EQ(ProfilePopover::avatarInitial(makeUser("u", name, "x@y")), initial) << name.toStdString();
    // 99 is the last number written out; from 100 on the badge stays at "99+", so its text is at
    // most three characters long.
    const std::pair<qint64, const char*> badges[]
        = { { 0, "" }, { 7, "7" }, { 99, "99" }, { 100, "99+" }, { 1234, "99+" } };
    for (const auto& [count, text] : badges)
        EXPECT_EQ(ProfilePopover::badgeText(count), QLatin1String(text));

    TestEnv t;
    t.signIn();
    t.session.setUser(makeUser(QStringLiteral("u1"), QString(), QStringLiteral("ada@example.com")));
    auto* popover = new ProfilePopover(t.env());
    EXPECT_EQ(popover->avatarText(), QStringLiteral("A"));
    EXPECT_EQ(popover->nameLine(), QStringLiteral("Signed in"));
    EXPECT_EQ(popover->emailLine(), QStringLiteral("ada@example.com"));
    // Creating the popover asks for the count first and then for the first page, once each; the
    // comparison covers order as well as number.
    EXPECT_EQ(t.notifications.calls, (QStringList { "refreshCount", "loadFirstPage" }));
    // The popover is still open when the user goes, so it has to follow the session and not keep
    // what it read when it was made.
    t.session.setUser(std::nullopt);
    EXPECT_EQ(popover->avatarText(), QStringLiteral("?"));
    EXPECT_EQ(popover->emailLine(), QString());
    delete popover;
}

TEST(ProfilePopover, RowsActionsAndAppearance)
{
    TestEnv t;
    t.signIn();
    QList<NotificationDTO> list;
    // Twelve entries, more than the popover has room for: it shows the first five rows, n0 to n4.
    for (int i = 0; i < 12; ++i) {
        NotificationDTO n;
        n.id = QStringLiteral("n%1").arg(i);
        list << n;
    }
    t.notifications.setList(list);
    t.notifications.setRemote({ QStringLiteral("n1") });
    RootView root(t.env());
    root.show();
    root.accountFooter()->click();
    // A QPointer, as the popover deletes itself after closing and the test checks for that further
    // down.
    QPointer<ProfilePopover> popover = root.accountFooter()->popover();
    ASSERT_TRUE(popover);
    ASSERT_EQ(popover->notificationRows().size(), 5);
    EXPECT_FALSE(popover->emptyButton()->isVisible());
    // A dismissed notification's row dims what it shows, its sentence among them.
    const auto dimmed = [&popover](int row) {
        return popover->notificationRows()[row]
            ->findChild<QLabel*>(QStringLiteral("notificationSentence"))
            ->graphicsEffect();
    };
    EXPECT_NE(dimmed(1), nullptr);
    EXPECT_EQ(dimmed(0), nullptr);
    popover->notificationRows()[0]->findChild<QToolButton*>(QStringLiteral("dismissNotification"))->click();
    EXPECT_TRUE(t.notifications.calls.contains(QStringLiteral("dismiss:n0")));
    // Dismissing a single notification leaves the popover open, unlike a click on the row itself.
    EXPECT_TRUE(popover->isVisible());

    // Dark appearance is stored through the app's setter.
    IconSegmentedPicker* appearance = popover->appearancePicker();
    EXPECT_EQ(appearance->value(), QStringLiteral("system"));
    for (int i = 0; i < appearance->segments().size(); ++i)
        EXPECT_FALSE(appearance->showsTitle(i)) << "icons alone";
    // Index 2 is the segment for dark. A real mouse click at its centre goes through the picker's
    // own hit testing, so segmentRect is checked along with it.
    QTest::mouseClick(appearance, Qt::LeftButton, {}, appearance->segmentRect(2).center());
    EXPECT_EQ(appearance->value(), QStringLiteral("dark"));
    EXPECT_TRUE(t.opened.contains(QStringLiteral("appearance:dark")));

    // A row goes to Notifications and closes the popover.
    popover->notificationRows()[2]->click();
    EXPECT_EQ(t.navigator.section(), AppSection::Notifications);
    // The popover is deleted through a deferred event, which waits for an event loop the test does
    // not return to. Sending those events by hand carries the deletion out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popover.isNull());

    // Sign Out closes before the sign-out starts.
    root.accountFooter()->click();
    popover = root.accountFooter()->popover();
    bool closedFirst = false;
    QObject::connect(&t.session, &FakeSession::released, [] {});
    // At the moment the popover closes, "signOut" must not be among the session's calls yet;
    // indexOf gives -1 for that. Looking after the click alone would not reveal which came first.
    QObject::connect(popover, &ProfilePopover::closed, [&] { closedFirst = t.session.calls.indexOf("signOut") < 0; });
    popover->signOutButton()->click();
    EXPECT_TRUE(closedFirst);
    EXPECT_TRUE(t.session.calls.contains(QStringLiteral("signOut")));

    // Signing out closed the popover, so the footer's button has to open it again before the
    // settings button can be reached.
    root.accountFooter()->click();
    root.accountFooter()->popover()->settingsButton()->click();
    EXPECT_TRUE(t.opened.contains(QStringLiteral("settings")));
}

} // namespace

namespace {

/// The sidebar's rows a reader finds focused and selected.
std::pair<QStringList, QStringList> focusedAndSelectedRows(Sidebar* sidebar)
{
    QStringList focused;
    QStringList selected;
    // Asks through the accessibility interface, the way a screen reader does, and not through the
    // list's own selection, since the two can differ.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar);
    // Without an interface the loop does not run and both lists come back empty, which fails the
    // checks that expect a name.
    for (int i = 0; list && i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        // Focused and selected are separate states: one row may be in both lists, in one or in
        // neither.
        if (row->state().focused)
            focused << row->text(QAccessible::Name);
        if (row->state().selected)
            selected << row->text(QAccessible::Name);
    }
    return { focused, selected };
}

} // namespace

TEST(RootView, ASidebarRowReadsFocusedOnlyWhileTheKeyboardIsInTheSidebar)
{
    TestEnv t;
    t.signIn();
    RootView root(t.env());
    root.show();
    root.activateWindow();
    // A row reads focused only in an active window, so without this wait the checks that expect
    // focus could fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    Sidebar* sidebar = root.sidebar();
    // A control of the screen shown now (a screen that went is out of sight).
    const auto elsewhere = [&]() -> QWidget* {
        // Searched anew at each call, because changing the section replaces the screen and with it
        // the controls. The focus policy is a set of bits: a control qualifies if Tab is among
        // them, as in StrongFocus.
        for (QWidget* w : root.findChildren<QWidget*>()) {
            if (w != sidebar && w->isVisible() && w->focusPolicy() & Qt::TabFocus && !sidebar->isAncestorOf(w))
                return w;
        }
        return nullptr;
    };
    ASSERT_TRUE(elsewhere());
    elsewhere()->setFocus(Qt::TabFocusReason);

    // A section chosen elsewhere (a shortcut) is selected; no row reads focused.
    t.navigator.setSection(AppSection::Charts);
    EXPECT_EQ(focusedAndSelectedRows(sidebar), std::make_pair(QStringList(), QStringList { "Charts" }));

    // Tab into the sidebar: it goes on from the selected row, the section kept.
    sidebar->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(focusedAndSelectedRows(sidebar), std::make_pair(QStringList { "Charts" }, QStringList { "Charts" }));
    EXPECT_EQ(t.navigator.section(), AppSection::Charts);
    // Up from Charts reaches Events, the row above it, and moving the current row changes the
    // section at once, without Enter.
    QTest::keyClick(sidebar, Qt::Key_Up);
    EXPECT_EQ(t.navigator.section(), AppSection::Events);
    EXPECT_EQ(focusedAndSelectedRows(sidebar), std::make_pair(QStringList { "Events" }, QStringList { "Events" }));

    // The keyboard leaves: the row stays selected and no longer reads focused.
    ASSERT_TRUE(elsewhere());
    elsewhere()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(focusedAndSelectedRows(sidebar), std::make_pair(QStringList(), QStringList { "Events" }));
    EXPECT_EQ(t.navigator.section(), AppSection::Events);
}
