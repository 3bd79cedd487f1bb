/*
 * Drives the signed-in session from start to sign-out against a loopback HTTP server. Restoring
 * reads the identity, the groups, the terms, the setup state, the preferences and the currencies
 * in that order, picks an active group and then loads that group's tags, accounts and members. The
 * tests change single routes to see how failures, group switches, overlapping loads, queued
 * preference saves and repeated tag creation turn out. Since much of this goes on after a call
 * returns, they wait for a visible sign, such as a loaded member or a counted request, before
 * checking. Settings and keychain are global and are reset for each test.
 */
#include "core/session/Session.h"
#include "core/AppNotices.h"
#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/session/InvitationsStore.h"
#include "core/session/SessionTestSupport.h"
#include "support/CannedTokens.h"
#include "support/FakeWebAuth.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSettings>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace pennafor;
using pennafor::testing::CannedReply;
using pennafor::testing::FakeWebAuth;
using pennafor::testing::LoopbackServer;
using pennafor::testing::NoBrowser;
using pennafor::testing::RecordedRequest;
using pennafor::testing::reply;
using pennafor::testing::waitUntil;

namespace {

// Runs a task to its end on the event loop and drops its result. A timeout is recorded as a
// failure, but the assertion leaves just this helper, so the calling test carries on.
template <class T>
void run(QCoro::Task<T> task)
{
    bool finished = false;
    task.then([&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
}

// The id u1 is also part of the preferences route and of the member record in g1, so the three
// must change together.
const QByteArray kUser = R"({"id":"u1","email":"ada@example.com","name":"Ada"})";
// The order matters: g1 comes first, and it is the group chosen when no valid one is remembered.
const QByteArray kGroups = R"([{"id":"g1","name":"Home","createdOn":"2026-01-01T00:00:00Z"},)"
                           R"({"id":"g2","name":"Trip","createdOn":"2026-02-01T00:00:00Z"}])";
const QByteArray kPrefs = R"({"baseCurrency":"EUR","measurementSystem":"uk"})";

/// Signs in at the test's own identity provider while it stands.
struct IssuerHere {
    explicit IssuerHere(const QUrl& issuer) { Config::overrideForTesting(std::nullopt, issuer); }
    // The override is global, so it is lifted here; otherwise later tests would go on using this
    // provider's address.
    ~IssuerHere() { Config::overrideForTesting(std::nullopt, std::nullopt); }
};

/// A sign-in at the test's provider, which hands out fresh tokens, through a
/// browser that opens: the test hands the sign-in back its own state.
struct ProviderSignIn {
    ProviderSignIn(const LoopbackServer& server, QHash<QByteArray, CannedReply>& routes)
        : issuer(server.baseURL().resolved(QUrl("/realms/test")))
    {
        // The token route is added to the fixture's own table, which the running server reads at
        // each request. It must sit below the issuer's path, /realms/test, because the sign-in
        // service looks for it there.
        routes.insert("POST /realms/test/protocol/openid-connect/token",
            reply(200, R"({"access_token":"fresh","refresh_token":"r2","token_type":"Bearer","expires_in":300})"));
    }
    /// The provider's page, once it is open, answers with the sent state.
    bool answer()
    {
        return waitUntil([&] { return !browser.opened.isEmpty(); })
            && auth.handleCallback(
                QUrl(QStringLiteral("pennafor2://auth/callback?code=c&state=") + browser.sentState()));
    }

    // Declared before the sign-in service, so the override is in place when that is built and
    // lasts until it is gone.
    const IssuerHere issuer;
    FakeWebAuth browser;
    AuthService auth { &browser };
};

/// A service that answers the identity and group-context reads, with any
/// route overridable per test.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings outlive a test. A group remembered by the one before would otherwise change
        // which group this one picks.
        QSettings().clear();
        Keychain::setStore(&keychain);
        pennafor::testing::storeUnexpiredTokens();
        // The whole table is assigned anew, so running SetUp again in the middle of a test also
        // removes the routes that test had changed.
        routes = {
            { "GET /users/me", reply(200, kUser) },
            { "GET /groups/my", reply(200, kGroups) },
            { "GET /users/me/terms-accepted", reply(200, R"({"isAccepted":false})") },
            { "GET /users/me/initial-setup", reply(200, R"({"isCompleted":true})") },
            { "GET /users/u1/preferences", reply(200, kPrefs) },
            { "PUT /users/u1/preferences", reply(204, "") },
            { "GET /currencies", reply(200, R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2}])") },
            { "GET /groups/g1/transactionAccounts", reply(200, R"([{"id":"a1","currencyId":"c1"}])") },
            { "GET /groups/g1/tags", reply(200, R"([{"id":"t1","name":"Food"}])") },
            { "GET /groups/g1/users",
                reply(200,
                    R"([{"id":"m1","userId":"u1","groupId":"g1","role":"admin",)"
                    R"("addedOn":"x","user":{"id":"u1","name":"Ada"}}])") },
            { "GET /groups/g2/transactionAccounts", reply(200, "[]") },
            { "GET /groups/g2/tags", reply(200, "[]") },
            { "GET /groups/g2/users", reply(200, "[]") },
            { "GET /invitations/pending", reply(200, "[]") },
            { "POST /token", reply(200, R"({"access_token":"again","token_type":"Bearer","expires_in":300})") },
        };
        server.setHandler([this](const RecordedRequest& r) {
            const QByteArray key = r.method + ' ' + r.path();
            // Lets a test fail the next few saves without touching the routes: each PUT uses up
            // one failure and gets a 500, and after that the normal reply applies.
            if (r.method == "PUT" && failingPuts > 0) {
                --failingPuts;
                return reply(500, R"({"error":"x","message":"Save failed"})");
            }
            return routes.value(key, reply(404, R"({"error":"not_found","message":"No route"})"));
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        auth = std::make_unique<AuthService>(&browser);
        invitations = std::make_unique<InvitationsStore>(*api);
        session = std::make_unique<Session>(*api, *auth, *invitations);
    }

    void TearDown() override { Keychain::setStore(nullptr); }

    // Requests in order of arrival, as "METHOD /path", the same form the route table uses for its
    // keys. Tests use it for order as well as for counts.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> keys;
        for (const auto& r : server.requests)
            keys.append(r.method + ' ' + r.path());
        return keys;
    }

    MemoryKeychainStore keychain;
    NoBrowser browser;
    int failingPuts = 0;
    LoopbackServer server;
    QHash<QByteArray, CannedReply> routes;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> session;
};

} // namespace

