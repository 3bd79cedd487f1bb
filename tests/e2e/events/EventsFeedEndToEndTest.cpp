// The events feed end to end against the stand-in service: Anna's app code
// (session, API client, live channel, events screen) and Ben over plain HTTP.

#include "support/e2e/SignedIn.h"

#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/Keychain.h"
#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/models/CreateEventRequest.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"
#include "shell/SessionBridge.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/TableScroller.h"
#include "support/e2e/LiveChannel.h"

#include <QAbstractAnimation>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroNetworkReply>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

// Expected values worked out from the seed, so that the screen is compared with the service's own
// starting data.
struct SeedFacts {
    QString password;
    QString householdId;
    QString accountId;
    int householdEvents = 0;
    // An ISO day as text. It starts empty, which sorts before any date, so the first matching
    // event replaces it.
    QString newestDay;
    /// The two legs of the newest demo transfer, and their day.
    QStringList newestTransferLegs;
    QString newestTransferDay;
};

// Goes over the events three times: to count and date what Anna sees, to find the newest transfer,
// and to collect that transfer's legs. The legs need a pass of their own, since the newest
// transfer is known only when the second pass is done.
SeedFacts readSeed()
{
    const Json seed = e2e::seedJson();
    SeedFacts facts;
    facts.password = e2e::demoPassword(seed);
    facts.householdId = e2e::householdID(seed);
    facts.accountId = e2e::seedID(seed, "accounts", "groupId", facts.householdId.toStdString());
    // Anna sees every Household event but the ones another member hid.
    const std::string annaID = e2e::seedID(seed, "users", "email", "anna@pennafor.test").toStdString();
    for (const auto& event : seed.at("events")) {
        // An event without the isHidden field counts as visible. One that Anna hid herself is
        // still hers to see, so it stays in the count.
        const bool hiddenFromAnna = event.value("isHidden", false) && event.value("userId", std::string()) != annaID;
        if (event.at("groupId") == facts.householdId.toStdString() && !hiddenFromAnna) {
            ++facts.householdEvents;
            facts.newestDay = std::max(facts.newestDay, QString::fromStdString(event.at("forDate").get<std::string>()));
        }
    }
    std::string newestTransfer;
    for (const auto& event : seed.at("events")) {
        // With >= the later entry wins among transfers of the same day. It does not matter which
        // leg is met, since the transferId is what is kept.
        if (event.at("groupId") == facts.householdId.toStdString() && event.contains("transferId")
            && QString::fromStdString(event.at("forDate").get<std::string>()) >= facts.newestTransferDay) {
            facts.newestTransferDay = QString::fromStdString(event.at("forDate").get<std::string>());
            newestTransfer = event.at("transferId").get<std::string>();
        }
    }
    for (const auto& event : seed.at("events")) {
        // Events without a transferId read as an empty string here. The second condition stops
        // them from being collected as legs when the seed has no transfer.
        if (event.value("transferId", std::string()) == newestTransfer && !newestTransfer.empty())
            facts.newestTransferLegs.append(QString::fromStdString(event.at("id").get<std::string>()));
    }
    return facts;
}

/// Ben over plain HTTP with his own bearer token.
class Ben {
public:
    Ben(QUrl origin, QString token)
        : m_origin(std::move(origin))
        , m_token(std::move(token))
    { }

    // Takes the HTTP verb as bytes, so the same method posts an event and deletes one. True means
    // a 2xx answer within the wait limit.
    bool send(const QByteArray& method, const QString& path, const QByteArray& body = {})
    {
        QNetworkRequest request(QUrl(m_origin.toString() + path));
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        // The wait runs the event loop, so Anna's app goes on working meanwhile and may handle the
        // hub's message before this call returns.
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, test::kWaitLimitMs))
            return false;
        // With no HTTP answer the attribute is empty and reads as 0, which counts as a failure.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status >= 200 && status < 300;
    }

private:
    QUrl m_origin;
    QString m_token;
    // Parent of the replies it creates, so one that timed out in send() lives on until this object
    // goes.
    QNetworkAccessManager m_network;
};

/// The shell's session for the section frame, over the app's session.
using EventsFeedEndToEnd = e2e::ServiceTest;

