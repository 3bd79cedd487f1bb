// Signs in against the stand-in service's real OpenID Connect provider: the
// sign-in page is driven over HTTP in place of the browser, the tokens go to
// the keychain, the API client refreshes them, and sign-out revokes them.

#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "support/AwaitTask.h"
#include "support/e2e/HttpSignInPage.h"
#include "support/e2e/StandInService.h"

#include <QDateTime>
#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace pennafor;
using pennafor::test::awaitTask;
using pennafor::test::awaitVoid;

namespace {

QString demoPassword()
{
    QFile seed(QStringLiteral(PENNAFOR_SOURCE_DIR "/devserver/data/seed.json"));
    if (!seed.open(QIODevice::ReadOnly))
        return {};
    const auto json = nlohmann::json::parse(seed.readAll().toStdString(), nullptr, false);
    return QString::fromStdString(json.value("demoPassword", std::string()));
}

} // namespace

TEST(SignInEndToEnd, SignInStoreRefreshAndSignOut)
{
    const auto node = e2e::StandInService::node();
    if (!node || !QFile::exists(QStringLiteral(PENNAFOR_SOURCE_DIR "/devserver/node_modules")))
        GTEST_SKIP() << "node or the stand-in service's packages are missing (run scripts/setup)";
    e2e::StandInService service;
    if (const auto problem = service.start(*node))
        GTEST_SKIP() << problem->toStdString();
    Config::overrideForTesting(service.origin(), service.issuer());
    MemoryKeychainStore keychain;
    Keychain::setStore(&keychain);

    // Sign in through the provider's own page.
    e2e::HttpSignInPage page(QStringLiteral("anna@pennafor.test"), demoPassword());
    AuthService auth(&page);
    page.attach(&auth);
    const TokenResponse token = awaitTask(auth.signIn());
    ASSERT_TRUE(page.failure().isEmpty()) << page.failure().toStdString();
    EXPECT_EQ(QUrlQuery(page.opened()).queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
    EXPECT_EQ(token.token_type, QStringLiteral("Bearer"));
    ASSERT_TRUE(token.refresh_token);
    EXPECT_GT(token.expires_in, 0);

    // What the session stores after a sign-in.
    const double expiresAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + double(token.expires_in);
    Keychain::set(token.access_token, Keychain::Key::AccessToken);
    Keychain::set(token.refresh_token, Keychain::Key::RefreshToken);
    Keychain::set(QString::number(expiresAt, 'f', 3), Keychain::Key::ExpiresAt);
    for (Keychain::Key key : Keychain::allKeys())
        EXPECT_TRUE(Keychain::get(key)) << Keychain::accountName(key).toStdString();

    // The token opens the API.
    APIClient client(APIClient::deploymentEndpoints());
    const QByteArray me = awaitTask(client.bytes(QStringLiteral("/users/me")));
    EXPECT_TRUE(me.contains("anna@pennafor.test"));

    // An expired access token is refreshed, and the refresh token rotates.
    Keychain::set(QStringLiteral("0"), Keychain::Key::ExpiresAt);
    const QString fresh = awaitTask(client.currentAccessToken());
    EXPECT_NE(fresh, token.access_token);
    EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), fresh);
    const auto rotated = Keychain::get(Keychain::Key::RefreshToken);
    ASSERT_TRUE(rotated);
    EXPECT_NE(*rotated, *token.refresh_token);
    EXPECT_GT(Keychain::get(Keychain::Key::ExpiresAt)->toDouble(), 1.0e9);

    // Sign-out: end the provider's session, then erase the keychain.
    awaitVoid(auth.endSession(*rotated));
    Keychain::clearAll();
    for (Keychain::Key key : Keychain::allKeys())
        EXPECT_FALSE(Keychain::get(key));

    // The revoked refresh token is refused for good.
    Keychain::set(rotated, Keychain::Key::RefreshToken);
    Keychain::set(QStringLiteral("0"), Keychain::Key::ExpiresAt);
    try {
        awaitTask(client.currentAccessToken());
        ADD_FAILURE() << "a revoked refresh token was accepted";
    } catch (const AuthFailure& failure) {
        EXPECT_TRUE(failure.isTerminal()) << failure.message().toStdString();
    }
    EXPECT_FALSE(Keychain::get(Keychain::Key::RefreshToken)); // cleared by the terminal refresh

    Keychain::setStore(nullptr);
    Config::overrideForTesting(std::nullopt, std::nullopt);
}
