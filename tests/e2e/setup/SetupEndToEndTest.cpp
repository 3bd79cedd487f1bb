// First-run set-up end to end: the launch gate against the stand-in service,
// signed in as Dora (no group yet) and as Emil (set-up half done).

#include "core/api/APIClient.h"
#include "core/auth/Keychain.h"
#include "core/models/HintDTOs.h"
#include "core/models/JsonFields.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/kit/ProminentButton.h"
#include "features/Setup/FreshSetupPage.h"
#include "features/Setup/GettingStartedPage.h"
#include "features/Setup/ResumeSetupPage.h"
#include "features/Setup/SetupModel.h"
#include "features/Setup/SetupView.h"
#include "shell/LaunchGate.h"
#include "shell/LoginView.h"
#include "shell/SessionBridge.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellNotifications.h"
#include "support/WaitLimit.h"
#include "support/e2e/HttpSignInPage.h"
#include "support/e2e/StandInService.h"

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// Reads the password from the seed file instead of repeating it here. A file that cannot be opened
// gives an empty string, while malformed JSON or a missing key throws out of the test.
QString demoPassword()
{
    QFile file(QStringLiteral(PENNAFOR_SOURCE_DIR "/devserver/data/seed.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const Json seed = Json::parse(file.readAll().toStdString());
    return QString::fromStdString(seed.at("demoPassword").get<std::string>());
}

/// The app's pieces for one user against a fresh stand-in service.
class SetupEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping or failing here keeps the test body from running, but GoogleTest still calls
        // TearDown, which then finds the pointers empty.
        const auto node = e2e::StandInService::node();
        if (!node)
            GTEST_SKIP() << "node is not installed: the stand-in service cannot run";
        if (const auto failure = service.start(*node))
            FAIL() << failure->toStdString();
        // Settings persist beyond a single test, so they are wiped to let each one begin as a
        // first run.
        QSettings().clear();
        // The override comes before setEndpoints, whose token endpoint and client ID are read from
        // Config on the spot.
        Config::overrideForTesting(service.origin(), service.issuer());
        Keychain::setStore(&keychain);
        APIClient::shared().setEndpoints(
            APIClient::Endpoints { service.origin(), Config::OIDC::tokenEndpoint(), Config::OIDC::clientID() });
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order signInToSetup builds them, since each object was
        // handed pointers or references to earlier ones: the gate to the bridge and session, the
        // session to auth and invitations, auth to the page. All are gone before the keychain
        // store is detached.
        gate.reset();
        bridge.reset();
        session.reset();
        invitations.reset();
        auth.reset();
        page.reset();
        // The store is a member of this fixture, so the global pointer to it must not outlive the
        // test.
        Keychain::setStore(nullptr);
        Config::overrideForTesting(std::nullopt, std::nullopt);
    }

    /// Signs in through the login screen and waits for the set-up screen's start-up.
    SetupView* signInToSetup(const QString& email)
    {
        APIClient& api = APIClient::shared();
        page = std::make_unique<e2e::HttpSignInPage>(email, demoPassword());
        auth = std::make_unique<AuthService>(page.get());
        // The page and the auth service need each other: auth takes the page when constructed, and
        // the page learns of auth only here, before any sign-in starts.
        page->attach(auth.get());
        invitations = std::make_unique<InvitationsStore>(api);
        session = std::make_unique<Session>(api, *auth, *invitations);
        bridge = std::make_unique<SessionBridge>(*session);
        ShellEnvironment env { bridge.get(), &navigator, &notifications, &search, {}, {}, {}, realDelay() };
        env.appSession = session.get();
        gate = std::make_unique<LaunchGate>(env, GateServices {});
        gate->resize(1120, 760);
        gate->show();
        // Each wait that runs out returns null, and the caller's ASSERT_NE then prints the page's
        // failure text.
        if (!QTest::qWaitFor([&] { return gate->screen() == LaunchGate::Screen::Login; }, test::kWaitLimitMs))
            return nullptr;
        qobject_cast<LoginView*>(gate->screenWidget())->emailButton()->click();
        if (!QTest::qWaitFor([&] { return gate->screen() == LaunchGate::Screen::Setup; }, test::kWaitLimitMs))
            return nullptr;
        auto* view = qobject_cast<SetupView*>(gate->screenWidget());
        // A new model may already be in the fresh phase, so that phase alone does not show that
        // loading has finished. Either another phase (Emil) or an invitation (Dora, who stays
        // fresh) ends the wait. A user with neither would time out and give null.
        if (!view
            || !QTest::qWaitFor(
                [&] {
                    return view->model()->phase() != SetupModel::Phase::fresh()
                        || !view->model()->invitations().isEmpty();
                },
                test::kWaitLimitMs))
            return nullptr;
        return view;
    }

    e2e::StandInService service;
    MemoryKeychainStore keychain;
    NoNotifications notifications;
    Navigator navigator;
    SearchModel search;
    std::unique_ptr<e2e::HttpSignInPage> page;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> session;
    std::unique_ptr<SessionBridge> bridge;
    std::unique_ptr<LaunchGate> gate;
};

