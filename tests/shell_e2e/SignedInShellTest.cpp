#include "core/api/APIClient.h"
#include "core/auth/Keychain.h"
#include "core/models/JsonFields.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/EventEditor/TransferEditorModel.h"
#include "shell/LaunchGate.h"
#include "shell/LoginView.h"
#include "shell/SessionBridge.h"
#include "support/AwaitTask.h"
#include "support/GroupPicker.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellNotifications.h"
#include "support/e2e/SignedIn.h"

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace pennafor;

namespace {

using ShellEndToEnd = e2e::ServiceTest;

/// The app's shell over Anna's session against the stand-in service, with its
/// live channel; `signIn` goes through the login screen to the main window.
class AnnasShell {
public:
    explicit AnnasShell(const e2e::StandInService& service)
        : anna(service, QStringLiteral("anna@pennafor.test"), e2e::demoPassword(e2e::seedJson()))
        , bridge(anna.session)
        , env { &bridge, &navigator, &notifications, &search, {}, {}, {}, realDelay() }
        , socket(SignalRSocket::Credentials { service.origin(), [this] { return anna.api.currentAccessToken(); },
                     [this] { return anna.api.currentAccessToken(); },
                     [this](std::optional<QString> id) { anna.api.setSignalrConnectionID(std::move(id)); } },
              &dispatcher)
    {
        services.startSocket = [this] {
            wiring << QStringLiteral("start");
            socket.start();
        };
        services.stopSocket = [this] {
            wiring << QStringLiteral("stop");
            socket.stop();
        };
        gate = std::make_unique<LaunchGate>(env, services);
        gate->resize(1120, 700);
        gate->show();
    }

    /// Whether the login screen's e-mail sign-in reached the main window.
    ::testing::AssertionResult signIn()
    {
        if (!QTest::qWaitFor([&] { return gate->screen() == LaunchGate::Screen::Login; }, test::kWaitLimitMs))
            return ::testing::AssertionFailure() << "no login screen";
        auto* login = qobject_cast<LoginView*>(gate->screenWidget());
        if (!login)
            return ::testing::AssertionFailure() << "the login screen is not a LoginView";
        login->emailButton()->click();
        if (!QTest::qWaitFor([&] { return gate->screen() == LaunchGate::Screen::Root; }, test::kWaitLimitMs))
            return ::testing::AssertionFailure()
                << anna.page.failure().toStdString() << " " << bridge.authError().value_or(QString()).toStdString();
        return ::testing::AssertionSuccess();
    }

    e2e::AppSession anna;
    SessionBridge bridge;
    NoNotifications notifications;
    Navigator navigator;
    SearchModel search;
    ShellEnvironment env;
    RealtimeDispatcher dispatcher;
    SignalRSocket socket;
    QStringList wiring;
    GateServices services;
    std::unique_ptr<LaunchGate> gate;
};

/// Signs in through the login screen against the stand-in service and lands
/// in the main window with the demo household in the group picker.
TEST_F(ShellEndToEnd, SignInReachesTheMainWindowWithTheDemoGroup)
{
    AnnasShell shell(service);
    ASSERT_TRUE(shell.signIn());
    // Stopped at launch and on the change to signed out, started once signed in.
    EXPECT_EQ(shell.wiring, (QStringList { "stop", "stop", "start" }));

    GroupPicker* picker = shell.gate->screenWidget()->findChild<GroupPicker*>();
    ASSERT_NE(picker, nullptr);
    QStringList names;
    for (int i = 0; i < picker->count(); ++i)
        names << picker->itemText(i);
    EXPECT_TRUE(names.contains(QStringLiteral("Household"))) << names.join(u',').toStdString();
    EXPECT_FALSE(picker->currentText().isEmpty());

    // Signing out stops the live channel: later requests carry no connection id.
    APIClient& api = shell.anna.api;
    ASSERT_TRUE(QTest::qWaitFor([&] { return api.signalrConnectionID().has_value(); }, test::kWaitLimitMs));
    shell.bridge.signOut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.gate->screen() == LaunchGate::Screen::Login; }, test::kWaitLimitMs));
    EXPECT_FALSE(api.signalrConnectionID().has_value());
    EXPECT_EQ(shell.wiring.last(), QStringLiteral("stop"));
}

/// The hub tells every connection of a change but the one that made it: a
/// transfer saved in this window still brings the balances the app shows up to
/// date, as another member's transfer would.
TEST_F(ShellEndToEnd, ATransferSavedHereUpdatesTheBalances)
{
    const QString household = e2e::householdID(e2e::seedJson());
    QSettings().setValue(QStringLiteral("pennafor2.lastGroupID"), household);
    AnnasShell shell(service);
    ASSERT_TRUE(shell.signIn());
    Session& session = shell.anna.session;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.anna.api.signalrConnectionID().has_value(); }, test::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session.activeGroupID() == household && !session.accounts().isEmpty(); }, test::kWaitLimitMs));
    const auto balanceOf = [&](const QString& name) -> std::optional<double> {
        for (const TransactionAccountDTO& a : session.accounts()) {
            if (a.name == name)
                return a.lifetimeBalance;
        }
        return std::nullopt;
    };
    const auto accountID = [&](const QString& name) {
        for (const TransactionAccountDTO& a : session.accounts()) {
            if (a.name == name)
                return a.id;
        }
        return QString();
    };
    const std::optional<double> before = balanceOf(QStringLiteral("Joint checking"));
    ASSERT_TRUE(before);

    TransferEditorModel transfer(session, TransferEditorTarget::create(household), std::nullopt);
    transfer.seed();
    transfer.setSourceID(accountID(QStringLiteral("Joint checking")));
    transfer.setDestinationID(accountID(QStringLiteral("Cash")));
    transfer.setAmountText(QStringLiteral("50"));
    transfer.setSelectedTags({ session.tags().first().id });
    ASSERT_TRUE(transfer.isValid());
    bool saved = false;
    test::awaitVoid(transfer.save([&] { saved = true; }, {}));
    ASSERT_TRUE(saved) << transfer.error().value_or(QString()).toStdString();

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto now = balanceOf(QStringLiteral("Joint checking"));
            return now && std::abs(*now - (*before - 50)) < 0.005;
        },
        test::kWaitLimitMs))
        << "Joint checking still shows " << balanceOf(QStringLiteral("Joint checking")).value_or(0);
}

} // namespace
