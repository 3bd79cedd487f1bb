/*
 * Checks how the client renews an access token, both ahead of a request when the stored expiry is
 * near and after a 401 reply. Tokens live in the Keychain, the API and the token endpoint are
 * played by one local server, and the fixture counts grants and notices of an ended session. Calls
 * made together must share one grant and its result, good or bad. A rejected refresh token ends
 * the session, erases the tokens and is announced once, while other failures keep the tokens for a
 * later try.
 */
#include "ApiTestSupport.h"

#include "core/AppNotices.h"
#include "core/auth/TokenResponse.h"
#include "support/AwaitTask.h"

#include <QUrlQuery>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Adds a session flag and a notice counter to the API fixture. The flag starts true, and the
// notice itself turns it false, so the client's later session checks see the end that was already
// announced.
class TokenRefresh : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        // As the app does: the client asks whether a session is held, and the
        // session ends when its end is announced.
        client->setSessionCheck([this] { return holdsSession; });
        // The receiver is the context object of this connection. AppNotices is a single instance
        // that lives on, so the connection must end with the fixture, or a later notice would call
        // a lambda whose test is gone.
        QObject::connect(&AppNotices::instance(), &AppNotices::sessionExpired, &receiver, [this] {
            ++expiredNotices;
            holdsSession = false;
        });
    }

    // The API accepts only the token "access-2".
    void acceptOnlyRefreshedToken()
    {
        // Requests with access-1 get a 401, so a call can succeed only after a grant has stored
        // access-2.
        onApi = [](const RecordedRequest& r) {
            return r.header("Authorization") == "Bearer access-2" ? json(200, R"("ok")") : json(401, "");
        };
    }

    // Counts the token requests recorded since server.requests was last cleared, so loops over
    // cases must clear it first.
    int grants() const { return int(server.to(kTokenPath).size()); }

    QObject receiver;
    int expiredNotices = 0;
    bool holdsSession = true;
};

} // namespace

// Follows one call through the whole path: sent with access-1, refused with 401, one grant, then
// the same request again with access-2. Both new tokens must be in the Keychain afterwards.
TEST_F(TokenRefresh, A401IsRefreshedOnceAndRepeatedOnce)
{
    acceptOnlyRefreshedToken();
    const auto outcome = run(client->post<QString>(QStringLiteral("/transactions"), APIClient::EmptyBody {}));
    EXPECT_EQ(outcome.value, QStringLiteral("ok"));
    const auto sent = apiRequests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer access-2");
    EXPECT_EQ(sent[1].body, "{}"); // the body is written again
    EXPECT_EQ(grants(), 1);
    EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), QStringLiteral("access-2"));
    EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken), QStringLiteral("refresh-2"));
}

TEST_F(TokenRefresh, ASecond401EndsAfterExactlyTwoRequests)
{
    // Refuses the new token as well, so the repeated request fails too. Without a limit of one
    // repeat this would loop between grants and refusals.
    onApi = [](const RecordedRequest&) { return json(401, R"({"error":"unauthorized","message":"Token refused"})"); };
    for (int kind = 0; kind < 3; ++kind) {
        server.requests.clear();
        // Stored again for each kind because the previous round's grant replaced them. With an
        // hour left the client sees no need to refresh first, so the 401 is what starts the grant.
        storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), 3600);
        // The three calls have different result types. Only the error matters here, so the
        // coroutines below drop the value and one outcome type fits them all.
        Outcome<std::monostate> outcome;
        if (kind == 0)
            outcome = run(client->del(QStringLiteral("/transactions/e1")));
        else if (kind == 1)
            outcome
                = run([this]() -> QCoro::Task<> { co_await client->bytes(QStringLiteral("/attachments/a.jpg")); }());
        else
            outcome = run([this]() -> QCoro::Task<> {
                co_await client->upload<AttachmentDTO>(QStringLiteral("/groups/g/transactions/e/attachments"),
                    QByteArray("jpeg"), QStringLiteral("image.jpg"), QStringLiteral("image/jpeg"));
            }());
        SCOPED_TRACE(kind);
        const auto error = outcome.errorAs<APIError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->status(), 401);
        EXPECT_EQ(error->message(), QStringLiteral("Token refused"));
        // The first request and its repeat, for typed, raw and upload calls alike. The caller gets
        // the 401 of the repeat with the server's own message, not an AuthFailure, because the
        // grant itself succeeded.
        EXPECT_EQ(apiRequests().size(), 2);
        EXPECT_EQ(grants(), 1);
        EXPECT_TRUE(Keychain::get(Keychain::Key::RefreshToken)); // tokens stay
    }
}

