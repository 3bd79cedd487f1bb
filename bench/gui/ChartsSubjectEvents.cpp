// The charts screen's "By events" section (EventsSection) in a group of
// 100,000 events, whose subjects "Groceries", "Market" and "Coffee" hold
// many events each. The app is built as it starts (AppUnderBench) against a
// canned service on a thread of its own, its window 1120×700, the canvas
// scrolled to the section; the service's answer for a group of 9,639 events
// is about 2 MB of JSON.
//
// What the user does, each in a fresh process:
// - opens the group "Groceries", its size given by PENNAFOR_BENCH_GROUP_EVENTS
//   (94, 1,112, 1,687 or 9,639);
// - with "Market" (1,687 events) open, opens "Coffee" (1,112) as well;
// - with "Coffee" open, another member adds an event: its notice reaches the
//   shared realtime dispatcher and the charts reload;
// - with "Market" and "Coffee" open and scrolled through to their ends,
//   another member adds an event: the charts reload, each report answered
//   after a second as the stand-in answers over 100,000 events (so the
//   section stays busy as long), and 400 ms after the notice the app reloads
//   the group's context, whose accounts now carry new balances. The charts
//   show the whole of last year, every report as large as the stand-in's. The
//   event is dated today, outside the period shown, so every report stays as
//   it was; or on the period's first day, so every report counts it as the
//   stand-in does ("Coffee" one event more, the totals, that day's square,
//   its week, the running balance and every share moved), and then, just
//   before the grouped report is answered, the member changes a budget, whose
//   partner toast rises while the group lines are rebuilt;
// - opens "Groceries" (PENNAFOR_BENCH_GROUP_EVENTS, 2,000 in the benchmark)
//   and scrolls through it to its end, 300 px at a time.
// With the reports as large as the stand-in's (every section of the canvas
// drawn), each in a fresh process:
// - with "Groceries" (PENNAFOR_BENCH_GROUP_EVENTS, 1,600 in the benchmark)
//   and "Market" (1,687) open, the canvas at its top, "Jump to" "Patterns",
//   below both groups' rows;
// - switching to another group while the charts show the whole of last year,
//   with "Market" and "Coffee" open and scrolled through (their rows are let
//   go of, and timed until deleted);
// - a tag's drill-down opened from the categories, then closed;
// - a tag's insight page opened, then its period set to "Year".
// Each reports the most CPU the GUI thread used in one pass of its event loop
// and the longest stretch, and how many times each section was built (shown
// for the first time) meanwhile: "builds_<Section>". A member's change with
// two groups open also reports the sections kept ("kept_<Section>": shown
// before and after, taking the new figures in place) and the frames of the
// cards' fade back from dimmed once the reports are in ("fade_frames").
// Each reports the GUI thread's longest busy stretch (the longest gap between
// ticks of a 1 ms timer) from the action until the GUI is idle again (the
// answer shown and then no stretch over 20 ms for 300 ms) and the most CPU
// time the thread used in one stretch, how many event rows were built by
// then, and the resident memory once settled (no request for 2 s) and its
// peak; a member's change with two groups open also how many layouts the
// built rows worked out meanwhile. Scrolling reports its worst and its median step among the first and
// among the last steps through the group instead, each step timed until the
// GUI has been calm for 50 ms.

#include "AppUnderBench.h"
#include "CannedService.h"
#include "GuiBench.h"
#include "SectionCount.h"
#include "StretchMeter.h"
#include "YearReports.h"
#include "core/charts/ChartsPeriod.h"
#include "core/charts/ChartsStore.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/lists/LazyRows.h"
#include "design/lists/LetGo.h"
#include "design/records/EventRowView.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/InsightCommandBar.h"
#include "features/Charts/TagInsightsPage.h"
#include "support/Navigator.h"
#include "support/ScrollMotion.h"

#include <QApplication>
#include <QDate>
#include <QMap>
#include <QMutex>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace pennafor;

namespace {

constexpr qint64 kGroupEvents = 100'000;
constexpr int kMarketEvents = 1'687;
constexpr int kCoffeeEvents = 1'112;
constexpr qint64 kQuietMs = 2000;
constexpr qint64 kLimitMs = 120'000;
/// How far one scroll step moves the canvas.
constexpr int kScrollStep = 300;
/// The steps near either end of a group that scrolling reports on.
constexpr int kEndSteps = 20;
/// A scroll step is done once the GUI has been calm for this long.
constexpr qint64 kStepIdleMs = 50;
/// How long the stand-in takes to answer a report over 100,000 events (about
/// 0.9–1.3 s each, one after another): the charts stay busy that long.
constexpr unsigned long kStandInReportMs = 1000;
const QString kGroceries = QStringLiteral("Groceries");
const QString kMarket = QStringLiteral("Market");
const QString kCoffee = QStringLiteral("Coffee");

int groceriesEvents()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("PENNAFOR_BENCH_GROUP_EVENTS", &ok);
    return ok && count > 0 ? count : 9'639;
}

