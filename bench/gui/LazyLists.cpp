// Long lists on screen: the Budgets section with 100 budgets, and the window's
// search suggestions for a text that matches 1,000 tags. The app's own session,
// scenes and main window (wired as the app's entry wires them, hooks at their
// defaults) run against a canned service on a thread of its own.
//
// Each run is a fresh process; it reports the GUI thread's longest busy
// stretch (the longest gap between ticks of a 1 ms timer, from the section
// switch or the first key until the screen has settled: everything shown and
// no request for 500 ms) and how many cards or tag rows were built by then.
// The benchmark gives the median and the worst of nine runs.

#include "GuiBench.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/WebAuthSession.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/BrandFonts.h"
#include "design/DesignResources.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitsView.h"
#include "features/Search/SearchColumns.h"
#include "features/Search/SuggestionRowButton.h"
#include "shell/AppScenes.h"
#include "shell/MainWindow.h"
#include "shell/SessionBridge.h"
#include "support/CannedTokens.h"
#include "support/Navigator.h"
#include "support/ShellNotifications.h"
#include "support/WindowSearchField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSemaphore>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

using namespace pennafor;

namespace {

constexpr int kBudgets = 100;
constexpr int kTags = 1000;
constexpr int kQuietMs = 500;
constexpr qint64 kLimitMs = 60'000;

testing::CannedReply json(const QByteArray& body)
{
    testing::CannedReply reply;
    reply.status = 200;
    reply.body = body;
    return reply;
}

QByteArray budgetsJson()
{
    QByteArray out = "[";
    for (int i = 0; i < kBudgets; ++i) {
        out += (i > 0 ? "," : "")
            + QStringLiteral(R"({"id":"b%1","createdByUserId":"u1","name":"Budget %1","amountLimit":%2,)"
                             R"("triggerPercentage":80,"type":"%3","scope":"%4","periodStart":"2026-03-01",)"
                             R"("periodEnd":"2026-03-31","transactionAccountIds":%5,"tagIds":["t%6","t%7"],)"
                             R"("currentSpending":%8,"currentPercentage":%9,"isTriggered":%10})")
                  .arg(i)
                  .arg(100 + i * 10)
                  .arg(i % 3 ? "monthly" : "fixed", i % 4 ? "group" : "individual", i % 2 ? R"(["a1","a2"])" : "[]")
                  .arg(i % 20)
                  .arg((i + 7) % 20)
                  .arg(i * 3.5)
                  .arg(i % 130)
                  .arg(i % 130 >= 80 ? "true" : "false")
                  .toUtf8();
    }
    return out + "]";
}

QByteArray tagsJson()
{
    QByteArray out = "[";
    for (int i = 0; i < kTags; ++i)
        out += (i > 0 ? "," : "")
            + QStringLiteral(R"({"id":"t%1","groupId":"g1","name":"Tag %1","createdOn":"2026-03-01T10:00:00Z",)"
                             R"("createdByUserId":"u2","isPriorityIcon":false,"kind":"category"})")
                  .arg(i)
                  .toUtf8();
    return out + "]";
}

QByteArray eventsJson(int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        out += (i > 0 ? "," : "")
            + QStringLiteral(R"({"id":"e%1","userId":"u2","groupId":"g1","transactionAccountId":"a1",)"
                             R"("forDate":"2026-03-%2","createdOn":"2026-03-%2T12:00:00Z",)"
                             R"("subject":"Tag market %1","amount":-%3,"tags":["t%4"]})")
                  .arg(i)
                  .arg(1 + i % 28, 2, 10, QChar(u'0'))
                  .arg(2.5 + i % 40)
                  .arg(i % 20)
                  .toUtf8();
    }
    return out + "]";
}

/// The canned service, on a thread of its own so that answering does not count as the app's work.
class CannedService : public QThread {
public:
    CannedService()
    {
        routes = {
            { "GET /users/me", json(R"({"id":"u1","email":"anna@example.com","name":"Anna"})") },
            { "GET /groups/my", json(R"([{"id":"g1","name":"Household","createdOn":"2026-01-05T10:00:00Z"}])") },
            { "GET /users/me/terms-accepted", json(R"({"isAccepted":true})") },
            { "GET /users/me/initial-setup", json(R"({"isCompleted":true})") },
            { "GET /users/u1/preferences", json(R"({"baseCurrency":"EUR"})") },
            { "GET /currencies", json(R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2}])") },
            { "GET /groups/g1/transactionAccounts",
                json(R"([{"id":"a1","name":"Cash","currencyId":"c1"},{"id":"a2","name":"Card","currencyId":"c1"}])") },
            { "GET /groups/g1/users",
                json(R"([{"id":"m1","userId":"u1","groupId":"g1","role":"admin","addedOn":"x",)"
                     R"("user":{"id":"u1","name":"Anna","email":"anna@example.com"}}])") },
            { "GET /groups/g1/tags", json(tagsJson()) },
            { "GET /groups/g1/limits", json(budgetsJson()) },
            { "GET /invitations/pending", json("[]") },
            { "GET /notifications", json("[]") },
            { "GET /groups/g1/transactions/count", json("50") },
            { "GET /groups/g1/transactions/paged", json(R"({"page":0,"size":50,"items":)" + eventsJson(50) + "}") },
        };
    }

    ~CannedService() override
    {
        quit();
        wait();
    }

    quint16 startServing()
    {
        start();
        m_ready.acquire();
        return m_port;
    }

    std::atomic<qint64> lastServedMs { 0 };
    QElapsedTimer clock;

protected:
    void run() override
    {
        testing::LoopbackServer server;
        server.setHandler([this](const testing::RecordedRequest& request) { return answer(request); });
        m_port = server.port();
        m_ready.release();
        exec();
    }

