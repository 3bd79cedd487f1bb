/*
 * Checks the configured addresses and identifiers, the decoding of a token reply, and the rule
 * that makes an authentication failure terminal. Derived addresses are compared with their own
 * base instead of a literal host, so those checks hold for whichever deployment is configured. One
 * test overrides the base and the issuer and has to restore them before it ends, because the other
 * Config tests read the same state.
 */
#include "core/api/Config.h"
#include "core/auth/TokenResponse.h"

#include <gtest/gtest.h>

using namespace pennafor;

TEST(Config, DerivedAddressesJoinWithOneSlash)
{
    const QString base = Config::API::baseURL().toString();
    // The paths below are joined as text that starts with a slash, so a base ending in one would
    // give two.
    EXPECT_FALSE(base.endsWith(QLatin1Char('/')));
    EXPECT_EQ(Config::Web::terms().toString(), base + QStringLiteral("/legal/terms-of-use"));
    EXPECT_EQ(Config::Web::privacy().toString(), base + QStringLiteral("/legal/privacy-policy"));
    const QString issuer = Config::OIDC::issuer().toString();
    EXPECT_TRUE(issuer.contains(QStringLiteral("/realms/")));
    EXPECT_EQ(Config::OIDC::tokenEndpoint().toString(), issuer + QStringLiteral("/protocol/openid-connect/token"));
    EXPECT_EQ(
        Config::OIDC::authorizationEndpoint().toString(), issuer + QStringLiteral("/protocol/openid-connect/auth"));
    EXPECT_EQ(Config::OIDC::logoutEndpoint().toString(), issuer + QStringLiteral("/protocol/openid-connect/logout"));
}

TEST(Config, ScopesInOrderAndClientIdIsALowerCaseUuid)
{
    const QStringList scopes = Config::OIDC::scopes();
    ASSERT_EQ(scopes.size(), 5);
    EXPECT_EQ(scopes.mid(0, 4), (QStringList { "openid", "profile", "email", "offline_access" }));
    // The fifth scope only has to be present; the four before it are compared by text and order.
    EXPECT_FALSE(scopes[4].isEmpty());
    const QString id = Config::OIDC::clientID();
    // A UUID in text form has 32 hex digits and 4 hyphens, which makes 36 characters.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toLower());
}

TEST(Config, DeploymentAddressesAreSecureOrLoopback)
{
    for (const QUrl& url : { Config::API::baseURL(), Config::OIDC::issuer(), Config::Web::site(), Config::Web::iOS(),
             Config::Web::android() })
        EXPECT_TRUE(Config::isSecureOrLoopback(url)) << url.toString().toStdString();
    // Plain http is refused for a public host and accepted for loopback, also in the bracketed
    // IPv6 form with a port.
    EXPECT_FALSE(Config::isSecureOrLoopback(QUrl(QStringLiteral("http://api.example.com"))));
    EXPECT_TRUE(Config::isSecureOrLoopback(QUrl(QStringLiteral("http://[::1]:8080"))));
}

TEST(Config, TestOverrideMovesBaseAndIssuerAndRestores)
{
    const QUrl original = Config::API::baseURL();
    // The terms address follows the first argument and the token endpoint the second, so both have
    // to be given to move everything to one server.
    Config::overrideForTesting(
        QUrl(QStringLiteral("http://127.0.0.1:40001")), QUrl(QStringLiteral("http://127.0.0.1:40001/realms/test")));
    EXPECT_EQ(Config::Web::terms().toString(), QStringLiteral("http://127.0.0.1:40001/legal/terms-of-use"));
    EXPECT_EQ(Config::OIDC::tokenEndpoint().toString(),
        QStringLiteral("http://127.0.0.1:40001/realms/test/protocol/openid-connect/token"));
    // Passing nullopt brings the original base back. Without this call the loopback address would
    // stay in force for later tests in the same process.
    Config::overrideForTesting(std::nullopt);
    EXPECT_EQ(Config::API::baseURL(), original);
}

TEST(TokenResponse, ReadsTheReplyAndIgnoresOtherKeys)
{
    struct Case {
        const char* body;
        // False means that fromJson has to throw DecodeError; refresh is then not looked at.
        bool reads;
        std::optional<QString> refresh;
    };
    // A missing refresh token and a null one both read as absent. expires_in has to be a whole
    // JSON number, so the text "300" and the number 300.5 are both refused. token_type is required
    // although no check below reads it.
    const Case cases[] = {
        { R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","expires_in":300,"scope":"x"})", true, "r" },
        { R"({"access_token":"a","token_type":"Bearer","expires_in":300})", true, std::nullopt },
        { R"({"access_token":"a","refresh_token":null,"token_type":"Bearer","expires_in":300})", true, std::nullopt },
        { R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","expires_in":"300"})", false, {} },
        { R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","expires_in":300.5})", false, {} },
        { R"({"access_token":"a","refresh_token":"r","expires_in":300})", false, {} },
        { R"([])", false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        if (c.reads) {
            const auto t = TokenResponse::fromJson(parseJson(c.body));
            EXPECT_EQ(t.access_token, QStringLiteral("a"));
            EXPECT_EQ(t.refresh_token, c.refresh);
            EXPECT_EQ(t.expires_in, 300);
        } else {
            EXPECT_THROW(TokenResponse::fromJson(parseJson(c.body)), DecodeError);
        }
    }
}

TEST(AuthFailure, TerminalOnlyForRejectedInvalidGrant)
{
    using Step = AuthFailure::Step;
    // Terminal needs the Rejected step together with the code invalid_grant in exactly this case.
    // Capitals, a missing code, or the same code at the Parse step leave the failure non-terminal.
    EXPECT_TRUE(AuthFailure(Step::Rejected, "x", 400, QStringLiteral("invalid_grant")).isTerminal());
    EXPECT_FALSE(AuthFailure(Step::Rejected, "x", 400, QStringLiteral("INVALID_GRANT")).isTerminal());
    EXPECT_FALSE(AuthFailure(Step::Rejected, "x", 400).isTerminal());
    EXPECT_FALSE(AuthFailure(Step::Parse, "x", 200, QStringLiteral("invalid_grant")).isTerminal());
    EXPECT_EQ(enumFromRaw<Step>(std::string_view("cancelled")), Step::Cancelled);
    // Text that names no step gives nullopt, not a default step.
    EXPECT_EQ(enumFromRaw<Step>(std::string_view("other")), std::nullopt);
    EXPECT_STREQ(AuthFailure(Step::Request, QStringLiteral("Offline")).what(), "Offline");
}