/// What the canned service has been asked, and what another member has changed.
struct ServiceState {
    std::atomic<int> groupReads { 0 };
    std::atomic<int> accountReads { 0 };
    /// Events another member has added since the start; each moves the balances.
    std::atomic<int> added { 0 };
    /// Reports take as long as the stand-in's over 100,000 events.
    std::atomic<bool> slowReports { false };
    /// Every report as large as the stand-in's, so that every section shows.
    std::atomic<bool> fullReports { false };
    /// The member belongs to a second group, "g2", as well.
    std::atomic<bool> secondGroup { false };
    /// Reads of the second group's tags and members.
    std::atomic<int> secondContextReads { 0 };
    /// Another member changes a budget just before the grouped report is
    /// answered, so that the partner toast rises while the groups are rebuilt.
    std::atomic<bool> toastDuringRebuild { false };

    /// The day of the event another member adds.
    QString addedDay() const
    {
        QMutexLocker lock(&m_mutex);
        return m_addedDay;
    }
    void setAddedDay(const QString& day)
    {
        QMutexLocker lock(&m_mutex);
        m_addedDay = day;
    }

private:
    mutable QMutex m_mutex;
    QString m_addedDay = QStringLiteral("2026-02-27");
};

/// The group's accounts as the service lists them, their balances moved by
/// `added` events of 3.50.
QByteArray accountsJson(int added)
{
    return QStringLiteral(R"([{"id":"a1","name":"Cash","currencyId":"c1","lifetimeBalance":%1},)"
                          R"({"id":"a2","name":"Card","currencyId":"c1","lifetimeBalance":800}])")
        .arg(1200 - 3.5 * added)
        .toUtf8();
}

/// The grouped report of a period in which another member added `added`
/// events of 3.50 to "Coffee": the first ten of twenty groups, as the
/// stand-in's demo year has them (subjects long and short, one a single
/// event), each group's share of the total unrounded as the service gives
/// it, so that every share moves with an added event.
QByteArray groupsJson(int groceries, int added)
{
    struct Group {
        QString subject;
        int events;
        double amount;
    };
    const QList<Group> groups { { kGroceries, groceries, 30000 }, { kMarket, kMarketEvents, 18000 },
        { kCoffee, kCoffeeEvents + added, 12000 + 3.5 * added }, { QStringLiteral("Discount grocer"), 1443, 9800 },
        { QStringLiteral("Farmers market"), 1115, 6200 }, { QStringLiteral("Fuel"), 349, 4100 },
        { QStringLiteral("Electricity and heating"), 94, 3900 }, { QStringLiteral("Corner Bakery"), 1284, 3100 },
        { QStringLiteral("Pizza Napoli"), 210, 2600 }, { QStringLiteral("Rent"), 1, 1000 } };
    double total = 5000; // the ten groups not loaded yet
    for (const Group& group : groups)
        total += group.amount;
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    QStringList items;
    for (const Group& group : groups) {
        QString item = QStringLiteral(R"({"subject":"%1","eventCount":%2,"totalAmountBase":%3,"percentage":%4,)")
                           .arg(group.subject)
                           .arg(group.events)
                           .arg(number(group.amount))
                           .arg(number(group.amount / total * 100));
        item += group.events == 1
            ? QStringLiteral(R"("singleEventId":"e-rent","singleEventDate":"2026-02-01","tagIds":[]})")
            : QStringLiteral(R"("tagIds":["t1"]})");
        items << item;
    }
    return QStringLiteral(R"({"totalCount":20,"totalAmountBase":%1,"baseCurrencyCode":"EUR","items":[%2]})")
        .arg(number(total), items.join(QLatin1Char(',')))
        .toUtf8();
}

/// The members of the second group: the user and two others.
QByteArray secondGroupMembers()
{
    QStringList members;
    for (const auto& [id, name] :
        { std::pair { "u1", "Anna" }, std::pair { "u4", "Dora" }, std::pair { "u5", "Emil" } })
        members << QStringLiteral(R"({"id":"m-%1","userId":"%1","groupId":"g2","role":"admin","addedOn":"x",)"
                                  R"("user":{"id":"%1","name":"%2","email":"%1@example.com"}})")
                       .arg(QString::fromLatin1(id), QString::fromLatin1(name));
    return '[' + members.join(QLatin1Char(',')).toUtf8() + ']';
}