TEST_F(SetupEndToEnd, DoraStartsWithTheDefaultsAndReachesTheMainWindow)
{
    SetupView* view = signInToSetup(QStringLiteral("dora@pennafor.test"));
    ASSERT_NE(view, nullptr) << page->failure().toStdString();
    SetupModel* model = view->model();
    EXPECT_EQ(model->phase(), SetupModel::Phase::fresh());
    ASSERT_EQ(model->invitations().size(), 1);
    EXPECT_EQ(model->invitations().first().groupName, "Household");

    view->freshPage()->startButton()->click();
    // If the wait runs out, the model's own error, when there is one, becomes the failure text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->phase() == SetupModel::Phase::done(); }, test::kWaitLimitMs))
        << model->error().value_or(QString()).toStdString();
    // Reaching the done phase does not leave set-up by itself: the gate stays until the
    // getting-started button is pressed, and then switches within the click, so no wait follows.
    EXPECT_EQ(gate->screen(), LaunchGate::Screen::Setup);
    view->gettingStartedPage()->startButton()->click();
    ASSERT_EQ(gate->screen(), LaunchGate::Screen::Root);

    ASSERT_TRUE(session->activeGroup());
    EXPECT_EQ(session->activeGroup()->name, "My budget");
    // Tags may arrive after the main window opens, so they are waited for, while the active group
    // must already be there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->tags().size() == 5; }, test::kWaitLimitMs));
    ASSERT_TRUE(session->preferences());
    EXPECT_TRUE(session->preferences()->baseCurrency.has_value());
    EXPECT_EQ(session->accounts().size(), 1);

    // The service's record agrees: the set-up is complete and the base currency kept.
    bool read = false;
    InitialSetupProgressDTO progress;
    // Kept alive while the coroutine runs: it refers to the lambda's captures.
    auto readProgress = [&]() -> QCoro::Task<> {
        // The flag is set only once the answer is stored. A failed request throws before it, so
        // the wait below runs out and fails the test.
        progress = co_await APIClient::shared().get<InitialSetupProgressDTO>(QStringLiteral("/users/me/initial-setup"));
        read = true;
    };
    auto reading = readProgress();
    ASSERT_TRUE(QTest::qWaitFor([&] { return read; }, test::kWaitLimitMs));
    EXPECT_TRUE(progress.isCompleted);
}

TEST_F(SetupEndToEnd, EmilContinuesAndLeavesSetUp)
{
    SetupView* view = signInToSetup(QStringLiteral("emil@pennafor.test"));
    ASSERT_NE(view, nullptr) << page->failure().toStdString();
    // signInToSetup may return on an invitation alone, so the exact phase is waited for again
    // before the page is checked.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->model()->phase() == SetupModel::Phase::resume(false, true); }, test::kWaitLimitMs));
    EXPECT_EQ(view->currentPage(), view->resumePage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->tags().size() == 2; }, test::kWaitLimitMs));

    // Unlike Dora's path, continuing leads to the main window with no getting-started click
    // between, and the gate's change is waited for.
    view->resumePage()->continueButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->screen() == LaunchGate::Screen::Root; }, test::kWaitLimitMs));
    EXPECT_EQ(session->activeGroup()->name, "Flat share");
    EXPECT_TRUE(session->setupProgress()->isCompleted);
}

} // namespace
