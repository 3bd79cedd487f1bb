/*
 * Builds the shell's screens as real widgets and checks both what they show and which calls they
 * make. The sign-in, terms and account-failure tests pair a view with a FakeSession: pressing a
 * control should add entries to the session's `calls` log, while setting state on the session
 * should change the widgets. Setting holdOperations keeps an operation pending until release(), so
 * the state in between can be examined. Sessions are declared before the views that point at them,
 * so that views on the stack are destroyed first. The about-panel test uses no session and
 * inspects the layout, accessibility data and opened addresses instead.
 */
#include "OpenedUrls.h"
#include "TestEnv.h"
#include "core/api/Config.h"
#include "design/kit/TokenLabel.h"
#include "design/kit/WebLink.h"
#include "design/theme/Theme.h"
#include "shell/AboutPanel.h"
#include "shell/AccountLoadFailureView.h"
#include "shell/LaunchGate.h"
#include "shell/LoginView.h"
#include "shell/TermsView.h"
#include "support/BusySpinnerCheck.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

TEST(LoginView, ButtonsStartTheirSignIn)
{
    FakeSession session;
    LoginView view(&session);
    // isVisible() is false for every child of a hidden window, so visibility checks mean something
    // only after show().
    view.show();
    view.appleButton()->click();
    view.googleButton()->click();
    view.emailButton()->click();
    // Nothing is held here, so each click runs its sign-in to the end before the next one starts:
    // three clicks give six entries, each start directly followed by its own "done".
    EXPECT_EQ(session.calls,
        (QStringList { "signIn:apple", "signIn:apple done", "signIn:google", "signIn:google done", "signIn:email",
            "signIn:email done" }));
    session.calls.clear();
    // The key goes to the view itself, not to a button, so this covers Return as the screen's
    // shortcut for the Apple sign-in. The log was cleared first, and value(0) gives an empty
    // string rather than crashing if nothing was logged.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(session.calls.value(0), QStringLiteral("signIn:apple"));
}

TEST(LoginView, IdleBusyAndFailedStates)
{
    FakeSession session;
    LoginView view(&session);
    view.show();
    EXPECT_TRUE(view.appleButton()->isEnabled());
    EXPECT_TRUE(pennafor::testing::isProminent(view.appleButton())) << "Continue with Apple";
    EXPECT_FALSE(view.progress()->isVisible());
    EXPECT_FALSE(view.errorLabel()->isVisible());

    session.setAuthenticating(true);
    EXPECT_FALSE(view.appleButton()->isEnabled());
    EXPECT_FALSE(view.googleButton()->isEnabled());
    EXPECT_FALSE(view.emailButton()->isEnabled());
    EXPECT_TRUE(view.progress()->isVisible());
    EXPECT_TRUE(view.cancelButton()->isVisible());
    // Return has to respect the busy state just as the disabled buttons do, otherwise a second
    // sign-in could start during the first. The log is still empty at this point, so any entry
    // would come from this key.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_TRUE(session.calls.isEmpty());
    view.cancelButton()->click();
    EXPECT_EQ(session.calls, QStringList { "cancelSignIn" });

    // Four copies of a 44-character sentence make 176 characters, enough to force the label onto
    // several lines.
    const QString longError = QStringLiteral("The identity provider could not be reached. ").repeated(4);
    session.setAuthenticating(false);
    session.setAuthError(longError);
    QApplication::processEvents(); // lay the wrapped error out
    EXPECT_TRUE(view.appleButton()->isEnabled());
    EXPECT_FALSE(view.progress()->isVisible());
    EXPECT_TRUE(view.errorLabel()->isVisible());
    EXPECT_EQ(view.errorLabel()->text(), longError); // verbatim: the warning is a symbol beside it
    EXPECT_TRUE(view.errorSymbol()->isVisible());
    EXPECT_LE(view.errorRow()->width(), 300);
    // With a font height of 16, for example, the label must be taller than 32 pixels, which means
    // at least a third line.
    EXPECT_GT(view.errorLabel()->height(), 2 * view.errorLabel()->fontMetrics().height()); // wrapped
    // Without a name, findChild returns the first direct child widget, so this depends on child
    // order. Its size must stay 420 by 460 even with the long error showing.
    EXPECT_EQ(view.findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)->size(), QSize(420, 460));

    // A new attempt clears the error and shows progress.
    session.setAuthError(std::nullopt);
    session.setAuthenticating(true);
    EXPECT_FALSE(view.errorLabel()->isVisible());
    EXPECT_TRUE(view.progress()->isVisible());
}

