// Another member's burst of changes, told to this app notice by notice:
//  - 5,000 tags made one after another (a tag notice each);
//  - a receipt of 4,500 events committed at once (the hub sends, per event, its
//    change notice and then its notification notice).
// The app is wired as src/main.cpp and AppScenes wire it (session and its
// hooks, notifications store and notifier, the shared realtime dispatcher
// fetching events through the API client, the main window with its launch
// gate), against a canned service on a thread of its own whose tags, events
// and notifications grow with every notice. Only what stands for the desktop
// is replaced: the keychain, the browser and the banner centre. The notices
// arrive ten every 10 ms at the shared dispatcher, as the hub socket hands
// them over.
//
// Each run is a fresh process; it reports the GUI thread's longest busy
// stretch (the longest gap between ticks of a 1 ms timer, from the first
// notice until the app has settled: no request for 5 s and everything
// loaded), the resident memory then and its peak, how long it took to settle,
// and how many times the group's tags, single events and the notifications'
// count and first page were fetched.
// PENNAFOR_BENCH_TAG_NOTICES and PENNAFOR_BENCH_EVENT_NOTICES set other numbers.

#include "GuiBench.h"
#include "core/PluralForms.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/attachments/AttachmentImages.h"
#include "core/attachments/ImageDecodeLimit.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/WebAuthSession.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/maps/MapTiles.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/BrandFonts.h"
#include "design/DesignResources.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/InspectorSheets.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/SystemNotifier.h"
#include "shell/AppScenes.h"
#include "shell/LaunchGate.h"
#include "shell/MainWindow.h"
#include "shell/SessionBridge.h"
#include "shell/SessionTagIcons.h"
#include "support/CannedTokens.h"
#include "support/Navigator.h"
#include "support/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QSemaphore>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

using namespace pennafor;

namespace {

constexpr int kNoticesPerFrame = 10;
constexpr int kFrameMs = 10;
// Longer than the dispatcher waits for a storm to end before its resync.
constexpr int kQuietMs = 5000;
constexpr qint64 kLimitMs = 900'000;
constexpr int kBaseTags = 20;
constexpr int kBaseEvents = 200;
constexpr int kNotificationsPage = 30;

/// What the other member does.
enum class Burst { Tags, Events };

int noticeCount(Burst burst)
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue(
        burst == Burst::Tags ? "PENNAFOR_BENCH_TAG_NOTICES" : "PENNAFOR_BENCH_EVENT_NOTICES", &ok);
    return ok && count > 0 ? count : (burst == Burst::Tags ? 5000 : 4500);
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

/// One of the receipt's events, as "GET /transactions/{id}" gives it.
QByteArray receiptEventJson(const QByteArray& id)
{
    return R"({"id":")" + id
        + R"(","user":{"id":"u2"},"group":{"id":"g1"},"transactionAccount":{"id":"a1"},)"
          R"("forDate":"2026-03-10","createdOn":"2026-03-10T12:00:00Z","subject":"Receipt line )"
        + id
        + R"(","amount":-3.5,"notes":"","tags":[{"id":"t1","name":"Tag 1"}],"isHidden":false,"receiptScanId":"s1"})";
}

/// The notifications' first page: the newest of `count`, one per receipt event.
QByteArray notificationsJson(int count, int pageIndex)
{
    QByteArray out = "[";
    const int first = count - 1 - pageIndex * kNotificationsPage;
    for (int k = first; k >= 0 && k > first - kNotificationsPage; --k) {
        out += (k != first ? "," : "")
            + QStringLiteral(
                R"({"id":"n%1","userId":"u1","groupId":"g1","actorUserId":"u2","action":100,)"
                R"("subjectEntityId":"r%1","payload":"{\"actorName\":\"Ben\",\"subject\":\"Receipt line r%1\",)"
                R"(\"amount\":-3.5,\"currency\":\"EUR\",\"forDate\":\"2026-03-10\"}",)"
                R"("isDismissed":false,"seen":false,"createdOn":"2026-03-10T12:00:00.000Z"})")
                  .arg(k)
                  .toUtf8();
    }
    return out + "]";
}