TEST_F(SessionTest, RestoreWithoutRefreshTokenSendsNothing)
{
    // SetUp has stored unexpired tokens, so they have to be removed to get the state of a user who
    // never signed in.
    Keychain::clearAll();
    run(session->restore());
    EXPECT_EQ(session->state(), Session::State::SignedOut);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(SessionTest, RestoreLoadsIdentityInOrderAndPicksTheRememberedGroup)
{
    QSettings().setValue("pennafor2.lastGroupID", "g2");
    run(session->restore());
    EXPECT_EQ(session->state(), Session::State::SignedIn);
    ASSERT_GE(server.requests.size(), 6);
    // Just the first six are compared, because the requests for the active group's context follow
    // them and belong to a later step.
    EXPECT_EQ(sent().mid(0, 6),
        (QList<QByteArray> { "GET /users/me", "GET /groups/my", "GET /users/me/terms-accepted",
            "GET /users/me/initial-setup", "GET /users/u1/preferences", "GET /currencies" }));
    // The remembered g2 wins over g1, although g1 is first in the list.
    EXPECT_EQ(session->activeGroupID(), "g2");
    EXPECT_FALSE(session->termsAccepted());
    EXPECT_EQ(session->measurementSystemRaw(), "uk");
    // The group's context is still loading when restore has ended, so its requests have to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return sent().contains("GET /groups/g2/users"); }));
}

TEST_F(SessionTest, ForgottenGroupFallsBackToTheFirstAndIsRemembered)
{
    // This id is not among the groups the service returns, as if the user had left the group since
    // the last run.
    QSettings().setValue("pennafor2.lastGroupID", "gone");
    run(session->restore());
    EXPECT_EQ(session->activeGroupID(), "g1");
    EXPECT_EQ(QSettings().value("pennafor2.lastGroupID").toString(), "g1");
    // Loaded members are taken as the sign that the group's context is in; accounts and currencies
    // are read straight after.
    ASSERT_TRUE(waitUntil([&] { return !session->members().isEmpty(); }));
    EXPECT_EQ(session->accounts().size(), 1);
    // An account leads to its currency through currencyId: a1 points to c1, which is EUR with two
    // decimal digits.
    EXPECT_EQ(session->currencyDecimals(QString("a1")), 2);
    EXPECT_EQ(session->currencyCode(QString("a1")), "EUR");
    EXPECT_EQ(session->memberName("u1"), "Ada");
    EXPECT_EQ(session->memberName("nobody"), "—");
    EXPECT_TRUE(session->canEdit());
}

TEST_F(SessionTest, IdentityFailuresAreClassified)
{
    struct Case {
        QByteArray route;
        int status;
        Session::State state;
        bool errorShown;
        bool keychainCleared;
    };
    // Failures weigh differently. A 401 on the user signs out and clears the stored tokens. A 500
    // on the groups keeps the user signed in and shows an error. A 500 on the terms shows nothing,
    // and the terms then count as accepted.
    const QList<Case> cases = {
        { "GET /users/me", 401, Session::State::SignedOut, false, true },
        { "GET /groups/my", 500, Session::State::SignedIn, true, false },
        { "GET /users/me/terms-accepted", 500, Session::State::SignedIn, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route.toStdString());
        TearDown();
        SetUp();
        routes[c.route] = reply(c.status, R"({"error":"x","message":"It broke"})");
        run(session->restore());
        EXPECT_EQ(session->state(), c.state);
        EXPECT_EQ(session->identityLoadError().has_value(), c.errorShown);
        EXPECT_EQ(!Keychain::get(Keychain::Key::RefreshToken).has_value(), c.keychainCleared);
        if (c.route == "GET /users/me/terms-accepted") {
            EXPECT_TRUE(session->termsAccepted());
            // The currencies are read after the terms, so this request shows that loading went on
            // past the failure.
            EXPECT_TRUE(sent().contains("GET /currencies"));
        }
    }
}

TEST_F(SessionTest, ActiveGroupWriteOfTheSameValueDoesNothing)
{
    run(session->restore());
    ASSERT_TRUE(waitUntil([&] { return !session->members().isEmpty(); }));
    const auto before = server.requests.size();
    session->setActiveGroupID(QString("g1"));
    // Gives a request that was wrongly queued the chance to go out before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests.size(), before);
}

TEST_F(SessionTest, StaleGroupContextIsDropped)
{
    run(session->restore());
    ASSERT_TRUE(waitUntil([&] { return !session->members().isEmpty(); }));
    // Switching to g2 and straight back: g2's replies must not land in g1's context.
    routes["GET /groups/g2/tags"] = reply(200, R"([{"id":"t9","name":"Wrong group"}])");
    session->setActiveGroupID(QString("g2"));
    session->setActiveGroupID(QString("g1"));
    // The first read of g1's members came from the restore and the second from switching back, so
    // a count of two means the new load has got that far.
    ASSERT_TRUE(waitUntil([&] { return sent().count("GET /groups/g1/users") == 2; }));
    // A late reply for g2 could still arrive, so events are handled for another 200 ms before the
    // tags are checked.
    QDeadlineTimer settle(200);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(session->tags().size(), 1);
    EXPECT_EQ(session->tags().first().id, "t1");
}

// Reloads of the group context asked for while one runs share a single next
// one: at most two go out, and a caller resumes only once a load that began
// after its call has ended.
TEST_F(SessionTest, ContextReloadsAskedForWhileOneRunsShareOneNextLoad)
{
    // In the first case, call one starts load 1 and the nine others share load 2, giving two reads
    // of g1. In the second, the switch follows the first call, so the load of g1 already out is
    // followed by a single load of g2 that serves the three later calls.
    const struct {
        const char* name;
        bool switchGroup; ///< to g2 right after the first call
        int calls;
        int g1Loads;
        int g2Loads;
        const char* laterCallersSee; ///< the first tag as every caller but the first resumes
    } cases[] = {
        { "ten calls at once", false, 10, 2, 0, "g1-2" },
        { "a group switch while a load runs", true, 4, 1, 1, "g2-1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        run(session->restore());
        ASSERT_TRUE(waitUntil([&] { return !session->members().isEmpty(); }));
        // From here each tags reply names its group and how many loads of it went out.
        QHash<QByteArray, int> loads;
        // Captures variables of this loop pass by reference, so it must be taken off the server
        // again before the pass ends.
        server.setHandler([&](const RecordedRequest& r) {
            const QByteArray key = r.method + ' ' + r.path();
            for (const QByteArray& group : { QByteArray("g1"), QByteArray("g2") }) {
                if (key == "GET /groups/" + group + "/tags") {
                    // The counter goes up before it is used, so the first read of g1 gets a tag
                    // with the id g1-1 and the second g1-2. The id of a stored tag thus tells
                    // which load it came from.
                    const QByteArray id = group + '-' + QByteArray::number(++loads[group]);
                    return reply(200, R"([{"id":")" + id + R"(","name":"Tag"}])");
                }
            }
            return routes.value(key, reply(404, R"({"error":"not_found","message":"No route"})"));
        });
        QStringList stored;
        // Records the first tag at every change, so that even a short-lived wrong value is
        // noticed, not just the final one.
        const auto storing = QObject::connect(session.get(), &Session::tagsChanged, session.get(),
            [&] { stored << (session->tags().isEmpty() ? QString() : session->tags().first().id); });

        int finished = 0;
        QStringList seen;
        for (int i = 0; i < c.calls; ++i) {
            session->loadGroupContext().then([&] {
                ++finished;
                seen << (session->tags().isEmpty() ? QString() : session->tags().first().id);
            });
            // Switching after the first call leaves that call's load running for g1 while the
            // remaining calls ask for g2.
            if (i == 0 && c.switchGroup)
                session->setActiveGroupID(QString("g2"));
        }
        ASSERT_TRUE(waitUntil([&] { return finished == c.calls; }));
        // Nothing more goes out afterwards.
        test::pause(200);
        EXPECT_EQ(loads.value("g1"), c.g1Loads);
        EXPECT_EQ(loads.value("g2"), c.g2Loads);
        ASSERT_EQ(seen.size(), c.calls);
        // Starts at 1 because the first caller is served by the load it started, which may be
        // older than what the others must see.
        for (int i = 1; i < c.calls; ++i)
            EXPECT_EQ(seen[i], c.laterCallersSee) << "caller " << i;
        // The old group's reply never reached the context.
        if (c.switchGroup) {
            EXPECT_FALSE(stored.contains("g1-1")) << stored.join(u',').toStdString();
        }
        // The recording list ends with this loop pass while the session lives on until the next
        // SetUp, so the connection must not outlast it.
        QObject::disconnect(storing);
        server.setHandler({});
    }
}

TEST_F(SessionTest, PreferenceSavesGoInOrderEachWithEarlierChanges)
{
    run(session->restore());
    session->savePreferences([](UserPreferencesDTO& p) { p.baseCurrency = QString("USD"); });
    session->savePreferences([](UserPreferencesDTO& p) { p.measurementSystem = QString("us"); });
    // Both changes show at once, before either save has been answered.
    EXPECT_EQ(session->preferences()->baseCurrency, "USD");
    EXPECT_EQ(session->measurementSystemRaw(), "us");
    ASSERT_TRUE(waitUntil([&] { return !session->hasPendingPreferenceSaves(); }));
    // The same path also carries the GET made during the restore, hence the filter on the method.
    const auto puts = server.to("/users/u1/preferences");
    QList<QByteArray> bodies;
    for (const auto& r : puts)
        if (r.method == "PUT")
            bodies.append(r.body);
    ASSERT_EQ(bodies.size(), 2);
    // The first save still says "uk": a change made after it was queued does not slip into its
    // body. The second save carries both changes.
    EXPECT_TRUE(bodies[0].contains("\"USD\"") && bodies[0].contains("\"uk\""));
    EXPECT_TRUE(bodies[1].contains("\"USD\"") && bodies[1].contains("\"us\""));
}

TEST_F(SessionTest, FailedSaveRebasesQueuedChangesOnTheServerRecord)
{
    run(session->restore());
    // One failure covers the first save; the PUT for the queued change then goes through.
    failingPuts = 1;
    session->savePreferences([](UserPreferencesDTO& p) { p.baseCurrency = QString("USD"); });
    // The server now holds another base currency; the queued change must be
    // applied on top of it, not of the failed record.
    routes["GET /users/u1/preferences"] = reply(200, R"({"baseCurrency":"CHF","measurementSystem":"metric"})");
    session->savePreferences([](UserPreferencesDTO& p) { p.measurementSystem = QString("us"); });
    ASSERT_TRUE(waitUntil([&] { return !session->hasPendingPreferenceSaves(); }));
    EXPECT_EQ(session->authError(), "Save failed");
    // USD is lost along with its failed save. The re-read record brings CHF, and the queued change
    // to "us" is put on top of it.
    EXPECT_EQ(session->preferences()->baseCurrency, "CHF");
    EXPECT_EQ(session->preferences()->measurementSystem, "us");
    // What the screen shows is what the last save stored.
    const auto lastPut = server.to("/users/u1/preferences").last();
    ASSERT_EQ(lastPut.method, "PUT");
    // Both sides go through the same JSON conversion, so key order or spacing in the sent body
    // cannot cause a false difference.
    EXPECT_EQ(
        UserPreferencesDTO::fromJson(parseJson(lastPut.body.toStdString())).toJson(), session->preferences()->toJson());
}

TEST_F(SessionTest, ConversionNeedsRates)
{
    run(session->restore());
    // The preferences make EUR the base currency, so no rate is needed and the amount comes back
    // unchanged.
    EXPECT_EQ(session->toBase(100, QString("EUR")), 100.0); // the base itself
    EXPECT_FALSE(session->toBase(100, std::nullopt));
    EXPECT_FALSE(session->toBase(100, QString("USD"))); // no rates yet
    EXPECT_FALSE(session->convert(100, "USD", "EUR"));
    routes["GET /currencies/currentRates"] = reply(200,
        R"({"fetchedOn":"x","rates":[{"currencyCode":"USD","rateToUsd":1},{"currencyCode":"EUR","rateToUsd":0.5},)"
        R"({"currencyCode":"ZZZ","rateToUsd":0}]})");
    run(session->loadRates());
    // An amount is divided by the rate of its own currency and multiplied by that of the target.
    // 100 USD is 100 / 1 * 0.5 = 50 EUR, and 10 EUR is 10 / 0.5 * 1 = 20 USD.
    EXPECT_EQ(session->toBase(100, QString("USD")), 50.0);
    EXPECT_EQ(session->convert(10, "EUR", "USD"), 20.0);
    // A rate of 0 counts as no rate, because dividing by it would give no usable amount. A
    // currency that is not in the list is treated alike.
    EXPECT_FALSE(session->toBase(100, QString("ZZZ")));
    EXPECT_FALSE(session->convert(100, "USD", "XXX"));
    const auto before = server.requests.size();
    run(session->loadRates());
    // Rates already held are not requested again.
    EXPECT_EQ(server.requests.size(), before);
}

TEST_F(SessionTest, CurrenciesLoadOnlyWhenNoneAreHeldAndNoneAreOnTheirWay)
{
    const auto currencyReads = [this] { return sent().count("GET /currencies"); };
    routes["GET /currencies"] = reply(500, R"({"message":"Try again later."})");
    // The failed read still ends the task and leaves the list empty, which is what allows the next
    // call to try again.
    run(session->loadCurrenciesIfNone());
    EXPECT_TRUE(session->currencies().isEmpty());
    EXPECT_EQ(currencyReads(), 1);

    // Still none: read again, and a second call meeting that read sends nothing.
    routes["GET /currencies"] = reply(200, R"([{"id":"c1","code":"EUR","description":"Euro"}])");
    // The first call is left running while the second runs to its end, so the two overlap. The
    // total of two reads includes the failed one above.
    auto first = session->loadCurrenciesIfNone();
    run(session->loadCurrenciesIfNone());
    run(std::move(first));
    EXPECT_EQ(session->currencies().size(), 1);
    EXPECT_EQ(currencyReads(), 2);

    run(session->loadCurrenciesIfNone());
    EXPECT_EQ(currencyReads(), 2);
}

TEST_F(SessionTest, SignOutEndsTheProviderSessionClearsAndResets)
{
    QSettings().setValue("pennafor2.lastGroupID", "g1");
    run(session->restore());
    // The fields are cleared while the session says it is resetting; the state
    // change that ends it comes after.
    QList<bool> resettingWhenCleared, resettingWhenSignedOut;
    QObject::connect(
        session.get(), &Session::groupsChanged, session.get(), [&] { resettingWhenCleared << session->isResetting(); });
    QObject::connect(session.get(), &Session::stateChanged, session.get(),
        [&] { resettingWhenSignedOut << session->isResetting(); });
    run(session->signOut());
    // A listener to the change of groups can tell clearing from an ordinary change by isResetting.
    // By the time the state changes the flag is already down. Each signal is expected once.
    EXPECT_EQ(resettingWhenCleared, QList<bool> { true });
    EXPECT_EQ(resettingWhenSignedOut, QList<bool> { false });
    EXPECT_EQ(session->state(), Session::State::SignedOut);
    EXPECT_FALSE(Keychain::get(Keychain::Key::RefreshToken));
    // The remembered group goes too, so the next user does not start from the previous user's
    // choice.
    EXPECT_FALSE(QSettings().contains("pennafor2.lastGroupID"));
    // Back to the default of true, although the service had said the terms were not accepted.
    EXPECT_TRUE(session->termsAccepted());
    EXPECT_FALSE(session->user());
    EXPECT_FALSE(session->currencies().isEmpty()); // kept across sign-out
}

TEST_F(SessionTest, SignInStoresTheExpiryAsTheShortestPlainDecimal)
{
    ProviderSignIn provider(server, routes);
    // A second session is built on the provider's sign-in service, because the fixture's own
    // service has a browser that does not open a page.
    Session signingIn(*api, provider.auth, *invitations);
    // A sign-in at a whole second: the expiry keeps its ".0" and shows no exponent.
    api->setClock([] { return 1759999700.0; });
    // The sign-in waits for the provider's page, so the page must be answered before the task is
    // run to its end. The other way round would end in a timeout.
    auto task = signingIn.signIn(std::nullopt);
    ASSERT_TRUE(provider.answer());
    run(std::move(task));
    EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), QStringLiteral("fresh"));
    // The fixed clock says 1759999700 and the token lasts 300 seconds, which gives 1760000000.0. A
    // round number like this is where a short number format might switch to an exponent.
    EXPECT_EQ(Keychain::get(Keychain::Key::ExpiresAt), QStringLiteral("1760000000.0"));
}

