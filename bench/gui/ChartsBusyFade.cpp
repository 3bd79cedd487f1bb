// The Charts screen over a group of 100,000 events while its cards dim and
// come back: the app is built as it starts (AppUnderBench, its main window
// opened through its scenes), its window 1120×700 or 1580×940 (a child each),
// against a canned service
// on a thread of its own whose reports are as large as the stand-in's for a
// year (every section of the canvas shown: the pulse, the cashflow's weekly
// bars and cumulative balance, the categories, the months, the patterns'
// heat map, the events, income, partners and currencies). Each report is
// answered after `kStandInReportMs`, as the stand-in answers over 100,000
// events, so every card dims to 45 % while the reports load and fades back
// once they are in: the fade's frames count in each step.
//
// In one fresh process, from the month the screen opens on:
// - "Year" (this year, not loaded yet): every section takes new figures
//   ("year");
// - "Earlier" (the period steps to last year): every section takes new
//   figures ("period");
// - another member adds an event inside the period shown: its notice goes
//   through the shared realtime dispatcher, every report counts it as the
//   stand-in would (its day's square, its week, the running balance, the
//   totals) and the charts reload ("change").
// In another fresh process the member belongs to two groups as large (the
// second lists six tags, groups of events and top events where the first
// lists more, so that cards take another height at a switch); after "Year"
// the user opens the two largest groups of "By events" (5,000 and 4,000
// events), then switches to the second group and back, twice ("to_second",
// "back", "to_second_again", "back_again"; the most CPU of any one of them
// without rest is "switch_worst_unrested_cpu_ms").
// Each step is timed from the action until the GUI is idle again (the reports
// shown, no request for 300 ms, then no stretch over 20 ms for 300 ms) and
// reports the GUI thread's longest busy stretch ("<step>_ms"), the most CPU
// it used in one stretch ("<step>_cpu_ms"), its longest run without rest and
// the CPU of that run ("<step>_unrested_ms", "<step>_unrested_cpu_ms"), all
// the CPU it used in the step ("<step>_total_cpu_ms", the 1 ms ticks of the
// meters included), the sections built and kept, the window's updates while a
// card fades back ("<step>_fade_frames"), and the passes in which the window
// painted while a card faded either way: how many, their CPU in all and the
// most in one ("<step>_fade_passes", "<step>_fade_cpu_ms",
// "<step>_fade_worst_cpu_ms").

#include "AppUnderBench.h"
#include "CannedService.h"
#include "ChartsShown.h"
#include "GuiBench.h"
#include "SectionCount.h"
#include "StretchMeter.h"
#include "YearReports.h"
#include "core/charts/ChartsPeriod.h"
#include "core/charts/ChartsStore.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "design/charts/ChartCard.h"
#include "features/Charts/ChartsChoices.h"
#include "features/Charts/ChartsCommandBar.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/EventsSection.h"

#include <QApplication>
#include <QDate>
#include <QMutex>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

using namespace pennafor;

namespace {

constexpr qint64 kGroupEvents = 100'000;
constexpr qint64 kLimitMs = 120'000;
/// The two largest groups of events, opened in "By events" before the group
/// switches, and how many events each lists.
const QString kOpenedSubjects[] = { QStringLiteral("Subject 0"), QStringLiteral("Subject 1") };
constexpr int kOpenedEvents[] = { 5000, 4000 };
/// How long the stand-in takes to answer a report over 100,000 events.
constexpr unsigned long kStandInReportMs = 1000;

/// What the canned service has been asked, and what another member has added.
struct ServiceState {
    std::atomic<bool> slowReports { false };
    /// The member belongs to a second group, "g2", as large as the first.
    std::atomic<bool> twoGroups { false };
    std::atomic<int> reportReads { 0 };
    /// Events of 3.50 another member has added on `addedDay`.
    std::atomic<int> added { 0 };