/// The canned service, on a thread of its own so that answering does not
/// count as the app's work. Tags "t0" … "t<n-1>" exist, n growing as the
/// other member makes them; so do the receipt's events "r0" … and their
/// notifications.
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
    /// The receipt's events made so far; each has its notification.
    std::atomic<int> receiptEvents { 0 };
    std::atomic<int> tagLoads { 0 };
    std::atomic<int> eventLoads { 0 };
    std::atomic<int> countLoads { 0 };
    std::atomic<int> pageLoads { 0 };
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
        if (key == "GET /groups/g1/transactions/count")
            return json(QByteArray::number(kBaseEvents + receiptEvents));
        if (key.startsWith("GET /transactions/r")) {
            ++eventLoads;
            return json(receiptEventJson(key.mid(int(qstrlen("GET /transactions/")))));
        }
        if (key == "GET /notifications/count") {
            ++countLoads;
            return json(R"({"count":)" + QByteArray::number(int(receiptEvents)) + "}");
        }
        if (key == "GET /notifications/paged") {
            ++pageLoads;
            const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
            return json(notificationsJson(receiptEvents, query.queryItemValue(QStringLiteral("pageIndex")).toInt()));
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

/// The desktop's banner service: takes every banner and shows none.
class QuietCenter : public UserNotificationCenterClient {
public:
    QCoro::Task<AuthorizationStatus> authorizationStatus() override { co_return AuthorizationStatus::Authorized; }
    QCoro::Task<> requestAuthorization() override { co_return; }
    QCoro::Task<> add(SystemNotificationRequest) override { co_return; }
    QCoro::Task<QList<DeliveredNotification>> delivered() override { co_return QList<DeliveredNotification> {}; }
    void removeDelivered(const QStringList&) override { }
    void removeAllDelivered() override { }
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
int burst(AppSection section, Burst kind)
{
    // As src/main.cpp starts the app, less what stands for the desktop.
    ImageDecodeLimit::install();
    installPluralForms();
    initDesignResources();
    QSettings().clear();
    QSettings().setValue("pennafor2.lastGroupID", "g1");
    const int notices = noticeCount(kind);

    CannedService service(kBaseTags);
    service.clock.start();
    const quint16 port = service.startServing();
    const QUrl origin(QStringLiteral("http://127.0.0.1:%1").arg(port));

    MemoryKeychainStore keychain;
    Keychain::setStore(&keychain);
    testing::storeUnexpiredTokens();
    NoBrowser browser;
    AuthService auth(&browser);
    APIClient& api = APIClient::shared();
    api.setEndpoints(APIClient::Endpoints { origin, origin.resolved(QUrl("/token")), "client" });
    InvitationsStore invitations(api);
    Session session(api, auth, invitations);
    QuietCenter bannerCenter;
    SystemNotifier notifier(&bannerCenter, &Navigator::shared());
    notifier.setSessionPreferences([&session] { return session.preferences(); });
    notifier.installDelegate();
    APINotificationsService notificationRequests(api);
    NotificationsStore notifications(notificationRequests, &notifier);
    session.setHooks(Session::Hooks { [&notifications] { notifications.reset(); },
        [&notifications]() { return notifications.refreshCount(); },
        [&notifier, &bannerCenter] {
            notifier.setSession(nullptr);
            bannerCenter.removeAllDelivered();
        },
        [] { Navigator::shared().reset(); },
        [] {
            AttachmentImages::shared().clear();
            MapTileSource::shared().clear();
        } });
    SessionTagIcons tagIcons(session);
    SessionBridge bridge(session);

    RealtimeDispatcher& dispatcher = RealtimeDispatcher::shared();
    dispatcher.setEventFetcher([&api](QString id) { return api.event(std::move(id)); });

    // No hub: the notices are handed to the dispatcher below, as the socket does.
    GateServices services;
    services.refreshInvitations = [&invitations] { return invitations.refresh(); };
    services.applyToInvitations = [&invitations](const DomainBroadcast& b) { invitations.apply(b); };
    services.setNotifierSession = [&notifier](ShellSession* signedIn) { notifier.setSession(signedIn); };
    services.registerFonts = [] { BrandFonts::registerFonts(); };

    AppScenes scenes(&bridge, &notifications, services);
    scenes.setAppSession(&session);
    EventsSheets sheets = EventsSheets::installed();
    sheets.eventEditor
        = [&session](const EventEditorTarget& target, std::function<void(const EventDTO&)> onSave,
              QWidget* parent) -> QDialog* { return new EventEditorView(session, target, std::move(onSave), parent); };
    sheets.transferEditor = [&session](const TransferEditorTarget& target, std::optional<EventDTO> counterpart,
                                std::function<void()> onSaved, QWidget* parent) -> QDialog* {
        return new TransferEditorView(session, target, std::move(counterpart), std::move(onSaved), parent);
    };
    installInspectorAndCalendar(sheets, session, &Navigator::shared());
    EventsSheets::install(std::move(sheets));
    SessionFeedAdapter feedSession(session);
    scenes.setFeedSession(&feedSession);
    Navigator::shared().setSection(section);
    scenes.openWindow(QStringLiteral("main"));
    LaunchGate& gate = *scenes.mainWindow()->gate();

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

    const QString change = QStringLiteral("change");
    const QString notification = QStringLiteral("notification");
    const int tagLoadsBefore = service.tagLoads;
    const int countLoadsBefore = service.countLoads;
    const int pageLoadsBefore = service.pageLoads;
    const int servedBefore = service.served;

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
            // What a notice is about exists before it goes out.
            if (kind == Burst::Tags) {
                service.tagCount = kBaseTags + sent + 1;
                const std::string tag = QStringLiteral("t%1").arg(kBaseTags + sent).toStdString();
                dispatcher.dispatch(change,
                    Json {
                        { "action", 200 }, { "subjectEntityId", tag }, { "groupId", "g1" }, { "actorUserId", "u2" } });
            } else {
                service.receiptEvents = sent + 1;
                const Json notice { { "action", 100 }, { "subjectEntityId", "r" + std::to_string(sent) },
                    { "groupId", "g1" }, { "actorUserId", "u2" } };
                dispatcher.dispatch(change, notice);
                dispatcher.dispatch(notification, notice);
            }
        }
        if (sent >= notices)
            frames.stop();
    });
    ticks.start(1);
    frames.start(kFrameMs);
    const bool settled = waitUntil(
        [&] {
            const bool loaded = kind == Burst::Tags ? session.tags().size() == kBaseTags + notices
                                                    : notifications.unseenCount() == notices;
            return sent >= notices && loaded && service.clock.elapsed() - service.lastServedMs > kQuietMs;
        },
        kLimitMs);
    ticks.stop();
    // The quiet stretch at the end is waiting, not work.
    const double seconds = double(clock.elapsed() - kQuietMs) / 1000;

    const auto [rss, peak] = pennafor::bench::residentMB();
    std::printf("longest_ms %.3f\nrss_mb %.1f\npeak_mb %.1f\nseconds %.3f\ntag_loads %d\nevent_loads %d\n"
                "count_loads %d\npage_loads %d\nrequests %d\n",
        double(longest) / 1e6, rss, peak, seconds, int(service.tagLoads) - tagLoadsBefore, int(service.eventLoads),
        int(service.countLoads) - countLoadsBefore, int(service.pageLoads) - pageLoadsBefore,
        int(service.served) - servedBefore);
    std::fflush(stdout);
    Keychain::setStore(nullptr);
    return settled ? 0 : 1;
}

