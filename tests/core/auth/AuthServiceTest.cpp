/*
 * Drives AuthService through browser sign-ins against a fake browser and a loopback identity
 * server, and checks the helpers that build its addresses, form bodies and PKCE values. A test
 * calls signIn, reads the state that went to the browser, and hands back a callback carrying it;
 * AuthService then posts the code to the server, whose canned reply decides how the task ends.
 * Awaiting the task gives a token or throws an AuthFailure. The server's address reaches
 * AuthService through a Config override, which therefore has to be set before a sign-in starts.
 */
#include "core/auth/AuthService.h"

#include "LoopbackHttpServer.h"
#include "support/AwaitTask.h"
#include "support/FakeWebAuth.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::test::LoopbackHttpServer;
using pennafor::testing::FakeWebAuth;
using Step = AuthFailure::Step;

namespace {

// The "+" and "/" in the access token show that the value comes out of the JSON unchanged, with no
// URL or form decoding applied to it.
const QByteArray kServiceTokenBody
    = R"({"access_token":"acc+1/x","refresh_token":"ref","token_type":"Bearer","expires_in":300,"scope":"openid"})";

// Keeps the order and any duplicates of the query, so comparing the list also checks the sequence.
// Values are percent-decoded: "openid%20profile" comes back with a space.
QList<QPair<QString, QString>> items(const QUrl& url)
{
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

// Splits at "&" and "=" before decoding, so an escaped separator inside a value cannot cut it:
// "code=a%2Bb" gives "code" and "a+b". A literal "+" stays a plus, since percent-decoding does not
// turn it into a space. A repeated name keeps its last value, so the size counts distinct names.
QHash<QString, QString> formFields(const QByteArray& body)
{
    QHash<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        fields.insert(QUrl::fromPercentEncoding(pair.left(eq)), QUrl::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return fields;
}

// GoogleTest builds a new fixture for each test, so recorded requests, the fake browser and any
// pending sign-in do not carry over from one test to the next.
class AuthServiceTest : public ::testing::Test {
protected:
    // The server member already exists here, so its address can be put into the override. Tests
    // that need another reply or address replace these defaults in their own body.
    void SetUp() override
    {
        Config::overrideForTesting(std::nullopt, server.url(QStringLiteral("/realms/test")));
        server.setReply({ 200, "application/json", kServiceTokenBody });
    }
    // Runs even when an ASSERT has ended the test body early, so the override cannot leak into the
    // next test.
    void TearDown() override { Config::overrideForTesting(std::nullopt, std::nullopt); }

    /// Runs a sign-in to its end; the failure, if any, is returned.
    std::optional<AuthFailure> run(QCoro::Task<TokenResponse>& task, std::optional<TokenResponse>* result = nullptr)
    {
        // A failure inside the coroutine surfaces here, when the task is awaited, and not at the
        // signIn call. On failure the result is left untouched, so a caller's empty optional stays
        // empty. Exceptions of other types pass through and fail the test.
        try {
            auto token = pennafor::test::awaitTask(task);
            if (result)
                *result = token;
            return std::nullopt;
        } catch (const AuthFailure& failure) {
            return failure;
        }
    }

    LoopbackHttpServer server;
    FakeWebAuth web;
    // Declared after web because it is given a pointer to it: members are built in order and
    // destroyed in reverse, so web outlives auth.
    AuthService auth { &web };
};

} // namespace

TEST(Pkce, ChallengeMatchesTheRfc7636Example)
{
    // The 32 octets are 256 bits, which at 6 bits a character need 43 characters without padding.
    // The challenge is the hash of that verifier text, not of the raw octets.
    const QByteArray octets = QByteArray::fromHex("7418dfb49799e0254ffa607dd8adbbba16d4254d69d6bff05b58055853848d79");
    const QString verifier = AuthService::base64URL(octets);
    EXPECT_EQ(verifier, QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
    EXPECT_EQ(AuthService::codeChallenge(verifier), QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(Pkce, RandomTextsAreUrlSafeWithTheirLengths)
{
    const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // Unpadded lengths are the bits divided by 6, rounded up: 64 bytes are 512 bits, so 86
    // characters, and 32 bytes are 256 bits, so 43. A padding "=" would break both the length and
    // the pattern.
    for (auto [bytes, length] : { std::pair { 64, 86 }, std::pair { 32, 43 } }) {
        const QString a = AuthService::randomURLSafe(bytes);
        EXPECT_EQ(a.size(), length);
        EXPECT_TRUE(urlSafe.match(a).hasMatch()) << a.toStdString();
        // A second call with the same length must give another text; two equal random values of
        // this size are practically impossible.
        EXPECT_NE(a, AuthService::randomURLSafe(bytes));
    }
}

TEST_F(AuthServiceTest, AuthorizationAddressListsItsItemsInOrder)
{
    const QString scope = QStringLiteral("openid profile email offline_access pennafor-api");
    struct Case {
        std::optional<Config::IdentityProvider> provider;
        QLocale locale;
        QString language;
        std::optional<QString> hint;
    };
    // The locale is reduced to its language: German for Germany gives "de" with no region, and the
    // C locale, which names no language, falls back to "en".
    const Case cases[] = {
        { std::nullopt, QLocale(QLocale::German, QLocale::Germany), QStringLiteral("de"), std::nullopt },
        { Config::IdentityProvider::Google, QLocale::c(), QStringLiteral("en"), QStringLiteral("google") },
        { Config::IdentityProvider::Apple, QLocale(QLocale::English), QStringLiteral("en"), QStringLiteral("apple") },
    };
    for (const auto& c : cases) {
        const QUrl url
            = AuthService::authorizationURL(QStringLiteral("CHAL"), QStringLiteral("STATE"), c.provider, c.locale);
        EXPECT_EQ(url.toString(QUrl::RemoveQuery),
            server.url(QStringLiteral("/realms/test/protocol/openid-connect/auth")).toString());
        // The lists are compared element by element, so moving an item in the address fails the
        // test even if its value is right.
        QList<QPair<QString, QString>> expected = {
            { QStringLiteral("client_id"), QStringLiteral("6f1c2b8e-3d4a-4e5f-9a7b-1c2d3e4f5a6b") },
            { QStringLiteral("redirect_uri"), QStringLiteral("pennafor2://auth/callback") },
            { QStringLiteral("response_type"), QStringLiteral("code") },
            { QStringLiteral("scope"), scope },
            { QStringLiteral("code_challenge"), QStringLiteral("CHAL") },
            { QStringLiteral("code_challenge_method"), QStringLiteral("S256") },
            { QStringLiteral("state"), QStringLiteral("STATE") },
            { QStringLiteral("ui_locales"), c.language },
        };
        // The hint comes last and is left out entirely when no provider was chosen, rather than
        // sent empty.
        if (c.hint)
            expected.append({ QStringLiteral("kc_idp_hint"), *c.hint });
        EXPECT_EQ(items(url), expected);
        // A space is percent-encoded; the redirect's ":" and "/" stay.
        const QString encoded = url.toString(QUrl::FullyEncoded);
        EXPECT_TRUE(encoded.contains(QStringLiteral("scope=openid%20profile%20email")));
        EXPECT_TRUE(encoded.contains(QStringLiteral("redirect_uri=pennafor2://auth/callback")));
    }
}

TEST_F(AuthServiceTest, SignInSendsAChallengeForTheVerifierItExchanges)
{
    // The address is already with the browser when signIn returns, before the task is awaited; the
    // checks that follow rely on that.
    auto task = auth.signIn();
    ASSERT_EQ(web.opened.size(), 1);
    EXPECT_TRUE(auth.isSignInPending());
    const QString challenge = QUrlQuery(web.opened[0]).queryItemValue(QStringLiteral("code_challenge"));
    // 43 characters correspond to 32 random bytes.
    EXPECT_EQ(web.sentState().size(), 43);
    EXPECT_TRUE(auth.handleCallback(QUrl(QStringLiteral("pennafor2://auth/callback?code=c&state=") + web.sentState())));
    std::optional<TokenResponse> token;
    EXPECT_FALSE(run(task, &token));
    ASSERT_EQ(server.requests.size(), 1);
    const auto fields = formFields(server.requests[0].body);
    // 86 characters correspond to 64 random bytes, within the 43 to 128 that PKCE allows.
    EXPECT_EQ(fields.value(QStringLiteral("code_verifier")).size(), 86);
    // Ties the two halves together: hashing the verifier posted to the server must give the
    // challenge the browser carried earlier. A verifier made anew for the exchange would fail
    // here.
    EXPECT_EQ(AuthService::codeChallenge(fields.value(QStringLiteral("code_verifier"))), challenge);
    EXPECT_FALSE(auth.isSignInPending());
}

TEST_F(AuthServiceTest, CallbackTable)
{
    enum class Outcome { Exchanged, Failed };
    struct Case {
        const char* name;
        QString query; ///< "%s" stands for the state that was sent
        bool accepted;
        Outcome outcome;
        Step step = Step::Rejected;
        QString message;
    };
    // A code wins over an error in the same callback, and a code that is present but empty still
    // goes to the server. Without a code the description becomes the message; a bare error code is
    // not shown, and a fixed sentence takes its place.
    const Case cases[] = {
        { "code", QStringLiteral("code=a%2Bb&state=%s"), true, Outcome::Exchanged, Step::Rejected, {} },
        { "code and error", QStringLiteral("error=x&code=k&state=%s"), true, Outcome::Exchanged, Step::Rejected, {} },
        { "empty code", QStringLiteral("code=&state=%s"), true, Outcome::Exchanged, Step::Rejected, {} },
        { "error with description", QStringLiteral("error=access_denied&error_description=User%20said%20no&state=%s"),
            true, Outcome::Failed, Step::Rejected, QStringLiteral("User said no") },
        { "error code only", QStringLiteral("error=access_denied&state=%s"), true, Outcome::Failed, Step::Rejected,
            QStringLiteral("Authorization did not return a code.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One server serves all rows and keeps adding to its list, so it is emptied for the size
        // and emptiness checks to speak of this row alone.
        server.requests.clear();
        auto task = auth.signIn();
        const QUrl callback(QStringLiteral("pennafor2://auth/callback?")
            + QString(c.query).replace(QStringLiteral("%s"), web.sentState()));
        // Delivered through the browser's signal instead of a direct handleCallback call, which
        // covers that connection too. The sign-in stops being pending during the emit, before the
        // task is awaited.
        Q_EMIT web.callbackReceived(callback);
        EXPECT_FALSE(auth.isSignInPending());
        std::optional<TokenResponse> token;
        const auto failure = run(task, &token);
        if (c.outcome == Outcome::Exchanged) {
            // Must be fatal: after a failure the token is empty and reading it below would be
            // invalid.
            ASSERT_FALSE(failure) << failure->message().toStdString();
            EXPECT_EQ(token->access_token, QStringLiteral("acc+1/x"));
            ASSERT_EQ(server.requests.size(), 1);
            const auto& request = server.requests[0];
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.target, "/realms/test/protocol/openid-connect/token");
            EXPECT_EQ(request.headers.value("content-type"), "application/x-www-form-urlencoded");
            // The client identifies itself by the client_id field in the form, not by an
            // authorization header.
            EXPECT_FALSE(request.headers.contains("authorization"));
            const auto fields = formFields(request.body);
            // The five are grant_type, client_id, redirect_uri, code and code_verifier; an extra
            // or missing field changes the count.
            EXPECT_EQ(fields.size(), 5);
            EXPECT_EQ(fields.value(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
            EXPECT_EQ(fields.value(QStringLiteral("client_id")), AuthService::clientID());
            EXPECT_EQ(fields.value(QStringLiteral("redirect_uri")), QStringLiteral("pennafor2://auth/callback"));
            EXPECT_TRUE(fields.contains(QStringLiteral("code")));
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->step(), c.step);
            EXPECT_EQ(failure->message(), c.message);
            // Status and OIDC error stay empty because they describe a token reply, and here the
            // callback itself ended the sign-in before any request.
            EXPECT_EQ(failure->status(), std::nullopt);
            EXPECT_EQ(failure->oidcError(), std::nullopt);
            EXPECT_TRUE(server.requests.isEmpty());
        }
    }
}

TEST_F(AuthServiceTest, PlusInTheCodeIsFormEncoded)
{
    auto task = auth.signIn();
    // Holds an escaped plus and a bare one. Both are read as plus signs, giving "a+b+c", and both
    // must leave as %2B, because a form decoder would read a bare "+" as a space.
    auth.handleCallback(QUrl(QStringLiteral("pennafor2://auth/callback?code=a%2Bb+c&state=") + web.sentState()));
    EXPECT_FALSE(run(task));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].body.contains("code=a%2Bb%2Bc&")) << server.requests[0].body.toStdString();
}

TEST_F(AuthServiceTest, ForeignCallbacksAreDroppedWithoutARequest)
{
    // Nothing pending.
    EXPECT_FALSE(auth.handleCallback(QUrl(QStringLiteral("pennafor2://auth/callback?code=c&state=s"))));

    auto task = auth.signIn();
    const QString state = web.sentState();
    // Wrong state, no state, an altered state, and the right state at a foreign address. The added
    // "x" makes the third differ even if the state has no capitals to lower.
    const QString foreign[] = {
        QStringLiteral("pennafor2://auth/callback?code=c&state=other"),
        QStringLiteral("pennafor2://auth/callback?code=c"),
        QStringLiteral("pennafor2://auth/callback?code=c&state=") + state.toLower() + QStringLiteral("x"),
        QStringLiteral("https://evil.example/callback?code=c&state=") + state,
    };
    for (const QString& url : foreign) {
        EXPECT_FALSE(auth.handleCallback(QUrl(url))) << url.toStdString();
        // A foreign callback must leave the real sign-in waiting, or any stray address could end
        // it.
        EXPECT_TRUE(auth.isSignInPending());
    }
    // None of the callbacks ended the task, so it is cancelled here to give the await below
    // something to finish on.
    auth.cancelSignIn();
    const auto failure = run(task);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step(), Step::Cancelled);
    EXPECT_EQ(failure->message(), QStringLiteral("Sign-in cancelled."));
    EXPECT_TRUE(server.requests.isEmpty());
    // After the sign-in ended its state is no longer accepted.
    EXPECT_FALSE(auth.handleCallback(QUrl(QStringLiteral("pennafor2://auth/callback?code=c&state=") + state)));
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(AuthServiceTest, BrowserThatCannotOpenFailsAtOnce)
{
    // Set before signIn, which tries to open the browser straight away.
    web.canOpen = false;
    auto task = auth.signIn();
    // Nothing is left pending although the task has not been awaited; the failure is kept in the
    // task and appears when run awaits it.
    EXPECT_FALSE(auth.isSignInPending());
    const auto failure = run(task);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step(), Step::Request);
    EXPECT_FALSE(failure->message().isEmpty());
}

TEST_F(AuthServiceTest, ANewSignInEndsTheOneWaiting)
{
    auto first = auth.signIn();
    // Starting again cancels the first sign-in, so its task ends without a callback. The state
    // read from the browser afterwards has to be the second one's for the callback to be accepted.
    auto second = auth.signIn();
    const auto firstFailure = run(first);
    ASSERT_TRUE(firstFailure);
    EXPECT_EQ(firstFailure->step(), Step::Cancelled);
    EXPECT_TRUE(auth.handleCallback(QUrl(QStringLiteral("pennafor2://auth/callback?code=c&state=") + web.sentState())));
    EXPECT_FALSE(run(second));
}

TEST_F(AuthServiceTest, TokenReplyTable)
{
    struct Case {
        const char* name;
        int status;
        QByteArray contentType;
        QByteArray body;
        std::optional<Step> step; ///< absent: success
        QString message; ///< empty: not checked (the decoder's text)
        std::optional<QString> oidcError;
        bool terminal = false;
    };
    // The message is the description if there is one, else the error code, else a sentence with
    // the HTTP status. An error that is not text discards the whole object, so its description "x"
    // is not used either. Codes are matched by exact case: "invalid_grant" is terminal,
    // "INVALID_GRANT" is not. A missing or null refresh token is accepted, but expires_in must be
    // a whole JSON number, neither text nor a fraction.
    const Case cases[] = {
        { "success", 200, "application/json", kServiceTokenBody, std::nullopt, {}, std::nullopt, false },
        { "201 success", 201, "application/json", kServiceTokenBody, std::nullopt, {}, std::nullopt, false },
        { "no refresh token", 200, "application/json",
            R"({"access_token":"a","refresh_token":null,"token_type":"Bearer","expires_in":60})", std::nullopt, {},
            std::nullopt, false },
        { "expires_in as text", 200, "application/json",
            R"({"access_token":"a","token_type":"Bearer","expires_in":"300"})", Step::Parse, {}, std::nullopt, false },
        { "expires_in with a fraction", 200, "application/json",
            R"({"access_token":"a","token_type":"Bearer","expires_in":300.5})", Step::Parse, {}, std::nullopt, false },
        { "no token_type", 200, "application/json", R"({"access_token":"a","expires_in":300})", Step::Parse, {},
            std::nullopt, false },
        { "invalid_grant", 400, "application/json", R"({"error":"invalid_grant","error_description":"Code expired"})",
            Step::Rejected, QStringLiteral("Code expired"), QStringLiteral("invalid_grant"), true },
        { "code only", 401, "application/json", R"({"error":"invalid_client"})", Step::Rejected,
            QStringLiteral("invalid_client"), QStringLiteral("invalid_client"), false },
        { "capital code", 400, "application/json", R"({"error":"INVALID_GRANT"})", Step::Rejected,
            QStringLiteral("INVALID_GRANT"), QStringLiteral("INVALID_GRANT"), false },
        { "description only", 400, "application/json", R"({"error_description":"Nope"})", Step::Rejected,
            QStringLiteral("Nope"), std::nullopt, false },
        { "HTML body", 502, "text/html", "<html><body>Bad gateway</body></html>", Step::Rejected,
            QStringLiteral("Token request failed (HTTP 502)."), std::nullopt, false },
        { "empty object", 400, "application/json", "{}", Step::Rejected,
            QStringLiteral("Token request failed (HTTP 400)."), std::nullopt, false },
        { "non-text error", 400, "application/json", R"({"error":5,"error_description":"x"})", Step::Rejected,
            QStringLiteral("Token request failed (HTTP 400)."), std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply({ c.status, c.contentType, c.body });
        auto task = auth.signIn();
        auth.handleCallback(QUrl(QStringLiteral("pennafor2://auth/callback?code=k&state=") + web.sentState()));
        std::optional<TokenResponse> token;
        const auto failure = run(task, &token);
        if (!c.step) {
            ASSERT_FALSE(failure) << failure->message().toStdString();
            EXPECT_EQ(token->access_token.isEmpty(), false);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->step(), *c.step);
        // Holds for parse failures too: a 200 reply with an unusable body reports status 200.
        EXPECT_EQ(failure->status(), c.status);
        if (!c.message.isEmpty())
            EXPECT_EQ(failure->message(), c.message);
        else
            EXPECT_FALSE(failure->message().isEmpty());
        EXPECT_EQ(failure->oidcError(), c.oidcError);
        EXPECT_EQ(failure->isTerminal(), c.terminal);
    }
}

TEST_F(AuthServiceTest, TransportFailureIsARequestFailure)
{
    // Replaces the fixture's address before the sign-in starts. Nothing is expected to listen on
    // port 1 of the loopback interface, so the connection fails.
    Config::overrideForTesting(std::nullopt, QUrl(QStringLiteral("http://127.0.0.1:1/realms/test")));
    auto task = auth.signIn();
    auth.handleCallback(QUrl(QStringLiteral("pennafor2://auth/callback?code=k&state=") + web.sentState()));
    const auto failure = run(task);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step(), Step::Request);
    // No HTTP reply came back, so there is no status to report; this tells it apart from a
    // rejected request.
    EXPECT_EQ(failure->status(), std::nullopt);
    EXPECT_FALSE(failure->message().isEmpty());
}

TEST_F(AuthServiceTest, EndSessionPostsTheLogoutFormAndIgnoresTheOutcome)
{
    // Even a server error must let endSession finish without throwing.
    server.setReply({ 500, "text/plain", "boom" });
    test::awaitVoid(auth.endSession(QStringLiteral("r+1")));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].target, "/realms/test/protocol/openid-connect/logout");
    EXPECT_EQ(server.requests[0].headers.value("content-type"), "application/x-www-form-urlencoded");
    // Compared as raw bytes, which fixes the field order and shows "r+1" sent as "r%2B1".
    EXPECT_EQ(server.requests[0].body, "client_id=6f1c2b8e-3d4a-4e5f-9a7b-1c2d3e4f5a6b&refresh_token=r%2B1");

    Config::overrideForTesting(std::nullopt, QUrl(QStringLiteral("http://127.0.0.1:1/realms/test")));
    test::awaitVoid(auth.endSession(QStringLiteral("r"))); // unreachable: completes all the same
}

TEST(AuthForm, EveryValueIsPercentEncoded)
{
    // A space becomes %20 and not "+", in names as well as values. The separators "&" and "=" are
    // escaped inside a value so they cannot split it, and "é" is written as its two UTF-8 bytes,
    // C3 and A9.
    EXPECT_EQ(AuthService::formBody({ { QStringLiteral("a b"), QStringLiteral("x+y&z=1/2 é") } }),
        "a%20b=x%2By%26z%3D1%2F2%20%C3%A9");
    EXPECT_EQ(AuthService::formBody({}), "");
}
