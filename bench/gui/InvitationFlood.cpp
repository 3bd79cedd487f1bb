// A flood of invitations: another member has invited the user from 2,000
// groups. The app is built as it starts (AppUnderBench, its main window
// opened through its scenes, on the Events section) against a canned service
// on a thread of its own that lists the 2,000 pending invitations. Then the
// Notifications section or the Overview is opened, and one invitation in the
// middle is declined there.
//
// Each run is a fresh process; it reports the GUI thread's longest busy
// stretch (the longest gap between ticks of a 1 ms timer) from the section
// switch until the screen shows every invitation and has settled (no request
// for 500 ms), and from the click until the answered invitation has left the
// screen and it has settled; and the resident memory then. The benchmark gives
// the median and the worst of its runs.
//
// A second benchmark walks between the sections as a user with the most
// pending invitations the service allows (50, from four members) does: the
// window 1120×700 on the Overview, then Notifications (30 notifications under
// the invitations), the Overview again and Notifications again, three times.
// Each switch is timed until the GUI is idle (the screen shows every
// invitation and row, no request for 300 ms, then no stretch over 20 ms for
// 300 ms): the longest stretch and the most CPU the GUI thread used in one, of
// the first opening of Notifications, of the worst switch back to it, and of
// the worst switch to the Overview.
//
// A third benchmark has invitations arrive while Notifications is open: the
// window 1120×700 shows 40 pending invitations above 30 notifications, and
// three members invite the user 30 times more, one every 60 ms; each
// invitation's notice reaches the shared realtime dispatcher, and the
// notifications load again. Timed from the first notice until the list shows
// the newest 30 notifications and the GUI is idle (no request for 300 ms,
// then no stretch over 20 ms for 300 ms): the longest stretch and the most CPU
// the GUI thread used in one.

#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "StretchMeter.h"
#include "core/overview/DashboardStore.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "features/Notifications/NotificationsModel.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/Overview/InvitationsBanner.h"
#include "features/Overview/OverviewView.h"
#include "features/overview/OverviewFixture.h"
#include "shell/MainWindow.h"
#include "support/Navigator.h"

#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

using namespace pennafor;

