// Three first opens at 100,000 events, each in a fresh process with the app
// built as it starts (AppUnderBench, its main window opened through its
// scenes, 1120×700) against a canned service on a thread of its own:
//
// - Budgets opened from the Overview: the Overview shows a month's dashboard
//   with 99 budgets in its budgets card; Budgets (99 budgets, answered 1.5 s
//   after they are asked for, as the service works their figures out) is
//   chosen. "open": until the screen shows waiting for them, the Overview is
//   deleted, nothing else waits to be deleted and the GUI is idle; "answer":
//   from then until the budgets show and the GUI is idle.
// - The calendar: the events screen over 100,000 events, about fourteen a
//   day, the newest yesterday; Ctrl+J opens the calendar ("open"), it steps
//   back 30 months and a day there is picked ("jump", until the table holds
//   that day and the GUI is idle). Then the same again, 30 months further
//   back ("open_again", "jump_again").
// - Sign-in: the login screen shows; the sign-in completes (the tokens come
//   in and the session loads as after the browser's handshake) and the app
//   comes up on the Overview. Timed until the dashboard's board shows and the
//   GUI is idle.
//
// "Idle" is as elsewhere: no request for 300 ms, then no stretch over 20 ms
// for 300 ms. Each reports the GUI thread's longest busy stretch ("_ms") and
// the most CPU it used in one stretch ("_cpu_ms"); the benchmark gives their
// median and worst over the runs.

#include "AppUnderBench.h"
#include "CannedFeed.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "StretchMeter.h"
#include "core/DetachedTask.h"
#include "core/events/CalendarStore.h"
#include "core/events/EventsStore.h"
#include "design/lists/LetGo.h"
#include "features/Budgets/LimitsView.h"
#include "features/Events/CalendarSheet.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"
#include "features/Overview/OverviewView.h"
#include "shell/MenuCommands.h"
#include "support/CannedTokens.h"
#include "support/Navigator.h"

#include <QAction>
#include <QDate>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace pennafor;

