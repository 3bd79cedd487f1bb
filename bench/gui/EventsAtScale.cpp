// The events screen in a group of 100,000 events (synthetic, over two years:
// two accounts, one to five tags, notes on a fifth, transfers, hidden events,
// receipt runs). The app is built as it starts (AppUnderBench, its main
// window opened through its scenes), its window 1120×700, on the events
// screen, against a canned service on a thread of its own.
//
// Seven things the user does, each in a fresh process:
// - pages in 9,000 rows, clicks the first event, selects all (Ctrl+A), then
//   goes to the end of the table (Ctrl+End), which loads one older page;
// - pages in 9,000 rows (about 14 events a day, as the demo group has), then
//   picks a day among them in the calendar, which moves the window to that
//   day's page;
// - another member saves a receipt of 500 events: they are on the service
//   before their notices arrive, per event its change notice and then its
//   notification notice, ten every 10 ms, as the hub's socket hands them over;
// - the same receipt while older pages show too, about 2,100 rows (about
//   fourteen events a day), the table scrolled to their end: each resync the
//   burst brings fetches all those pages again;
// - two such receipts at once, from two shops, their notices interleaved;
// - the one receipt while about 4,000 rows show, scrolled to their end;
// - the newest day holds four receipts of 500 events each when the screen
//   opens, then another member adds 30 single events to it within 5 s, each
//   its change notice and its notification notice.
// The receipts beside the long window and the day of receipts are walked at
// 1120×700 and at 1580×940; the last two cases list the currencies and
// accounts as the stand-in does (twelve currencies, five accounts).
// Each step is timed from the key or the first notice until the GUI is idle
// again (its rows or notifications in, no request for 300 ms, or for 5 s after
// the notices so that the dispatcher's closing resync is in, then no stretch
// over 20 ms for 300 ms). Each reports the GUI thread's longest busy stretch,
// the most CPU time the thread used in one stretch, and the peak resident
// memory from the first step on.

#include "AppUnderBench.h"
#include "CannedFeed.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "NoticeStream.h"
#include "StretchMeter.h"
#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <functional>

using namespace pennafor;

namespace {

constexpr int kEvents = 100'000;
constexpr int kDays = 730;
/// The jump's group spreads its events as the demo group does, about fourteen
/// a day, so that the rows paged in span hundreds of days.
constexpr int kSparseDays = 7300;
/// The rows paged in before selecting all.
constexpr int kRows = 9'000;
constexpr int kReceiptEvents = 500;
constexpr qint64 kLimitMs = 300'000;
// Longer than the dispatcher waits for a storm to end before its resync.
constexpr qint64 kStormQuietMs = 5000;

/// Presses `key` with `modifiers` on `widget`.
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &up);
}

/// The rows paged in beside the receipt.
constexpr int kReceiptWindowRows = 2'100;
/// The receipts the day of receipts holds, and the single events added to it.
constexpr int kDayReceipts = 4;
constexpr int kSingleEvents = 30;
/// The single events come within 5 s.
constexpr int kSingleEveryMs = 5000 / kSingleEvents;

/// Event `k` of receipt `receipt` (0 the first).
QString receiptEventID(int k, int receipt)
{
    return receipt == 0 ? QStringLiteral("r%1").arg(k) : QStringLiteral("r%1-%2").arg(receipt).arg(k);
}

QString receiptScan(int receipt)
{
    return receipt == 0 ? QStringLiteral("scan-receipt") : QStringLiteral("scan-receipt-%1").arg(receipt + 1);
}

/// The receipt's events, on the day after the newest of `days`, lines of one
/// shop; each receipt (`receipt`, 0 the first) its own scan.
QList<EventDTO> receiptEvents(int days, int receipt = 0)
{
    // The first two at noon and at three, as the two-receipt case has them.
    constexpr int kHours[kDayReceipts] = { 12, 15, 17, 19 };
    const QStringList lines { "Milk", "Wholemeal bread", "Apples", "Cheese", "Coffee beans", "Tomatoes", "Pasta",
        "Olive oil" };
    QList<EventDTO> events;
    for (int k = 0; k < kReceiptEvents; ++k) {
        EventDTO e;
        e.id = receiptEventID(k, receipt);
        e.userId = QStringLiteral("u-2");
        e.groupId = QStringLiteral("g1");
        e.transactionAccountId = QStringLiteral("acc-1");
        e.forDate = QDate(2024, 1, 1).addDays(days).toString(Qt::ISODate);
        e.createdOn = e.forDate + QStringLiteral("T%1:00:00Z").arg(kHours[receipt]);
        e.subject = lines[k % lines.size()];
        e.amount = -(1.2 + k % 17);
        e.tags = { QStringLiteral("tag-a") };
        e.receiptScanId = receiptScan(receipt);
        events.append(e);
    }
    return events;
}

