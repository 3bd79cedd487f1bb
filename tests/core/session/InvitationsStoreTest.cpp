/*
 * Exercises the store of pending group invitations against a loopback HTTP server that gives
 * canned replies. The fixture keeps a table of routes, builds the client, store and session on top
 * of it and loads the list once, so each test starts with i1 and i4 pending. Tests then swap a
 * route, trigger a refresh, an answer or a broadcast, and wait for the work to end before looking
 * at the list and the error. Several tests hold replies back to fix the order in which overlapping
 * requests finish.
 */
#include "core/session/InvitationsStore.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/realtime/DomainBroadcast.h"
#include "core/session/Session.h"
#include "core/session/SessionTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::CannedReply;
using pennafor::testing::LoopbackServer;
using pennafor::testing::NoBrowser;
using pennafor::testing::RecordedRequest;
using pennafor::testing::reply;
using pennafor::testing::ReplyHold;
using pennafor::testing::waitUntil;

namespace {

// Builds one invitation as JSON text. Id, status and group vary; the arguments go in unescaped, so
// they must not contain quotes or backslashes.
QByteArray invitation(const char* id, const char* status, const char* group = "g9")
{
    return QByteArray(R"({"id":")") + id + R"(","groupId":")" + group
        + R"(","groupName":"Trip","inviteeEmail":"a@b",)"
          R"("role":"contributor","status":")"
        + status + R"(","createdOn":"x"})";
}