namespace {

constexpr int kBudgets = 99;
constexpr int kEvents = 100'000;
/// About fourteen events a day, as the demo group has them, up to yesterday.
constexpr int kDays = 7300;
constexpr int kMonthsBack = 30;
constexpr int kBudgetsAnswerMs = 1500;
constexpr qint64 kLimitMs = 120'000;

/// The calendar's month of `query` as the service gives it: a cell for every
/// day with fourteen events.
testing::CannedReply calendarMonth(const QUrlQuery& query)
{
    const int year = query.queryItemValue(QStringLiteral("year")).toInt();
    const int month = query.queryItemValue(QStringLiteral("month")).toInt();
    const QDate first(year, month, 1);
    QByteArray cells;
    for (int d = 1; d <= first.daysInMonth(); ++d) {
        cells += (d > 1 ? "," : "")
            + QStringLiteral(R"({"key":"%1","income":%2,"outgo":%3,"balance":%4,"count":14})")
                  .arg(QDate(year, month, d).toString(Qt::ISODate))
                  .arg(d % 7 ? 0 : 1200)
                  .arg(180 + d * 3)
                  .arg((d % 7 ? 0 : 1200) - 180 - d * 3)
                  .toUtf8();
    }
    return bench::CannedService::json(QStringLiteral(R"({"view":"month","year":%1,"month":%2,"income":4800,)"
                                                     R"("outgo":7100,"balance":-2300,"count":420,"cells":[)")
                                          .arg(year)
                                          .arg(month)
                                          .toUtf8()
        + cells + R"(],"currencySymbol":"€","baseCurrencyCode":"EUR"})");
}

/// Counts the paint events a widget gets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

/// "<what>_ms" and "<what>_cpu_ms" of `stretch`.
void print(const char* what, const bench::Stretch& stretch)
{
    std::printf("%s_ms %.3f\n%s_cpu_ms %.3f\n", what, stretch.wallMs, what, stretch.cpuMs);
}

/// Budgets chosen while the Overview shows its board.
int budgetsAfterOverview()
{
    bench::startChildAsTheApp();
    auto routes = bench::CannedService::signedInRoutes(kEvents, bench::CannedService::numberedEvents("Market", 50));
    // Answered a while later, as the service works the budgets' figures out
    // over 100,000 events: the screen shows before the answer.
    routes["GET /groups/g1/limits"] = bench::CannedService::json(bench::CannedService::limits(kBudgets));
    routes["GET /groups/g1/limits"].delayMs = kBudgetsAnswerMs;
    routes["GET /users/u1/dashboard"] = bench::CannedService::json(bench::CannedService::dashboard(kBudgets));
    bench::CannedService service(
        [&routes](const testing::RecordedRequest& request) { return bench::CannedService::route(routes, request); });
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Overview, .scenes = true });
    MainWindow* window = &app.window();
    window->resize(1120, 700);
    const auto quiet = [&] { return service.quietMs() > 300; };
    QPointer<OverviewView> overview;
    const bool shown = bench::waitUntil(
        [&] {
            overview = window->findChild<OverviewView*>();
            return app.signedIn() && overview && overview->state() == OverviewView::State::Populated && quiet()
                && LetGo::waiting() == 0;
        },
        30'000);
    if (!shown) {
        std::fprintf(stderr, "the Overview did not come up\n");
        return 1;
    }
    bench::waitUntil([] { return false; }, 300);
    // The screen shown while the budgets are on their way, the Overview gone.
    const int asked = service.served;
    const bench::Stretch open = bench::stretchUntilIdle([] { Navigator::shared().setSection(AppSection::Limits); },
        [&] {
            auto* view = window->findChild<LimitsView*>();
            return view && view->isVisible() && service.served > asked && !overview && LetGo::waiting() == 0;
        },
        kLimitMs);
    // Then the answer.
    const bench::Stretch answer = open.met() ? bench::stretchUntilIdle([] {},
                                      [&] {
                                          auto* view = window->findChild<LimitsView*>();
                                          return view && view->limits().size() == kBudgets && quiet();
                                      },
                                      kLimitMs)
                                             : bench::Stretch {};
    if (!answer.met()) {
        std::fprintf(stderr, "Budgets did not settle\n");
        return 1;
    }
    print("open", open);
    print("answer", answer);
    std::fflush(stdout);
    return 0;
}
const bool budgetsChild = pennafor::bench::registerChild("budgets-after-overview", &budgetsAfterOverview);