TEST_F(TokenRefresh, TenConcurrentCallsWithAnExpiredTokenShareOneGrant)
{
    // The expiry lies ten seconds in the past, so the calls must wait for a grant before they send
    // anything.
    storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), -10);
    acceptOnlyRefreshedToken();
    // A QCoro::Task starts running when it is created, so the ten calls are under way together
    // before the second loop awaits the first of them.
    std::vector<QCoro::Task<QString>> tasks;
    for (int i = 0; i < 10; ++i)
        tasks.push_back(client->get<QString>(QStringLiteral("/users/me/hints")));
    for (auto& task : tasks)
        EXPECT_EQ(run(std::move(task)).value, QStringLiteral("ok"));
    EXPECT_EQ(grants(), 1);
    // Ten and not twenty: no call went out with the old token first, so none had to be repeated.
    EXPECT_EQ(apiRequests().size(), 10);
    for (const auto& r : apiRequests())
        EXPECT_EQ(r.header("Authorization"), "Bearer access-2");
}

TEST_F(TokenRefresh, ConcurrentWaitersShareTheRefreshFailureToo)
{
    storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), -10);
    // The body is HTML, so there is no error code to read, and the failure falls back to "Refresh
    // failed." with the status 503.
    onToken = [](const RecordedRequest&) { return json(503, "<html>down</html>"); };
    std::vector<QCoro::Task<QString>> tasks;
    for (int i = 0; i < 3; ++i)
        tasks.push_back(client->get<QString>(QStringLiteral("/users/me/hints")));
    for (auto& task : tasks) {
        const auto failure = run(std::move(task)).errorAs<AuthFailure>();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), QStringLiteral("Refresh failed."));
        EXPECT_EQ(failure->status(), 503);
    }
    // The waiting calls take over the failure of the one grant. If each tried for itself there
    // would be three grants, and more load on a provider that is already down.
    EXPECT_EQ(grants(), 1);
    EXPECT_TRUE(apiRequests().isEmpty());
}

TEST_F(TokenRefresh, TheGrantIsAFormPostWithTheClientAndRefreshToken)
{
    // This refresh token holds characters that have a meaning in a form body. They must arrive as
    // %2B, %2F, %3D and %20; a bare plus sign would be read back as a space.
    storeTokens(QStringLiteral("access-1"), QStringLiteral("ref+/= 1"), -10);
    run(client->get<Json>(QStringLiteral("/users/me")));
    ASSERT_EQ(grants(), 1);
    const RecordedRequest grant = server.to(kTokenPath).first();
    EXPECT_EQ(grant.method, "POST");
    EXPECT_EQ(grant.header("Content-Type"), "application/x-www-form-urlencoded");
    // The grant goes to the token endpoint and not to the API, so neither the stale bearer token
    // nor the client's own headers belong on it.
    EXPECT_FALSE(grant.has("Authorization"));
    EXPECT_FALSE(grant.has("X-Platform"));
    EXPECT_EQ(grant.body,
        "grant_type=refresh_token&client_id=6f1c2b8e-3d4a-4e5f-9a7b-1c2d3e4f5a6b&refresh_token=ref%2B%2F%3D%201");
}