namespace {

constexpr int kInvitations = 2000;
/// The one declined, in the middle of the list.
constexpr int kAnswered = kInvitations / 2;
constexpr int kQuietMs = 500;
constexpr qint64 kLimitMs = 120'000;

QString invitationID(int n)
{
    return QStringLiteral("flood-%1").arg(n);
}

/// The pending invitations, without `answered` once it has been answered.
QByteArray pendingJson(bool answered)
{
    QByteArray out = "[";
    for (int n = 0; n < kInvitations; ++n) {
        if (answered && n == kAnswered)
            continue;
        out += (out.size() > 1 ? "," : "")
            + QStringLiteral(R"({"id":"%1","groupId":"fg%2","groupName":"Flood %2","inviteeEmail":"anna@example.com",)"
                             R"("role":"contributor","status":"pending","createdOn":"2026-03-01T10:00:00Z",)"
                             R"("invitedByUser":{"id":"u9","name":"Mallory","email":"mallory@example.com"}})")
                  .arg(invitationID(n))
                  .arg(n)
                  .toUtf8();
    }
    return out + "]";
}

/// Ten notifications, so that the Notifications section shows its list.
QByteArray notificationsJson()
{
    QByteArray out = "[";
    for (int k = 0; k < 10; ++k) {
        out += (k > 0 ? "," : "")
            + QStringLiteral(R"({"id":"n%1","userId":"u1","groupId":"g1","actorUserId":"u2","action":100,)"
                             R"("subjectEntityId":"e%1","payload":"{\"actorName\":\"Ben\",\"subject\":\"Market %1\",)"
                             R"(\"amount\":-3.5,\"currency\":\"EUR\",\"forDate\":\"2026-03-10\"}",)"
                             R"("isDismissed":false,"seen":true,"createdOn":"2026-03-10T12:00:00.000Z"})")
                  .arg(k)
                  .toUtf8();
    }
    return out + "]";
}

enum class Screen { Notifications, Overview };

/// Whether invitation `n` shows on `screen` of `window`: its row in the
/// notifications, its item in the Overview's banner.
bool shows(MainWindow* window, Screen screen, int n)
{
    if (screen == Screen::Notifications) {
        auto* view = window->findChild<NotificationsView*>();
        if (!view)
            return false;
        for (QWidget* row : view->findChildren<QWidget*>(QStringLiteral("invitation-") + invitationID(n))) {
            if (row->isVisible())
                return true;
        }
        return false;
    }
    auto* view = window->findChild<OverviewView*>();
    if (!view || !view->isVisible() || !view->invitationsBanner() || !view->invitationsBanner()->isVisible())
        return false;
    const auto items = view->invitationsBanner()->items();
    return std::any_of(items.begin(), items.end(), [n](const auto& item) { return item.id == invitationID(n); });
}

/// The decline button of invitation `n` on `screen`.
QPushButton* declineButton(MainWindow* window, Screen screen, int n)
{
    if (screen == Screen::Notifications) {
        auto* view = window->findChild<NotificationsView*>();
        auto* row = view ? view->findChild<QWidget*>(QStringLiteral("invitation-") + invitationID(n)) : nullptr;
        return row ? row->findChild<QPushButton*>(QStringLiteral("decline")) : nullptr;
    }
    auto* view = window->findChild<OverviewView*>();
    if (!view || !view->invitationsBanner())
        return nullptr;
    for (const auto& item : view->invitationsBanner()->items()) {
        if (item.id == invitationID(n))
            return item.decline;
    }
    return nullptr;
}

/// One screen in a fresh process; prints its figures as "name value" lines.
int flood(Screen screen)
{
    bench::startChildAsTheApp();

    auto routes = bench::CannedService::signedInRoutes(50, bench::CannedService::numberedEvents("Market", 50));
    routes["GET /users/u1/dashboard"] = bench::CannedService::json(testing::kHomeDashboard);
    const QByteArray notifications = notificationsJson();
    const QByteArray pending = pendingJson(false);
    const QByteArray afterAnswer = pendingJson(true);
    std::atomic<bool> answered { false };
    bench::CannedService service([&](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        if (key == "GET /invitations/pending")
            return bench::CannedService::json(answered ? afterAnswer : pending);
        if (key == "POST /invitations/" + invitationID(kAnswered).toUtf8() + "/respond") {
            answered = true;
            return bench::CannedService::json("", 204);
        }
        if (key == "GET /notifications/paged")
            return bench::CannedService::json(request.target.contains("pageIndex=0") ? notifications : "[]");
        if (key.contains("/reporting/events/grouped"))
            return bench::CannedService::json(R"({"totalCount":0,"items":[]})");
        return bench::CannedService::route(routes, request);
    });
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Events, .scenes = true });
    MainWindow* window = &app.window();
    window->resize(1120, 700);
    const auto quiet = [&] { return service.quietMs() > kQuietMs; };
    const bool signedIn = bench::waitUntil(
        [&] { return app.signedIn() && app.session().invitations().pending().size() == kInvitations && quiet(); },
        30'000);
    if (!signedIn) {
        std::fprintf(stderr, "the main window did not come up\n");
        return 1;
    }

    const double opened = bench::longestStretchMs(
        [&] {
            Navigator::shared().setSection(
                screen == Screen::Notifications ? AppSection::Notifications : AppSection::Overview);
        },
        [&] { return shows(window, screen, 0) && shows(window, screen, kInvitations - 1) && quiet(); }, kLimitMs);
    QPushButton* decline = declineButton(window, screen, kAnswered);
    if (opened < 0 || !decline) {
        std::fprintf(stderr, "the invitations were not shown\n");
        return 1;
    }
    const double answer = bench::longestStretchMs([&] { decline->click(); },
        [&] {
            return app.session().invitations().pending().size() == kInvitations - 1 && !shows(window, screen, kAnswered)
                && shows(window, screen, kAnswered + 1) && quiet();
        },
        kLimitMs);
    const auto [rss, peak] = bench::residentMB();
    std::printf("open_ms %.3f\nanswer_ms %.3f\nrss_mb %.1f\npeak_mb %.1f\n", opened, answer, rss, peak);
    std::fflush(stdout);
    return answer >= 0 ? 0 : 1;
}

