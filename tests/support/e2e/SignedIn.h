#pragma once

// What the end-to-end tests share: the stand-in service running with the app
// pointed at it, the demo data, and signing members in over HTTP.

#include "support/AwaitTask.h"
#include "support/e2e/HttpSignInPage.h"
#include "support/e2e/StandInService.h"

#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pennafor::e2e {

/// Runs the event loop until `task` ends (bounded) and gives its value or
/// rethrows its exception.
template <class T>
T finish(QCoro::Task<T> task, std::chrono::milliseconds limit = test::kWaitLimit)
{
    return test::awaitTask(task, int(limit.count()));
}

/// `Session::restore` with a value, for `finish`.
inline QCoro::Task<bool> restored(Session& session)
{
    co_await session.restore();
    co_return true;
}

/// The demo data the service starts with.
inline Json seedJson()
{
    QFile file(QStringLiteral(PENNAFOR_SOURCE_DIR "/devserver/data/seed.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no seed file");
    return parseJson(file.readAll().toStdString());
}

/// The password every demo member signs in with.
inline QString demoPassword(const Json& seed)
{
    return QString::fromStdString(seed.at("demoPassword").get<std::string>());
}

/// The id of the first record in `seed[list]` whose `key` is `value`; empty
/// when there is none.
inline QString seedID(const Json& seed, const char* list, const char* key, const std::string& value)
{
    for (const auto& record : seed.at(list)) {
        if (record.at(key) == value)
            return QString::fromStdString(record.at("id").get<std::string>());
    }
    return {};
}

/// The "Household" group's id.
inline QString householdID(const Json& seed)
{
    return seedID(seed, "groups", "name", "Household");
}

/// Keeps `tokens` in the keychain as the app does after signing in.
inline void storeTokens(const TokenResponse& tokens)
{
    Keychain::set(tokens.access_token, Keychain::Key::AccessToken);
    Keychain::set(tokens.refresh_token, Keychain::Key::RefreshToken);
    Keychain::set(
        QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + double(tokens.expires_in), 'f', 3),
        Keychain::Key::ExpiresAt);
}

/// Signs `email` in over HTTP with a sign-in of its own; a failure is
/// reported and gives nothing.
inline std::optional<TokenResponse> signIn(const QString& email, const QString& password)
{
    HttpSignInPage page(email, password);
    AuthService auth(&page);
    page.attach(&auth);
    try {
        return finish(auth.signIn());
    } catch (const std::exception& error) {
        ADD_FAILURE() << email.toStdString() << " could not sign in: " << error.what() << " "
                      << page.failure().toStdString();
    }
    return std::nullopt;
}

/// The app's own objects for one member who signs in through the sign-in
/// page: API client, page, auth, invitations and session.
struct AppSession {
    AppSession(const StandInService& service, const QString& email, const QString& password)
        : api(APIClient::Endpoints { service.origin(), Config::OIDC::tokenEndpoint(), Config::OIDC::clientID() })
        , page(email, password)
        , auth(&page)
        , invitations(api)
        , session(api, auth, invitations)
    {
        page.attach(&auth);
    }

    APIClient api;
    HttpSignInPage page;
    AuthService auth;
    InvitationsStore invitations;
    Session session;
};

/// The service running, the app's configuration pointed at it and an
/// in-memory keychain; skipped without node.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto node = StandInService::node();
        if (!node)
            GTEST_SKIP() << "node is not installed: the stand-in service cannot run";
        if (const auto failure = service.start(*node))
            FAIL() << failure->toStdString();
        Config::overrideForTesting(service.origin(), service.issuer());
        Keychain::setStore(&keychain);
    }

    void TearDown() override
    {
        service.stop();
        Config::overrideForTesting(std::nullopt, std::nullopt);
        Keychain::setStore(nullptr);
    }

    /// Whether SetUp ended early and the test should not go on.
    bool stopped() const { return IsSkipped() || HasFatalFailure(); }

    /// The issuer's token endpoint.
    QUrl tokenEndpoint() const
    {
        QUrl endpoint = service.issuer();
        endpoint.setPath(endpoint.path() + QStringLiteral("/protocol/openid-connect/token"));
        return endpoint;
    }

    StandInService service;
    MemoryKeychainStore keychain;
};

/// Anna (admin of "Household") signed in through the app's own session, with
/// "Household" active and its accounts, tags and members loaded.
class SignedInTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        if (stopped())
            return;
        const Json seed = seedJson();
        household = householdID(seed);
        QSettings().setValue(QStringLiteral("pennafor2.lastGroupID"), household);

        api = std::make_unique<APIClient>(
            APIClient::Endpoints { service.origin(), tokenEndpoint(), Config::OIDC::clientID() });
        m_page = std::make_unique<HttpSignInPage>(QStringLiteral("anna@pennafor.test"), demoPassword(seed));
        auth = std::make_unique<AuthService>(m_page.get());
        m_page->attach(auth.get());
        invitations = std::make_unique<InvitationsStore>(*api);
        session = std::make_unique<Session>(*api, *auth, *invitations);
        storeTokens(finish(auth->signIn()));
        finish(restored(*session));
        ASSERT_EQ(session->state(), Session::State::SignedIn);
        ASSERT_EQ(session->activeGroupID(), household);
        // The context lands in order: accounts, tags, members last.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return !session->accounts().isEmpty() && !session->tags().isEmpty() && !session->members().isEmpty();
            },
            test::kWaitLimitMs));
    }

    void TearDown() override
    {
        session.reset();
        invitations.reset();
        auth.reset();
        api.reset();
        ServiceTest::TearDown();
    }

    QString household;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> session;

private:
    std::unique_ptr<HttpSignInPage> m_page;
};

} // namespace pennafor::e2e
