/*
 * Checks how LaunchGate turns session state into the screen on show and into calls on its
 * services. Most tests build a gate from a TestEnv and a Recorder, give it a factory of named
 * plain widgets, then change the session or post a notice and compare the recorded calls with the
 * expected ones. The recorded lists are often cleared between steps, so that each comparison
 * covers one change only. The Recorder is declared before the gate because the gate's services
 * write into it.
 */
#include "shell/LaunchGate.h"
#include "TestEnv.h"
#include "core/AppNotices.h"
#include "support/WaitLimit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QTest>
#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using State = ShellSession::State;
using Screen = LaunchGate::Screen;

namespace {

// The choice depends on its four arguments alone, so it is tested without a gate. The session
// state is looked at first, then the load error, then the terms, then the set-up.
TEST(LaunchGate, ScreenTable)
{
    // `terms` is true when they are accepted, `setup` is true when set-up is still needed, so true
    // means "go on" in one and "stop here" in the other.
    struct Case {
        State state;
        bool loadError;
        bool terms;
        bool setup;
        Screen screen;
    };
    // Rows leave later conditions unmet to show that the earlier one wins: signed in with a load
    // error, terms not accepted and set-up needed gives LoadFailure, and only clearing the error
    // brings up Terms.
    const Case cases[] = {
        { State::Loading, true, false, true, Screen::Loading },
        { State::SignedOut, true, false, true, Screen::Login },
        { State::SignedIn, true, false, true, Screen::LoadFailure },
        { State::SignedIn, true, true, false, Screen::LoadFailure },
        { State::SignedIn, false, false, true, Screen::Terms },
        { State::SignedIn, false, true, true, Screen::Setup },
        { State::SignedIn, false, true, false, Screen::Root },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchGate::choose(c.state, c.loadError, c.terms, c.setup), c.screen);
}

/// Records what the gate starts, in order.
struct Recorder {
    QStringList log;
    // The returned functions hold a pointer to this Recorder, so it must stay in place and outlive
    // the gate that is given them.
    GateServices services()
    {
        GateServices s;
        s.startSocket = [this] { log << QStringLiteral("startSocket"); };
        s.stopSocket = [this] { log << QStringLiteral("stopSocket"); };
        // It is a coroutine without a suspension point, so its entry is in the log and its task
        // finished as soon as it is called.
        s.refreshInvitations = [this]() -> QCoro::Task<> {
            log << QStringLiteral("refreshInvitations");
            co_return;
        };
        s.applyToInvitations = [this](const DomainBroadcast&) { log << QStringLiteral("invitations.apply"); };
        s.setNotifierSession = [this](ShellSession*) { log << QStringLiteral("notifierSession"); };
        s.registerFonts = [this] { log << QStringLiteral("registerFonts"); };
        s.openMainWindow = [this] { log << QStringLiteral("openMainWindow"); };
        return s;
    }
};

/// Builds plain labelled widgets so the test reads which screen is up.
QWidget* labelled(Screen screen, QWidget* parent)
{
    auto* w = new QWidget(parent);
    // The enum key is the name, so Screen::Login gives a widget called "Login".
    w->setObjectName(QString::fromLatin1(QMetaEnum::fromType<Screen>().valueToKey(int(screen))));
    return w;
}

TEST(LaunchGate, LaunchRestoresThenFollowsTheSession)
{
    TestEnv t;
    Recorder r;
    t.notifications.calls.clear();
    // The gate is built while the session is still loading, so it starts on Loading and the
    // sign-in steps below are real state changes.
    LaunchGate gate(t.env(), r.services());
    gate.setScreenFactory(labelled);
    EXPECT_EQ(gate.screen(), Screen::Loading);
    gate.show();
    // The stop sequence runs once at launch, then the start-up task.
    EXPECT_EQ(r.log, (QStringList { "stopSocket", "registerFonts" }));
    // The closing entry is there too as show() returns, without a turn of the event loop in the
    // test.
    EXPECT_EQ(t.session.calls, (QStringList { "restore", "restore done" }));
    // The gate's environment now has the main window hook set on the navigator; running it must
    // reach the openMainWindow service.
    ASSERT_TRUE(t.navigator.openMainWindow());
    t.navigator.openMainWindow()();
    EXPECT_EQ(r.log.last(), QStringLiteral("openMainWindow"));

    r.log.clear();
    t.session.setState(State::SignedOut);
    EXPECT_EQ(gate.screen(), Screen::Login);
    EXPECT_EQ(gate.screenWidget()->objectName(), QStringLiteral("Login"));
    EXPECT_EQ(r.log, (QStringList { "stopSocket" }));

    // Signed in: notifier, socket, notification count, invitations, in that order.
    r.log.clear();
    QObject::connect(&t.notifications, &ShellNotifications::unseenCountChanged, &gate, [] {});
    // From SignedOut with no load error, terms accepted and no set-up needed, the table gives Root
    // directly.
    t.session.setState(State::SignedIn);
    EXPECT_EQ(r.log, (QStringList { "notifierSession", "startSocket", "refreshInvitations" }));
    // The count refresh is noted in the notifications' own list, so it does not appear between the
    // entries of the Recorder's log.
    EXPECT_TRUE(t.notifications.calls.contains(QStringLiteral("refreshCount")));
    EXPECT_EQ(gate.screen(), Screen::Root);

    // Within the signed-in state the screen moves without a second sequence.
    r.log.clear();
    t.session.setTermsAccepted(false);
    EXPECT_EQ(gate.screen(), Screen::Terms);
    // The terms are still not accepted here; the load error outranks them, as in the table.
    t.session.setLoadError(QStringLiteral("offline"));
    EXPECT_EQ(gate.screen(), Screen::LoadFailure);
    t.session.setLoadError(std::nullopt);
    t.session.setTermsAccepted(true);
    t.session.setNeedsSetup(true);
    EXPECT_EQ(gate.screen(), Screen::Setup);
    t.session.setNeedsSetup(false);
    EXPECT_EQ(gate.screen(), Screen::Root);
    // The screen went through Terms, LoadFailure and Setup back to Root with nothing logged: the
    // services follow changes of the state, not of the screen.
    EXPECT_TRUE(r.log.isEmpty());

    // Sign-out stops the live channel.
    t.session.setState(State::SignedOut);
    EXPECT_EQ(r.log, (QStringList { "stopSocket" }));
    EXPECT_EQ(gate.screen(), Screen::Login);
}

TEST(LaunchGate, TermsScreenIsBuiltAnewEachTime)
{
    TestEnv t;
    Recorder r;
    t.signIn();
    t.session.setTermsAccepted(false);
    LaunchGate gate(t.env(), r.services());
    gate.setScreenFactory(labelled);
    // The QPointer turns null when the widget is destroyed, which is how the test knows the old
    // screen is gone.
    QPointer<QWidget> first = gate.screenWidget();
    // Setting and clearing the error leads from Terms to LoadFailure and back, so the second Terms
    // screen needs a new widget.
    t.session.setLoadError(QStringLiteral("x"));
    t.session.setLoadError(std::nullopt);
    // A widget given to deleteLater() lives until its deferred delete event is delivered. No event
    // loop runs here, so the test delivers these itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(gate.screen(), Screen::Terms);
}

// Covers re-entry: the factory changes the session while the gate is still waiting for the widget
// it asked for, so a second screen change runs inside the first.
TEST(LaunchGate, ASessionChangeWhileAScreenIsMadeEndsOnTheScreenItCalls)
{
    TestEnv t;
    Recorder r;
    t.signIn();
    LaunchGate gate(t.env(), r.services());
    // The set-up screen, as it starts, finds the session signed out (a reset under way).
    gate.setScreenFactory([&t](Screen screen, QWidget* parent) {
        // The widget is made before the sign-out, so the outer change still receives a set-up
        // screen after the inner one has moved to Login. It must drop that widget rather than show
        // it.
        QWidget* made = labelled(screen, parent);
        if (screen == Screen::Setup)
            t.session.setState(State::SignedOut);
        return made;
    });
    // Needing set-up moves the gate from Root to Setup, which makes the factory above sign the
    // session out.
    t.session.setNeedsSetup(true);
    EXPECT_EQ(gate.screen(), Screen::Login);
    EXPECT_EQ(gate.screenWidget()->objectName(), QStringLiteral("Login"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gate.count(), 1) << "the set-up screen went with the screen before it";
}

TEST(LaunchGate, ASignOutGoesStraightToSignInWithoutTheScreensItsResetPassesThrough)
{
    TestEnv t;
    Recorder r;
    t.signIn();
    t.session.setTermsAccepted(false);
    LaunchGate gate(t.env(), r.services());
    // The list keeps each screen the gate asks for, so one that was built and replaced at once
    // would still be seen.
    QList<Screen> made;
    gate.setScreenFactory([&made](Screen screen, QWidget* parent) {
        made << screen;
        return labelled(screen, parent);
    });
    ASSERT_EQ(gate.screen(), Screen::Terms);
    made.clear();
    // Declining the terms signs out: the reset clears the groups (set-up
    // needed) and accepts the terms again before the state says signed out.
    t.session.resetting = true;
    t.session.setNeedsSetup(true);
    // Terms accepted and set-up needed while still signed in is the table's Setup row; the
    // `resetting` flag is what keeps the gate from building that screen.
    t.session.setTermsAccepted(true);
    // Lowering the flag must not build a screen either, as the values still call for Setup until
    // the next line signs out.
    t.session.resetting = false;
    t.session.setState(State::SignedOut);
    EXPECT_EQ(made, QList<Screen> { Screen::Login });
    EXPECT_EQ(gate.screen(), Screen::Login);
}

TEST(LaunchGate, ChangeNoticesReachTheStoresAndReloadGroupData)
{
    struct Case {
        DomainEventType type;
        QStringList sessionCalls;
    };
    // Each load is noted twice, as it starts and as it ends, so a whole reload is two entries.
    const QStringList context { "loadGroupContext", "loadGroupContext done" };
    // Tag, account and resync notices reload the group context at once, and a group change reloads
    // the list of groups after it. The event types expect nothing here because this check comes
    // straight after the notice.
    const Case cases[] = {
        { DomainEventType::TagChanged, context },
        { DomainEventType::AccountChanged, context },
        { DomainEventType::Resync, context },
        { DomainEventType::GroupChanged, context + QStringList { "reloadGroups", "reloadGroups done" } },
        { DomainEventType::EventCreated, {} },
        { DomainEventType::EventDeleted, {} },
        { DomainEventType::LimitChanged, {} },
        { DomainEventType::Notification, {} },
        { DomainEventType::NotificationRetracted, {} },
    };
    // AppNotices is one shared instance, so each case gets its own gate, destroyed at the end of
    // the turn; otherwise earlier gates would answer later notices too.
    for (const Case& c : cases) {
        TestEnv t;
        Recorder r;
        LaunchGate gate(t.env(), r.services());
        gate.setScreenFactory(labelled);
        t.session.calls.clear();
        AppNotices::instance().postDomain(DomainBroadcast { c.type, {}, {}, {}, {} });
        // The whole list is compared, so the notice must reach the notifications exactly once.
        EXPECT_EQ(t.notifications.calls, QStringList { "apply" });
        EXPECT_TRUE(r.log.contains(QStringLiteral("invitations.apply")));
        EXPECT_EQ(t.session.calls, c.sessionCalls) << int(c.type);
    }
}

TEST(LaunchGate, EventNoticesOfTheActiveGroupReloadTheContextOnceAfterAPause)
{
    TestEnv t;
    Recorder r;
    t.signIn();
    LaunchGate gate(t.env(), r.services());
    gate.setScreenFactory(labelled);
    const auto post = [](DomainEventType type, const char* group) {
        AppNotices::instance().postDomain(DomainBroadcast { type, QString::fromUtf8(group), {}, {}, {} });
    };
    // Counting the closing entry counts reloads that have finished.
    const auto reloads = [&t] { return t.session.calls.count(QStringLiteral("loadGroupContext done")); };
    t.session.calls.clear();

    // Balances follow events: a run of notices gives one reload, not one each.
    post(DomainEventType::EventCreated, "g1");
    post(DomainEventType::EventUpdated, "g1");
    post(DomainEventType::EventDeleted, "g1");
    // The notices alone start nothing; the reload comes when the pause is over.
    EXPECT_EQ(reloads(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloads() == 1; }, test::kWaitLimitMs));
    // Another full pause plus 100 ms goes by, time enough for a second reload to show if each
    // notice had its own timer.
    QTest::qWait(LaunchGate::kEventReloadDelayMs + 100);
    EXPECT_EQ(reloads(), 1);

    // Another group's events leave this one's context alone.
    post(DomainEventType::EventCreated, "g2");
    // A reload that must not happen can only be shown by letting the whole pause pass.
    QTest::qWait(LaunchGate::kEventReloadDelayMs + 100);
    EXPECT_EQ(reloads(), 1);

    // Signed out before the pause ends: nothing to reload.
    post(DomainEventType::EventCreated, "g1");
    // The sign-out falls inside the pause started by the notice before it, so the waiting reload
    // has to be dropped.
    t.session.setState(State::SignedOut);
    QTest::qWait(LaunchGate::kEventReloadDelayMs + 100);
    EXPECT_EQ(reloads(), 1);
}

TEST(LaunchGate, SignOutEmptiesTheSharedSearchText)
{
    TestEnv t;
    Recorder r;
    t.signIn();
    LaunchGate gate(t.env(), r.services());
    gate.setScreenFactory(labelled);
    t.search.configure(QStringLiteral("g1"), false);
    t.search.setText(QStringLiteral("rent for march"));

    t.session.setState(State::SignedOut);
    EXPECT_TRUE(t.search.text().isEmpty());
    // The group the search was set up for goes with the text, so nothing of g1 is left for the
    // next user.
    EXPECT_FALSE(t.search.groupID());

    // Signing in again starts from the empty text too.
    t.signIn();
    EXPECT_TRUE(t.search.text().isEmpty());
}

TEST(LaunchGate, ActivationRefreshesTheCountOnlyWhileSignedIn)
{
    TestEnv t;
    Recorder r;
    LaunchGate gate(t.env(), r.services());
    gate.setScreenFactory(labelled);
    t.notifications.calls.clear();
    // The signal is emitted by hand, so the test needs no real window activation.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(t.notifications.calls.isEmpty());
    t.session.setState(State::SignedIn);
    // Signing in refreshes the count by itself; clearing the list leaves only the call made by the
    // activation.
    t.notifications.calls.clear();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(t.notifications.calls, QStringList { "refreshCount" });
}

} // namespace