int notificationsFlood()
{
    return flood(Screen::Notifications);
}
int overviewFlood()
{
    return flood(Screen::Overview);
}
const bool notificationsChild = pennafor::bench::registerChild("invitations-notifications", &notificationsFlood);
const bool overviewChild = pennafor::bench::registerChild("invitations-overview", &overviewFlood);

/// The most invitations one person may have waiting: `count` "Bulk" groups,
/// ten from each of four inviters, as another member's bulk invitations leave them.
QByteArray bulkInvitations(int count)
{
    const char* const inviters[] = { "Ben Kovac", "Clara Nowak", "Dora Lind", "Emil Brandt" };
    QByteArray out = "[";
    for (int n = 0; n < count; ++n) {
        const int inviter = n / 10 % 4;
        out += (n > 0 ? "," : "")
            + QStringLiteral(
                R"({"id":"bulk-%1","groupId":"bg%1","groupName":"Bulk %2","inviteeEmail":"anna@example.com",)"
                R"("role":"observer","status":"pending","createdOn":"2026-12-15T09:00:00Z",)"
                R"("invitedByUser":{"id":"u%3","name":"%4","email":"m%3@example.com"}})")
                  .arg(n)
                  .arg(n % 10)
                  .arg(inviter + 3)
                  .arg(QString::fromLatin1(inviters[inviter]))
                  .toUtf8();
    }
    return out + "]";
}

constexpr int kBulkInvitations = 50;
constexpr int kNotifications = 30;
constexpr int kSwitchesBack = 3;

/// Switches between the Overview and Notifications in a fresh process; prints its figures.
int switching()
{
    bench::startChildAsTheApp();
    auto routes = bench::CannedService::signedInRoutes(50, bench::CannedService::numberedEvents("Market", 50));
    routes["GET /users/u1/dashboard"] = bench::CannedService::json(testing::kHomeDashboard);
    const QByteArray pending = bulkInvitations(kBulkInvitations);
    std::atomic<bool> seen { false };
    bench::CannedService service([&](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        if (key == "GET /invitations/pending")
            return bench::CannedService::json(pending);
        if (key == "GET /notifications/count")
            return bench::CannedService::json(
                R"({"count":)" + (seen ? QByteArray("0") : QByteArray::number(kNotifications)) + "}");
        if (key.startsWith("PATCH /notifications/") && key.endsWith("/markSeen")) {
            seen = true;
            return bench::CannedService::json("", 204);
        }
        if (key == "GET /notifications/paged") {
            const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
            return bench::CannedService::json(bench::CannedService::eventNotifications(
                kNotifications, query.queryItemValue(QStringLiteral("pageIndex")).toInt()));
        }
        if (key.contains("/reporting/events/grouped"))
            return bench::CannedService::json(R"({"totalCount":0,"items":[]})");
        return bench::CannedService::route(routes, request);
    });
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Overview, .scenes = true });
    MainWindow* window = &app.window();
    window->resize(1120, 700);
    const auto quiet = [&] { return service.quietMs() > 300; };
    const auto overviewShown = [&] {
        auto* view = window->findChild<OverviewView*>();
        return view && view->isVisible() && view->invitationsBanner() && view->invitationsBanner()->isVisible()
            && view->invitationsBanner()->items().size() == kBulkInvitations && !view->store().isLoading() && quiet();
    };
    const auto notificationsShown = [&] {
        auto* view = window->findChild<NotificationsView*>();
        if (!view || !view->isVisible() || view->model()->rowCount() != kNotifications
            || app.notifications().isLoading() || !quiet())
            return false;
        for (int n = 0; n < kBulkInvitations; ++n) {
            QWidget* row = view->invitationRowOf(QStringLiteral("bulk-%1").arg(n));
            if (!row || !row->isVisible())
                return false;
        }
        return true;
    };
    if (!bench::waitUntil([&] { return app.signedIn() && overviewShown(); }, 30'000)) {
        std::fprintf(stderr, "the Overview did not come up\n");
        return 1;
    }
    const auto switchTo = [&](AppSection section) {
        return bench::stretchUntilIdle([section] { Navigator::shared().setSection(section); },
            section == AppSection::Notifications ? std::function<bool()>(notificationsShown)
                                                 : std::function<bool()>(overviewShown),
            kLimitMs);
    };
    bench::resetPeakMemory();
    const bench::Stretch opened = switchTo(AppSection::Notifications);
    bench::Stretch back { 0, 0 };
    bench::Stretch overview { 0, 0 };
    for (int round = 0; opened.met() && round < kSwitchesBack; ++round) {
        for (const AppSection section : { AppSection::Overview, AppSection::Notifications }) {
            const bench::Stretch one = switchTo(section);
            if (!one.met()) {
                std::fprintf(stderr, "a switch did not settle\n");
                return 1;
            }
            bench::Stretch& worst = section == AppSection::Overview ? overview : back;
            worst.wallMs = std::max(worst.wallMs, one.wallMs);
            worst.cpuMs = std::max(worst.cpuMs, one.cpuMs);
        }
    }
    if (!opened.met()) {
        std::fprintf(stderr, "Notifications did not show\n");
        return 1;
    }
    const auto [rss, peak] = bench::residentMB();
    std::printf("open_ms %.3f\nopen_cpu_ms %.3f\nback_ms %.3f\nback_cpu_ms %.3f\noverview_ms %.3f\n"
                "overview_cpu_ms %.3f\nrss_mb %.1f\npeak_mb %.1f\n",
        opened.wallMs, opened.cpuMs, back.wallMs, back.cpuMs, overview.wallMs, overview.cpuMs, rss, peak);
    std::fflush(stdout);
    return 0;
}
const bool switchingChild = pennafor::bench::registerChild("invitations-switch", &switching);