// The session can go while a request of its sign-in or of a tag's create is
// out (in tests; the app keeps it for its whole run). The work after the
// answer reaches the service's client without reading the session, and ends.
TEST_F(SessionTest, AnAnswerThatComesAfterTheSessionWentReadsNothingOfIt)
{
    // A sign-in: the session goes while the provider's page is open.
    {
        ProviderSignIn provider(server, routes);
        auto signingIn = std::make_unique<Session>(*api, provider.auth, *invitations);
        auto task = signingIn->signIn(std::nullopt);
        // The page has to be open before the session goes; otherwise the sign-in would not yet be
        // waiting for its answer.
        ASSERT_TRUE(waitUntil([&] { return !provider.browser.opened.isEmpty(); }));
        signingIn.reset();
        ASSERT_TRUE(provider.answer());
        test::awaitVoid(std::move(task));
        // The token is stored even though the session that asked for it is gone.
        EXPECT_EQ(Keychain::get(Keychain::Key::AccessToken), QStringLiteral("fresh"));
    }
    // A tag's create tried again: the session goes while the service decides
    // whether the first try was stored.
    {
        run(session->restore());
        routes["POST /groups/g1/tags"] = reply(500, R"({"error":"x","message":"Lost"})");
        // This failure is needed first: it makes the next create of the same name a second try
        // under the same id, and it is for such a try that a 409 leads to a PUT.
        EXPECT_FALSE(test::awaitTask(session->quickCreateTag("Coffee", TagKind::Shop)));
        const auto hold = std::make_shared<pennafor::testing::ReplyHold>();
        CannedReply exists = reply(409, R"({"error":"conflict","message":"A record with this id already exists."})");
        exists.hold = hold;
        routes["POST /groups/g1/tags"] = exists;
        routes["PUT /groups/g1/tags"] = reply(204, "");
        auto task = session->quickCreateTag("Coffee", TagKind::Shop);
        // Two POSTs mean the second try has reached the server, where its reply is held. Just then
        // is the session destroyed.
        ASSERT_TRUE(waitUntil([&] { return sent().count("POST /groups/g1/tags") == 2; }));
        session.reset();
        hold->release();
        // Without a session the caller gets no id, although the work on the service side is
        // finished.
        EXPECT_FALSE(test::awaitTask(std::move(task)));
        // The try's kind is still written over the stored tag.
        EXPECT_EQ(sent().count("PUT /groups/g1/tags"), 1);
    }
}