// Every progress indicator of the shell's screens is the small spinner, shown
// in the state that asks for it.
TEST(ShellScreens, ProgressIndicatorsAreSmallSpinners)
{
    // Each case builds its own widgets as locals and calls check before returning, while they are
    // still alive and in the state that shows the spinner.
    expectSpinners({
        { "launch gate: restoring the sign-in",
            [](const SpinnerCheck& check) {
                TestEnv t;
                LaunchGate gate(t.env(), GateServices {});
                gate.show();
                // The indicator is looked up by object name, so renaming it breaks this lookup and
                // leaves a null pointer.
                check(gate.findChild<QWidget*>(QStringLiteral("loadingIndicator")));
            } },
        { "login: signing in",
            [](const SpinnerCheck& check) {
                FakeSession session;
                LoginView view(&session);
                view.show();
                session.setAuthenticating(true);
                check(view.progress());
            } },
        { "account load failure: retrying",
            [](const SpinnerCheck& check) {
                FakeSession session;
                session.setLoadError(QStringLiteral("offline"));
                AccountLoadFailureView view(&session);
                view.show();
                session.setRetrying(true);
                check(view.progress());
            } },
    });
}

TEST(TermsView, AcceptNeedsBothSwitchesAndShowsWork)
{
    FakeSession session;
    // Must be set before the click, so that the acceptance stays pending and the "One moment…"
    // state can be read.
    session.holdOperations = true;
    TermsView view(&session);
    EXPECT_FALSE(view.privacySwitch()->isChecked());
    EXPECT_FALSE(view.acceptButton()->isEnabled());
    view.privacySwitch()->setChecked(true);
    EXPECT_FALSE(view.acceptButton()->isEnabled());
    view.termsSwitch()->setChecked(true);
    EXPECT_TRUE(view.acceptButton()->isEnabled());
    EXPECT_TRUE(pennafor::testing::isProminent(view.acceptButton())) << "Accept & Continue";
    // Switching one off again shows that the button follows both switches continuously instead of
    // staying enabled once it has been.
    view.privacySwitch()->setChecked(false);
    EXPECT_FALSE(view.acceptButton()->isEnabled());
    view.privacySwitch()->setChecked(true);

    view.acceptButton()->click();
    EXPECT_EQ(session.calls, QStringList { "acceptTerms" });
    EXPECT_EQ(view.acceptButton()->text(), QStringLiteral("One moment…"));
    // In Qt button text "&&" stands for a literal ampersand, and text() returns the raw form; the
    // user sees a single "&".
    EXPECT_EQ(view.declineButton()->text(), QStringLiteral("Decline && sign out"));
    EXPECT_FALSE(view.acceptButton()->isEnabled());
    EXPECT_TRUE(view.declineButton()->isEnabled());

    // A failed acceptance leaves both switches on and the button ready again.
    session.release();
    EXPECT_EQ(view.acceptButton()->text(), QStringLiteral("Accept && Continue"));
    EXPECT_TRUE(view.acceptButton()->isEnabled());
    EXPECT_TRUE(view.privacySwitch()->isChecked());
    EXPECT_TRUE(view.termsSwitch()->isChecked());

    session.holdOperations = false;
    view.declineButton()->click();
    // mid(2) skips the two entries left by the acceptance, so only those from declining are
    // compared.
    EXPECT_EQ(session.calls.mid(2), (QStringList { "signOut", "signOut done" }));
}

TEST(TermsView, ScreenGoneDuringAcceptance)
{
    FakeSession session;
    session.holdOperations = true;
    // Allocated on the heap so that it can be deleted while the acceptance is still pending.
    auto* view = new TermsView(&session);
    view->privacySwitch()->setChecked(true);
    view->termsSwitch()->setChecked(true);
    view->acceptButton()->click();
    delete view;
    session.release(); // resumes without touching the deleted screen
    EXPECT_EQ(session.calls.last(), QStringLiteral("acceptTerms done"));
}

TEST(AccountLoadFailureView, FailureRetryAndEmptyText)
{
    FakeSession session;
    session.setLoadError(QStringLiteral("The network connection was lost."));
    AccountLoadFailureView view(&session);
    view.show();
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Couldn't load your account"));
    EXPECT_EQ(view.descriptionLabel()->text(), QStringLiteral("The network connection was lost."));
    EXPECT_TRUE(view.retryButton()->isVisible());
    EXPECT_TRUE(pennafor::testing::isProminent(view.retryButton())) << "Try Again";
    EXPECT_FALSE(view.progress()->isVisible());
    view.retryButton()->click();
    EXPECT_EQ(session.calls.first(), QStringLiteral("retryIdentity"));

    // The session retrying by itself shows the progress without a press.
    session.setRetrying(true);
    EXPECT_TRUE(view.progress()->isVisible());
    EXPECT_FALSE(view.retryButton()->isVisible());
    session.setRetrying(false);
    // An empty message must not hide the failure: the title and the retry button stay, and only
    // the description goes blank.
    session.setLoadError(QString());
    EXPECT_TRUE(view.retryButton()->isVisible());
    EXPECT_TRUE(view.titleLabel()->isVisible());
    EXPECT_EQ(view.descriptionLabel()->text(), QString());
}

