/*
 * Tests the settings window and the panes in its tabs: how tabs are swapped as the session signs
 * in and out, how the notification permission and push switches behave, how an account is deleted,
 * and what a screen reader is told about the tabs. Panes are mostly built alone on the stack; the
 * full SettingsView is used where the swapping of tabs or the tab bar matters. The permission
 * comes from a scripted center that is read again when a pane appears, so tests change its status
 * and then hide and show the pane.
 */
#include "SettingsTestSupport.h"
#include "design/kit/InlineFailure.h"
#include "features/Settings/AccountPane.h"
#include "features/Settings/GeneralPane.h"
#include "features/Settings/InterfaceLanguage.h"
#include "features/Settings/NotificationsPane.h"
#include "features/Settings/SettingsView.h"
#include "features/Settings/SignedOutSettingsPane.h"
#include "support/BusySpinnerCheck.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace pennafor;
using namespace pennafor::testing;
using test::waitUntil;

namespace {

using Status = UserNotificationCenterClient::AuthorizationStatus;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PanesTest : public SettingsFixture { };

TEST_F(PanesTest, TheWindowFollowsTheSessionAndLoadsMissingPreferences)
{
    // Built before anyone signs in, so each of the three tabs must hold the signed-out pane.
    SettingsView view(env, *api, notifier.get());
    ASSERT_EQ(view.tabs()->count(), 3);
    EXPECT_EQ(view.tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(view.tabs()->tabText(2), QStringLiteral("Account"));
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(qobject_cast<SignedOutSettingsPane*>(view.tabs()->widget(i)), nullptr);

    // Signed in but without preferences. The test never asks for them itself, so they arrive
    // through the window's own load.
    signIn(false);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return session->preferences().has_value(); }));
    ASSERT_TRUE(view.generalPane() && view.notificationsPane() && view.accountPane());
    EXPECT_EQ(view.tabs()->currentIndex(), 0);

    view.accountPane()->signOut();
    ASSERT_TRUE(waitUntil([&] { return session->state() == Session::State::SignedOut; }));
    // The state changes first and the window reacts to it, so pending events are run before the
    // tab's widget is looked at.
    QCoreApplication::processEvents();
    EXPECT_NE(qobject_cast<SignedOutSettingsPane*>(view.tabs()->widget(1)), nullptr);
}

TEST_F(PanesTest, ProgressIndicatorsAreSmallSpinners)
{
    // A fixed language, so the general pane does not depend on the host's.
    const InterfaceLanguage english([] { return QStringList { QStringLiteral("en-US") }; });
    // In this order: without the preferences, then with them, then with the currencies held back.
    expectSpinners({
        { "general: in place of the preference sections",
            [&](const SpinnerCheck& check) {
                signIn(false);
                GeneralPane pane(*session, env, english);
                pane.show();
                // The check runs inside the lambda because the pane, and its spinner with it, is
                // destroyed when the lambda ends.
                check(pane.preferencesSpinner());
            } },
        { "notifications: in place of the switches",
            [&](const SpinnerCheck& check) {
                signIn(false);
                // This spinner depends on the preferences alone, so no notifier is needed.
                NotificationsPane pane(*session, nullptr);
                pane.show();
                check(pane.preferencesSpinner());
            } },
        { "notifications: the permission not known yet",
            [&](const SpinnerCheck& check) {
                signIn();
                // The preferences are loaded here, and without a notifier no answer about the
                // permission comes, so the pane stays on its "spinner" page.
                NotificationsPane pane(*session, nullptr);
                pane.show();
                ASSERT_EQ(pane.permissionPage(), QStringLiteral("spinner"));
                // The spinner is looked up inside the permission control, because the pane has
                // another one for its preferences.
                check(pane.findChild<QWidget*>(QStringLiteral("permission"))
                          ->findChild<QWidget*>(QStringLiteral("spinner")));
            } },
        { "general: \"Loading currencies…\"",
            [&](const SpinnerCheck& check) {
                // An empty list at sign-in leaves the currencies still to be loaded when the pane
                // opens.
                routes["GET /currencies"] = answer(200, "[]");
                signIn();
                CannedReply never = answer(200, "[]");
                // The reply stalls before the first byte of its body, so the load neither succeeds
                // nor fails and the loading row stays up for the check.
                never.ending = CannedReply::Ending::StallMidBody;
                never.sentBodyBytes = 0;
                routes["GET /currencies"] = never;
                GeneralPane pane(*session, env, english);
                pane.show();
                ASSERT_TRUE(pane.currencyLoadingRow()->isVisible());
                check(pane.currencyLoadingRow()->findChild<QWidget*>(QStringLiteral("spinner")));
            } },
    });
}