TEST_F(SessionTest, SessionExpiredNoticeResets)
{
    run(session->restore());
    AppNotices::instance().postSessionExpired();
    // Checked straight after the notice, without running the event loop, so the session must react
    // within the call itself.
    EXPECT_EQ(session->state(), Session::State::SignedOut);
    EXPECT_TRUE(session->groups().isEmpty());
}

TEST_F(SessionTest, NeedsSetupRules)
{
    run(session->restore());
    EXPECT_FALSE(session->needsSetup());
    // Progress that is partly done calls for setup again, although the restore had found it
    // completed.
    session->setSetupProgress(InitialSetupProgressDTO { true, false, false });
    EXPECT_TRUE(session->needsSetup());
    // The finished flag outweighs the unfinished progress set above.
    session->setSetupFinished(true);
    EXPECT_FALSE(session->needsSetup());
}

TEST_F(SessionTest, AcceptTermsFailureShowsTheError)
{
    run(session->restore());
    routes["POST /users/me/accept-terms"] = reply(500, R"({"error":"x","message":"Try later"})");
    run(session->acceptTerms());
    // A failed call must not count as consent, so the flag keeps the value the service gave during
    // the restore.
    EXPECT_FALSE(session->termsAccepted());
    EXPECT_EQ(session->authError(), "Try later");
    routes["POST /users/me/accept-terms"] = reply(204, "");
    run(session->acceptTerms());
    EXPECT_TRUE(session->termsAccepted());
    // The request carries an empty JSON object instead of no body at all.
    ASSERT_EQ(server.to("/users/me/accept-terms").last().body, "{}");
}

