// The Charts screen end to end against the stand-in service: Anna opens a seed
// month of "Household", drills into a tag, and sees Ben's new event arrive
// through the hub.

#include "features/Charts/ChartsFakeSession.h"
#include "support/e2e/HttpSignInPage.h"
#include "support/e2e/StandInService.h"

#include "core/AppNotices.h"
#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/Keychain.h"
#include "core/charts/ChartsStore.h"
#include "core/models/CreateEventRequest.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/ChartsView.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

using namespace std::chrono_literals;

constexpr auto kMonthFrom = "2026-11-01";
constexpr auto kMonthTo = "2026-11-30";

template <class T>
T finish(QCoro::Task<T> task, std::chrono::milliseconds limit = 10s)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            value = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("timed out");
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

/// The seed's "Household" month, counted as the reports count it: every event but transfer legs.
struct SeedMonth {
    QString password;
    QString householdId;
    QString accountId;
    qint64 events = 0;

    static SeedMonth read()
    {
        QFile file(QStringLiteral(PENNAFOR_SOURCE_DIR "/devserver/data/seed.json"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("no seed file");
        const Json seed = parseJson(file.readAll().toStdString());
        SeedMonth found;
        found.password = QString::fromStdString(seed.at("demoPassword").get<std::string>());
        for (const auto& group : seed.at("groups")) {
            if (group.at("name") == "Household")
                found.householdId = QString::fromStdString(group.at("id").get<std::string>());
        }
        const std::string home = found.householdId.toStdString();
        for (const auto& account : seed.at("accounts")) {
            if (found.accountId.isEmpty() && account.at("groupId") == home)
                found.accountId = QString::fromStdString(account.at("id").get<std::string>());
        }
        for (const auto& event : seed.at("events")) {
            const std::string day = event.at("forDate").get<std::string>();
            if (event.at("groupId") == home && !event.contains("transferId") && day >= kMonthFrom && day <= kMonthTo)
                ++found.events;
        }
        return found;
    }
};

class ChartsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto node = e2e::StandInService::node();
        if (!node)
            GTEST_SKIP() << "node is not installed: the stand-in service cannot run";
        if (const auto failure = m_service.start(*node))
            FAIL() << failure->toStdString();
        seed = SeedMonth::read();
        Config::overrideForTesting(m_service.origin(), m_service.issuer());
        Keychain::setStore(&m_keychain);
        const auto anna = signIn(QStringLiteral("anna@pennafor.test"));
        const auto ben = signIn(QStringLiteral("ben@pennafor.test"));
        ASSERT_TRUE(anna && ben);
        benToken = ben->access_token;
        Keychain::set(anna->access_token, Keychain::Key::AccessToken);
        Keychain::set(anna->refresh_token, Keychain::Key::RefreshToken);
        Keychain::set(
            QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 + double(anna->expires_in), 'f', 3),
            Keychain::Key::ExpiresAt);
        QUrl tokenEndpoint = m_service.issuer();
        tokenEndpoint.setPath(tokenEndpoint.path() + QStringLiteral("/protocol/openid-connect/token"));
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { m_service.origin(), tokenEndpoint, Config::OIDC::clientID() });
        dispatcher.setEventFetcher([this](QString id) { return api->event(std::move(id)); });
        QObject::connect(
            &dispatcher, &RealtimeDispatcher::broadcasted, &AppNotices::instance(), &AppNotices::postDomain);
        socket = std::make_unique<SignalRSocket>(
            SignalRSocket::Credentials {
                m_service.origin(),
                [this] { return api->currentAccessToken(); },
                [this] { return api->currentAccessToken(); },
                [this](std::optional<QString> id) { api->setSignalrConnectionID(std::move(id)); },
            },
            &dispatcher);
        socket->start();
        ASSERT_TRUE(QTest::qWaitFor([this] { return socket->isConnected(); }, 10000)) << "the hub did not connect";
    }

    void TearDown() override
    {
        view.reset();
        socket.reset();
        api.reset();
        m_service.stop();
        Keychain::setStore(nullptr);
        Config::overrideForTesting(std::nullopt, std::nullopt);
    }

    std::optional<TokenResponse> signIn(const QString& email)
    {
        e2e::HttpSignInPage page(email, seed.password);
        AuthService auth(&page);
        page.attach(&auth);
        try {
            return finish(auth.signIn());
        } catch (const std::exception& error) {
            ADD_FAILURE() << email.toStdString() << " could not sign in: " << error.what();
        }
        return std::nullopt;
    }

    /// Ben logs an event over plain REST with his own token.
    bool benAddsEvent()
    {
        CreateEventRequest body;
        body.id = CreateEventRequest::newId();
        body.groupId = seed.householdId;
        body.transactionAccountId = seed.accountId;
        body.forDate = QStringLiteral("2026-11-15");
        body.subject = QStringLiteral("Late groceries");
        body.amount = -12.5;
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_service.origin().toString() + QStringLiteral("/transactions")));
        request.setRawHeader("Authorization", "Bearer " + benToken.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.toJson().dump()));
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000))
            return false;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status >= 200 && status < 300;
    }

    SeedMonth seed;
    QString benToken;
    std::unique_ptr<APIClient> api;
    RealtimeDispatcher dispatcher;
    std::unique_ptr<SignalRSocket> socket;
    testing::ChartsTestEnv t;
    std::unique_ptr<ChartsView> view;

private:
    e2e::StandInService m_service;
    MemoryKeychainStore m_keychain;
};

TEST_F(ChartsEndToEnd, SeedMonthDrilldownAndALiveReload)
{
    ASSERT_GT(seed.events, 0);
    t.session.setActiveGroupID(seed.householdId);
    view = std::make_unique<ChartsView>(t.env(), nullptr, api.get());
    view->choices().setPeriod(ChartsPeriod(QDateTime(QDate(2026, 11, 15), QTime(12, 0))));
    auto& store = view->store();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return store.params() && store.params()->from == kMonthFrom && !store.refreshing() && store.overview(); },
        10000));
    EXPECT_EQ(store.overview()->eventCount, seed.events);
    EXPECT_EQ(view->canvasState(), ChartsView::Canvas::Sections);

    ASSERT_FALSE(store.overview()->tagBreakdown.isEmpty());
    const auto tag = store.overview()->tagBreakdown.first();
    view->selectTag(tag.tagId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.tagsReport() && !store.tagLoading(); }, 10000));
    EXPECT_EQ(store.tagsReport()->tagName, tag.tagName);
    EXPECT_GT(store.tagsReport()->eventCount, 0);

    ASSERT_TRUE(benAddsEvent());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return store.overview()->eventCount == seed.events + 1 && !store.refreshing(); }, 10000))
        << "the screen did not reload through the hub";
}

} // namespace
} // namespace pennafor