TEST_F(PanesTest, PermissionMapsToItsControl)
{
    // Five statuses fold into three displays: provisional counts as on, ephemeral as off, and an
    // undecided one offers the button to allow.
    const std::vector<std::pair<Status, QString>> cases {
        { Status::NotDetermined, "allow" },
        { Status::Denied, "Off" },
        { Status::Authorized, "On" },
        { Status::Provisional, "On" },
        { Status::Ephemeral, "Off" },
    };
    signIn();
    NotificationsPane pane(*session, notifier.get());
    // A set size gives the rows a definite layout for the position checks below.
    pane.resize(480, 400);
    EXPECT_EQ(pane.permissionPage(), QStringLiteral("spinner")); // unknown before the first refresh
    QLabel* title = nullptr;
    // The title is found by its text, so rewording that label breaks the lookup and stops the test
    // at the ASSERT.
    for (QLabel* label : pane.findChildren<QLabel*>()) {
        if (label->text() == QLatin1String("Notifications on this computer"))
            title = label;
    }
    ASSERT_NE(title, nullptr);
    // The widgets compared have different parents, so their rectangles are mapped into the pane's
    // coordinates first.
    const auto inPane = [&pane](const QWidget* w) { return QRect(w->mapTo(&pane, QPoint(0, 0)), w->size()); };
    for (const auto& [status, shown] : cases) {
        center.status = status;
        pane.hide();
        pane.show(); // every appearance refreshes
        // The page alone would not do: going from Denied to Authorized it is "state" both times,
        // so the text must match as well.
        ASSERT_TRUE(waitUntil([&] {
            return shown == QLatin1String("allow")
                ? pane.permissionPage() == QLatin1String("allow")
                : pane.permissionPage() == QLatin1String("state") && pane.permissionState()->text() == shown;
        })) << shown.toStdString();
        // The "allow" page has no "On" or "Off" label to measure.
        if (shown == QLatin1String("allow"))
            continue;
        // "On" or "Off" sits at the row's trailing edge, level with the row's title.
        QCoreApplication::processEvents();
        const QRect state = inPane(pane.permissionState());
        const QRect control = inPane(pane.findChild<QWidget*>(QStringLiteral("permission")));
        EXPECT_EQ(state.right(), control.right()) << shown.toStdString();
        // A label stretched across the row would also end at the right edge while its text sat
        // elsewhere, so its width must be just what the text needs.
        EXPECT_EQ(state.width(), pane.permissionState()->sizeHint().width()) << shown.toStdString();
        // Centers are whole pixels, so rows of odd and even height may differ by one.
        EXPECT_LE(std::abs(state.center().y() - inPane(title).center().y()), 1) << shown.toStdString();
    }
    // The desktop has no settings page to open.
    EXPECT_EQ(pane.findChildren<QPushButton*>().size(), 1);
    // Coming back to the app refreshes too.
    center.status = Status::Authorized;
    // The loop ended with Ephemeral, shown as "Off", and the pane is not hidden again, so "On" can
    // come only from this refresh.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return pane.permissionState()->text() == QLatin1String("On"); }));
}