/// The failure with its prominent "Try Again", for a look by eye.
TEST(Screenshots, AccountLoadFailureInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        FakeSession session;
        session.setLoadError(QStringLiteral("The network connection was lost."));
        AccountLoadFailureView view(&session);
        view.resize(520, 420);
        view.show();
        // Lets pending layout and paint events run before the view is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(view.grab().save(shots.dir().filePath("account-load-failure-" + suffix + ".png")));
    }
}

TEST(AboutPanel, CreditsAreTwoLinksAroundADimmedSeparator)
{
    QWidget host;
    QWidget* credits = AboutPanel::credits(&host);
    auto* row = qobject_cast<QHBoxLayout*>(credits->layout());
    ASSERT_TRUE(row);
    QList<QWidget*> shown;
    for (int i = 0; i < row->count(); ++i) {
        // Spacers and stretches in the row have no widget and are skipped, so the count below
        // covers visible parts only.
        if (QWidget* w = row->itemAt(i)->widget())
            shown << w;
    }
    ASSERT_EQ(shown.size(), 3);
    auto* terms = qobject_cast<WebLink*>(shown[0]);
    auto* separator = qobject_cast<TokenLabel*>(shown[1]);
    auto* privacy = qobject_cast<WebLink*>(shown[2]);
    ASSERT_TRUE(terms && separator && privacy);
    EXPECT_EQ(terms->text(), "Terms of Use");
    EXPECT_EQ(terms->address(), Config::Web::terms());
    EXPECT_EQ(privacy->text(), "Privacy Policy");
    EXPECT_EQ(privacy->address(), Config::Web::privacy());
    EXPECT_EQ(separator->text(), QStringLiteral("   ·   "));
    EXPECT_EQ(separator->palette().color(QPalette::WindowText), Theme::tertiaryLabel().resolve(credits));
    for (QWidget* w : shown)
        EXPECT_EQ(w->font().pixelSize(), 11);
    // A reader says nothing between the links.
    QAccessibleInterface* between = QAccessible::queryAccessibleInterface(separator);
    EXPECT_EQ(between->role(), QAccessible::Separator);
    // The dot is only decoration, so its accessible name is empty even though the label has text.
    EXPECT_TRUE(between->text(QAccessible::Name).isEmpty());

    // Each link is a control of its own that reads as a link and opens its page.
    OpenedUrls browser;
    host.show();
    for (WebLink* link : { terms, privacy }) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(link);
        EXPECT_EQ(read->role(), QAccessible::Link);
        EXPECT_EQ(read->text(QAccessible::Name), link->text());
        EXPECT_TRUE(read->state().focusable);
        QTest::keyClick(link, Qt::Key_Space);
    }
    EXPECT_EQ(browser.urls, QList<QUrl>({ Config::Web::terms(), Config::Web::privacy() }));

    AboutPanel::show();
    QWidget* first = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The panel is not returned by show(), so it is found by object name among the top-level
        // windows; hidden ones are ignored.
        if (w->objectName() == QLatin1String("aboutPanel") && w->isVisible())
            first = w->findChild<QWidget*>(QStringLiteral("aboutCredits"));
    }
    ASSERT_TRUE(first);
    // A QPointer turns null when its widget is destroyed, so it can be tested after the second
    // show(), where the raw pointer would dangle.
    const QPointer<QWidget> firstCredits(first);
    AboutPanel::show();
    QList<QWidget*> panels;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("aboutPanel") && w->isVisible())
            panels << w;
    }
    ASSERT_EQ(panels.size(), 1);
    // Built anew: one credits line, not the first one.
    EXPECT_FALSE(firstCredits);
    EXPECT_EQ(panels[0]->findChildren<QWidget*>(QStringLiteral("aboutCredits")).size(), 1);
    EXPECT_EQ(panels[0]->findChildren<WebLink*>().size(), 2);
    // Closed so that no visible panel is left over for tests that run later in the same process.
    panels[0]->close();
}

} // namespace
