#include "core/api/APIClient.h"
#include "core/auth/Keychain.h"
#include "core/models/JsonFields.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "shell/LaunchGate.h"
#include "shell/LoginView.h"
#include "shell/SessionBridge.h"
#include "support/GroupPicker.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellNotifications.h"
#include "support/e2e/SignedIn.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace pennafor;

namespace {

/// Signs in through the login screen against the stand-in service and lands
/// in the main window with the demo household in the group picker.
using ShellEndToEnd = e2e::ServiceTest;

TEST_F(ShellEndToEnd, SignInReachesTheMainWindowWithTheDemoGroup)
{

    e2e::AppSession anna(service, QStringLiteral("anna@pennafor.test"), e2e::demoPassword(e2e::seedJson()));
    APIClient& api = anna.api;
    e2e::HttpSignInPage& page = anna.page;
    Session& session = anna.session;
    SessionBridge bridge(session);
    NoNotifications notifications;
    Navigator navigator;
    SearchModel search;
    ShellEnvironment env { &bridge, &navigator, &notifications, &search, {}, {}, {}, realDelay() };
    RealtimeDispatcher dispatcher;
    SignalRSocket socket(SignalRSocket::Credentials { service.origin(), [&api] { return api.currentAccessToken(); },
                             [&api] { return api.currentAccessToken(); },
                             [&api](std::optional<QString> id) { api.setSignalrConnectionID(std::move(id)); } },
        &dispatcher);
    QStringList wiring;
    GateServices services;
    services.startSocket = [&] {
        wiring << QStringLiteral("start");
        socket.start();
    };
    services.stopSocket = [&] {
        wiring << QStringLiteral("stop");
        socket.stop();
    };

    LaunchGate gate(env, services);
    gate.resize(1120, 700);
    gate.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.screen() == LaunchGate::Screen::Login; }, 30000));
    auto* login = qobject_cast<LoginView*>(gate.screenWidget());
    ASSERT_NE(login, nullptr);
    login->emailButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.screen() == LaunchGate::Screen::Root; }, 30000))
        << page.failure().toStdString() << " " << bridge.authError().value_or(QString()).toStdString();
    // Stopped at launch and on the change to signed out, started once signed in.
    EXPECT_EQ(wiring, (QStringList { "stop", "stop", "start" }));

    GroupPicker* picker = gate.screenWidget()->findChild<GroupPicker*>();
    ASSERT_NE(picker, nullptr);
    QStringList names;
    for (int i = 0; i < picker->count(); ++i)
        names << picker->itemText(i);
    EXPECT_TRUE(names.contains(QStringLiteral("Household"))) << names.join(u',').toStdString();
    EXPECT_FALSE(picker->currentText().isEmpty());

    // Signing out stops the live channel: later requests carry no connection id.
    ASSERT_TRUE(QTest::qWaitFor([&] { return api.signalrConnectionID().has_value(); }, 30000));
    bridge.signOut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.screen() == LaunchGate::Screen::Login; }, 30000));
    EXPECT_FALSE(api.signalrConnectionID().has_value());
    EXPECT_EQ(wiring.last(), QStringLiteral("stop"));
}

} // namespace