TEST_F(PanesTest, OffSaysThereIsNoNotificationService)
{
    const std::vector<std::pair<Status, bool>> cases {
        { Status::Denied, true },
        { Status::Authorized, false },
        { Status::NotDetermined, false },
    };
    signIn();
    NotificationsPane pane(*session, notifier.get());
    for (const auto& [status, explained] : cases) {
        center.status = status;
        pane.hide();
        pane.show();
        // The wait ends when the permission is known and the label agrees with it: "Off" for
        // Denied, anything else for the other statuses.
        ASSERT_TRUE(waitUntil([&, status = status] {
            return pane.permissionPage() != QLatin1String("spinner")
                && (status == Status::Denied) == (pane.permissionState()->text() == QLatin1String("Off"));
        }));
        QCoreApplication::processEvents();
        EXPECT_EQ(pane.permissionOffReason()->isVisible(), explained) << int(status);
    }
    // The loop ended with the reason hidden, so this also shows that it comes back when the status
    // returns to Denied.
    center.status = Status::Denied;
    pane.hide();
    pane.show();
    ASSERT_TRUE(waitUntil([&] { return pane.permissionOffReason()->isVisible(); }));
    EXPECT_TRUE(pane.permissionOffReason()->text().contains(QStringLiteral("no notification service on this desktop")));
}

TEST_F(PanesTest, PushSwitchesEditTheirOwnFields)
{
    preferences = R"({"pushNotifyTags":true})";
    signIn(false);
    NotificationsPane pane(*session, notifier.get());
    pane.show();
    EXPECT_FALSE(pane.switchesSection()->isVisible());
    EXPECT_TRUE(pane.preferencesSpinner()->isVisible());
    // Runs until the load is finished, so the switches can be checked at once and without a wait.
    test::awaitVoid(session->loadPreferences());
    EXPECT_TRUE(pane.switchesSection()->isVisible());
    const QStringList titles { "Events", "Tags", "Accounts", "Group & members", "Budgets" };
    // Matched to the titles by position, so both lists must keep the same order. "Budgets" is
    // stored as pushNotifyLimits, which the title does not suggest.
    const char* fields[]
        = { "pushNotifyEvents", "pushNotifyTags", "pushNotifyAccounts", "pushNotifyGroup", "pushNotifyLimits" };
    ASSERT_EQ(pane.switches().size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Qt takes a single & in a button's text as the mark of a shortcut key, so the label holds
        // && to show one.
        EXPECT_EQ(pane.switches()[i]->text().replace(QStringLiteral("&&"), QStringLiteral("&")), titles[i]);
        // Tags, at index 1, is the one field stored as true; missing fields show as off.
        EXPECT_EQ(pane.switches()[i]->isChecked(), i == 1);
    }
    // Denied or not, the switches work.
    center.status = Status::Denied;
    for (int i = 0; i < 5; ++i) {
        // Counting before the click ties each new PUT to its own switch: one click, one request.
        const qsizetype before = sent("PUT").size();
        pane.switches()[i]->click();
        ASSERT_TRUE(waitUntil([&] { return sent("PUT").size() == before + 1; }));
        const Json body = Json::parse(sent("PUT").last().toStdString());
        // Each click flips the starting value, so tags goes to false and the other four to true.
        EXPECT_EQ(body[fields[i]].get<bool>(), i != 1) << fields[i];
    }
}