/// The currencies and accounts as the stand-in lists them: its twelve
/// currencies, and five accounts with descriptions (the feed's two first).
void standInLists(bench::CannedService::Routes& routes)
{
    const QList<std::pair<const char*, const char*>> currencies { { "EUR", "Euro" }, { "USD", "US Dollar" },
        { "GBP", "British Pound" }, { "CHF", "Swiss Franc" }, { "JPY", "Japanese Yen" }, { "PLN", "Polish Zloty" },
        { "CZK", "Czech Koruna" }, { "SEK", "Swedish Krona" }, { "NOK", "Norwegian Krone" }, { "DKK", "Danish Krone" },
        { "CAD", "Canadian Dollar" }, { "HUF", "Hungarian Forint" } };
    QStringList listed;
    for (qsizetype i = 0; i < currencies.size(); ++i)
        listed << QStringLiteral(R"({"id":"c%1","code":"%2","description":"%3","decimalDigits":%4})")
                      .arg(i + 1)
                      .arg(QLatin1String(currencies[i].first), QLatin1String(currencies[i].second))
                      .arg(i == 4 ? 0 : 2);
    routes["GET /currencies"] = bench::CannedService::json('[' + listed.join(QLatin1Char(',')).toUtf8() + ']');
    const QList<std::pair<const char*, const char*>> accounts { { "Cash", "Wallet money" },
        { "Card", "Everyday debit card" }, { "Joint checking", "Shared household account" },
        { "Savings", "Rainy-day fund" }, { "Travel", "Holiday spending" } };
    listed.clear();
    for (qsizetype i = 0; i < accounts.size(); ++i)
        listed << QStringLiteral(R"({"id":"acc-%1","groupId":"g1","currencyId":"c%2","name":"%3","description":"%4",)"
                                 R"("createdOn":"2024-01-01T09:20:00Z","createdByUserId":"u1","rating":%5,)"
                                 R"("archived":false})")
                      .arg(i + 1)
                      .arg(i < 2 ? 1 : i)
                      .arg(QLatin1String(accounts[i].first), QLatin1String(accounts[i].second))
                      .arg(i % 4);
    routes["GET /groups/g1/transactionAccounts"]
        = bench::CannedService::json('[' + listed.join(QLatin1Char(',')).toUtf8() + ']');
}

/// Whether the canned service has had no request for `ms`.
using Quiet = std::function<bool(qint64 ms)>;

/// Counts the paints of a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