private:
    testing::CannedReply answer(const testing::RecordedRequest& request)
    {
        lastServedMs = clock.elapsed();
        const QByteArray key = request.method + ' ' + request.path();
        if (key.contains("/transactions/search"))
            return json(key.contains("pageIndex=") ? "[]" : eventsJson(30));
        if (key.contains("/reporting/events/grouped"))
            return json(R"({"totalCount":0,"items":[]})");
        if (key.contains("/reporting/"))
            return json("{}");
        const auto found = routes.find(key);
        if (found != routes.end())
            return *found;
        testing::CannedReply missing = json(R"({"error":"not_found","message":"No route"})");
        missing.status = 404;
        return missing;
    }

    QHash<QByteArray, testing::CannedReply> routes;
    QSemaphore m_ready;
    quint16 m_port = 0;
};

class NoBrowser : public WebAuthSession {
public:
    bool open(const QUrl&) override { return false; }
};

/// Runs the event loop until `done` holds or `limitMs` has passed.
bool waitUntil(const std::function<bool()>& done, qint64 limitMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    bool met = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        met = done();
        if (met || timer.elapsed() > limitMs)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return met;
}

enum class Screen { Budgets, Search };

/// One screen in a fresh process; prints its figures as "name value" lines.
int show(Screen screen)
{
    initDesignResources();
    QSettings().clear();
    QSettings().setValue("pennafor2.lastGroupID", "g1");

    CannedService service;
    service.clock.start();
    const quint16 port = service.startServing();
    const QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(port));

    MemoryKeychainStore keychain;
    Keychain::setStore(&keychain);
    testing::storeUnexpiredTokens();
    APIClient::shared().setEndpoints(APIClient::Endpoints { origin, origin.resolved(QUrl("/token")), "client" });
    NoBrowser browser;
    AuthService auth(&browser);
    InvitationsStore invitations(APIClient::shared());
    Session session(APIClient::shared(), auth, invitations);
    SessionBridge bridge(session);
    NoNotifications notifications;
    GateServices services;
    services.registerFonts = [] { BrandFonts::registerFonts(); };
    Navigator::shared().setSection(AppSection::Events);
    AppScenes scenes(&bridge, &notifications, services);
    scenes.setAppSession(&session);
    SessionFeedAdapter feed(session);
    scenes.setFeedSession(&feed);
    scenes.openWindow(QStringLiteral("main"));
    MainWindow* window = scenes.mainWindow();
    window->resize(1120, 700);
    const bool signedIn = waitUntil(
        [&] {
            return session.tags().size() == kTags && window->findChild<WindowSearchField*>()
                && service.clock.elapsed() - service.lastServedMs > kQuietMs;
        },
        30'000);
    if (!signedIn) {
        std::fprintf(stderr, "the main window did not come up\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    ticks.start(1);
    const auto quiet = [&] { return service.clock.elapsed() - service.lastServedMs > kQuietMs; };

    bool shown = false;
    int built = 0;
    if (screen == Screen::Budgets) {
        lastTick = clock.nsecsElapsed();
        Navigator::shared().setSection(AppSection::Limits);
        shown = waitUntil(
            [&] {
                auto* view = window->findChild<LimitsView*>();
                return view && view->limits().size() == kBudgets && quiet();
            },
            kLimitMs);
        built = int(window->findChildren<LimitCard*>().size());
    } else {
        auto* field = window->findChild<WindowSearchField*>();
        field->setFocus();
        lastTick = clock.nsecsElapsed();
        for (const QChar key : QStringLiteral("Tag")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
            QApplication::sendEvent(field, &press);
        }
        shown = waitUntil(
            [&] {
                auto* columns = window->findChild<SearchColumns*>();
                return columns && columns->title(SearchColumns::Column::Tags) == QStringLiteral("Tags (%1)").arg(kTags)
                    && columns->title(SearchColumns::Column::Events).startsWith(QStringLiteral("Events (30"))
                    && quiet();
            },
            kLimitMs);
        if (auto* columns = window->findChild<SearchColumns*>())
            built = int(columns->scrollArea(SearchColumns::Column::Tags)->findChildren<SuggestionRowButton*>().size());
    }
    ticks.stop();

    std::printf("longest_ms %.3f\nbuilt %d\n", double(longest) / 1e6, built);
    std::fflush(stdout);
    Keychain::setStore(nullptr);
    return shown ? 0 : 1;
}

int budgets()
{
    return show(Screen::Budgets);
}
int search()
{
    return show(Screen::Search);
}
const bool budgetsChild = pennafor::bench::registerChild("lazy-budgets", &budgets);
const bool searchChild = pennafor::bench::registerChild("lazy-search", &search);

/// range(0): the screen (0: 100 budgets, 1: suggestions matching 1,000 tags).
void BM_LongListShown(benchmark::State& state)
{
    const char* child = state.range(0) == 0 ? "lazy-budgets" : "lazy-search";
    std::vector<double> longest;
    double built = 0;
    for (auto _ : state) {
        QByteArray output;
        if (pennafor::bench::runChild(child, &output) < 0) {
            state.SkipWithError("the screen did not settle");
            return;
        }
        const auto run = pennafor::bench::childFigures(output);
        longest.push_back(run.value("longest_ms"));
        built = run.value("built");
        state.SetIterationTime(run.value("longest_ms") / 1000);
    }
    // The median stands for a run; the worst shows what a busy machine adds.
    std::sort(longest.begin(), longest.end());
    state.counters["median_ms"] = longest[longest.size() / 2];
    state.counters["worst_ms"] = longest.back();
    state.counters["built"] = built;
}
BENCHMARK(BM_LongListShown)
    ->ArgNames({ "search" })
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

} // namespace