TEST_F(SessionTest, QuickCreateTagSendsALowerCaseIdAndReloads)
{
    run(session->restore());
    routes["POST /groups/g1/tags"] = reply(200, R"("new-id")");
    std::optional<QString> id;
    bool done = false;
    session->quickCreateTag("Coffee", TagKind::Shop).then([&](std::optional<QString> v) {
        id = v;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, id->toLower());
    QByteArray body;
    // The same path is read with GET when the group's context loads, so just the POST's body is
    // picked out.
    for (const auto& r : server.to("/groups/g1/tags"))
        if (r.method == "POST")
            body = r.body;
    EXPECT_TRUE(body.contains("\"kind\":\"shop\""));
    // The id is made on this side and sent along; the returned id must be the one in the body, not
    // the "new-id" of the reply.
    EXPECT_TRUE(body.contains(id->toUtf8()));
}

TEST_F(SessionTest, QuickCreateTagReadsTheNewIdAsAJsonString)
{
    run(session->restore());
    const struct {
        int status;
        QByteArray body;
        bool created;
    } cases[] = {
        { 200, R"("new-id")", true },
        { 201, R"("")", true },
        { 204, "", false },
        { 200, "new-id", false },
        { 200, "42", false },
        { 200, R"({"id":"new-id"})", false },
    };
    for (const auto& c : cases) {
        routes["POST /groups/g1/tags"] = reply(c.status, c.body);
        // An error left by the row before would spoil the check further down, which expects one
        // just when this row fails.
        session->clearAuthError();
        std::optional<QString> id;
        bool done = false;
        // The body is made part of the name so that each row creates a different tag. With one
        // name for all, a row after a failure would be a second try under the earlier id.
        session->quickCreateTag(QStringLiteral("Coffee ") + QString::fromUtf8(c.body), TagKind::Shop)
            .then([&](std::optional<QString> v) {
                id = v;
                done = true;
            });
        ASSERT_TRUE(waitUntil([&] { return done; })) << c.body.toStdString();
        EXPECT_EQ(id.has_value(), c.created) << c.body.toStdString();
        // The id is the one made here, whatever the service named.
        if (id) {
            EXPECT_NE(*id, "new-id");
        }
        EXPECT_EQ(session->authError().has_value(), !c.created) << c.body.toStdString();
        // The context is read again only after a create.
        const QList<QByteArray> keys = sent();
        // Looks at the requests from the last POST onwards, so context reads from the restore or
        // from earlier rows are not counted.
        const QList<QByteArray> after = keys.mid(keys.lastIndexOf("POST /groups/g1/tags"));
        EXPECT_EQ(after.count("GET /groups/g1/tags"), c.created ? 1 : 0) << c.body.toStdString();
    }
}

TEST_F(SessionTest, AFailedQuickCreateIsTriedAgainUnderItsIdInItsGroup)
{
    run(session->restore());
    auto create = [&](const QString& name) {
        std::optional<QString> id;
        bool done = false;
        session->quickCreateTag(name, TagKind::Shop).then([&](std::optional<QString> v) {
            id = v;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return id;
    };
    // Searches backwards for the newest request with this key and parses its body. A key that was
    // not requested gives a null JSON value.
    auto lastBody = [&](const QByteArray& key) {
        for (qsizetype i = server.requests.size() - 1; i >= 0; --i) {
            const RecordedRequest& r = server.requests[i];
            if (r.method + ' ' + r.path() == key)
                return nlohmann::json::parse(r.body.toStdString());
        }
        return nlohmann::json();
    };
    const CannedReply lost = reply(500, R"({"error":"x","message":"Lost"})");
    const CannedReply exists = reply(409, R"({"error":"conflict","message":"A record with this id already exists."})");

    routes["POST /groups/g1/tags"] = lost;
    EXPECT_FALSE(create("Coffee"));
    // This id is the reference for the rest of the test: later tries are told apart by whether
    // they send it again.
    const std::string first = lastBody("POST /groups/g1/tags")["id"];

    // Another name, or the same name in another group, is another tag.
    EXPECT_FALSE(create("Tea"));
    // A failed try is remembered by name and group, so "Tea" in g1 and "Coffee" in g2 each get an
    // id of their own.
    EXPECT_NE(lastBody("POST /groups/g1/tags")["id"], first);
    session->setActiveGroupID(QStringLiteral("g2"));
    routes["POST /groups/g2/tags"] = lost;
    EXPECT_FALSE(create("Coffee"));
    EXPECT_NE(lastBody("POST /groups/g2/tags")["id"], first);
    session->setActiveGroupID(QStringLiteral("g1"));

    // The first try was stored after all: the service says so, and this try's kind is written over it.
    routes["POST /groups/g1/tags"] = exists;
    routes["PUT /groups/g1/tags"] = reply(204, "");
    // The second try for "Coffee" in g1. It sends the remembered id, so the 409 can be read as
    // "the first try did arrive", and the create succeeds.
    const std::optional<QString> id = create("Coffee");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->toStdString(), first);
    EXPECT_EQ(lastBody("POST /groups/g1/tags")["id"], first);
    const nlohmann::json changed = lastBody("PUT /groups/g1/tags");
    EXPECT_EQ(changed["id"], first);
    EXPECT_EQ(changed["name"], "Coffee");
    EXPECT_EQ(changed["kind"], "shop");

    // Saved: a later create of that name is a new tag, and its 409 is the service's answer.
    const qsizetype puts = sent().count("PUT /groups/g1/tags");
    // Success has ended the memory of the first try. The name now gets a new id, and the same 409
    // is an ordinary failure: its message is shown and no PUT follows.
    EXPECT_FALSE(create("Coffee"));
    EXPECT_NE(lastBody("POST /groups/g1/tags")["id"], first);
    EXPECT_EQ(session->authError(), "A record with this id already exists.");
    EXPECT_EQ(sent().count("PUT /groups/g1/tags"), puts);
}

TEST_F(SessionTest, ContextAndPreferenceFailuresShowAndLogNoBodyText)
{
    // Static because Qt's message handler is a plain function pointer: a lambda with captures
    // would not convert to one. It is cleared below, as it would keep its lines if the test ran
    // again in the same process.
    static QStringList lines;
    lines.clear();
    const auto previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines.append(text); });
    // Three ways for a reply to be unreadable: cut off inside a text, a number too large for a
    // double, and extra text after a complete list. Each carries a marker that must not turn up in
    // a message or in the log.
    routes["GET /groups/g1/tags"] = reply(200, R"([{"id":"t1","name":"SECRET-TAG)");
    routes["GET /groups/g1/transactionAccounts"] = reply(200, R"([{"id":"a1","balance":1e400}])");
    routes["GET /groups/g1/users"] = reply(200, R"([{"id":"m1"}] SECRET-TAIL)");
    run(session->restore());
    // The line about the members is the sign to go on; the log is then checked as a whole at the
    // end.
    ASSERT_TRUE(waitUntil([&] { return lines.join('\n').contains("members failed"); }));
    ASSERT_TRUE(session->tagsLoadError());
    EXPECT_FALSE(session->tagsLoadError()->contains("SECRET"));

    // A failed save re-reads the preferences; that reply is cut inside a text.
    failingPuts = 1;
    routes["GET /users/u1/preferences"] = reply(200, R"({"baseCurrency":"SECRET-CURRENCY)");
    session->savePreferences([](UserPreferencesDTO& p) { p.baseCurrency = QString("USD"); });
    ASSERT_TRUE(waitUntil([&] { return !session->hasPendingPreferenceSaves(); }));
    // Puts the earlier handler back once the lines are collected, so later tests log as usual.
    qInstallMessageHandler(previous);

    const QString log = lines.join('\n');
    // Makes sure the second failure really was logged. Without this line, an empty log would pass
    // the checks below.
    EXPECT_TRUE(log.contains("re-reading after a failed save failed too")) << log.toStdString();
    EXPECT_FALSE(log.contains("SECRET")) << log.toStdString();
    EXPECT_FALSE(log.contains("1e400")) << log.toStdString();
    ASSERT_TRUE(session->authError());
    EXPECT_FALSE(session->authError()->contains("SECRET"));
}