constexpr int kShownInvitations = 40;
constexpr int kArriving = 30;
constexpr int kArrivalMs = 60;

/// Notification `n` of the user's: invitation `n - kNotifications` for those
/// that arrive, an event's change before them; newest first, a page at a time.
QByteArray invitedNotifications(int count, int pageIndex)
{
    const char* const inviters[] = { "Ben Kovac", "Clara Nowak", "Dora Lind" };
    QByteArray out = "[";
    const int first = count - 1 - pageIndex * int(NotificationsStore::pageSize);
    for (int k = first; k >= 0 && k > first - NotificationsStore::pageSize; --k) {
        const int invitation = k - kNotifications;
        const QString payload = invitation < 0
            ? QStringLiteral(R"({\"actorName\":\"Ben Kovac\",\"subject\":\"Market %1\",\"amount\":-3.5,)"
                             R"(\"currency\":\"EUR\",\"forDate\":\"2026-03-10\"})")
                  .arg(k)
            : QStringLiteral(R"({\"actorName\":\"%1\",\"groupName\":\"Bulk %2\",\"role\":\"observer\"})")
                  .arg(QString::fromLatin1(inviters[invitation % 3]))
                  .arg(invitation);
        out += (k != first ? "," : "")
            + QStringLiteral(R"({"id":"n%1","userId":"u1","groupId":"%2","actorUserId":"u%3","action":%4,)"
                             R"("subjectEntityId":"s%1","payload":"%5","isDismissed":false,"seen":false,)"
                             R"("createdOn":"2026-03-10T12:00:00.000Z"})")
                  .arg(k)
                  .arg(invitation < 0 ? QStringLiteral("g1") : QStringLiteral("ag%1").arg(invitation))
                  .arg(invitation < 0 ? 2 : 3 + invitation % 3)
                  .arg(invitation < 0 ? 100 : 400)
                  .arg(payload)
                  .toUtf8();
    }
    return out + "]";
}