/// Another member's receipt arrives, or two at once (`receipts`); prints the
/// figures. The paints counted are the table's from the last resync the
/// burst brought on.
int receiptArrives(bench::AppUnderBench& app, EventsView& screen, bench::CannedFeed& feed, std::atomic<int>& notified,
    const Quiet& quiet, int days, int receipts = 1)
{
    RealtimeDispatcher& dispatcher = RealtimeDispatcher::shared();
    PaintCount paints(screen.table()->viewport());
    int resyncs = 0;
    int paintsBeforeLastResync = 0;
    QObject::connect(&dispatcher, &RealtimeDispatcher::broadcasted, &paints, [&](const DomainBroadcast& broadcast) {
        if (broadcast.type == DomainEventType::Resync) {
            ++resyncs;
            paintsBeforeLastResync = paints.paints;
        }
    });
    // Two receipts at once: their notices interleaved, each ten every 10 ms.
    bench::NoticeStream stream(kReceiptEvents, [&](int n) {
        for (int r = 0; r < receipts; ++r) {
            const Json notice { { "action", 100 }, { "subjectEntityId", receiptEventID(n, r).toStdString() },
                { "groupId", "g1" }, { "actorUserId", r == 1 ? "u3" : "u2" } };
            dispatcher.dispatch(QStringLiteral("change"), notice);
            dispatcher.dispatch(QStringLiteral("notification"), notice);
        }
    });
    bench::resetPeakMemory();
    const bench::Stretch arrival = bench::stretchUntilIdle(
        [&] {
            QList<EventDTO> events = receiptEvents(days);
            if (receipts > 1)
                events += receiptEvents(days, 1);
            feed.add(events);
            notified = kReceiptEvents * receipts;
            stream.start();
        },
        [&] {
            return stream.done() && app.notifications().unseenCount() == kReceiptEvents * receipts
                && quiet(kStormQuietMs);
        },
        kLimitMs);
    if (!arrival.met()) {
        std::fprintf(stderr, "the receipt did not settle\n");
        return 1;
    }
    int shown = 0;
    for (const EventDTO& event : screen.store().loadedEvents())
        shown += event.receiptScanId == receiptScan(0) || event.receiptScanId == receiptScan(1) ? 1 : 0;
    const auto [rss, peak] = bench::residentMB();
    std::printf("longest_ms %.3f\ncpu_ms %.3f\nunrested_ms %.3f\nunrested_cpu_ms %.3f\nshown %d\nrows %d\n"
                "resyncs %d\nlast_resync_paints %d\nrss_mb %.1f\npeak_mb %.1f\n",
        arrival.wallMs, arrival.cpuMs, arrival.unrestedMs, arrival.unrestedCpuMs, shown, screen.store().rowCount(),
        resyncs, paints.paints - paintsBeforeLastResync, rss, peak);
    std::fflush(stdout);
    return 0;
}

/// Another member adds single events, one every `kSingleEveryMs`, to the day
/// of receipts shown; prints the figures.
int singlesIntoReceiptDay(bench::AppUnderBench& app, EventsView& screen, bench::CannedFeed& feed,
    std::atomic<int>& notified, const Quiet& quiet, int days)
{
    RealtimeDispatcher& dispatcher = RealtimeDispatcher::shared();
    const QString day = QDate(2024, 1, 1).addDays(days).toString(Qt::ISODate);
    int sent = 0;
    QTimer singles;
    singles.setTimerType(Qt::PreciseTimer);
    QObject::connect(&singles, &QTimer::timeout, &singles, [&] {
        EventDTO e;
        e.id = QStringLiteral("single-%1").arg(sent);
        e.userId = QStringLiteral("u-2");
        e.groupId = QStringLiteral("g1");
        e.transactionAccountId = sent % 2 == 0 ? QStringLiteral("acc-1") : QStringLiteral("acc-2");
        e.forDate = day;
        e.createdOn = day + QStringLiteral("T20:%1:00Z").arg(sent, 2, 10, QLatin1Char('0'));
        e.subject = QStringLiteral("Lunch %1").arg(sent + 1);
        e.amount = -(4.5 + sent);
        e.tags = { QStringLiteral("tag-b") };
        feed.add({ e });
        notified = ++sent;
        const Json notice { { "action", 100 }, { "subjectEntityId", e.id.toStdString() }, { "groupId", "g1" },
            { "actorUserId", "u2" } };
        dispatcher.dispatch(QStringLiteral("change"), notice);
        dispatcher.dispatch(QStringLiteral("notification"), notice);
        if (sent == kSingleEvents)
            singles.stop();
    });
    bench::resetPeakMemory();
    const bench::Stretch arrival = bench::stretchUntilIdle([&] { singles.start(kSingleEveryMs); },
        [&] {
            return sent == kSingleEvents && app.notifications().unseenCount() == kSingleEvents && quiet(kStormQuietMs);
        },
        kLimitMs);
    if (!arrival.met()) {
        std::fprintf(stderr, "the single events did not settle\n");
        return 1;
    }
    int onTheDay = 0;
    for (const EventDTO& event : screen.store().loadedEvents())
        onTheDay += event.forDate == day ? 1 : 0;
    const auto [rss, peak] = bench::residentMB();
    std::printf("longest_ms %.3f\ncpu_ms %.3f\nunrested_ms %.3f\nunrested_cpu_ms %.3f\nshown %d\nrows %d\n"
                "rss_mb %.1f\npeak_mb %.1f\n",
        arrival.wallMs, arrival.cpuMs, arrival.unrestedMs, arrival.unrestedCpuMs, onTheDay, screen.store().rowCount(),
        rss, peak);
    std::fflush(stdout);
    return 0;
}