    QDate addedDay() const
    {
        QMutexLocker lock(&m_mutex);
        return m_addedDay;
    }
    void setAddedDay(QDate day)
    {
        QMutexLocker lock(&m_mutex);
        m_addedDay = day;
    }

private:
    mutable QMutex m_mutex;
    QDate m_addedDay;
};

/// The second group's report: as large a group, but fewer tags, groups of
/// events, top events and income sources listed (six at most of each), so
/// that the cards listing them take another height at a switch.
void asTheSecondGroup(Json& report)
{
    if (report.is_array()) {
        for (Json& item : report)
            asTheSecondGroup(item);
        return;
    }
    if (!report.is_object())
        return;
    for (auto& [key, value] : report.items()) {
        const bool listed = key == "tagBreakdown" || key == "items" || key == "topTransactions" || key == "topEvents"
            || key == "sources" || key == "partners";
        if (listed && value.is_array() && value.size() > 6)
            value.erase(value.begin() + 6, value.end());
        asTheSecondGroup(value);
    }
}

/// The service's answers: the reports of any period, counting the other
/// member's events; that member's event; the group's 20 tags; the rest as a
/// signed-in member's.
bench::CannedService::Answer answers(ServiceState& state)
{
    auto routes = bench::CannedService::signedInRoutes(kGroupEvents, bench::CannedService::eventsPage("Groceries", 50));
    routes["GET /groups/g1/tags"]
        = bench::CannedService::json('[' + bench::CannedService::tagItems(0, bench::kYearReportTags) + ']');
    return [routes, &state](const testing::RecordedRequest& request) {
        QByteArray key = bench::CannedService::key(request);
        if (state.twoGroups && key == "GET /groups/my")
            return bench::CannedService::json(R"([{"id":"g1","name":"Household","createdOn":"2026-01-05T10:00:00Z"},)"
                                              R"({"id":"g2","name":"Holiday","createdOn":"2026-01-06T10:00:00Z"}])");
        // The second group: reports of its own, the rest as the first group's.
        const bool second = key.startsWith("GET /groups/g2/");
        if (second) {
            key.replace("/groups/g2/", "/groups/g1/");
            if (!key.contains("/reporting/")) {
                testing::RecordedRequest asked = request;
                asked.target.replace("/groups/g2/", "/groups/g1/");
                return bench::CannedService::route(routes, asked, false);
            }
        }
        if (key == "GET /transactions/x1") {
            const QString day = state.addedDay().toString(Qt::ISODate);
            return bench::CannedService::json(
                QStringLiteral(R"({"id":"x1","user":{"id":"u2"},"group":{"id":"g1"},"transactionAccount":{"id":"a1"},)"
                               R"("forDate":"%1","createdOn":"%1T12:00:00Z","subject":"Coffee",)"
                               R"("amount":-3.5,"notes":"","tags":[{"id":"t1","name":"Tag 1"}],"isHidden":false})")
                    .arg(day)
                    .toUtf8());
        }
        const QByteArray prefix = "GET /groups/g1/reporting/";
        if (!key.startsWith(prefix))
            return bench::CannedService::route(routes, request, false);
        ++state.reportReads;
        if (state.slowReports)
            QThread::msleep(kStandInReportMs);
        const QString name = QString::fromUtf8(key.mid(prefix.size()));
        const QUrlQuery query(QUrl(QString::fromUtf8(request.target)));
        if (name == QStringLiteral("events/grouped/items")) {
            const QString subject = query.queryItemValue(QStringLiteral("subject"));
            const int events = subject == kOpenedSubjects[0] ? kOpenedEvents[0]
                : subject == kOpenedSubjects[1]              ? kOpenedEvents[1]
                                                             : 0;
            return bench::CannedService::json(events ? bench::CannedService::subjectEvents(subject, events) : "[]");
        }
        QList<bench::AddedSpending> spending;
        if (state.added > 0)
            spending.append({ state.addedDay(), 3.5 * state.added, state.added });
        Json report = bench::yearReport(name, query, second ? 0.8 : 1, spending);
        if (second)
            asTheSecondGroup(report);
        return bench::CannedService::json(QByteArray::fromStdString(report.dump()));
    };
}

/// What the cards' fade costs the GUI thread: the passes of its event loop
/// in which the window painted while a card stood between dimmed and full
/// (either way), timed between ticks of a 1 ms timer.
class FadeMeter : public QObject {
public:
    explicit FadeMeter(QWidget* root)
        : m_root(root)
        , m_lastCpuNs(bench::threadCpuNs())
    {
        qApp->installEventFilter(this);
        m_ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticks, &QTimer::timeout, this, [this] { tick(); });
        m_ticks.start(1);
    }
    ~FadeMeter() override { qApp->removeEventFilter(this); }

