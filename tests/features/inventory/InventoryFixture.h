/*
 * Builds the JSON that a small service would send, starts that service on a loopback server, and
 * signs a session in against it. SetUp wires the parts from the bottom up, restores the session
 * and returns once the group's accounts, tags and role have arrived. The server's handler reads
 * the lists when a request comes in, so a test changes accounts, tags or members first and then
 * calls reload() to bring the session up to date. The request log is cleared at the end of SetUp
 * and of reload(), so the counting helpers see just what the test itself caused.
 */
#pragma once

// A signed-in session over a loopback service whose group data each test
// sets, recording every request the screens send.

#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "core/session/SessionTestSupport.h"
#include "support/AwaitTask.h"
#include "support/CannedTokens.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace pennafor::testing {

inline QByteArray account(const QString& id, const QString& name, bool archived = false,
    const QString& creator = QStringLiteral("u1"), double balance = 0, const QString& currency = QStringLiteral("c1"))
{
    // The first arg() fills %1 to %5 in one pass, and the second puts the balance into %6, the one
    // marker left. The balance is written with six significant digits, so 3180.2 stays as it is
    // while -123456789.12 goes out as -1.23457e+08. Texts are not escaped, so they must hold no
    // quote or backslash.
    return QStringLiteral(R"({"id":"%1","groupId":"g1","currencyId":"%5","name":"%2","description":"",)"
                          R"("createdOn":"2026-01-02T10:00:00Z","createdByUserId":"%4","lifetimeBalance":%6,)"
                          R"("archived":%3})")
        .arg(id, name, archived ? QStringLiteral("true") : QStringLiteral("false"), creator, currency)
        .arg(balance)
        .toUtf8();
}

inline QByteArray tag(
    const QString& id, const QString& name, const QString& creator = QStringLiteral("u1"), const QString& iconJson = {})
{
    // iconJson goes in raw right after the creator, so it must start with its own comma: passing
    // ,"icon":"fuel" gives "createdByUserId":"u1","icon":"fuel","kind":"category". Left empty, it
    // adds nothing and the tag has no icon field.
    return QStringLiteral(R"({"id":"%1","groupId":"g1","name":"%2","createdOn":"2026-02-03T10:00:00Z",)"
                          R"("createdByUserId":"%3"%4,"kind":"category"})")
        .arg(id, name, creator, iconJson)
        .toUtf8();
}

inline QByteArray list(const QList<QByteArray>& items)
{
    return '[' + items.join(',') + ']';
}

class InventoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        // The address of a member is handed out here, which is why TearDown takes it back before
        // the fixture goes.
        Keychain::setStore(&keychain);
        pennafor::testing::storeUnexpiredTokens();
        routes = {
            { "GET /users/me", reply(200, R"({"id":"u1","email":"ada@example.com","name":"Ada"})") },
            { "GET /groups/my", reply(200, R"([{"id":"g1","name":"Home","createdOn":"2026-01-01T00:00:00Z"}])") },
            { "GET /users/me/terms-accepted", reply(200, R"({"isAccepted":true})") },
            { "GET /users/me/initial-setup", reply(200, R"({"isCompleted":true})") },
            { "GET /users/u1/preferences", reply(200, R"({"baseCurrency":"EUR"})") },
            { "GET /currencies",
                reply(200,
                    R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2},)"
                    R"({"id":"c2","code":"USD","description":"US Dollar","decimalDigits":2}])") },
            { "GET /invitations/pending", reply(200, "[]") },
        };
        setRole(QStringLiteral("admin"));
        accounts = list({ account("a1", "Cash"), account("a2", "Bank") });
        tags = list({ tag("t1", "Food"), tag("t2", "Travel") });
        // The test's own handler is asked first and may pass with nullopt. Next come the lists
        // that tests change, then the blanket answers for writes, and last the fixed routes, where
        // an unknown GET ends in a 404.
        server.setHandler([this](const RecordedRequest& r) {
            const QByteArray key = r.method + ' ' + r.path();
            if (handler) {
                if (auto answer = handler(r))
                    return *answer;
            }
            if (key == "GET /groups/g1/transactionAccounts")
                return reply(200, accounts);
            if (key == "GET /groups/g1/tags")
                return reply(200, tags);
            if (key == "GET /groups/g1/users")
                return reply(200, members);
            // A create is answered with the id it sent, as a JSON string: a body with "id":"x"
            // gets "x" back.
            if (r.method == "POST")
                return reply(200, '"' + QJsonDocument::fromJson(r.body).object().value("id").toString().toUtf8() + '"');
            if (r.method != "GET")
                return reply(204, "");
            return routes.value(key, reply(404, R"({"error":"not_found","message":"No route"})"));
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        auth = std::make_unique<AuthService>(&browser);
        invitations = std::make_unique<InvitationsStore>(*api);
        session = std::make_unique<Session>(*api, *auth, *invitations);
        test::awaitVoid(session->restore());
        ASSERT_EQ(session->activeGroupID(), QStringLiteral("g1"));
        // The lists and the role may come in after restore() has finished, so a test that began
        // sooner could find an empty session.
        ASSERT_TRUE(test::waitUntil(
            [this] { return !session->accounts().isEmpty() && !session->tags().isEmpty() && session->myRole(); }));
        server.requests.clear();
    }

    void TearDown() override
    {
        // Replies still on their way (a reload a test did not wait for) land
        // before the client that awaits them goes.
        test::waitUntil([] { return false; }, 150);
        // Released in the reverse of the order they were made, since the session was built on
        // references to the other three.
        session.reset();
        invitations.reset();
        auth.reset();
        api.reset();
        Keychain::setStore(nullptr);
    }

    /// The signed-in user "u1" with `role` ("" for a member list without them), and "u2" as admin.
    void setRole(const QString& role)
    {
        // The entry for "u1" ends in a comma because the one for "u2" follows it. With an empty
        // role it is left out whole and "u2" stands alone. After SetUp the new role reaches the
        // session through reload().
        QByteArray me;
        if (!role.isEmpty())
            me = QStringLiteral(R"({"id":"m1","userId":"u1","groupId":"g1","role":"%1","addedOn":"x",)"
                                R"("user":{"id":"u1","name":"Ada"}},)")
                     .arg(role)
                     .toUtf8();
        members = '[' + me
            + R"({"id":"m2","userId":"u2","groupId":"g1","role":"admin","addedOn":"x","user":{"id":"u2","name":"Bo"}}])";
    }

    /// Reloads the group context with the current lists.
    void reload()
    {
        test::awaitVoid(session->loadGroupContext());
        server.requests.clear();
    }

    /// "METHOD /path" of every request since the last clear, reloads left out.
    QList<QByteArray> writes() const
    {
        QList<QByteArray> sent;
        for (const auto& r : server.requests) {
            if (r.method != "GET")
                sent.append(r.method + ' ' + r.path());
        }
        return sent;
    }
    // Filters as writes() does and keeps the same order, so an index into one list fits the other.
    QList<RecordedRequest> writeRequests() const
    {
        QList<RecordedRequest> sent;
        for (const auto& r : server.requests) {
            if (r.method != "GET")
                sent.append(r);
        }
        return sent;
    }
    int reloads() const
    {
        int count = 0;
        // A fetch of the account list stands for one reload of the group. Creating an account
        // posts to the same path, so the method is checked too.
        for (const auto& r : server.to("/groups/g1/transactionAccounts"))
            count += r.method == "GET" ? 1 : 0;
        return count;
    }

    static QJsonObject body(const RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }

    MemoryKeychainStore keychain;
    NoBrowser browser;
    LoopbackServer server;
    QHash<QByteArray, CannedReply> routes;
    QByteArray accounts;
    QByteArray tags;
    QByteArray members;
    /// Answers a request before the defaults when it returns a reply.
    std::function<std::optional<CannedReply>(const RecordedRequest&)> handler;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> session;
};

} // namespace pennafor::testing
