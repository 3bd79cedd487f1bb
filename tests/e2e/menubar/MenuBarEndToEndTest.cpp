// The tray panel end to end against the stand-in service, signed in as Anna:
// a quick add of a spending shows in today's figure.

#include "support/e2e/HttpSignInPage.h"
#include "support/e2e/StandInService.h"

#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/Keychain.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/MenuBar/MenuBarPanel.h"
#include "features/MenuBar/MenuBarStore.h"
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

class MenuBarEndToEndTest : public ::testing::Test {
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

TEST_F(MenuBarEndToEndTest, AQuickAddOfASpendingGrowsTodaysFigure)
{
    ShellEnvironment env;
    env.navigator = &Navigator::shared();
    env.appSession = session.get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->preferences().has_value(); }, 10000));
    const QString base = session->preferences()->baseCurrency.value_or(QStringLiteral("USD"));
    std::optional<QString> account;
    for (const TransactionAccountDTO& a : session->selectableAccounts(std::optional<QString>())) {
        if (!account && session->currencyCode(a.id) == base)
            account = a.id;
    }
    ASSERT_TRUE(account) << "an account in the base currency";

    MenuBarStore store(*api);
    MenuBarPanel panel(env, store, *api);
    panel.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return store.dashboard() && store.suggestionsLoaded() && !store.isLoading(); }, 10000));
    EXPECT_EQ(store.dashboard()->baseCurrency, base);
    EXPECT_FALSE(panel.presetRows().isEmpty());
    const double before = store.dashboard()->spendingToday;

    SubjectSuggestionDTO coffee;
    coffee.subject = QStringLiteral("Coffee");
    coffee.amount = -12.5;
    coffee.transactionAccountId = *account;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->tags().isEmpty(); }, 10000));
    coffee.tagIds = session->tags().isEmpty() ? QStringList() : QStringList { session->tags().first().id };
    panel.beginQuickAdd(coffee);
    ASSERT_TRUE(panel.editor());
    ASSERT_TRUE(panel.editor()->saveButton()->isEnabled());
    panel.editor()->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.justAdded() == std::optional<QString>("Coffee"); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(std::abs(store.dashboard()->spendingToday) - std::abs(before) - 12.5) < 0.005; }, 10000))
        << store.dashboard()->spendingToday << " after " << before;
}

} // namespace
} // namespace pennafor