/// Invitations arriving on an open Notifications in a fresh process; prints its figures.
int arriving()
{
    bench::startChildAsTheApp();
    auto routes = bench::CannedService::signedInRoutes(50, bench::CannedService::numberedEvents("Market", 50));
    routes["GET /users/u1/dashboard"] = bench::CannedService::json(testing::kHomeDashboard);
    const QByteArray pending = bulkInvitations(kShownInvitations);
    std::atomic<int> arrived { 0 };
    bench::CannedService service([&](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        if (key == "GET /invitations/pending")
            return bench::CannedService::json(pending);
        if (key == "GET /notifications/count")
            return bench::CannedService::json(R"({"count":)" + QByteArray::number(int(arrived)) + "}");
        if (key.startsWith("PATCH /notifications/") && key.endsWith("/markSeen"))
            return bench::CannedService::json("", 204);
        if (key == "GET /notifications/paged") {
            const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
            return bench::CannedService::json(invitedNotifications(
                kNotifications + arrived, query.queryItemValue(QStringLiteral("pageIndex")).toInt()));
        }
        if (key.contains("/reporting/events/grouped"))
            return bench::CannedService::json(R"({"totalCount":0,"items":[]})");
        return bench::CannedService::route(routes, request);
    });
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Notifications, .scenes = true });
    MainWindow* window = &app.window();
    window->resize(1120, 700);
    const auto quiet = [&] { return service.quietMs() > 300; };
    const auto newestShown = [&](int newest) {
        auto* view = window->findChild<NotificationsView*>();
        if (!view || !view->isVisible() || view->model()->rowCount() != NotificationsStore::pageSize
            || view->model()->notification(0).id != QStringLiteral("n%1").arg(newest) || app.notifications().isLoading()
            || !quiet())
            return false;
        QWidget* row = view->invitationRowOf(QStringLiteral("bulk-%1").arg(kShownInvitations - 1));
        return row && row->isVisible();
    };
    if (!bench::waitUntil([&] { return app.signedIn() && newestShown(kNotifications - 1); }, 30'000)) {
        std::fprintf(stderr, "Notifications did not come up\n");
        return 1;
    }
    RealtimeDispatcher& dispatcher = RealtimeDispatcher::shared();
    QTimer invites;
    invites.setInterval(kArrivalMs);
    QObject::connect(&invites, &QTimer::timeout, &invites, [&] {
        const int n = arrived;
        if (n >= kArriving) {
            invites.stop();
            return;
        }
        arrived = n + 1;
        dispatcher.dispatch(QStringLiteral("notification"),
            Json { { "action", 400 },
                { "subjectEntityId", QStringLiteral("s%1").arg(kNotifications + n).toStdString() },
                { "groupId", QStringLiteral("ag%1").arg(n).toStdString() }, { "actorUserId", "u3" } });
    });
    const bench::Stretch stretch = bench::stretchUntilIdle([&] { invites.start(); },
        [&] { return arrived == kArriving && newestShown(kNotifications + kArriving - 1); }, kLimitMs);
    if (!stretch.met()) {
        std::fprintf(stderr, "the invitations' notifications did not show\n");
        return 1;
    }
    std::printf("longest_ms %.3f\ncpu_ms %.3f\nunrested_ms %.3f\n", stretch.wallMs, stretch.cpuMs, stretch.unrestedMs);
    std::fflush(stdout);
    return 0;
}
const bool arrivingChild = pennafor::bench::registerChild("invitations-arriving", &arriving);

void BM_InvitationsArriving(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "invitations-arriving", "cpu_ms");
}
BENCHMARK(BM_InvitationsArriving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InvitationsSectionSwitch(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "invitations-switch", "back_cpu_ms");
}
BENCHMARK(BM_InvitationsSectionSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

/// range(0): the screen (0: Notifications, 1: the Overview).
void BM_InvitationFlood(benchmark::State& state)
{
    const char* child = state.range(0) == 0 ? "invitations-notifications" : "invitations-overview";
    std::vector<double> open;
    std::vector<double> answer;
    double rss = 0;
    for (auto _ : state) {
        QByteArray output;
        if (pennafor::bench::runChild(child, &output) < 0) {
            state.SkipWithError("the screen did not settle");
            return;
        }
        const auto run = pennafor::bench::childFigures(output);
        open.push_back(run.value("open_ms"));
        answer.push_back(run.value("answer_ms"));
        rss += run.value("rss_mb");
        state.SetIterationTime(run.value("answer_ms") / 1000);
    }
    state.counters["rss_mb"] = rss / double(open.size());
    pennafor::bench::reportMedianAndWorst(state, "open_", std::move(open));
    pennafor::bench::reportMedianAndWorst(state, "answer_", std::move(answer));
}
BENCHMARK(BM_InvitationFlood)
    ->ArgNames({ "overview" })
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