    /// Prints "<step>_fade_passes", "<step>_fade_cpu_ms" (all of them) and
    /// "<step>_fade_worst_cpu_ms" (the most in one).
    void print(const char* step) const
    {
        std::printf("%s_fade_passes %d\n%s_fade_cpu_ms %.3f\n%s_fade_worst_cpu_ms %.3f\n", step, m_passes, step,
            double(m_cpuNs) / 1e6, step, double(m_worstNs) / 1e6);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && watched == m_root->window() && fading())
            m_painted = true;
        return false;
    }

private:
    bool fading() const
    {
        for (const ChartCard* card : m_root->findChildren<ChartCard*>()) {
            const qreal opacity = card->contentOpacity();
            if (card->isVisible() && opacity > 0.45 && opacity < 1)
                return true;
        }
        return false;
    }
    void tick()
    {
        const qint64 cpu = bench::threadCpuNs();
        if (m_painted) {
            ++m_passes;
            m_cpuNs += cpu - m_lastCpuNs;
            m_worstNs = std::max(m_worstNs, cpu - m_lastCpuNs);
            m_painted = false;
        }
        m_lastCpuNs = cpu;
    }

    QWidget* m_root;
    QTimer m_ticks;
    qint64 m_lastCpuNs;
    bool m_painted = false;
    int m_passes = 0;
    qint64 m_cpuNs = 0;
    qint64 m_worstNs = 0;
};

/// The command bar's "Earlier" step.
QToolButton* earlierButton(const ChartsCommandBar* bar)
{
    for (auto* button : bar->findChildren<QToolButton*>()) {
        if (button->accessibleName() == QStringLiteral("Earlier"))
            return button;
    }
    return nullptr;
}

/// The steps in a window `width` wide: 1120×700, or 1580×940; with two
/// groups (`switching`), "Year" then the group switches.
int run(int width, bool switching = false)
{
    bench::startChildAsTheApp();
    ServiceState state;
    state.twoGroups = switching;
    bench::CannedService service(answers(state));
    bench::AppUnderBench app(service.startServing(), { .section = AppSection::Charts, .scenes = true });
    app.window().resize(width, width > 1120 ? 940 : 700);
    const auto quiet = [&] { return service.quietMs() > 300; };

    ChartsView* charts = bench::chartsShown(app, service);
    if (!charts)
        return 1;
    ChartsStore& store = charts->store();
    const auto shows = [&](const QString& from) {
        return [&, from] { return store.params() && store.params()->from == from && !store.refreshing() && quiet(); };
    };
    QToolButton* earlier = earlierButton(charts->commandBar());
    if (!earlier) {
        std::fprintf(stderr, "no Earlier button\n");
        return 1;
    }
    state.slowReports = true;

    // Prints a step's figures; false when it did not settle.
    double worstUnrestedCpuMs = 0;
    const auto step = [&](const char* name, const std::function<void()>& start, const std::function<bool()>& done) {
        const bench::SectionCount sections(charts);
        const FadeMeter fade(charts);
        const qint64 cpuAtStart = bench::threadCpuNs();
        const bench::Stretch stretch = bench::stretchUntilIdle(start, done, kLimitMs);
        if (!stretch.met()) {
            std::fprintf(stderr, "%s did not settle\n", name);
            return false;
        }
        std::printf("%s_ms %.3f\n%s_cpu_ms %.3f\n%s_unrested_ms %.3f\n%s_unrested_cpu_ms %.3f\n%s_total_cpu_ms %.3f\n",
            name, stretch.wallMs, name, stretch.cpuMs, name, stretch.unrestedMs, name, stretch.unrestedCpuMs, name,
            double(bench::threadCpuNs() - cpuAtStart) / 1e6);
        sections.print(name);
        fade.print(name);
        worstUnrestedCpuMs = std::max(worstUnrestedCpuMs, stretch.unrestedCpuMs);
        return true;
    };

    bench::resetPeakMemory();
    // The whole of this year, as the period picker's "Year" asks for it.
    ChartsPeriod year = charts->choices().period();
    year.preset = ChartsPeriod::Preset::Year;
    if (!step(
            "year", [&] { charts->choices().setPeriod(year); }, shows(year.range().from)))
        return 1;

    if (switching) {
        // The user scrolls down to "By events" and opens its two largest groups.
        auto* section = charts->findChild<EventsSection*>();
        if (!section || !store.eventGroups()) {
            std::fprintf(stderr, "no event groups\n");
            return 1;
        }
        QScrollBar* bar = charts->scrollArea()->verticalScrollBar();
        bar->setValue(section->mapTo(charts->scrollArea()->widget(), QPoint(0, 0)).y());
        for (const QString& subject : kOpenedSubjects) {
            const auto& groups = store.eventGroups()->items;
            const auto group = std::find_if(
                groups.cbegin(), groups.cend(), [&](const EventGroupItemDTO& g) { return g.subject == subject; });
            if (group == groups.cend()) {
                std::fprintf(stderr, "no group %s\n", qPrintable(subject));
                return 1;
            }
            section->toggle(*group);
            if (!bench::waitUntil([&] { return section->items().contains(subject) && quiet(); }, kLimitMs)) {
                std::fprintf(stderr, "the group %s did not open\n", qPrintable(subject));
                return 1;
            }
        }
        const auto showsGroup = [&](const QString& group) {
            return [&, group] {
                return store.params() && store.params()->groupID == group && !store.refreshing()
                    && app.session().activeGroupID() == group && quiet();
            };
        };
        const QString first = QStringLiteral("g1");
        const QString second = QStringLiteral("g2");
        worstUnrestedCpuMs = 0;
        for (const auto& [name, group] : { std::pair { "to_second", second }, std::pair { "back", first },
                 std::pair { "to_second_again", second }, std::pair { "back_again", first } }) {
            if (!step(
                    name, [&, group] { app.session().setActiveGroupID(group); }, showsGroup(group)))
                return 1;
        }
        const auto [rss, peak] = bench::residentMB();
        std::printf("switch_worst_unrested_cpu_ms %.3f\nrss_mb %.1f\npeak_mb %.1f\n", worstUnrestedCpuMs, rss, peak);
        std::fflush(stdout);
        return 0;
    }

    ChartsPeriod lastYear = year;
    lastYear.step(-1);
    const QString lastYearFrom = lastYear.range().from;
    if (!step(
            "period", [&] { earlier->click(); }, shows(lastYearFrom)))
        return 1;

    // Another member's event in the middle of the period shown.
    state.setAddedDay(QDate::fromString(lastYearFrom, Qt::ISODate).addDays(150));
    const int readsBefore = state.reportReads;
    const bool changed = step(
        "change",
        [&] {
            // The event exists before its notice goes out.
            ++state.added;
            RealtimeDispatcher::shared().dispatch(QStringLiteral("change"),
                Json { { "action", 100 }, { "subjectEntityId", "x1" }, { "groupId", "g1" }, { "actorUserId", "u2" } });
        },
        [&] { return state.reportReads > readsBefore && shows(lastYearFrom)(); });
    if (!changed)
        return 1;
    const auto [rss, peak] = bench::residentMB();
    std::printf("rss_mb %.1f\npeak_mb %.1f\n", rss, peak);
    std::fflush(stdout);
    return 0;
}