/// Older pages until the table holds `rows` rows, as scrolling down would load them.
bool pageIn(EventsStore& store, const Quiet& quiet, int rows = kRows)
{
    return bench::waitUntil(
        [&] {
            if (store.rowCount() >= rows || !store.hasOlder())
                return !store.isLoadingMore() && quiet(300);
            if (!store.isLoadingMore())
                store.loadOlder();
            return false;
        },
        kLimitMs);
}

/// Pages in the rows, selects all, loads one more page; prints the figures.
int selectAllThenPage(EventsView& screen, const Quiet& quiet)
{
    EventsStore& store = screen.store();
    EventsTable& table = *screen.table();
    const bool paged = pageIn(store, quiet);
    int firstEvent = 0;
    while (firstEvent < store.rowCount() && store.tableRow(firstEvent).kind != EventsStore::TableRow::Kind::Event)
        ++firstEvent;
    if (!paged || firstEvent >= store.rowCount()) {
        std::fprintf(stderr, "the pages did not load\n");
        return 1;
    }
    // The user clicks the first event: the table has the focus and a current row.
    table.setFocus();
    table.setCurrentIndex(table.model()->index(firstEvent, EventsFeedModel::Subject));
    bench::waitUntil([] { return false; }, 300);
    qsizetype edited = 0;
    QObject::connect(
        &table, &EventsTable::selectionEdited, &table, [&](const QSet<QString>& ids) { edited = ids.size(); });
    const int rows = store.rowCount();
    const int events = store.visibleCount();

    bench::resetPeakMemory();
    const bench::Stretch all = bench::stretchUntilIdle(
        [&] { press(&table, Qt::Key_A, Qt::ControlModifier); }, [&] { return edited == events; }, kLimitMs);
    const bench::Stretch page = all.met()
        ? bench::stretchUntilIdle([&] { press(&table, Qt::Key_End, Qt::ControlModifier); },
            [&] { return store.rowCount() > rows && !store.isLoadingMore() && quiet(300); }, kLimitMs)
        : bench::Stretch {};
    if (!page.met()) {
        std::fprintf(stderr, "select all or the next page did not settle\n");
        return 1;
    }
    const auto [rss, peak] = bench::residentMB();
    std::printf("select_ms %.3f\nselect_cpu_ms %.3f\npage_ms %.3f\npage_cpu_ms %.3f\nrows %d\nselected %lld\n"
                "rows_after %d\nrss_mb %.1f\npeak_mb %.1f\n",
        all.wallMs, all.cpuMs, page.wallMs, page.cpuMs, rows, qint64(table.selectedIDs().size()), store.rowCount(), rss,
        peak);
    std::fflush(stdout);
    return 0;
}

/// Pages in the rows, then picks a day among them in the calendar, five days
/// before the newest: the window moves to that day's page; prints the figures.
int jumpFromLongList(EventsView& screen, const Quiet& quiet)
{
    EventsStore& store = screen.store();
    if (!pageIn(store, quiet) || store.sections().empty()) {
        std::fprintf(stderr, "the pages did not load\n");
        return 1;
    }
    const int rows = store.rowCount();
    const QString day = QDate::fromString(store.sections().front().day, Qt::ISODate).addDays(-5).toString(Qt::ISODate);
    bench::resetPeakMemory();
    // What the calendar's pick does.
    const bench::Stretch jump = bench::stretchUntilIdle([&] { store.jump(day); },
        [&] { return store.rowCount() < rows && !store.isLoading() && !store.focusDate() && quiet(300); }, kLimitMs);
    if (!jump.met()) {
        std::fprintf(stderr, "the jump did not settle\n");
        return 1;
    }
    const auto [rss, peak] = bench::residentMB();
    std::printf("jump_ms %.3f\njump_cpu_ms %.3f\nrows %d\nrows_after %d\nrss_mb %.1f\npeak_mb %.1f\n", jump.wallMs,
        jump.cpuMs, rows, store.rowCount(), rss, peak);
    std::fflush(stdout);
    return 0;
}

enum class Path { SelectAllThenPage, ReceiptArrives, JumpFromLongList, ReceiptBesideLongWindow, SinglesIntoReceiptDay };

