#include "shell/SignOutOnTheWay.h"

#include "design/keyboard/Announcement.h"
#include "support/AwaitTask.h"
#include "support/StubShellSession.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Ends the session at once, as a sign-out does once the service has answered.
class EndingSession : public StubShellSession {
public:
    QCoro::Task<> signOut() override
    {
        ++signOuts;
        Q_EMIT userChanged();
        co_return;
    }
    int signOuts = 0;
};

} // namespace

TEST(SignOutOnTheWay, TheWayBackToTheControlLeftIsUnheardUntilTheSessionHasEnded)
{
    // Whether a move is heard tells only where someone listens.
    Announcement::setListener([](QAccessibleEvent*) {});
    const auto quiet = qScopeGuard([] { Announcement::setListener(nullptr); });
    QWidget window;
    auto* accountButton = new QPushButton(QStringLiteral("Anna Weber"), &window);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(Announcement::heardOn(accountButton));

    EndingSession session;
    bool closedBeforeTheSignOut = false;
    signOutFrom(accountButton, &session, [&] {
        // The pop-up closes first, and the keyboard going back meanwhile is not heard.
        closedBeforeTheSignOut = session.signOuts == 0;
        EXPECT_FALSE(Announcement::heardOn(accountButton));
    });
    EXPECT_TRUE(closedBeforeTheSignOut);
    EXPECT_EQ(session.signOuts, 1);
    // The session has ended: where the button stays, it is heard again.
    EXPECT_TRUE(test::waitUntil([&] { return Announcement::heardOn(accountButton); }));

    // A button that goes with its screen takes the hold with it.
    QPointer<QPushButton> going(new QPushButton(QStringLiteral("Anna Weber"), &window));
    EndingSession other;
    signOutFrom(going, &other, [&] { delete going.data(); });
    EXPECT_EQ(other.signOuts, 1);
    QApplication::processEvents();
}
