// Another member makes 5,000 tags in a burst: the hub tells this app of each
// one. The app's own session, launch gate and main window (showing the events
// or the charts section) run against a canned service on a thread of its own,
// whose tag list grows with every notice. The notices arrive ten every 10 ms
// through the realtime dispatcher, as the hub socket hands them over.
//
// Each run is a fresh process; it reports the GUI thread's longest busy
// stretch (the longest gap between ticks of a 1 ms timer, from the first
// notice until the app has settled: no request for 2 s and the last tag
// loaded), the resident memory then and its peak, how long it took to settle
// and how many times the group's tags were fetched.
// PENNAFOR_BENCH_TAG_NOTICES sets another number of notices.

#include "GuiBench.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/WebAuthSession.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/BrandFonts.h"
#include "design/DesignResources.h"
#include "shell/LaunchGate.h"
#include "shell/SessionBridge.h"
#include "support/CannedTokens.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellEnvironment.h"
#include "support/ShellNotifications.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QSemaphore>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

using namespace pennafor;

namespace {

constexpr int kNoticesPerFrame = 10;
constexpr int kFrameMs = 10;
constexpr int kQuietMs = 2000;
constexpr qint64 kLimitMs = 900'000;

int noticeCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("PENNAFOR_BENCH_TAG_NOTICES", &ok);
    return ok && count > 0 ? count : 5000;
}

testing::CannedReply json(const QByteArray& body, int status = 200)
{
    testing::CannedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

QByteArray eventsJson(int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        out += (i > 0 ? "," : "")
            + QStringLiteral(R"({"id":"e%1","userId":"u2","groupId":"g1","transactionAccountId":"a1",)"
                             R"("forDate":"2026-03-%2","createdOn":"2026-03-%2T12:00:00Z",)"
                             R"("subject":"Market stall %1","amount":-%3,"tags":["t%4"]})")
                  .arg(i)
                  .arg(1 + i % 28, 2, 10, QChar(u'0'))
                  .arg(2.5 + i % 40)
                  .arg(i % 20)
                  .toUtf8();
    }
    return out + "]";
}

/// The canned service, on a thread of its own so that answering does not
/// count as the app's work. Tags "t0" … "t<n-1>" exist, n growing as the
/// other member makes them.
class CannedService : public QThread {
public:
    explicit CannedService(int baseTags)
        : tagCount(baseTags)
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
                     R"("user":{"id":"u1","name":"Anna","email":"anna@example.com"}},)"
                     R"({"id":"m2","userId":"u2","groupId":"g1","role":"contributor","addedOn":"x",)"
                     R"("user":{"id":"u2","name":"Ben","email":"ben@example.com"}}])") },
            { "GET /invitations/pending", json("[]") },
            { "GET /groups/g1/transactions/count", json("200") },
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

    std::atomic<int> tagCount;
    std::atomic<int> tagLoads { 0 };
    std::atomic<int> served { 0 };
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
        ++served;
        lastServedMs = clock.elapsed();
        const QByteArray key = request.method + ' ' + request.path();
        if (key == "GET /groups/g1/tags") {
            ++tagLoads;
            return json(tagsJson(tagCount));
        }
        if (key.contains("/reporting/events/grouped"))
            return json(R"({"totalCount":0,"items":[]})");
        if (key.contains("/reporting/"))
            return json("{}");
        return routes.value(key, json(R"({"error":"not_found","message":"No route"})", 404));
    }

    /// The list as the service sends it; grown on from the last one asked for.
    QByteArray tagsJson(int count)
    {
        while (m_listedTags < count) {
            m_tags += (m_listedTags > 0 ? "," : "")
                + QStringLiteral(R"({"id":"t%1","groupId":"g1","name":"Tag %1","createdOn":"2026-03-01T10:00:00Z",)"
                                 R"("createdByUserId":"u2","isPriorityIcon":false,"kind":"category"})")
                      .arg(m_listedTags)
                      .toUtf8();
            ++m_listedTags;
        }
        return '[' + m_tags + ']';
    }

    QHash<QByteArray, testing::CannedReply> routes;
    QByteArray m_tags;
    int m_listedTags = 0;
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