// Members are destroyed in reverse order of declaration, so the session goes before the store, the
// sign-in service and the client it was built with. Keep that order when adding members.
class InvitationsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tokens go to a store in memory, so a test neither reads nor changes the real keychain of
        // the machine.
        Keychain::setStore(&keychain);
        Keychain::set(QStringLiteral("access"), Keychain::Key::AccessToken);
        // The expiry lies an hour ahead, so the access token does not count as expired during a
        // test.
        Keychain::set(QString::number(QDateTime::currentSecsSinceEpoch() + 3600), Keychain::Key::ExpiresAt);
        // Four invitations with one trap each way: i2 is already accepted and i3 spells its status
        // with a capital. What should remain is i1 and i4.
        routes["GET /invitations/pending"] = reply(200,
            "[" + invitation("i1", "pending") + "," + invitation("i2", "accepted") + "," + invitation("i3", "Pending")
                + "," + invitation("i4", "pending", "g8") + "]");
        // The route is looked up when a request arrives, not when the handler is set. A test can
        // therefore change a reply in the middle by assigning to routes; an unlisted route gets a
        // 404.
        server.setHandler([this](const RecordedRequest& r) {
            return routes.value(r.method + ' ' + r.path(), reply(404, R"({"error":"x","message":"No route"})"));
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        store = std::make_unique<InvitationsStore>(*api);
        session = std::make_unique<Session>(*api, auth, *store);
        refresh();
    }
    // The memory store is a member of the fixture and dies with it, so the global pointer to it is
    // cleared first.
    void TearDown() override { Keychain::setStore(nullptr); }

    // Starts a refresh and runs the event loop until it has ended, whether it succeeded or failed.
    void refresh()
    {
        bool done = false;
        store->refresh().then([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    // Takes a copy of the invitation before answering, because the answer can remove it from the
    // pending list. An id that is not pending leaves a default record, so tests should pass one
    // that is.
    void respond(const char* id, bool accept, bool block)
    {
        InvitationDTO answered;
        for (const auto& i : store->pending())
            if (i.id == id)
                answered = i;
        bool done = false;
        store->respond(answered, accept, block, *session).then([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
    QStringList ids() const
    {
        QStringList list;
        for (const auto& i : store->pending())
            list.append(i.id);
        return list;
    }

    MemoryKeychainStore keychain;
    NoBrowser browser;
    LoopbackServer server;
    QHash<QByteArray, CannedReply> routes;
    std::unique_ptr<APIClient> api;
    AuthService auth { &browser };
    std::unique_ptr<InvitationsStore> store;
    std::unique_ptr<Session> session;
};

} // namespace

TEST_F(InvitationsStoreTest, KeepsOnlyExactlyPending)
{
    EXPECT_EQ(ids(), (QStringList { "i1", "i4" }));
}

TEST_F(InvitationsStoreTest, RefreshLeavesTheAnswersErrorAlone)
{
    // An answer's error stays until a caller clears it, whatever refreshes do meanwhile.
    routes["POST /invitations/i1/respond"] = reply(403, R"({"error":"x","message":"Refused"})");
    // A 403 refuses the answer but leaves the invitation open, so i1 is still listed after the
    // next refresh.
    respond("i1", true, false);
    ASSERT_EQ(store->error(), "Refused");
    refresh();
    EXPECT_EQ(ids(), (QStringList { "i1", "i4" }));
    EXPECT_EQ(store->error(), "Refused");

    // A failed refresh shows no invitations and reports nothing.
    routes["GET /invitations/pending"] = reply(500, R"({"error":"x","message":"Down"})");
    refresh();
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_EQ(store->error(), "Refused");
    store->clearError();
    // The route still answers 500 here. That the error stays empty shows that a failed refresh
    // sets none of its own.
    refresh();
    EXPECT_FALSE(store->error());
}

TEST_F(InvitationsStoreTest, AnswerOutcomes)
{
    // One answer with the reply it meets and the state it should leave. Rows that give no body use
    // the default refusal text.
    struct Case {
        const char* id;
        bool accept;
        int status;
        QStringList remaining;
        std::optional<QString> error;
        bool groupsReloaded;
        QByteArray body = R"({"error":"x","message":"Refused"})";
    };
    const QString stale = "That invitation is no longer valid — it was withdrawn or already answered elsewhere.";
    // The service's refusal when the user already belongs to as many groups as it allows.
    const QString full = "You can belong to at most 100 groups. Leave one to make room.";
    // The status decides what happens to the invitation. A 204 removes it, and accepting also
    // reloads the groups while declining does not. A 400 removes it too and shows the fixed "no
    // longer valid" text in place of the reply's "Refused". A 403 or 409 keeps it, so the user can
    // try again, and shows the service's own message.
    const QList<Case> cases = {
        { "i1", false, 204, { "i4" }, std::nullopt, false },
        { "i1", true, 400, { "i4" }, stale, false },
        { "i1", true, 403, { "i1", "i4" }, QString("Refused"), false },
        { "i1", true, 409, { "i1", "i4" }, full, false,
            R"([{"errorCode":"too_many_groups","errorMessage":"You can belong to at most 100 groups. Leave one to make room."}])" },
        { "i4", true, 204, { "i1" }, std::nullopt, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + std::to_string(c.status));
        // Each row needs the full starting list, so the fixture is torn down and set up again by
        // hand. Clearing the routes stops an answer meant for one row from serving the next.
        TearDown();
        routes.clear();
        SetUp();
        routes[QByteArray("POST /invitations/") + c.id + "/respond"] = reply(c.status, c.body);
        routes["GET /groups/my"] = reply(200, R"([{"id":"g8","name":"New","createdOn":"x"}])");
        respond(c.id, c.accept, false);
        EXPECT_EQ(ids(), c.remaining);
        EXPECT_EQ(store->error(), c.error);
        EXPECT_EQ(server.to("/groups/my").size() == 1, c.groupsReloaded);
        if (c.groupsReloaded) {
            // i4 is the invitation to g8, so accepting it should also move the session to that
            // group.
            EXPECT_EQ(session->activeGroupID(), "g8");
        }
    }
    // The body is compared as exact text: both flags are sent, including block when it is false.
    EXPECT_EQ(server.to("/invitations/i4/respond").last().body, R"({"accept":true,"block":false})");
}

TEST_F(InvitationsStoreTest, BroadcastsRetractOrRefresh)
{
    // A retraction that names an unknown invitation, or none, must leave the list alone.
    store->apply({ DomainEventType::NotificationRetracted, std::nullopt, QString("nope"), std::nullopt, std::nullopt });
    store->apply({ DomainEventType::NotificationRetracted, std::nullopt, std::nullopt, std::nullopt, std::nullopt });
    EXPECT_EQ(ids(), (QStringList { "i1", "i4" }));
    // The list is checked straight after the call, so the store removes i1 at once and does not
    // wait for a reply.
    store->apply({ DomainEventType::NotificationRetracted, std::nullopt, QString("i1"), std::nullopt, std::nullopt });
    EXPECT_EQ(ids(), (QStringList { "i4" }));
    const auto before = server.to("/invitations/pending").size();
    // Two broadcasts go in, but the count is expected to rise by one: a resync asks for the list
    // again, while a change of group is no reason to.
    store->apply(DomainBroadcast::resync());
    store->apply({ DomainEventType::GroupChanged, std::nullopt, std::nullopt, std::nullopt, std::nullopt });
    ASSERT_TRUE(waitUntil([&] { return server.to("/invitations/pending").size() == before + 1; }));
}

TEST_F(InvitationsStoreTest, OverlappingRefreshesEachWriteTheirAnswerTheLastToFinishWinning)
{
    // Both finishing orders are tried, since the rule is about which reply ends last and not about
    // which request was sent first.
    for (const bool earlierFinishesFirst : { true, false }) {
        SCOPED_TRACE(earlierFinishesFirst ? "earlier first" : "later first");
        const auto earlierHold = std::make_shared<ReplyHold>();
        const auto laterHold = std::make_shared<ReplyHold>();
        const auto asked = server.to("/invitations/pending").size();
        CannedReply earlierAnswer = reply(200, "[" + invitation("i1", "pending") + "]");
        earlierAnswer.hold = earlierHold;
        routes["GET /invitations/pending"] = earlierAnswer;
        bool earlierDone = false;
        auto earlier = store->refresh();
        earlier.then([&] { earlierDone = true; });
        // The first request must have reached the server before the route is replaced. Otherwise
        // it could be given the reply meant for the second one.
        ASSERT_TRUE(waitUntil([&] { return server.to("/invitations/pending").size() == asked + 1; }));
        CannedReply laterAnswer = reply(200, "[" + invitation("i4", "pending") + "]");
        laterAnswer.hold = laterHold;
        routes["GET /invitations/pending"] = laterAnswer;
        bool laterDone = false;
        auto later = store->refresh();
        later.then([&] { laterDone = true; });
        ASSERT_TRUE(waitUntil([&] { return server.to("/invitations/pending").size() == asked + 2; }));

        if (earlierFinishesFirst) {
            earlierHold->release();
            ASSERT_TRUE(waitUntil([&] { return earlierDone; }));
            EXPECT_EQ(ids(), (QStringList { "i1" }));
            laterHold->release();
            ASSERT_TRUE(waitUntil([&] { return laterDone; }));
            EXPECT_EQ(ids(), (QStringList { "i4" }));
        } else {
            laterHold->release();
            ASSERT_TRUE(waitUntil([&] { return laterDone; }));
            EXPECT_EQ(ids(), (QStringList { "i4" }));
            earlierHold->release();
            ASSERT_TRUE(waitUntil([&] { return earlierDone; }));
            // The older request ended last, so its list replaces the newer one. The store does not
            // compare the age of overlapping refreshes.
            EXPECT_EQ(ids(), (QStringList { "i1" }));
        }
    }
}

TEST_F(InvitationsStoreTest, AnAnswerAskedForBeforeASignOutNeverFillsTheNextUsersList)
{
    const auto hold = std::make_shared<ReplyHold>();
    CannedReply held = reply(200, "[" + invitation("i1", "pending") + "]");
    held.hold = hold;
    routes["GET /invitations/pending"] = held;
    const auto asked = server.to("/invitations/pending").size();
    bool done = false;
    auto beforeSignOut = store->refresh();
    beforeSignOut.then([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return server.to("/invitations/pending").size() == asked + 1; }));
    // The reset comes while the request is out: the server has received it, but its reply is still
    // held.
    store->reset();
    EXPECT_TRUE(ids().isEmpty());
    hold->release();
    // Waiting for the old refresh to end matters. Without it the list could be empty just because
    // the late reply had not been handled yet.
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(ids().isEmpty());

    // The next user's own refresh fills it.
    routes["GET /invitations/pending"] = reply(200, "[" + invitation("i4", "pending") + "]");
    refresh();
    EXPECT_EQ(ids(), (QStringList { "i4" }));
}