TEST_F(TokenRefresh, ExpiryMarginIsThirtySeconds)
{
    const double now = 1'800'000'000.0;
    // A fixed clock makes the border exact. With real time, the case of 30 or 31 seconds could tip
    // over while the test runs.
    client->setClock([now] { return now; });
    struct Case {
        std::optional<QString> expiresAt;
        bool refreshes;
    };
    // A token counts as fresh only with more than 30 seconds left: 31 is used as it is, 30 is
    // refreshed. An expiry that is absent or not a number counts as expired, so unreadable storage
    // costs one grant and does not block the call.
    const Case cases[] = {
        { QString::number(now + 31, 'f', 1), false },
        { QString::number(now + 30, 'f', 1), true },
        { QString::number(now - 5, 'f', 1), true },
        { std::nullopt, true },
        { QStringLiteral("abc"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expiresAt.value_or(QStringLiteral("absent")).toStdString());
        server.requests.clear();
        Keychain::set(QStringLiteral("access-1"), Keychain::Key::AccessToken);
        Keychain::set(QStringLiteral("refresh-1"), Keychain::Key::RefreshToken);
        // The expiry text is what this test varies, so it is written directly. For the absent
        // case, nullopt has to clear the expiry that the previous case's grant stored, or that
        // case would see 300 seconds left and not refresh.
        Keychain::set(c.expiresAt, Keychain::Key::ExpiresAt);
        run(client->get<Json>(QStringLiteral("/users/me")));
        EXPECT_EQ(grants(), c.refreshes ? 1 : 0);
        EXPECT_EQ(apiRequests().first().header("Authorization"), c.refreshes ? "Bearer access-2" : "Bearer access-1");
    }
    // The grant's expiry: its time plus expires_in, as the shortest decimal text.
    EXPECT_EQ(Keychain::get(Keychain::Key::ExpiresAt), QStringLiteral("1800000300.0"));
}

TEST_F(TokenRefresh, TheGrantsExpiryIsWrittenAsTheShortestPlainDecimal)
{
    // The grant's time plus expires_in (300), stored as the shortest decimal
    // that reads back the same: fractions kept, no exponent, ".0" on a whole
    // number, also on a whole multiple of a million seconds.
    struct Case {
        double clock;
        const char* stored;
    };
    // The first case gives 1759999700 + 300 = 1760000000, which a shortest general format would
    // turn into 1.76e+09. The fractions .25, .5 and .125 are exact in binary, so the comparison of
    // doubles below can ask for equality.
    const Case cases[] = {
        { 1759999700.0, "1760000000.0" },
        { 1800000000.0, "1800000300.0" },
        { 1733903423.25, "1733903723.25" },
        { 1759999999.5, "1760000299.5" },
        { 1760000000.125, "1760000300.125" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        client->setClock([c] { return c.clock; });
        storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), -10);
        // Zero lies far behind each of the fake clocks, so a grant is forced whatever expiry
        // storeTokens has written.
        Keychain::set(QStringLiteral("0"), Keychain::Key::ExpiresAt);
        run(client->get<Json>(QStringLiteral("/users/me")));
        const auto stored = Keychain::get(Keychain::Key::ExpiresAt);
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, QString::fromLatin1(c.stored));
        EXPECT_EQ(stored->toDouble(), c.clock + 300); // reads back as the same number
    }
}

// The refresh_token field is optional in a grant's reply. Replacing the stored token with nothing
// would leave the session unable to refresh the next time.
TEST_F(TokenRefresh, AGrantWithoutARefreshTokenKeepsTheStoredOne)
{
    storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), -10);
    onToken = [](const RecordedRequest&) {
        return json(200, R"({"access_token":"access-2","token_type":"Bearer","expires_in":300})");
    };
    run(client->get<Json>(QStringLiteral("/users/me")));
    EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), QStringLiteral("access-2"));
    EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken), QStringLiteral("refresh-1"));
}