/// One burst in a fresh process; prints its figures as "name value" lines.
int burst(AppSection section)
{
    initDesignResources();
    BrandFonts::registerFonts();
    QSettings().clear();
    QSettings().setValue("pennafor2.lastGroupID", "g1");
    constexpr int kBaseTags = 20;
    const int notices = noticeCount();

    CannedService service(kBaseTags);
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
    SessionFeedAdapter feed(session);
    NoNotifications notifications;
    Navigator navigator;
    navigator.setSection(section);
    SearchModel search;
    ShellEnvironment env;
    env.session = &bridge;
    env.navigator = &navigator;
    env.notifications = &notifications;
    env.search = &search;
    env.openSettings = [] {};
    env.openWindow = [](const QString&) {};
    env.setAppearance = [](const QString&) {};
    env.appSession = &session;
    env.feedSession = &feed;

    LaunchGate gate(env, GateServices {});
    gate.resize(1120, 700);
    gate.show();
    const bool signedIn = waitUntil(
        [&] {
            return gate.screen() == LaunchGate::Screen::Root && session.tags().size() == kBaseTags
                && service.clock.elapsed() - service.lastServedMs > 500;
        },
        30'000);
    if (!signedIn) {
        std::fprintf(stderr, "the main window did not come up\n");
        return 1;
    }

    RealtimeDispatcher dispatcher;
    const QString change = QStringLiteral("change");
    const int loadsBefore = service.tagLoads;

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

    int sent = 0;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frames, &QTimer::timeout, &frames, [&] {
        for (int i = 0; i < kNoticesPerFrame && sent < notices; ++i, ++sent) {
            // The tag exists before its notice goes out.
            service.tagCount = kBaseTags + sent + 1;
            const std::string tag = QStringLiteral("t%1").arg(kBaseTags + sent).toStdString();
            dispatcher.dispatch(change,
                Json { { "action", 200 }, { "subjectEntityId", tag }, { "groupId", "g1" }, { "actorUserId", "u2" } });
        }
        if (sent >= notices)
            frames.stop();
    });
    ticks.start(1);
    frames.start(kFrameMs);
    const int allTags = kBaseTags + notices;
    const bool settled = waitUntil(
        [&] {
            return sent >= notices && session.tags().size() == allTags
                && service.clock.elapsed() - service.lastServedMs > kQuietMs;
        },
        kLimitMs);
    ticks.stop();
    // The quiet stretch at the end is waiting, not work.
    const double seconds = double(clock.elapsed() - kQuietMs) / 1000;

    const auto [rss, peak] = pennafor::bench::residentMB();
    std::printf("longest_ms %.3f\nrss_mb %.1f\npeak_mb %.1f\nseconds %.3f\ntag_loads %d\nrequests %d\n",
        double(longest) / 1e6, rss, peak, seconds, int(service.tagLoads) - loadsBefore, int(service.served));
    std::fflush(stdout);
    Keychain::setStore(nullptr);
    return settled ? 0 : 1;
}

int eventsSection()
{
    return burst(AppSection::Events);
}
int chartsSection()
{
    return burst(AppSection::Charts);
}
const bool eventsChild = pennafor::bench::registerChild("tag-burst-events", &eventsSection);
const bool chartsChild = pennafor::bench::registerChild("tag-burst-charts", &chartsSection);

/// range(0): the section the main window shows (0: events, 1: charts).
void BM_TagNoticeBurst(benchmark::State& state)
{
    const char* child = state.range(0) == 0 ? "tag-burst-events" : "tag-burst-charts";
    QHash<QByteArray, double> sum;
    for (auto _ : state) {
        QByteArray output;
        if (pennafor::bench::runChild(child, &output) < 0) {
            state.SkipWithError("the burst did not settle");
            return;
        }
        const auto run = pennafor::bench::childFigures(output);
        for (auto it = run.begin(); it != run.end(); ++it) {
            // The longest stretch is the worst of the runs; the rest are averaged.
            if (it.key() == "longest_ms")
                sum[it.key()] = std::max(sum.value(it.key()), it.value());
            else
                sum[it.key()] += it.value();
        }
        state.SetIterationTime(run.value("seconds"));
    }
    const double n = double(state.iterations());
    state.counters["notices"] = noticeCount();
    state.counters["longest_ms"] = sum.value("longest_ms");
    state.counters["rss_mb"] = sum.value("rss_mb") / n;
    state.counters["peak_mb"] = sum.value("peak_mb") / n;
    state.counters["settle_s"] = sum.value("seconds") / n;
    state.counters["tag_loads"] = sum.value("tag_loads") / n;
    state.counters["requests"] = sum.value("requests") / n;
}
BENCHMARK(BM_TagNoticeBurst)
    ->ArgNames({ "charts" })
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