TEST_F(PanesTest, AccountShowsWhoAndWhichBuild)
{
    // Without a user both values are a dash. The second pane has a user whose name is empty, and
    // there the text stays empty, so a dash means nobody is signed in.
    AccountPane signedOut(*session, *api);
    EXPECT_EQ(signedOut.nameValue()->text(), QStringLiteral("—"));
    EXPECT_EQ(signedOut.emailValue()->text(), QStringLiteral("—"));
    routes["GET /users/me"] = answer(200, R"({"id":"u1","email":"anna@pennafor.test","name":""})");
    signIn();
    AccountPane pane(*session, *api);
    EXPECT_EQ(pane.nameValue()->text(), QString());
    EXPECT_EQ(pane.emailValue()->text(), QStringLiteral("anna@pennafor.test"));
    // An empty version reads as 0, so the line never starts with a blank.
    EXPECT_EQ(AccountPane::versionText(QString()), QStringLiteral("0 (Linux)"));
    EXPECT_EQ(AccountPane::versionText(QStringLiteral("1.4.2")), QStringLiteral("1.4.2 (Linux)"));
}

TEST_F(PanesTest, CancellingTheConfirmationSendsNothing)
{
    signIn();
    AccountPane pane(*session, *api);
    pane.show();
    pane.deleteButton()->click();
    // The click returns while the dialog is open, which is what lets the test press the dialog's
    // buttons.
    ASSERT_TRUE(pane.confirmation());
    EXPECT_EQ(pane.confirmation()->text(), QStringLiteral("Delete your account?"));
    // The Cancel button is found by its text, so a change of wording would leave the dialog open.
    for (QPushButton* button : pane.confirmation()->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Cancel"))
            button->click();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.to("/users/me").isEmpty());
}

TEST_F(PanesTest, AFailedDeletionShowsTheMessageAndKeepsTheUserSignedIn)
{
    signIn();
    AccountPane pane(*session, *api);
    pane.show();
    routes["DELETE /users/me"] = answer(500, R"({"error":"x","message":"Deletion is paused."})");
    // The delay keeps the first deletion running while the buttons are checked.
    routes["DELETE /users/me"].delayMs = 200;
    pane.deleteButton()->click();
    auto* confirm = pane.confirmation();
    ASSERT_TRUE(confirm);
    // Found by object name, which does not depend on the wording of the button.
    auto* erase = confirm->findChild<QPushButton*>(QStringLiteral("deleteEverything"));
    ASSERT_TRUE(erase);
    erase->click();
    // Nothing is held while it runs: both buttons stay enabled, and a second
    // deletion confirmed meanwhile sends its own request.
    EXPECT_TRUE(pane.deleteButton()->isEnabled());
    EXPECT_TRUE(pane.signOutButton()->isEnabled());
    // The pane must have let go of the first dialog, or the next lookup could return the old one
    // instead of the one just opened.
    ASSERT_TRUE(waitUntil([&] { return pane.confirmation() == nullptr; }));
    pane.deleteButton()->click();
    ASSERT_TRUE(pane.confirmation());
    auto* again = pane.confirmation()->findChild<QPushButton*>(QStringLiteral("deleteEverything"));
    ASSERT_TRUE(again);
    again->click();
    // Waits for both requests, not just for the first failure to show.
    ASSERT_TRUE(waitUntil([&] { return server.to("/users/me").size() == 2 && pane.deleteError().has_value(); }));
    // The server's message is shown word for word, and not its error code.
    EXPECT_EQ(pane.deleteError(), QStringLiteral("Deletion is paused."));
    EXPECT_TRUE(pane.deleteFailure()->isVisible());
    EXPECT_EQ(pane.deleteFailure()->text(), QStringLiteral("Deletion is paused."));
    EXPECT_EQ(session->state(), Session::State::SignedIn);
    EXPECT_TRUE(pane.deleteButton()->isEnabled());
}

TEST_F(PanesTest, ASuccessfulDeletionSignsOut)
{
    signIn();
    // The whole window is needed, since it is the window that swaps the tabs when the session
    // ends.
    SettingsView view(env, *api, notifier.get());
    view.show();
    // The pane belongs to the view, which puts a signed-out pane in its place after the deletion,
    // so this pointer is not used beyond that point.
    AccountPane* pane = view.accountPane();
    ASSERT_TRUE(pane);
    pane->deleteButton()->click();
    pane->confirmation()->findChild<QPushButton*>(QStringLiteral("deleteEverything"))->click();
    ASSERT_TRUE(waitUntil([&] { return session->state() == Session::State::SignedOut; }));
    EXPECT_EQ(server.to("/users/me").size(), 1);
    // The stored refresh token must be gone too; signing out in memory is not enough.
    EXPECT_FALSE(Keychain::get(Keychain::Key::RefreshToken));
    QCoreApplication::processEvents();
    EXPECT_NE(qobject_cast<SignedOutSettingsPane*>(view.tabs()->widget(2)), nullptr);
}

