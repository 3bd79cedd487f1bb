// The Overview and the hint card end to end against the stand-in service,
// signed in as Anna: a seed month's dashboard, the pending invitation, the
// top known hint, and a reload when another member logs an event.

#include "support/e2e/SignedIn.h"

#include "core/api/APIClient.h"
#include "core/hints/HintsStore.h"
#include "core/models/CreateEventRequest.h"
#include "core/overview/DashboardStore.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Hints/HintCardView.h"
#include "features/Overview/InvitationsBanner.h"
#include "features/Overview/OverviewView.h"
#include "shell/SessionBridge.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/e2e/LiveChannel.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

using namespace std::chrono_literals;
using OverviewEndToEndTest = e2e::SignedInTest;

/// The Overview screen as the shell hosts it, over the signed-in session.
struct OverviewHost {
    // The shell's environment is plain pointers here, aimed at this struct's own navigator, bridge
    // and search and at the caller's session. Session and client come in by reference, so both
    // have to outlive the host.
    OverviewHost(Session& session, APIClient& api)
        : bridge(session)
    {
        env.session = &bridge;
        env.search = &search;
        env.navigator = &navigator;
        env.appSession = &session;
        // Comes last in the constructor because the view receives env as an argument; built
        // earlier, it would be handed null pointers for the session, search and navigator.
        view = std::make_unique<OverviewView>(env, nullptr, &api);
    }

    Navigator navigator;
    SessionBridge bridge;
    SearchModel search;
    ShellEnvironment env;
    // Declared after the objects env points at, so it is destroyed before them. Moving it up would
    // leave the view tearing down over a dead navigator or bridge.
    std::unique_ptr<OverviewView> view;
};

// Gives e2e::finish a task that yields a value. The true means only that load() has ended, not
// that a hint was found, so the caller has to look at the store. The store is held by reference
// and must live until the task is done.
QCoro::Task<bool> loaded(HintsStore& store)
{
    co_await store.load(true);
    co_return true;
}

/// The events of Household in November 2026 that Anna's dashboard counts:
/// no transfer legs, and hidden ones only when they are hers.
qint64 novemberEventsFromSeed(const Json& seed, const QString& household)
{
    const std::string annaID = e2e::seedID(seed, "users", "email", "anna@pennafor.test").toStdString();
    qint64 count = 0;
    for (const auto& e : seed.at("events")) {
        // Reads a field as text and gives an empty string when it is absent, null or not a string.
        // A transferId of null and a missing one therefore both count as "not set", where at() or
        // get() alone would throw.
        const auto text = [&](const char* key) {
            return e.contains(key) && e.at(key).is_string() ? e.at(key).get<std::string>() : std::string();
        };
        // rfind with position 0 is a starts-with test: "2026-11-30" gives 0 and is kept,
        // "2026-12-01" gives npos and is skipped, whatever follows the day in the text.
        if (text("groupId") != household.toStdString() || text("forDate").rfind("2026-11-", 0) != 0)
            continue;
        // One of the three fields is enough to mark a transfer leg, since a leg may carry the link
        // on either side.
        if (!text("transferId").empty() || !text("transferFromAccountId").empty()
            || !text("transferToAccountId").empty())
            continue;
        const bool hidden = e.contains("isHidden") && e.at("isHidden").is_boolean() && e.at("isHidden").get<bool>();
        // A hidden event whose userId is missing reads as an empty owner, which differs from
        // Anna's id, so it is left out as well.
        if (hidden && text("userId") != annaID)
            continue;
        ++count;
    }
    return count;
}

/// POST "/transactions" as another member, with a bearer token of its own.
QCoro::Task<int> postEvent(QUrl origin, QString token, CreateEventRequest body)
{
    // The parameters are taken by value so that the coroutine keeps its own copies while it is
    // suspended. The manager is declared before the reply and so destroyed after it; the reply is
    // gone by then and is not deleted a second time as the manager's child.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(origin.toString() + QStringLiteral("/transactions")));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Without a limit a stalled connection would keep the task waiting; with it the reply is
    // aborted and waitForFinished() returns.
    request.setTransferTimeout(test::kWaitLimitMs);
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray::fromStdString(body.toJson().dump())));
    co_await qCoro(reply.get()).waitForFinished();
    // With no HTTP answer the attribute is an invalid QVariant, which converts to 0. A failed
    // connection thus shows up as 0 against the expected 200 instead of throwing.
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

TEST_F(OverviewEndToEndTest, ASeedMonthShowsHouseholdItsEventsAndThePendingInvitation)
{
    if (stopped())
        return;
    const Json seed = e2e::seedJson();
    OverviewHost host(*session, *api);
    OverviewView& view = *host.view;
    view.resize(1180, 780);
    view.show();
    view.store().setMonth({ 2026, 11 });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A dashboard alone is not enough: one for another month may be there while November
            // is still loading. The period text and the loading flag together say that the month
            // asked for has arrived.
            return view.store().dashboard() && view.store().dashboard()->period == QStringLiteral("November 2026")
                && !view.store().isLoading();
        },
        test::kWaitLimitMs));
    // The reference is read only up to the next wait. That wait runs the event loop, where a
    // reload could replace the dashboard.
    const DashboardDTO& d = *view.store().dashboard();
    EXPECT_EQ(d.groupName, "Household");
    EXPECT_EQ(view.subtitle(), "Household");
    // The expected count is worked out from the seed under the dashboard's own rules, so a change
    // to the seed's November events needs no new number here.
    EXPECT_EQ(d.eventCount, novemberEventsFromSeed(seed, household));
    EXPECT_EQ(view.state(), OverviewView::State::Populated);
    EXPECT_TRUE(d.budgets && !d.budgets->isEmpty());

    const QString invitation = e2e::seedID(seed, "invitations", "inviteeEmail", "anna@pennafor.test");
    ASSERT_FALSE(invitation.isEmpty());
    // The wait above covers the dashboard only; the banner can still be null at this point and
    // needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.invitationsBanner() != nullptr; }, test::kWaitLimitMs));
    ASSERT_EQ(view.invitationsBanner()->items().size(), 1);
    EXPECT_EQ(view.invitationsBanner()->items().first().id, invitation);
}