// One long session in which the steps build on each other: the selection made after the jump is
// checked after Ben's change and then deleted, and the expected totals carry on from step to step.
TEST_F(EventsFeedEndToEnd, AnnaSeesPagesJumpsLiveChangesAndDeletes)
{
    const SeedFacts seed = readSeed();
    ASSERT_FALSE(seed.householdId.isEmpty());

    // Ben signs in first; Anna's sign-in then holds the keychain.
    QString benToken;
    {
        // The page and the service need each other: the page is built first and given to the
        // service, then attach() closes the circle before sign-in starts.
        e2e::HttpSignInPage page(QStringLiteral("ben@pennafor.test"), seed.password);
        AuthService auth(&page);
        page.attach(&auth);
        std::optional<TokenResponse> tokens;
        // The lambda has a name because its coroutine reads the captures from the lambda object
        // each time it resumes. A temporary would be gone by then.
        auto signing = [&]() -> QCoro::Task<> { tokens = co_await auth.signIn(); };
        auto running = signing();
        ASSERT_TRUE(QTest::qWaitFor([&] { return tokens.has_value(); }, test::kWaitLimitMs))
            << page.failure().toStdString();
        // Only the token leaves this block. Ben's page and sign-in service end here, before Anna's
        // are made.
        benToken = tokens->access_token;
    }
    Ben ben(service.origin(), benToken);

    e2e::AppSession anna(service, QStringLiteral("anna@pennafor.test"), seed.password);
    APIClient& api = anna.api;
    e2e::HttpSignInPage& page = anna.page;
    Session& session = anna.session;
    session.signIn(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.state() == Session::State::SignedIn; }, test::kWaitLimitMs))
        << page.failure().toStdString();
    session.setActiveGroupID(seed.householdId);
    // The accounts load after the group is chosen, so the screen is built only when they are
    // there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.accounts().isEmpty(); }, test::kWaitLimitMs));

    SessionBridge bridge(session);
    SessionFeedAdapter feed(session);
    Navigator navigator;
    SearchModel search;
    // Holds plain pointers to the locals above. They are declared before the view and so are
    // destroyed after it.
    ShellEnvironment env;
    env.session = &bridge;
    env.navigator = &navigator;
    env.search = &search;
    env.appSession = &session;
    env.feedSession = &feed;
    // A factory and not a finished source: each call makes a new page source over Anna's client.
    env.eventsSource = [&api] { return std::make_unique<APIPageSource>(api); };
    EventsView view(env);
    view.resize(1100, 700);
    view.show();
    EventsStore& store = view.store();

    // The newest page, and the count of the household's events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.content() == EventsView::Content::Table; }, test::kWaitLimitMs));
    EXPECT_EQ(view.title(), "Household");
    // Compares the service's count with the seed's, including the rule that events hidden by
    // others are left out for Anna.
    EXPECT_EQ(view.subtitle(), QStringLiteral("%1 events").arg(seed.householdEvents));
    EXPECT_EQ(store.sections().front().day, seed.newestDay);

    // Scrolling to the end loads older pages.
    const int firstWindow = int(store.loadedEvents().size());
    for (int i = 0; i < 3; ++i) {
        view.table()->scrollToBottom();
        // Gives the scroll time to start a load. Without the pause, the wait below could pass
        // before loading had begun.
        QTest::qWait(50);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isLoadingMore(); }, test::kWaitLimitMs));
    }
    // A lower bound only: three scrolls must bring in at least 50 more events, however they are
    // split into pages.
    EXPECT_GE(int(store.loadedEvents().size()), firstWindow + 50);

    // A jump anchors the window on a date.
    const QString day = QDate::fromString(seed.newestDay, Qt::ISODate).addMonths(-6).toString(Qt::ISODate);
    store.jump(day);
    // hasNewer() shows that the window no longer begins at the newest event. The end of loading
    // alone would not tell the jump from the window before it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isLoading() && store.hasNewer(); }, test::kWaitLimitMs));
    ASSERT_TRUE(store.tableRowIndexOfDay(day).has_value());

    // Back to the newest page, two rows selected, a place in the table.
    view.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.isLoading() && !store.hasNewer(); }, test::kWaitLimitMs));
    // Ids are kept instead of row numbers, since rows move when Ben's event comes in.
    const QString first = view.model().rowID(1);
    const QString second = view.model().rowID(2);
    view.setSelection({ first, second });
    // The jump's centring animation ends.
    test::nextTurn();
    // An animation still running would move the table again after the scroll position is set. If
    // there is no animation object, there is nothing to wait for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto* motion = view.table()->scroller()->findChild<QAbstractAnimation*>();
            return !motion || motion->state() == QAbstractAnimation::Stopped;
        },
        test::kWaitLimitMs));
    view.table()->verticalScrollBar()->setValue(90);
    QTest::qWait(20);
    // Notes which row lies at the top edge and where it starts. A row that begins 12 pixels above
    // the edge gives an offset of -12, and it has to be back at that height after the change.
    const int topRow = view.table()->rowAt(0);
    const QString topID = view.model().rowID(topRow);
    const int offset = view.table()->rowViewportPosition(topRow);

    // Anna's live channel.
    e2e::LiveChannel live(service.origin(), api);
    // Connecting resyncs the loaded window: it lands before Ben's change.
    QSignalSpy resynced(&store, &EventsStore::windowChanged);
    live.socket.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.socket.isConnected(); }, test::kWaitLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !resynced.isEmpty(); }, test::kWaitLimitMs));

    // Ben adds an event on the newest day: it appears with Anna's selection and rows in place.
    CreateEventRequest created;
    // The id is chosen here, so the test can wait for this very event and later delete it.
    created.id = CreateEventRequest::newId();
    created.groupId = seed.householdId;
    created.transactionAccountId = seed.accountId;
    // The newest day lies in the window Anna has loaded, so the event must show without any
    // scrolling.
    created.forDate = seed.newestDay;
    created.subject = QStringLiteral("Ben's live event");
    created.amount = -7.5;
    ASSERT_TRUE(ben.send("POST", "/transactions", QByteArray::fromStdString(created.toJson().dump())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.event(created.id) != nullptr; }, test::kWaitLimitMs));
    // Checked in the view and in the table, which each report a selection of their own.
    EXPECT_EQ(view.selection(), QSet<QString>({ first, second }));
    EXPECT_EQ(view.table()->selectedIDs(), QSet<QString>({ first, second }));
    // The top row may be a day's heading or an event. A heading's id is its date, such as
    // 2026-11-30: ten characters starting with 2. The two kinds are looked up by different
    // methods.
    const auto movedTop = topID.startsWith(QLatin1Char('2')) && topID.size() == 10 ? store.tableRowIndexOfDay(topID)
                                                                                   : store.tableRowIndex(topID);
    ASSERT_TRUE(movedTop.has_value());
    // The row's number may have changed, but its height on the screen must not: a reader should
    // not see the list jump.
    EXPECT_EQ(view.table()->rowViewportPosition(*movedTop), offset);
    EXPECT_EQ(store.totalCount(), seed.householdEvents + 1);

    // And it leaves when Ben deletes it.
    ASSERT_TRUE(ben.send("DELETE", "/transactions/" + created.id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.event(created.id) == nullptr; }, test::kWaitLimitMs));
    EXPECT_EQ(store.totalCount(), seed.householdEvents);

    // Anna deletes her two selected events.
    auto deleting = view.deleteSelected();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.selection().isEmpty(); }, test::kWaitLimitMs));
    EXPECT_EQ(store.event(first), nullptr);
    EXPECT_EQ(store.event(second), nullptr);
    EXPECT_FALSE(store.error()) << store.error().value_or(QString()).toStdString();
    // At most, not exactly: if a selected event is a transfer leg, its other leg goes too and the
    // total falls by more than two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.totalCount() <= seed.householdEvents - 2; }, test::kWaitLimitMs));

    // Both legs of a demo transfer, selected together: the service deletes the second with the
    // first, and the app knows it by the legs' shared time of making.
    ASSERT_EQ(seed.newestTransferLegs.size(), 2);
    store.jump(seed.newestTransferDay);
    // Both legs must be loaded before they are selected, since the deletion works on events in the
    // window.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !store.isLoading() && store.event(seed.newestTransferLegs[0])
                && store.event(seed.newestTransferLegs[1]);
        },
        test::kWaitLimitMs));
    const QSet<QString> legs(seed.newestTransferLegs.begin(), seed.newestTransferLegs.end());
    view.setSelection(legs);
    auto deletingLegs = view.deleteSelected();
    // Waits for a change, not for an empty selection. If one leg stayed selected after a failed
    // deletion, the wait would still end and the next check would report it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.selection() != legs; }, test::kWaitLimitMs));
    EXPECT_TRUE(view.selection().isEmpty());
    EXPECT_FALSE(store.error()) << store.error().value_or(QString()).toStdString();
    EXPECT_EQ(store.event(seed.newestTransferLegs[0]), nullptr);
    EXPECT_EQ(store.event(seed.newestTransferLegs[1]), nullptr);
    // Two events from the first deletion and two legs from this one, measured against the seed's
    // count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.totalCount() <= seed.householdEvents - 4; }, test::kWaitLimitMs));

    // Closes the channel while the client and the view still exist.
    live.socket.stop();
}

} // namespace
} // namespace pennafor
