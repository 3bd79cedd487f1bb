// The settings window end to end against the stand-in service, signed in as
// Anna: a preference reaches the service, an inquiry is sent, and deleting
// the account signs her out.

#include "support/e2e/HttpSignInPage.h"
#include "support/e2e/StandInService.h"

#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/Keychain.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Notifications/SystemNotifier.h"
#include "features/Settings/AccountPane.h"
#include "features/Settings/GeneralPane.h"
#include "features/Settings/SettingsView.h"
#include "features/Settings/SignedOutSettingsPane.h"
#include "features/Settings/SupportSheet.h"
#include "support/Navigator.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace pennafor {
namespace {

using namespace std::chrono_literals;

template <class T>
T finish(QCoro::Task<T> task, std::chrono::milliseconds limit = 15s)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            value = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("timed out");
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

QCoro::Task<bool> restored(Session& session)
{
    co_await session.restore();
    co_return true;
}

class SettingsEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto node = e2e::StandInService::node();
        if (!node)
            GTEST_SKIP() << "node is not installed: the stand-in service cannot run";
        if (const auto failure = m_service.start(*node))
            FAIL() << failure->toStdString();
        QFile seedFile(QStringLiteral(PENNAFOR_SOURCE_DIR "/devserver/data/seed.json"));
        ASSERT_TRUE(seedFile.open(QIODevice::ReadOnly));
        const Json seed = parseJson(seedFile.readAll().toStdString());
        for (const auto& group : seed.at("groups")) {
            if (group.at("name") == "Household")
                household = QString::fromStdString(group.at("id").get<std::string>());
        }
        Config::overrideForTesting(m_service.origin(), m_service.issuer());
        Keychain::setStore(&m_keychain);
        QSettings().setValue(QStringLiteral("pennafor2.lastGroupID"), household);

        QUrl tokenEndpoint = m_service.issuer();
        tokenEndpoint.setPath(tokenEndpoint.path() + QStringLiteral("/protocol/openid-connect/token"));
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { m_service.origin(), tokenEndpoint, Config::OIDC::clientID() });
        m_page = std::make_unique<e2e::HttpSignInPage>(
            QStringLiteral("anna@pennafor.test"), QString::fromStdString(seed.at("demoPassword").get<std::string>()));
        auth = std::make_unique<AuthService>(m_page.get());
        m_page->attach(auth.get());
        invitations = std::make_unique<InvitationsStore>(*api);
        session = std::make_unique<Session>(*api, *auth, *invitations);
        const TokenResponse tokens = finish(auth->signIn());
        Keychain::set(tokens.access_token, Keychain::Key::AccessToken);
        Keychain::set(tokens.refresh_token, Keychain::Key::RefreshToken);
        Keychain::set(
            QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + double(tokens.expires_in), 'f', 3),
            Keychain::Key::ExpiresAt);
        finish(restored(*session));
        ASSERT_EQ(session->state(), Session::State::SignedIn);
        ASSERT_EQ(session->activeGroupID(), household);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !session->accounts().isEmpty(); }, 10000));
    }

    void TearDown() override
    {
        session.reset();
        invitations.reset();
        auth.reset();
        api.reset();
        m_service.stop();
        Config::overrideForTesting(std::nullopt, std::nullopt);
        Keychain::setStore(nullptr);
    }

    QString household;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> session;

private:
    e2e::StandInService m_service;
    MemoryKeychainStore m_keychain;
    std::unique_ptr<e2e::HttpSignInPage> m_page;
};

TEST_F(SettingsEndToEndTest, AnnaTurnsTagIconsOffWritesToSupportAndDeletesHerAccount)
{
    ShellEnvironment env;
    env.navigator = &Navigator::shared();
    env.appSession = session.get();
    SettingsView view(env, *api, nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->preferences().has_value(); }, 10000));
    ASSERT_TRUE(view.generalPane());
    QCheckBox* tagIcons = view.generalPane()->toggle(QStringLiteral("Tag icons"));
    ASSERT_TRUE(tagIcons);
    ASSERT_TRUE(tagIcons->isChecked());
    tagIcons->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->hasPendingPreferenceSaves(); }, 10000));
    const UserPreferencesDTO stored = finish(api->preferences(session->user()->id));
    EXPECT_EQ(stored.showTagIcons, false);

    AccountPane* account = view.accountPane();
    ASSERT_TRUE(account);
    view.tabs()->setCurrentIndex(2);
    account->supportButton()->click();
    SupportSheet* sheet = account->supportSheet();
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->subjectField(), QStringLiteral("Charts"));
    QTest::keyClicks(sheet->messageField(), QStringLiteral("The charts stay empty since this morning."));
    sheet->sendButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isSent() || sheet->error(); }, 10000));
    ASSERT_FALSE(sheet->error()) << sheet->error()->toStdString();
    sheet->doneButton()->click();

    account->deleteButton()->click();
    ASSERT_TRUE(account->confirmation());
    account->confirmation()->findChild<QPushButton*>(QStringLiteral("deleteEverything"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->state() == Session::State::SignedOut; }, 10000));
    EXPECT_FALSE(Keychain::get(Keychain::Key::RefreshToken));
    QCoreApplication::processEvents();
    EXPECT_NE(qobject_cast<SignedOutSettingsPane*>(view.tabs()->widget(0)), nullptr);
}

} // namespace
} // namespace pennafor