/// The service's answers: the three large groups and their events, an
/// overview with events (so the canvas shows its sections), a partner's new
/// event, the accounts with their balances, the rest as a signed-in member's.
/// The grouped report counts the partner's events when their day lies in the
/// period asked for.
bench::CannedService::Answer answers(ServiceState& state)
{
    const int groceries = groceriesEvents();
    const auto routes
        = bench::CannedService::signedInRoutes(kGroupEvents, bench::CannedService::eventsPage(kGroceries, 50));
    const QByteArray overview = R"({"income":0,"outgo":61000,"balance":-61000,"eventCount":100000,"total":61000,)"
                                R"("baseCurrencyCode":"EUR","measure":"outgo","tagBreakdown":[]})";
    const QHash<QString, QByteArray> items { { kGroceries, bench::CannedService::subjectEvents(kGroceries, groceries) },
        { kMarket, bench::CannedService::subjectEvents(kMarket, kMarketEvents) },
        { kCoffee, bench::CannedService::subjectEvents(kCoffee, kCoffeeEvents) } };
    const auto added = [](const QString& day) {
        return QStringLiteral(R"({"id":"x1","user":{"id":"u2"},"group":{"id":"g1"},"transactionAccount":{"id":"a1"},)"
                              R"("forDate":"%1","createdOn":"%1T12:00:00Z","subject":"Coffee",)"
                              R"("amount":-3.5,"notes":"","tags":[{"id":"t1","name":"Food"}],"isHidden":false})")
            .arg(day)
            .toUtf8();
    };
    return [routes, groceries, overview, items, added, &state](const testing::RecordedRequest& request) {
        QByteArray key = bench::CannedService::key(request);
        if (state.slowReports && state.toastDuringRebuild && key.endsWith("/reporting/events/grouped")) {
            // Its toast half-way up (of 500 ms) as the answer arrives.
            constexpr unsigned long kToastAheadMs = 250;
            QThread::msleep(kStandInReportMs - kToastAheadMs);
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    RealtimeDispatcher::shared().dispatch(QStringLiteral("change"),
                        Json { { "action", 500 }, { "subjectEntityId", "l1" }, { "groupId", "g1" },
                            { "actorUserId", "u2" } });
                },
                Qt::QueuedConnection);
            QThread::msleep(kToastAheadMs);
        } else if (state.slowReports && key.contains("/reporting/")) {
            QThread::msleep(kStandInReportMs);
        }
        const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
        if (state.secondGroup && key == "GET /groups/my")
            return bench::CannedService::json(R"([{"id":"g1","name":"Household","createdOn":"2026-01-05T10:00:00Z"},)"
                                              R"({"id":"g2","name":"Holiday","createdOn":"2026-01-06T10:00:00Z"}])");
        // The second group: its own reports, members and tags, the rest as the first group's.
        const bool second = key.startsWith("GET /groups/g2/");
        if (second && key.endsWith("/users")) {
            ++state.secondContextReads;
            return bench::CannedService::json(secondGroupMembers());
        }
        if (second && key.endsWith("/tags")) {
            ++state.secondContextReads;
            return bench::CannedService::json('[' + bench::CannedService::tagItems(5, 25) + ']');
        }
        if (state.fullReports && key.contains("/reporting/") && !key.contains("/reporting/events/grouped")) {
            const QString name = QString::fromUtf8(key.mid(key.indexOf("/reporting/") + 11));
            // The first group's reports count the other member's events as the stand-in would.
            QList<bench::AddedSpending> spending;
            if (!second && state.added > 0)
                spending.append({ QDate::fromString(state.addedDay(), Qt::ISODate), 3.5 * state.added, state.added });
            return bench::CannedService::json(
                QByteArray::fromStdString(bench::yearReport(name, query, second ? 0.7 : 1, spending).dump()));
        }
        if (second)
            key.replace("/groups/g2/", "/groups/g1/");
        if (key.endsWith("/reporting/events/grouped/items"))
            return bench::CannedService::json(items.value(query.queryItemValue(QStringLiteral("subject")), "[]"));
        if (key.endsWith("/reporting/events/grouped")) {
            ++state.groupReads;
            // Wire days compare as texts.
            const QString day = state.addedDay();
            const bool inPeriod = query.queryItemValue(QStringLiteral("from")) <= day
                && day <= query.queryItemValue(QStringLiteral("to"));
            return bench::CannedService::json(
                groupsJson(groceries, (inPeriod ? state.added.load() : 0) + (second ? 7 : 0)));
        }
        if (key.endsWith("/reporting/overview"))
            return bench::CannedService::json(overview);
        if (key == "GET /transactions/x1")
            return bench::CannedService::json(added(state.addedDay()));
        if (key == "GET /groups/g1/tags" && state.fullReports)
            return bench::CannedService::json('[' + bench::CannedService::tagItems(0, bench::kYearReportTags) + ']');
        if (key == "GET /groups/g1/transactionAccounts") {
            ++state.accountReads;
            return bench::CannedService::json(accountsJson(state.added));
        }
        testing::RecordedRequest asked = request;
        asked.target.replace("/groups/g2/", "/groups/g1/");
        return bench::CannedService::route(routes, asked);
    };
}