// The 98 fillers bring Anna from 2 groups to 100, so accepting would make 101 and has to be
// refused. With one filler fewer the acceptance would succeed and no error would appear.
TEST_F(OverviewEndToEndTest, AnAcceptanceTheServiceRefusesForTooManyGroupsKeepsTheInvitation)
{
    if (stopped())
        return;
    // Anna belongs to two groups; the service allows a hundred.
    for (int n = 0; n < 98; ++n)
        e2e::finish(api->createGroup(QStringLiteral("Filler %1").arg(n)));
    OverviewHost host(*session, *api);
    OverviewView& view = *host.view;
    view.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.invitationsBanner() && view.invitationsBanner()->items().size() == 1; }, test::kWaitLimitMs));
    const QString invitation = view.invitationsBanner()->items().first().id;

    view.invitationsBanner()->items().first().accept->click();
    // The error is the sign that the service has answered. Checked any sooner, the lists below
    // could still hold the invitation merely because the request was on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return invitations->error().has_value(); }, test::kWaitLimitMs));
    EXPECT_EQ(*invitations->error(), "You can belong to at most 100 groups. Leave one to make room.");
    ASSERT_EQ(invitations->pending().size(), 1);
    EXPECT_EQ(invitations->pending().first().id, invitation) << "the invitation stays to be answered later";
    ASSERT_TRUE(view.invitationsBanner());
    EXPECT_EQ(view.invitationsBanner()->items().size(), 1);
    // A refused acceptance must not switch Anna to the group she failed to join.
    EXPECT_EQ(session->activeGroupID(), household);
}

TEST_F(OverviewEndToEndTest, AnotherMembersNewEventReloadsTheDashboard)
{
    if (stopped())
        return;
    const Json seed = e2e::seedJson();
    // Ben gets a token of his own, and his event goes out through a separate network manager.
    // Anna's client therefore takes no part in the request, and the live channel is what has to
    // bring her the news.
    const auto ben = e2e::signIn(QStringLiteral("ben@pennafor.test"), e2e::demoPassword(seed));
    ASSERT_TRUE(ben);

    e2e::LiveChannel live(service.origin(), *api);
    live.socket.start();
    // The socket has to be connected before Ben posts, or the notice could go out with nobody
    // listening and the dashboard would stay at its old count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.socket.isConnected(); }, test::kWaitLimitMs));

    OverviewHost host(*session, *api);
    OverviewView& view = *host.view;
    view.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.store().dashboard() && !view.store().isLoading(); }, test::kWaitLimitMs));
    // Kept as a number rather than a reference, because the reload under test replaces the
    // dashboard it was read from.
    const qint64 before = view.store().dashboard()->eventCount;

    CreateEventRequest request;
    request.id = CreateEventRequest::newId();
    request.groupId = household;
    // Looked up by the household's id, so the account belongs to the same group the event is
    // posted to.
    request.transactionAccountId = e2e::seedID(seed, "accounts", "groupId", household.toStdString());
    // No month is set on this view, so it stays on the one it opens with. The event is dated today
    // to fall into that month and raise its count by one.
    request.forDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    request.subject = QStringLiteral("Bakery");
    request.amount = -4.2;
    EXPECT_EQ(e2e::finish(postEvent(service.origin(), ben->access_token, request), 10s), 200);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view.store().dashboard() && view.store().dashboard()->eventCount == before + 1; },
            test::kWaitLimitMs))
        << view.store().dashboard()->eventCount << " after " << before;
}

TEST_F(OverviewEndToEndTest, TheHintCardShowsTheTopKnownHintAndADismissSticks)
{
    if (stopped())
        return;
    // The preferences arrive after sign-in, and showHints can be read only once they are there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->preferences().has_value(); }, test::kWaitLimitMs));
    ASSERT_TRUE(session->preferences()->showHints);
    Navigator navigator;
    ShellEnvironment env;
    env.navigator = &navigator;
    env.appSession = session.get();
    HintCardView card(env, nullptr, api.get());
    card.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.store().card().has_value(); }, test::kWaitLimitMs));
    EXPECT_EQ(card.store().card()->id, "insights");
    EXPECT_EQ(card.headlineText(), "Your money has patterns");

    card.dismissButton()->click();
    // Checked with no wait in between: the card has to be gone as soon as the click returns,
    // before the service can have answered.
    EXPECT_FALSE(card.store().card());
    // A new store (the next launch) asks again and is offered the next known hint.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The dismissal may still be on its way, in which case a new store could be offered
            // "insights" again. Each round of the wait therefore builds a fresh store and loads it
            // to the end, until "calendar" is offered.
            HintsStore next(*api);
            e2e::finish(loaded(next), 10s);
            return next.card() && next.card()->id == QStringLiteral("calendar");
        },
        test::kWaitLimitMs));
}

} // namespace
} // namespace pennafor