TEST_F(TokenRefresh, GrantFailuresAndWhatTheyDoToTheSession)
{
    // One row describes the reply to the grant, the tokens present beforehand and the expected
    // AuthFailure. The field terminal decides the rest: a terminal failure erases the tokens and
    // sends one notice, and another failure does neither.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool storeRefresh;
        QString message;
        std::optional<QString> oidcError;
        bool terminal;
        bool storeAccess = true;
    };
    // Only invalid_grant ends the session. A different code such as invalid_client, or a reply
    // that cannot be read, leaves it alone. In the "wrong types" case the error is a number, and
    // then the description "x" is not used as the message either.
    const Case cases[] = {
        { "invalid grant", 400, R"({"error":"invalid_grant","error_description":"Token is not active"})", true,
            "Token is not active", QStringLiteral("invalid_grant"), true },
        { "invalid grant without description", 400, R"({"error":"invalid_grant"})", true, "Refresh failed.",
            QStringLiteral("invalid_grant"), true },
        { "other code", 400, R"({"error":"invalid_client"})", true, "Refresh failed.", QStringLiteral("invalid_client"),
            false },
        { "provider down", 503, "<html>Service Unavailable</html>", true, "Refresh failed.", std::nullopt, false },
        { "wrong types", 400, R"({"error":5,"error_description":"x"})", true, "Refresh failed.", std::nullopt, false },
        { "no refresh token", 0, "", false, "Signed out.", QStringLiteral("invalid_grant"), true },
        // The tokens vanished while the app still shows a signed-in session.
        { "no token at all", 0, "", false, "Signed out.", QStringLiteral("invalid_grant"), true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        expiredNotices = 0;
        // Reset for each case, because a terminal case before it has turned the flag off and
        // erased the tokens.
        holdsSession = true;
        storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), -10);
        if (!c.storeRefresh)
            Keychain::remove(Keychain::Key::RefreshToken);
        if (!c.storeAccess)
            Keychain::remove(Keychain::Key::AccessToken);
        onToken = [&c](const RecordedRequest&) { return json(c.status, c.body); };

        const auto failure = run(client->get<Json>(QStringLiteral("/users/me"))).errorAs<AuthFailure>();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->step(), AuthFailure::Step::Rejected);
        EXPECT_EQ(failure->message(), c.message);
        EXPECT_EQ(failure->oidcError(), c.oidcError);
        EXPECT_EQ(failure->isTerminal(), c.terminal);
        // Without a refresh token these cases expect "Signed out.", and the failure's status is
        // left unchecked.
        if (c.storeRefresh) {
            EXPECT_EQ(failure->status(), c.status);
        }
        EXPECT_EQ(expiredNotices, c.terminal ? 1 : 0);
        EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken).has_value(), !c.terminal);
        // Expected only where it was stored in the first place and the failure was not terminal.
        EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken).has_value(), !c.terminal && c.storeRefresh);
        EXPECT_EQ(Keychain::get(Keychain::Key::ExpiresAt).has_value(), !c.terminal);
        EXPECT_TRUE(apiRequests().isEmpty());
    }
}

// Four calls go out with the stored token and are refused. They share one grant, which is
// rejected, so none of them is repeated: four API requests, one grant, one notice.
TEST_F(TokenRefresh, ARejectedRefreshAfter401SendsNoSecondRequestAndOneNotice)
{
    onApi = [](const RecordedRequest&) { return json(401, ""); };
    onToken = [](const RecordedRequest&) { return json(400, R"({"error":"invalid_grant"})"); };
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < 4; ++i)
        tasks.push_back(client->del(QStringLiteral("/transactions/e%1").arg(i)));
    for (auto& task : tasks)
        EXPECT_TRUE(run(std::move(task)).errorAs<AuthFailure>());
    EXPECT_EQ(apiRequests().size(), 4);
    EXPECT_EQ(grants(), 1);
    EXPECT_EQ(expiredNotices, 1);
    EXPECT_FALSE(Keychain::get(Keychain::Key::RefreshToken));
}