enum class Action {
    OpenGroup,
    OpenSecondGroup,
    LiveChange,
    TwoGroupsLiveChange,
    TwoGroupsLiveChangeInPeriod,
    ScrollSteps,
    JumpAcrossGroups,
    GroupSwitch,
    TagDrilldown,
    TagInsightsPeriod
};

bool fullReports(Action action)
{
    return action == Action::JumpAcrossGroups || action == Action::GroupSwitch || action == Action::TagDrilldown
        || action == Action::TagInsightsPeriod || action == Action::TwoGroupsLiveChange
        || action == Action::TwoGroupsLiveChangeInPeriod;
}

/// The paths walked on the whole of last year, as the walk in the running
/// app does them: a change then moves a year of days, weeks and tags.
bool lastYear(Action action)
{
    return action == Action::GroupSwitch || action == Action::TwoGroupsLiveChange
        || action == Action::TwoGroupsLiveChangeInPeriod;
}

/// The worst of `steps` from `first` up to `end` (exclusive).
bench::Stretch worstOf(const std::vector<bench::Stretch>& steps, std::size_t first, std::size_t end)
{
    bench::Stretch worst { 0, 0 };
    for (std::size_t i = first; i < std::min(end, steps.size()); ++i) {
        worst.wallMs = std::max(worst.wallMs, steps[i].wallMs);
        worst.cpuMs = std::max(worst.cpuMs, steps[i].cpuMs);
    }
    return worst;
}

/// The median step of `steps[first, end)`, wall and CPU each on its own.
bench::Stretch medianOf(const std::vector<bench::Stretch>& steps, std::size_t first, std::size_t end)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (std::size_t i = first; i < std::min(end, steps.size()); ++i) {
        wall.push_back(steps[i].wallMs);
        cpu.push_back(steps[i].cpuMs);
    }
    if (wall.empty())
        return { 0, 0 };
    const auto middle = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    return { middle(wall), middle(cpu) };
}

