/*
 * Builds a session against a loopback HTTP service for tests of the settings screens. SetUp fills
 * a table of canned replies, points an API client at the server and builds the auth service,
 * invitations store and session on top of it; signIn then restores that session from stored
 * tokens. A test changes entries in the reply table before the request it cares about, acts, and
 * reads the recorded requests back. What the screens ask of the desktop and the shell lands in
 * plain fields.
 */
#pragma once

// What the settings tests share: a loopback service that answers a signed-in
// session's reads, the session restored against it, and a desktop
// notification centre whose permission tests choose.

#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/WebAuthSession.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Notifications/SystemNotifier.h"
#include "support/AwaitTask.h"
#include "support/CannedTokens.h"
#include "support/Navigator.h"
#include "support/ShellEnvironment.h"
#include "support/UserNotificationCenter.h"

#include <QDateTime>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace pennafor::testing {

inline CannedReply answer(int status, const QByteArray& body)
{
    CannedReply r;
    r.status = status;
    r.body = body;
    return r;
}

class NoBrowser : public WebAuthSession {
public:
    bool open(const QUrl&) override { return false; }
};

/// A desktop whose notification permission the test sets.
class PermissionCenter : public UserNotificationCenterClient {
public:
    AuthorizationStatus status = AuthorizationStatus::Authorized;
    // Counts the permission requests. A request leaves `status` as it is, so a test that wants the
    // answer to change sets it itself.
    int requests = 0;

    QCoro::Task<AuthorizationStatus> authorizationStatus() override { co_return status; }
    QCoro::Task<> requestAuthorization() override
    {
        ++requests;
        co_return;
    }
    QCoro::Task<> add(SystemNotificationRequest) override { co_return; }
    QCoro::Task<QList<DeliveredNotification>> delivered() override { co_return QList<DeliveredNotification>(); }
    void removeDelivered(const QStringList&) override { }
    void removeAllDelivered() override { }
};

inline const QByteArray kAnna = R"({"id":"u1","email":"anna@pennafor.test","name":"Anna"})";

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().clear();
        // The memory store goes in before the tokens are written, so that they land in it and the
        // session can be restored from them.
        Keychain::setStore(&keychain);
        pennafor::testing::storeUnexpiredTokens();
        routes = {
            { "GET /users/me", answer(200, kAnna) },
            { "GET /groups/my", answer(200, R"([{"id":"g1","name":"Household","createdOn":"2026-01-01T00:00:00Z"}])") },
            { "GET /users/me/terms-accepted", answer(200, R"({"isAccepted":true})") },
            { "GET /users/me/initial-setup", answer(200, R"({"isCompleted":true})") },
            { "GET /users/u1/preferences", answer(200, preferences) },
            { "PUT /users/u1/preferences", answer(204, "") },
            { "GET /currencies",
                answer(200,
                    R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2},)"
                    R"({"id":"c2","code":"CHF","description":"Swiss Franc","decimalDigits":2}])") },
            { "GET /groups/g1/transactionAccounts", answer(200, "[]") },
            { "GET /groups/g1/tags", answer(200, "[]") },
            { "GET /groups/g1/users", answer(200, "[]") },
            { "GET /invitations/pending", answer(200, "[]") },
            { "DELETE /users/me", answer(204, "") },
            { "POST /support/inquiry", answer(204, "") },
        };
        server.setHandler([this](const RecordedRequest& r) {
            // Keys are the method, one space and the path, as in "GET /users/me". The table is
            // read when the request arrives, so an entry changed after SetUp counts from the next
            // request on.
            const QByteArray key = r.method + ' ' + r.path();
            return routes.value(key, answer(404, R"({"error":"not_found","message":"No route"})"));
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        auth = std::make_unique<AuthService>(&browser);
        invitations = std::make_unique<InvitationsStore>(*api);
        session = std::make_unique<Session>(*api, *auth, *invitations);
        notifier = std::make_unique<SystemNotifier>(&center, &navigator);
        env.navigator = &navigator;
        env.appSession = session.get();
        env.openWindow = [this](const QString& id) { opened.append(id); };
        env.syncTray = [this] { ++traySyncs; };
    }

    // The store is a member of the fixture, so the keychain has to let go of it before the member
    // is destroyed.
    void TearDown() override { Keychain::setStore(nullptr); }

    /// Restores the session to signed in, with or without its preferences.
    void signIn(bool withPreferences = true)
    {
        // With a 500 here the restore still has to end signed in, which gives a test the state of
        // a session whose preferences did not load.
        routes["GET /users/u1/preferences"]
            = withPreferences ? answer(200, preferences) : answer(500, R"({"error":"x","message":"Down"})");
        test::awaitVoid(session->restore());
        ASSERT_EQ(session->state(), Session::State::SignedIn);
        // The route works again whatever the restore saw, and the restore's own requests are
        // dropped, so that sent() starts with what the test does.
        routes["GET /users/u1/preferences"] = answer(200, preferences);
        server.requests.clear();
    }

    QList<QByteArray> sent(const QByteArray& method) const
    {
        QList<QByteArray> bodies;
        for (const auto& r : server.requests) {
            if (r.method == method)
                bodies.append(r.body);
        }
        return bodies;
    }

    // Copied into the route table by SetUp and again by signIn, so a test that wants other
    // preferences changes this before signIn.
    QByteArray preferences = R"({"baseCurrency":"EUR","showDaysWithoutEvents":true})";
    MemoryKeychainStore keychain;
    NoBrowser browser;
    LoopbackServer server;
    QHash<QByteArray, CannedReply> routes;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<InvitationsStore> invitations;
    std::unique_ptr<Session> session;
    PermissionCenter center;
    Navigator navigator;
    std::unique_ptr<SystemNotifier> notifier;
    ShellEnvironment env;
    QStringList opened;
    int traySyncs = 0;
};

} // namespace pennafor::testing