int runNarrow()
{
    return run(1120);
}
int runWide()
{
    return run(1580);
}
const bool fadeChild = pennafor::bench::registerChild("charts-busy-fade", &runNarrow);
const bool fadeWideChild = pennafor::bench::registerChild("charts-busy-fade-1580", &runWide);
template <int Width>
int switchGroups()
{
    return run(Width, true);
}
const bool switchChild = pennafor::bench::registerChild("charts-group-switch", &switchGroups<1120>);
const bool switchWideChild = pennafor::bench::registerChild("charts-group-switch-1580", &switchGroups<1580>);

/// "Year" from the month shown, "Earlier" on that year's charts, then
/// another member's event inside the period, the cards dimmed while the
/// reports load and faded back after; in a window as wide as the argument.
void BM_ChartsPeriodAndChangeWithFade(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(
        state, state.range(0) == 1580 ? "charts-busy-fade-1580" : "charts-busy-fade", "change_cpu_ms");
}
BENCHMARK(BM_ChartsPeriodAndChangeWithFade)
    ->ArgName("width")
    ->Arg(1120)
    ->Arg(1580)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

/// "Year" over the first of two groups of 100,000 events, then a switch to the
/// other and back, twice, the cards dimmed while the reports load and faded
/// back after; in a window as wide as the argument.
void BM_ChartsGroupSwitchWithFade(benchmark::State& state)
{
    pennafor::bench::reportChildFigures(state,
        state.range(0) == 1580 ? "charts-group-switch-1580" : "charts-group-switch", "switch_worst_unrested_cpu_ms");
}
BENCHMARK(BM_ChartsGroupSwitchWithFade)
    ->ArgName("width")
    ->Arg(1120)
    ->Arg(1580)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