/// One action in a fresh process; prints its figures as "name value" lines.
int run(Action action)
{
    bench::startChildAsTheApp();
    ServiceState state;
    state.fullReports = fullReports(action);
    state.secondGroup = action == Action::GroupSwitch;
    bench::CannedService service(answers(state));
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Charts });
    app.window().resize(1120, 700);

    ChartsView* charts = nullptr;
    EventsSection* section = nullptr;
    const bool shown = bench::waitUntil(
        [&] {
            charts = app.window().findChild<ChartsView*>();
            section = charts ? charts->findChild<EventsSection*>() : nullptr;
            return app.signedIn() && section && section->isVisible() && charts->store().eventGroups()
                && !charts->store().eventGroups()->items.isEmpty() && service.quietMs() > 500;
        },
        30'000);
    if (!shown) {
        std::fprintf(stderr, "the charts screen did not show its event groups\n");
        return 1;
    }
    if (lastYear(action)) {
        ChartsPeriod year = charts->choices().period();
        year.preset = ChartsPeriod::Preset::Year;
        year.step(-1);
        charts->choices().setPeriod(year);
        const QString from = year.range().from;
        const bool yearShown = bench::waitUntil(
            [&] {
                const auto& params = charts->store().params();
                return params && params->from == from && !charts->store().refreshing() && service.quietMs() > 500;
            },
            30'000);
        if (!yearShown) {
            std::fprintf(stderr, "last year's charts did not come\n");
            return 1;
        }
    }
    // The user has scrolled down to the section.
    QScrollArea* scroll = charts->scrollArea();
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(section->mapTo(scroll->widget(), QPoint(0, 0)).y());

    const auto groupOf = [&](const QString& subject) {
        for (const auto& g : charts->store().eventGroups()->items) {
            if (g.subject == subject)
                return g;
        }
        return EventGroupItemDTO {};
    };
    const auto quiet = [&] { return service.quietMs() > 300; };
    const auto rowsOf = [&](const QString& subject) {
        return [&, subject] { return section->items().contains(subject) && quiet(); };
    };
    const auto open = [&](const QString& subject) {
        return bench::stretchUntilIdle([&] { section->toggle(groupOf(subject)); }, rowsOf(subject), kLimitMs);
    };
    // Where the rows of an open group begin and end on the canvas.
    const auto extent = [&](const QString& subject) {
        const LazyRows* rows = section->itemRows(subject);
        const int top = rows ? rows->mapTo(scroll->widget(), QPoint(0, 0)).y() : 0;
        return std::pair { top, top + (rows ? rows->height() : 0) };
    };
    // One step down, timed until the GUI is calm again.
    const auto step = [&] {
        return bench::stretchUntilIdle(
            [&] { bar->setValue(bar->value() + kScrollStep); }, [] { return true; }, kLimitMs, kStepIdleMs);
    };
    // Steps down until the end of `subject`'s rows is in view.
    const auto scrollThrough = [&](const QString& subject) {
        std::vector<bench::Stretch> steps;
        while (bar->value() < bar->maximum() && bar->value() + scroll->viewport()->height() < extent(subject).second) {
            steps.push_back(step());
            if (!steps.back().met())
                break;
        }
        return steps;
    };
    const auto liveChange = [&](bool asTheStandIn) {
        const int groupReads = state.groupReads;
        const int accountReads = state.accountReads;
        return bench::stretchUntilIdle(
            [&] {
                // The event and its effect on the balances exist before the notice goes out.
                if (asTheStandIn) {
                    ++state.added;
                    state.slowReports = true;
                }
                RealtimeDispatcher::shared().dispatch(QStringLiteral("change"),
                    Json {
                        { "action", 100 }, { "subjectEntityId", "x1" }, { "groupId", "g1" }, { "actorUserId", "u2" } });
            },
            [&] {
                return state.groupReads > groupReads && (!asTheStandIn || state.accountReads > accountReads)
                    && !charts->store().refreshing() && quiet();
            },
            kLimitMs);
    };

    // "Market" and "Coffee" open, the canvas scrolled through both to Coffee's end.
    const auto openTwoGroupsScrolled = [&] {
        if (!open(kMarket).met() || !open(kCoffee).met())
            return false;
        bar->setValue(extent(kMarket).first);
        const auto steps = scrollThrough(kCoffee);
        return steps.empty() || steps.back().met();
    };

    // The layouts the event rows have worked out, all told.
    const auto rowLayouts = [&] {
        qint64 sum = 0;
        for (const EventRowView* row : section->findChildren<EventRowView*>())
            sum += row->layoutsWorkedOut();
        return sum;
    };
    qint64 laidOut = -1;
    /// Prints a timed step's figures as "<name>_ms" and "<name>_cpu_ms", and the
    /// sections it built; false when it did not settle.
    const auto report = [&](const char* name, const bench::Stretch& step, const bench::SectionCount& builds) {
        if (!step.met()) {
            std::fprintf(stderr, "%s did not settle\n", name);
            return false;
        }
        std::printf("%s_ms %.3f\n%s_cpu_ms %.3f\n%s_unrested_ms %.3f\n%s_unrested_cpu_ms %.3f\n", name, step.wallMs,
            name, step.cpuMs, name, step.unrestedMs, name, step.unrestedCpuMs);
        builds.print(name);
        return true;
    };
    const auto finish = [&] {
        const auto [rss, peak] = bench::residentMB();
        std::printf("built %lld\nrss_mb %.1f\npeak_mb %.1f\n", qint64(section->findChildren<EventRowView*>().size()),
            rss, peak);
        std::fflush(stdout);
        return 0;
    };

    if (action == Action::JumpAcrossGroups) {
        if (!open(kGroceries).met() || !open(kMarket).met())
            return 1;
        // From the top of the canvas, past both groups' rows, to the patterns.
        bar->setValue(0);
        bench::waitUntil([] { return false; }, kStepIdleMs);
        bench::resetPeakMemory();
        const bench::SectionCount builds;
        const auto anchor = ChartsCommandBar::Anchor::Patterns;
        // What the whole jump costs the GUI thread, frame by frame.
        int frames = 0;
        QObject::connect(charts->scrollMotion(), &QVariantAnimation::valueChanged, charts, [&] { ++frames; });
        const qint64 rowsBefore = section->findChildren<EventRowView*>().size();
        qint64 cpuAtStart = 0;
        double jumpCpuMs = -1;
        const bench::Stretch jump = bench::stretchUntilIdle(
            [&] {
                cpuAtStart = bench::threadCpuNs();
                charts->jumpTo(anchor);
            },
            [&] {
                if (jumpCpuMs < 0 && charts->scrollMotion()->state() == QAbstractAnimation::Stopped)
                    jumpCpuMs = double(bench::threadCpuNs() - cpuAtStart) / 1e6;
                // Rows built on the way are not all as tall as counted: the
                // section may still move by a row's height as the last ones come.
                const QWidget* target = charts->anchorWidget(anchor);
                return target && charts->scrollMotion()->state() == QAbstractAnimation::Stopped
                    && (bar->value() == bar->maximum()
                        || std::abs(target->mapTo(scroll->widget(), QPoint(0, 0)).y() - bar->value()) <= 40);
            },
            kLimitMs);
        if (!report("jump", jump, builds))
            return 1;
        std::printf("rows_passed %lld\njump_total_cpu_ms %.3f\njump_frames %d\njump_rows_built %lld\n",
            qint64(groceriesEvents() + kMarketEvents), jumpCpuMs, frames,
            qint64(section->findChildren<EventRowView*>().size() - rowsBefore));
        return finish();
    }
    if (action == Action::GroupSwitch) {
        const auto shows = [&](const QString& group) {
            return [&, group] {
                const auto& params = charts->store().params();
                // Until the rows let go of are deleted as well.
                return params && params->groupID == group && !charts->store().refreshing()
                    && app.session().activeGroupID() == group && state.secondContextReads >= 2 && quiet()
                    && LetGo::waiting() == 0;
            };
        };
        // As the walk has it: two large groups open and scrolled through.
        if (!openTwoGroupsScrolled())
            return 1;
        bench::resetPeakMemory();
        const bench::SectionCount builds;
        const bench::Stretch change = bench::stretchUntilIdle(
            [&] { app.session().setActiveGroupID(QStringLiteral("g2")); }, shows(QStringLiteral("g2")), kLimitMs);
        return report("switch", change, builds) ? finish() : 1;
    }
    if (action == Action::TagDrilldown) {
        const QString tag = QStringLiteral("t1");
        bar->setValue(0);
        bench::resetPeakMemory();
        bench::Stretch opened;
        {
            const bench::SectionCount builds;
            opened = bench::stretchUntilIdle([&] { charts->selectTag(tag); },
                [&] {
                    const auto& shown = charts->store().tagsReport();
                    return shown && shown->tagId == tag && !charts->store().tagLoading() && quiet();
                },
                kLimitMs);
            if (!report("open", opened, builds))
                return 1;
        }
        const bench::SectionCount builds;
        const bench::Stretch closed = bench::stretchUntilIdle(
            [&] { charts->selectTag(tag); }, [&] { return !charts->store().selectedTagID() && quiet(); }, kLimitMs);
        return report("close", closed, builds) ? finish() : 1;
    }
    if (action == Action::TagInsightsPeriod) {
        TagInsightsPage* page = nullptr;
        Navigator::shared().openTagInsights(QStringLiteral("t1"));
        const bool opened = bench::waitUntil(
            [&] {
                page = app.window().findChild<TagInsightsPage*>();
                return page && page->isVisible() && page->store().tagsReport() && !page->store().tagLoading()
                    && quiet();
            },
            30'000);
        if (!opened) {
            std::fprintf(stderr, "the tag's insights did not come up\n");
            return 1;
        }
        const QString thisYear = QStringLiteral("%1-01-01").arg(QDate::currentDate().year());
        const int year = int(
            std::find(ChartsPeriod::allPresets.begin(), ChartsPeriod::allPresets.end(), ChartsPeriod::Preset::Year)
            - ChartsPeriod::allPresets.begin());
        bench::resetPeakMemory();
        const bench::SectionCount builds;
        const bench::Stretch change
            = bench::stretchUntilIdle([&] { page->commandBar()->periodPicker()->pickSegment(year); },
                [&] {
                    const auto& params = page->store().params();
                    return params && params->from == thisYear && page->store().tagsReport()
                        && !page->store().tagLoading() && quiet();
                },
                kLimitMs);
        return report("period", change, builds) ? finish() : 1;
    }

    bench::Stretch longest;
    if (action == Action::OpenGroup) {
        longest = open(kGroceries);
    } else if (action == Action::OpenSecondGroup) {
        if (open(kMarket).met())
            longest = open(kCoffee);
    } else if (action == Action::LiveChange) {
        if (open(kCoffee).met())
            longest = liveChange(false);
    } else if (action == Action::TwoGroupsLiveChange || action == Action::TwoGroupsLiveChangeInPeriod) {
        if (openTwoGroupsScrolled()) {
            // On the period's first day, or today, after last year's period.
            state.setAddedDay(action == Action::TwoGroupsLiveChangeInPeriod
                    ? charts->store().params()->from
                    : QDate::currentDate().toString(Qt::ISODate));
            state.toastDuringRebuild = action == Action::TwoGroupsLiveChangeInPeriod;
            bench::resetPeakMemory();
            const qint64 layouts = rowLayouts();
            const bench::SectionCount builds(charts);
            longest = liveChange(true);
            laidOut = rowLayouts() - layouts;
            builds.print("change");
        }
    } else if (open(kGroceries).met()) {
        bar->setValue(extent(kGroceries).first);
        bench::waitUntil([] { return false; }, kStepIdleMs);
        bench::resetPeakMemory();
        const auto steps = scrollThrough(kGroceries);
        if (steps.size() >= 2 * kEndSteps && steps.back().met()) {
            const bench::Stretch top = worstOf(steps, 0, kEndSteps);
            const bench::Stretch end = worstOf(steps, steps.size() - kEndSteps, steps.size());
            const bench::Stretch topMedian = medianOf(steps, 0, kEndSteps);
            const bench::Stretch endMedian = medianOf(steps, steps.size() - kEndSteps, steps.size());
            const auto built = section->findChildren<EventRowView*>().size();
            const auto [rss, peak] = bench::residentMB();
            std::printf("top_median_ms %.3f\ntop_median_cpu_ms %.3f\nend_median_ms %.3f\nend_median_cpu_ms %.3f\n",
                topMedian.wallMs, topMedian.cpuMs, endMedian.wallMs, endMedian.cpuMs);
            std::printf("top_ms %.3f\ntop_cpu_ms %.3f\nend_ms %.3f\nend_cpu_ms %.3f\nend_to_top %.3f\n"
                        "end_to_top_cpu %.3f\nsteps %zu\nbuilt %lld\nrss_mb %.1f\npeak_mb %.1f\n",
                top.wallMs, top.cpuMs, end.wallMs, end.cpuMs, top.wallMs > 0 ? end.wallMs / top.wallMs : 0,
                top.cpuMs > 0 ? end.cpuMs / top.cpuMs : 0, steps.size(), qint64(built), rss, peak);
            std::fflush(stdout);
            return 0;
        }
    }
    if (!longest.met()) {
        std::fprintf(stderr, "the charts screen did not settle\n");
        return 1;
    }
    const auto built = section->findChildren<EventRowView*>().size();
    bench::waitUntil([&] { return service.quietMs() > kQuietMs; }, 60'000);
    const auto [rss, peak] = bench::residentMB();
    std::printf("longest_ms %.3f\ncpu_ms %.3f\nbuilt %lld\nrss_mb %.1f\npeak_mb %.1f\n", longest.wallMs, longest.cpuMs,
        qint64(built), rss, peak);
    if (laidOut >= 0)
        std::printf("rows_laid_out %lld\n", laidOut);
    std::fflush(stdout);
    return 0;
}

int openGroup()
{
    return run(Action::OpenGroup);
}
int openSecondGroup()
{
    return run(Action::OpenSecondGroup);
}
int liveChange()
{
    return run(Action::LiveChange);
}
const bool openChild = pennafor::bench::registerChild("charts-subject-events", &openGroup);
const bool secondChild = pennafor::bench::registerChild("charts-second-group", &openSecondGroup);
const bool liveChild = pennafor::bench::registerChild("charts-live-change", &liveChange);
int twoGroupsLiveChange()
{
    return run(Action::TwoGroupsLiveChange);
}
const bool twoGroupsChild = pennafor::bench::registerChild("charts-two-groups-live-change", &twoGroupsLiveChange);
int twoGroupsLiveChangeInPeriod()
{
    return run(Action::TwoGroupsLiveChangeInPeriod);
}
const bool twoGroupsInPeriodChild
    = pennafor::bench::registerChild("charts-two-groups-live-change-in-period", &twoGroupsLiveChangeInPeriod);
int scrollSteps()
{
    return run(Action::ScrollSteps);
}
const bool scrollChild = pennafor::bench::registerChild("charts-scroll-steps", &scrollSteps);
int jumpAcrossGroups()
{
    return run(Action::JumpAcrossGroups);
}
const bool jumpChild = pennafor::bench::registerChild("charts-jump-across-groups", &jumpAcrossGroups);
int groupSwitch()
{
    return run(Action::GroupSwitch);
}
const bool switchChild = pennafor::bench::registerChild("charts-group-switch", &groupSwitch);
int tagDrilldown()
{
    return run(Action::TagDrilldown);
}
const bool drilldownChild = pennafor::bench::registerChild("charts-tag-drilldown", &tagDrilldown);
int tagInsightsPeriod()
{
    return run(Action::TagInsightsPeriod);
}
const bool insightsChild = pennafor::bench::registerChild("tag-insights-period", &tagInsightsPeriod);

/// Runs `child` per iteration and reports the median and worst stretch, the
/// rows built and the mean memory.
void report(benchmark::State& state, const char* child)
{
    std::vector<double> longest;
    pennafor::bench::RunFigures figures;
    for (auto _ : state) {
        if (!figures.run(child)) {
            state.SkipWithError("the charts screen did not settle");
            return;
        }
        longest.push_back(figures.last().value("longest_ms"));
        state.SetIterationTime(longest.back() / 1000);
    }
    pennafor::bench::reportMedianAndWorst(state, "", std::move(longest));
    for (const char* figure : { "built", "rss_mb", "peak_mb" })
        state.counters[figure] = figures.value(figure);
}

/// range(0): the events of the group opened.
void BM_ChartsOpenLargeGroup(benchmark::State& state)
{
    qputenv("PENNAFOR_BENCH_GROUP_EVENTS", QByteArray::number(state.range(0)));
    report(state, "charts-subject-events");
}
BENCHMARK(BM_ChartsOpenLargeGroup)
    ->ArgNames({ "events" })
    ->Arg(94)
    ->Arg(1'112)
    ->Arg(1'687)
    ->Arg(9'639)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// A group of 1,112 events opened while one of 1,687 is open.
void BM_ChartsOpenSecondGroup(benchmark::State& state)
{
    report(state, "charts-second-group");
}
BENCHMARK(BM_ChartsOpenSecondGroup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Another member's new event while a group of 1,112 events is open.
void BM_ChartsLiveChangeWithGroupOpen(benchmark::State& state)
{
    report(state, "charts-live-change");
}
BENCHMARK(BM_ChartsLiveChangeWithGroupOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// With groups of 1,687 and 1,112 events open and scrolled through, another
/// member adds an event dated outside the period shown, and the group's
/// context reloads with new balances.
void BM_ChartsTwoGroupsLiveChange(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "charts-two-groups-live-change", "longest_ms");
}
BENCHMARK(BM_ChartsTwoGroupsLiveChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// The same with the event dated inside the period shown: the grouped report
/// comes back with new figures, every group's line with them. Timed by the
/// most CPU the GUI thread used in one stretch.
void BM_ChartsTwoGroupsLiveChangeInPeriod(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "charts-two-groups-live-change-in-period", "cpu_ms");
}
BENCHMARK(BM_ChartsTwoGroupsLiveChangeInPeriod)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// An opened group of 2,000 events scrolled through 300 px at a time: the
/// worst step among the last 20 (end) and among the first 20 (top).
void BM_ChartsScrollThroughGroup(benchmark::State& state)
{
    qputenv("PENNAFOR_BENCH_GROUP_EVENTS", "2000");
    pennafor::bench::reportChildFigures(state, "charts-scroll-steps", "end_ms");
}
BENCHMARK(BM_ChartsScrollThroughGroup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// With groups of 1,600 and 1,687 events open, "Jump to" from the top of the
/// canvas to the patterns, below both: the most CPU in one pass.
void BM_ChartsJumpAcrossGroups(benchmark::State& state)
{
    qputenv("PENNAFOR_BENCH_GROUP_EVENTS", "1600");
    pennafor::bench::reportChildFigures(state, "charts-jump-across-groups", "jump_cpu_ms");
}
BENCHMARK(BM_ChartsJumpAcrossGroups)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Another group chosen while the charts show.
void BM_ChartsGroupSwitch(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "charts-group-switch", "switch_cpu_ms");
}
BENCHMARK(BM_ChartsGroupSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// A tag's drill-down opened from the categories, then closed.
void BM_ChartsTagDrilldown(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "charts-tag-drilldown", "open_cpu_ms");
}
BENCHMARK(BM_ChartsTagDrilldown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// A tag's insight page set to "Year".
void BM_TagInsightsPeriod(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state, "tag-insights-period", "period_cpu_ms");
}
BENCHMARK(BM_TagInsightsPeriod)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