TEST_F(PanesTest, ContactSupportOpensOneSheet)
{
    signIn();
    AccountPane pane(*session, *api);
    pane.show();
    pane.supportButton()->click();
    // The second click comes while the first sheet is open and must not add another. Sheets are
    // counted as children of the pane.
    pane.supportButton()->click();
    ASSERT_TRUE(pane.supportSheet());
    EXPECT_EQ(pane.findChildren<SupportSheet*>().size(), 1);
}

} // namespace

namespace {

/// The tabs a reader finds focused and selected.
std::pair<QStringList, QStringList> focusedAndSelectedTabs(QTabWidget* tabs)
{
    QStringList focused;
    QStringList selected;
    // The states are read through the accessibility interface, as a screen reader gets them, and
    // not from the tab bar itself. Without an interface both lists stay empty.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
    for (int i = 0; bar && i < bar->childCount(); ++i) {
        QAccessibleInterface* tab = bar->child(i);
        if (tab->state().focused)
            focused << tab->text(QAccessible::Name);
        if (tab->state().selected)
            selected << tab->text(QAccessible::Name);
    }
    // Whole lists are returned, so a second tab wrongly marked as focused or selected makes the
    // comparison fail.
    return { focused, selected };
}

} // namespace

TEST_F(PanesTest, TheCurrentTabReadsFocusedOnlyWhileTheTabsHaveTheKeyboard)
{
    signIn();
    SettingsView view(env, *api, notifier.get());
    view.show();
    view.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the focus checks would mean
    // nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(view.tabs()->tabBar());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    ASSERT_EQ(bar->childCount(), 3);
    EXPECT_EQ(bar->child(0)->role(), QAccessible::PageTab);

    // The keyboard in the pane: the current tab is selected, not focused.
    QWidget* inThePane = nullptr;
    for (QWidget* w : view.generalPane()->findChildren<QWidget*>()) {
        // Takes the first visible child that accepts focus from the Tab key; & binds tighter than
        // &&, so the policy is masked before the two tests are joined.
        if (w->isVisible() && w->focusPolicy() & Qt::TabFocus) {
            inThePane = w;
            break;
        }
    }
    ASSERT_TRUE(inThePane);
    inThePane->setFocus(Qt::TabFocusReason);
    // Makes sure the focus really left the tab bar, since the next check depends on it.
    ASSERT_FALSE(view.tabs()->tabBar()->hasFocus());
    EXPECT_EQ(focusedAndSelectedTabs(view.tabs()), std::make_pair(QStringList(), QStringList { "General" }));

    view.tabs()->tabBar()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(
        focusedAndSelectedTabs(view.tabs()), std::make_pair(QStringList { "General" }, QStringList { "General" }));
    // The arrow key moves the current tab and the keyboard stays on the bar, so focus and
    // selection go to Notifications together.
    QTest::keyClick(view.tabs()->tabBar(), Qt::Key_Right);
    EXPECT_EQ(view.tabs()->currentIndex(), 1);
    EXPECT_EQ(focusedAndSelectedTabs(view.tabs()),
        std::make_pair(QStringList { "Notifications" }, QStringList { "Notifications" }));
    // A reader presses a tab to open it.
    bar->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press went through the tab's accessible action, without mouse or keyboard, and must
    // still switch the page.
    EXPECT_EQ(view.tabs()->currentIndex(), 2);
}
