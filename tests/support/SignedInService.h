/*
 * Builds a session the way a signed-in launch would, with an in-memory keychain and HTTP replies
 * taken from a table. The constructor prepares settings and tokens, fills the table, points the
 * shared API client at the loopback server, then restores the session and waits for its data.
 * After that a test changes `routes` to alter later replies and reads sent(), count() or last() to
 * see what the app asked for.
 */
#pragma once

// A signed-in app session against a canned service on a loopback port: the
// real Session, InvitationsStore and shared APIClient, with routes the test
// sets per "METHOD /path". Feature screens run on it as in the app.

#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/WebAuthSession.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "support/AwaitTask.h"
#include "support/CannedTokens.h"

#include <QDateTime>
#include <QHash>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace pennafor::testing {

inline CannedReply json(int status, const QByteArray& body)
{
    CannedReply r;
    r.status = status;
    r.body = body;
    return r;
}

class SignedInService {
public:
    // Opening always fails, so a sign-in attempt cannot launch a real browser from a test.
    class NoBrowser : public WebAuthSession {
    public:
        bool open(const QUrl&) override { return false; }
    };

    /// Ada (u1) signed in with `role` in "Home" (g1) beside Ben (u2), contributor.
    explicit SignedInService(const QString& role = QStringLiteral("admin"), bool adaCreatedGroup = true)
    {
        // Clearing comes first so no setting of an earlier test carries over; done later it would
        // also wipe the last group id written below. The keychain is swapped before the tokens are
        // stored, so whatever goes through it stays in memory.
        QSettings().clear();
        Keychain::setStore(&keychain);
        pennafor::testing::storeUnexpiredTokens();
        // Spliced into Ada's g1 member entry just before "role". The fragment brings its own
        // trailing comma, so the JSON is valid with it or without it.
        const QByteArray adaAdded = adaCreatedGroup ? QByteArray() : QByteArray(R"("addedByUserId":"u2",)");
        routes = {
            { "GET /users/me", json(200, R"({"id":"u1","email":"ada@example.com","name":"Ada"})") },
            { "GET /groups/my",
                json(200,
                    R"([{"id":"g1","name":"Home","createdOn":"2026-01-05T10:00:00Z"},)"
                    R"({"id":"g2","name":"Trip","createdOn":""}])") },
            { "GET /users/me/terms-accepted", json(200, R"({"isAccepted":true})") },
            { "GET /users/me/initial-setup", json(200, R"({"isCompleted":true})") },
            { "GET /users/u1/preferences", json(200, R"({"baseCurrency":"EUR"})") },
            { "GET /currencies", json(200, R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2}])") },
            { "GET /groups/g1/transactionAccounts",
                json(200,
                    R"([{"id":"a1","name":"Cash","currencyId":"c1"},{"id":"a2","name":"Card","currencyId":"c1"},)"
                    R"({"id":"a3","name":"Old","currencyId":"c1","archived":true}])") },
            { "GET /groups/g1/tags", json(200, R"([{"id":"t1","name":"Food"},{"id":"t2","name":"Travel"}])") },
            { "GET /groups/g1/users",
                json(200,
                    R"([{"id":"m1","userId":"u1","groupId":"g1",)" + adaAdded + R"("role":")" + role.toUtf8()
                        + R"(","addedOn":"x","user":{"id":"u1","name":"Ada","email":"ada@example.com"}},)"
                          R"({"id":"m2","userId":"u2","groupId":"g1","addedByUserId":"u1","role":"contributor",)"
                          R"("addedOn":"x","user":{"id":"u2","name":"Ann","email":"ann@example.com"}}])") },
            { "GET /groups/g2/transactionAccounts", json(200, "[]") },
            { "GET /groups/g2/tags", json(200, "[]") },
            { "GET /groups/g2/users",
                json(200,
                    R"([{"id":"m3","userId":"u1","groupId":"g2","role":"admin","addedOn":"x",)"
                    R"("user":{"id":"u1","name":"Ada","email":"ada@example.com"}}])") },
            { "GET /invitations/pending", json(200, "[]") },
        };
        // The table is looked up at each request, so a route replaced after construction takes
        // effect from the next one. The key must match exactly, as in "GET /users/me"; anything
        // else gets a 404.
        server.setHandler([this](const RecordedRequest& r) {
            const QByteArray key = r.method + ' ' + r.path();
            return routes.value(key, json(404, R"({"error":"not_found","message":"No route"})"));
        });
        APIClient::shared().setEndpoints(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        auth = std::make_unique<AuthService>(&browser);
        invitations = std::make_unique<InvitationsStore>(APIClient::shared());
        session = std::make_unique<Session>(APIClient::shared(), *auth, *invitations);
        // Has to be set before restore() runs. It names g1, the group whose data the wait below
        // expects.
        QSettings().setValue("pennafor2.lastGroupID", "g1");
        test::awaitVoid(session->restore());
        // The counts are those of g1: members m1 and m2, and accounts a1 to a3 with the archived
        // one included. The g2 replies give one member and no accounts, so they cannot satisfy it.
        // On a timeout the failure is recorded and the constructor still finishes.
        if (!test::waitUntil([this] { return session->members().size() == 2 && session->accounts().size() == 3; }))
            ADD_FAILURE() << "the signed-in session's context did not load";
    }

    // Runs before the members are destroyed, so the global keychain pointer never refers to a
    // store that is gone.
    ~SignedInService() { Keychain::setStore(nullptr); }

    // Keys in the order the server recorded them, repeats included. Requests made while the
    // constructor signed in are among them, so a test after a new call should compare with the
    // count from before it.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> keys;
        for (const auto& r : server.requests)
            keys.append(r.method + ' ' + r.path());
        return keys;
    }
    int count(const QByteArray& key) const { return int(sent().count(key)); }
    std::optional<RecordedRequest> last(const QByteArray& key) const
    {
        // Searched from the end, so the newest of several matching requests is returned.
        for (qsizetype i = server.requests.size() - 1; i >= 0; --i) {
            if (server.requests[i].method + ' ' + server.requests[i].path() == key)
                return server.requests[i];
        }
        return std::nullopt;
    }

    // Declaration order matters: members are destroyed in reverse, so the session goes before the
    // invitations and auth service it was built from, and the auth service before its browser.
    MemoryKeychainStore keychain;
    NoBrowser browser;
    LoopbackServer server;
    QHash<QByteArray, CannedReply> routes;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> session;
};

} // namespace pennafor::testing