TEST_F(TokenRefresh, Late401sAfterARejectedRefreshAnnounceTheEndOnce)
{
    // The first 401 ends the session; the others come back after that.
    int refused = 0;
    onApi = [&refused](const RecordedRequest&) {
        CannedReply reply = json(401, "");
        // The first refusal returns at once and the others 300 ms later, by which time the
        // rejected grant has ended the session. Those late calls must still end as AuthFailure,
        // but without another grant or notice.
        reply.delayMs = refused++ == 0 ? 0 : 300;
        return reply;
    };
    onToken = [](const RecordedRequest&) { return json(400, R"({"error":"invalid_grant"})"); };
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < 3; ++i)
        tasks.push_back(client->del(QStringLiteral("/transactions/e%1").arg(i)));
    for (auto& task : tasks)
        EXPECT_TRUE(run(std::move(task)).errorAs<AuthFailure>());
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(grants(), 1);
    EXPECT_EQ(expiredNotices, 1);
    EXPECT_FALSE(Keychain::get(Keychain::Key::AccessToken));
}

TEST_F(TokenRefresh, AMalformedGrantReplyPassesTheReadersErrorAndKeepsTokens)
{
    storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), -10);
    // A reply with status 200 but no access_token. The error of the reader passes through as a
    // DecodeError, and since nothing was rejected the old tokens stay and no notice is sent.
    onToken = [](const RecordedRequest&) { return json(200, R"({"token_type":"Bearer","expires_in":300})"); };
    const auto outcome = run(client->get<Json>(QStringLiteral("/users/me")));
    EXPECT_TRUE(outcome.errorAs<DecodeError>());
    EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), QStringLiteral("access-1"));
    EXPECT_EQ(expiredNotices, 0);
}

TEST_F(TokenRefresh, AnUnreachableProviderIsARequestFailure)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    // Only the token address is dead here; the API address is the live server. The failure
    // therefore comes from the grant, at the Request step, and says nothing about whether the
    // refresh token is still valid.
    APIClient offline({ server.baseURL(), QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(port)), QString() });
    storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), -10);
    const auto failure = run(offline.get<Json>(QStringLiteral("/users/me"))).errorAs<AuthFailure>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->step(), AuthFailure::Step::Request);
    EXPECT_FALSE(failure->isTerminal());
    EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken), QStringLiteral("refresh-1"));
}

// A 401 is about the token that request carried. When it arrives after a refresh, the stored token
// is already a newer one, so the call needs only a repeat with that token and not a second grant.
TEST_F(TokenRefresh, StaggeredLate401sOfOneStaleTokenSendOneGrant)
{
    // Six requests go out with the same stale token; their 401s arrive
    // 150 ms apart, the later ones after the first refresh has ended.
    int refused = 0;
    onApi = [&refused](const RecordedRequest& r) {
        if (r.header("Authorization") == "Bearer access-2")
            return json(200, R"("ok")");
        CannedReply reply = json(401, "");
        // The delays are 0, 150, 300, 450, 600 and 750 ms. The counter rises only for refused
        // requests, so the final value of 6 shows that each call was refused once and its repeat
        // was accepted.
        reply.delayMs = 150 * refused++;
        return reply;
    };
    std::vector<QCoro::Task<Outcome<QString>>> requests;
    for (int i = 0; i < 6; ++i)
        requests.push_back(capture(client->get<QString>(QStringLiteral("/groups/my/%1").arg(i))));
    for (auto& request : requests) {
        const auto outcome = test::awaitTask(std::move(request));
        EXPECT_EQ(outcome.value, QStringLiteral("ok"));
    }
    EXPECT_EQ(refused, 6);
    EXPECT_EQ(grants(), 1);
    EXPECT_EQ(Keychain::get(Keychain::Key::RefreshToken), QStringLiteral("refresh-2"));
}