/// The calendar opened with Ctrl+J, 30 months back and a day picked there; twice.
int calendarOpenAndJump()
{
    bench::startChildAsTheApp();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    bench::CannedFeed feed(kEvents, kDays, yesterday.addDays(-kDays));
    const auto routes = feed.routes();
    bench::CannedService service([&](const testing::RecordedRequest& request) {
        if (auto answer = feed.answer(request))
            return *answer;
        const QByteArray key = bench::CannedService::key(request);
        if (key == "GET /groups/g1/calendar")
            return calendarMonth(QUrlQuery(QUrl::fromEncoded("http://h" + request.target)));
        if (key.endsWith("/reporting/events/grouped/items"))
            return bench::CannedService::json("[]");
        if (key.endsWith("/reporting/events/grouped"))
            return bench::CannedService::json(R"({"totalCount":0,"items":[]})");
        return bench::CannedService::route(routes, request);
    });
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Events, .scenes = true });
    MainWindow* window = &app.window();
    window->resize(1120, 700);
    const auto quiet = [&] { return service.quietMs() > 300; };
    EventsView* screen = app.eventsShown(30'000);
    if (!screen || !bench::waitUntil([&] { return quiet() && LetGo::waiting() == 0; }, 30'000)) {
        std::fprintf(stderr, "the events screen did not come up\n");
        return 1;
    }
    // The user has clicked a row: the table holds the keyboard.
    screen->table()->setFocus();
    bench::waitUntil([] { return false; }, 300);
    EventsStore& store = screen->store();
    QAction* calendar = window->commands()->action(QStringLiteral("calendar"));

    const auto round = [&](const char* openName, const char* jumpName) {
        QPointer<CalendarSheet> sheet;
        const bench::Stretch open = bench::stretchUntilIdle([&] { calendar->trigger(); },
            [&] {
                sheet = window->findChild<CalendarSheet*>();
                return sheet && sheet->isVisible() && sheet->store().current() && quiet();
            },
            kLimitMs);
        if (!open.met()) {
            std::fprintf(stderr, "the calendar did not open (calendar %s, its month %s)\n",
                sheet && sheet->isVisible() ? "shown" : "not shown",
                sheet && sheet->store().current() ? "in" : "not in");
            return false;
        }
        for (int step = 0; step < kMonthsBack; ++step)
            sheet->store().shift(-1);
        if (!bench::waitUntil([&] { return sheet->store().current() && quiet(); }, kLimitMs)) {
            std::fprintf(stderr, "the calendar did not step back\n");
            return false;
        }
        const QString day = QDate(sheet->store().year(), sheet->store().month(), 15).toString(Qt::ISODate);
        PaintCount paints(screen->table()->viewport());
        const bench::Stretch jump = bench::stretchUntilIdle([&] { sheet->press(day); },
            [&] {
                const auto row = store.tableRowIndexOfDay(day);
                return !sheet && row && !store.isLoading() && !store.focusDate() && quiet() && LetGo::waiting() == 0;
            },
            kLimitMs);
        if (!jump.met()) {
            std::fprintf(stderr, "the jump did not settle\n");
            return false;
        }
        print(openName, open);
        print(jumpName, jump);
        std::printf("%s_paints %d\n", jumpName, paints.count);
        return true;
    };
    if (!round("open", "jump") || !round("open_again", "jump_again"))
        return 1;
    std::printf("rows %d\n", store.rowCount());
    std::fflush(stdout);
    return 0;
}
const bool calendarChild = pennafor::bench::registerChild("calendar-open-jump", &calendarOpenAndJump);

/// The sign-in completed on the login screen, up to the Overview's board.
int signInToBoard()
{
    bench::startChildAsTheApp();
    auto routes = bench::CannedService::signedInRoutes(kEvents, bench::CannedService::numberedEvents("Market", 50));
    routes["GET /groups/g1/limits"] = bench::CannedService::json(bench::CannedService::limits(kBudgets));
    routes["GET /users/u1/dashboard"] = bench::CannedService::json(bench::CannedService::dashboard(kBudgets));
    bench::CannedService service(
        [&routes](const testing::RecordedRequest& request) { return bench::CannedService::route(routes, request); });
    bench::AppUnderBench app(
        service.startServing(), { .section = AppSection::Overview, .signedIn = false, .scenes = true });
    MainWindow* window = &app.window();
    window->resize(1120, 700);
    if (!bench::waitUntil([&] { return window->gate()->screen() == LaunchGate::Screen::Login; }, 30'000)) {
        std::fprintf(stderr, "the login screen did not come up\n");
        return 1;
    }
    bench::waitUntil([] { return false; }, 300);
    const bench::Stretch board = bench::stretchUntilIdle(
        [&] {
            testing::storeUnexpiredTokens();
            detach(app.session().restore());
        },
        [&] {
            auto* view = window->findChild<OverviewView*>();
            return view && view->isVisible() && view->state() == OverviewView::State::Populated
                && service.quietMs() > 300 && LetGo::waiting() == 0;
        },
        kLimitMs);
    if (!board.met()) {
        std::fprintf(stderr, "the board did not show\n");
        return 1;
    }
    print("board", board);
    std::fflush(stdout);
    return 0;
}
const bool signInChild = pennafor::bench::registerChild("sign-in-board", &signInToBoard);

void BM_BudgetsOpenedFromOverview(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "budgets-after-overview", "open_cpu_ms");
}
BENCHMARK(BM_BudgetsOpenedFromOverview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CalendarOpenAndJump(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "calendar-open-jump", "jump_cpu_ms");
}
BENCHMARK(BM_CalendarOpenAndJump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SignInToBoard(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "sign-in-board", "board_cpu_ms");
}
BENCHMARK(BM_SignInToBoard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