/// Pages in about `rows` rows, clicks the first event, then goes to the end of
/// the table with Ctrl+End (which pages in one more); false when that did
/// not settle.
bool pageInAndGoToTheEnd(EventsView& screen, const Quiet& quiet, int rows)
{
    EventsStore& store = screen.store();
    EventsTable& table = *screen.table();
    if (!pageIn(store, quiet, rows))
        return false;
    int firstEvent = 0;
    while (firstEvent < store.rowCount() && store.tableRow(firstEvent).kind != EventsStore::TableRow::Kind::Event)
        ++firstEvent;
    if (firstEvent >= store.rowCount())
        return false;
    table.setFocus();
    table.setCurrentIndex(table.model()->index(firstEvent, EventsFeedModel::Subject));
    bench::waitUntil([] { return false; }, 300);
    const int paged = store.rowCount();
    press(&table, Qt::Key_End, Qt::ControlModifier);
    return bench::waitUntil([&] { return store.rowCount() > paged && !store.isLoadingMore() && quiet(300); }, kLimitMs);
}

/// One path in a fresh process, on the events screen of the app signed in,
/// its window `width` wide (1120×700, or 1580×940); `receipts` at once beside
/// `rows` rows.
int run(Path path, int width = 1120, int receipts = 1, int rows = kReceiptWindowRows)
{
    bench::startChildAsTheApp();
    const int days = path == Path::SelectAllThenPage || path == Path::ReceiptArrives ? kDays : kSparseDays;
    bench::CannedFeed feed(kEvents, days);
    // The day of receipts is the newest when the screen opens.
    if (path == Path::SinglesIntoReceiptDay) {
        for (int r = 0; r < kDayReceipts; ++r)
            feed.add(receiptEvents(days, r));
    }
    auto routes = feed.routes();
    // The cases taken from a walk over the stand-in list what it lists.
    if (path == Path::SinglesIntoReceiptDay || rows != kReceiptWindowRows)
        standInLists(routes);
    std::atomic<int> notified { 0 };
    bench::CannedService service([&](const testing::RecordedRequest& request) {
        if (auto answer = feed.answer(request))
            return *answer;
        const QByteArray key = bench::CannedService::key(request);
        if (key == "GET /notifications/count")
            return bench::CannedService::json(R"({"count":)" + QByteArray::number(int(notified)) + "}");
        if (key == "GET /notifications/paged") {
            const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
            return bench::CannedService::json(bench::CannedService::eventNotifications(
                notified, query.queryItemValue(QStringLiteral("pageIndex")).toInt()));
        }
        if (key.endsWith("/reporting/events/grouped/items"))
            return bench::CannedService::json("[]");
        if (key.endsWith("/reporting/events/grouped"))
            return bench::CannedService::json(R"({"totalCount":0,"items":[]})");
        return bench::CannedService::route(routes, request);
    });
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Events, .scenes = true });
    app.window().resize(width, width > 1120 ? 940 : 700);
    const Quiet quiet = [&](qint64 ms) { return service.quietMs() > ms; };
    EventsView* screen = app.eventsShown(30'000);
    if (!screen || !bench::waitUntil([&] { return quiet(500); }, 30'000)) {
        std::fprintf(stderr, "the events screen did not come up\n");
        return 1;
    }
    switch (path) {
    case Path::ReceiptArrives:
        return receiptArrives(app, *screen, feed, notified, quiet, days);
    case Path::ReceiptBesideLongWindow:
        if (!pageInAndGoToTheEnd(*screen, quiet, rows)) {
            std::fprintf(stderr, "the pages did not load\n");
            return 1;
        }
        return receiptArrives(app, *screen, feed, notified, quiet, days, receipts);
    case Path::SinglesIntoReceiptDay:
        return singlesIntoReceiptDay(app, *screen, feed, notified, quiet, days);
    case Path::JumpFromLongList:
        return jumpFromLongList(*screen, quiet);
    case Path::SelectAllThenPage:
        break;
    }
    return selectAllThenPage(*screen, quiet);
}

int selectAllThenPage()
{
    return run(Path::SelectAllThenPage);
}
int receiptArrives()
{
    return run(Path::ReceiptArrives);
}
int jumpFromLongList()
{
    return run(Path::JumpFromLongList);
}
const bool selectChild = pennafor::bench::registerChild("events-select-all-page", &selectAllThenPage);
const bool jumpChild = pennafor::bench::registerChild("events-jump-from-long-list", &jumpFromLongList);
const bool receiptChild = pennafor::bench::registerChild("events-receipt-arrives", &receiptArrives);

/// The children of the receipts beside a long window: one receipt or two at
/// once, beside about 2,100 or 4,000 rows, in a window 1120 or 1580 wide.
template <int Receipts, int Width, int Rows = kReceiptWindowRows>
int receiptsBesideLongWindow()
{
    return run(Path::ReceiptBesideLongWindow, Width, Receipts, Rows);
}
/// The children of the single events into the day of receipts.
template <int Width>
int singlesIntoReceiptDay()
{
    return run(Path::SinglesIntoReceiptDay, Width);
}
const bool receiptLongChild
    = pennafor::bench::registerChild("events-receipt-beside-long-window", &receiptsBesideLongWindow<1, 1120>);
const bool receiptLongLargeChild
    = pennafor::bench::registerChild("events-receipt-beside-long-window-1580", &receiptsBesideLongWindow<1, 1580>);
const bool receiptsLongChild
    = pennafor::bench::registerChild("events-two-receipts-beside-long-window", &receiptsBesideLongWindow<2, 1120>);
const bool receiptsLongLargeChild
    = pennafor::bench::registerChild("events-two-receipts-beside-long-window-1580", &receiptsBesideLongWindow<2, 1580>);
const bool receiptLongerChild
    = pennafor::bench::registerChild("events-receipt-beside-4000-rows", &receiptsBesideLongWindow<1, 1120, 4000>);
const bool receiptLongerLargeChild
    = pennafor::bench::registerChild("events-receipt-beside-4000-rows-1580", &receiptsBesideLongWindow<1, 1580, 4000>);
const bool singlesChild
    = pennafor::bench::registerChild("events-singles-into-receipt-day", &singlesIntoReceiptDay<1120>);
const bool singlesLargeChild
    = pennafor::bench::registerChild("events-singles-into-receipt-day-1580", &singlesIntoReceiptDay<1580>);

/// 9,000 rows paged in, all selected, then one older page loaded.
void BM_EventsSelectAllThenPage(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "events-select-all-page", "page_ms");
}
BENCHMARK(BM_EventsSelectAllThenPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// 9,000 rows paged in, then a day among them picked in the calendar.
void BM_EventsJumpFromLongList(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "events-jump-from-long-list", "jump_ms");
}
BENCHMARK(BM_EventsJumpFromLongList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Another member's receipt of 500 events arriving while the events show.
void BM_EventsReceiptArrives(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "events-receipt-arrives", "longest_ms");
}
BENCHMARK(BM_EventsReceiptArrives)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// The same receipt while about 2,100 rows show (or 4,000, the third
/// argument), scrolled to their end, or two at once (the first argument), in a
/// window 1120×700 or 1580×940 (the second): timed by the most CPU the GUI
/// thread used without rest.
void BM_EventsReceiptBesideLongWindow(benchmark::State& state)
{
    const bool two = state.range(0) == 2;
    const bool large = state.range(1) == 1580;
    const bool longer = state.range(2) == 4000;
    const char* child = longer ? (large ? "events-receipt-beside-4000-rows-1580" : "events-receipt-beside-4000-rows")
        : two ? (large ? "events-two-receipts-beside-long-window-1580" : "events-two-receipts-beside-long-window")
              : (large ? "events-receipt-beside-long-window-1580" : "events-receipt-beside-long-window");
    pennafor::bench::reportChildFigures(state, child, "unrested_cpu_ms");
}
BENCHMARK(BM_EventsReceiptBesideLongWindow)
    ->ArgNames({ "receipts", "width", "rows" })
    ->ArgsProduct({ { 1, 2 }, { 1120, 1580 }, { kReceiptWindowRows } })
    ->Args({ 1, 1120, 4000 })
    ->Args({ 1, 1580, 4000 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// A day that holds four receipts of 500 events, then 30 single events added
/// to it within 5 s, in a window 1120×700 or 1580×940: timed by the most CPU
/// the GUI thread used without rest.
void BM_EventsSinglesIntoReceiptDay(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state,
        state.range(0) == 1580 ? "events-singles-into-receipt-day-1580" : "events-singles-into-receipt-day",
        "unrested_cpu_ms");
}
BENCHMARK(BM_EventsSinglesIntoReceiptDay)
    ->ArgNames({ "width" })
    ->Arg(1120)
    ->Arg(1580)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