int tagsInEvents()
{
    return burst(AppSection::Events, Burst::Tags);
}
int tagsInCharts()
{
    return burst(AppSection::Charts, Burst::Tags);
}
int receiptInEvents()
{
    return burst(AppSection::Events, Burst::Events);
}
const bool tagsEventsChild = pennafor::bench::registerChild("tag-burst-events", &tagsInEvents);
const bool tagsChartsChild = pennafor::bench::registerChild("tag-burst-charts", &tagsInCharts);
const bool receiptChild = pennafor::bench::registerChild("receipt-burst-events", &receiptInEvents);

void report(benchmark::State& state, const char* child, Burst kind)
{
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
    state.counters["notices"] = noticeCount(kind);
    state.counters["longest_ms"] = sum.value("longest_ms");
    state.counters["rss_mb"] = sum.value("rss_mb") / n;
    state.counters["peak_mb"] = sum.value("peak_mb") / n;
    state.counters["settle_s"] = sum.value("seconds") / n;
    for (const char* figure : { "tag_loads", "event_loads", "count_loads", "page_loads", "requests" })
        state.counters[figure] = sum.value(figure) / n;
}

/// range(0): the section the main window shows (0: events, 1: charts).
void BM_TagNoticeBurst(benchmark::State& state)
{
    report(state, state.range(0) == 0 ? "tag-burst-events" : "tag-burst-charts", Burst::Tags);
}
BENCHMARK(BM_TagNoticeBurst)
    ->ArgNames({ "charts" })
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// A receipt's events, each with its notification, while the events show.
void BM_ReceiptNoticeBurst(benchmark::State& state)
{
    report(state, "receipt-burst-events", Burst::Events);
}
BENCHMARK(BM_ReceiptNoticeBurst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