TEST_F(SessionTest, TagNamesSortByTheCodePointsOfTheComposedNames)
{
    // A fullwidth letter comes before an emoji by code point, after it by
    // UTF-16 unit; a decomposed "É" sorts as the composed one.
    routes["GET /groups/g1/tags"] = reply(200,
        R"([{"id":"t1","name":"😀 Fun"},{"id":"t2","name":"Ａ Wide"},{"id":"t3","name":"apple"},)"
        R"({"id":"t4","name":"Zoo"},{"id":"t5","name":"E\u0301clair"}])");
    run(session->restore());
    ASSERT_TRUE(waitUntil([&] { return session->tags().size() == 5; }));
    // The composed names start with Z (U+005A), a (U+0061), É (U+00C9), fullwidth A (U+FF21) and
    // the emoji (U+1F600), which gives this order. Left decomposed, the É would begin with a plain
    // E and come first. Composing serves just the comparison, since the name is returned as it was
    // sent. The unknown id is skipped, so six ids give five names.
    EXPECT_EQ(session->tagNames({ "t1", "t2", "t3", "t4", "t5", "unknown" }),
        (QStringList {
            "Zoo", "apple", QStringLiteral("E\u0301clair"), QStringLiteral("Ａ Wide"), QStringLiteral("😀 Fun") }));
}
