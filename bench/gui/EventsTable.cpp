// Scrolling the events table: 100,000 synthetic events over two years (two
// currencies, one to five tags, notes on a fifth, transfers, hidden events,
// receipt runs, no photos). The app is built as it starts (AppUnderBench)
// against a canned service on a thread of its own, and the events screen
// loads every page of them as scrolling would. Each iteration scrolls the
// screen's table (as the main window lays it out) one viewport down (wrapping at the end) and
// renders the viewport into an image, then does the same on a bare table of
// that size over a plain model of 100,000 rows × 6 prepared texts with the
// default delegate.

#include "features/Events/EventsTable.h"
#include "AppUnderBench.h"
#include "CannedFeed.h"
#include "CannedService.h"
#include "core/events/EventsStore.h"
#include "features/Events/EventsView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <vector>

using namespace pennafor;

namespace {

constexpr int kEvents = 100'000;
constexpr int kDays = 730;

/// 100,000 rows × 6 prepared texts.
class PlainModel : public QAbstractTableModel {
public:
    PlainModel()
    {
        m_cells.reserve(std::size_t(kEvents) * 6);
        for (int r = 0; r < kEvents; ++r) {
            for (int c = 0; c < 6; ++c)
                m_cells.push_back(QStringLiteral("Cell %1 of row %2").arg(c).arg(r));
        }
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kEvents; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return m_cells[std::size_t(index.row()) * 6 + std::size_t(index.column())];
    }

private:
    std::vector<QString> m_cells;
};

/// Scrolls one viewport down, wrapping at the end, and renders the viewport.
double frame(QAbstractItemView& view, QImage& image)
{
    QScrollBar* bar = view.verticalScrollBar();
    const int next = bar->value() + view.viewport()->height();
    bar->setValue(next > bar->maximum() ? 0 : next);
    QElapsedTimer timer;
    timer.start();
    image.fill(Qt::white);
    view.viewport()->render(&image);
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_EventsTableScroll(benchmark::State& state)
{
    const bench::CannedFeed feed(kEvents, kDays);
    const auto routes = feed.routes();
    bench::CannedService service([&](const testing::RecordedRequest& request) {
        return feed.answer(request).value_or(bench::CannedService::route(routes, request));
    });
    const QUrl origin = service.startServing();
    QSettings().setValue("pennafor2.lastGroupID", "g1");
    bench::AppUnderBench app(origin, { .section = AppSection::Events });
    EventsView* screen = app.eventsShown(30'000);
    if (!screen) {
        state.SkipWithError("the events screen did not come up");
        return;
    }
    // Every page, as scrolling to the oldest event would load them.
    EventsStore& store = screen->store();
    const bool loaded = bench::waitUntil(
        [&] {
            if (!store.hasOlder())
                return true;
            store.loadOlder();
            return false;
        },
        600'000);
    if (!loaded) {
        state.SkipWithError("the events did not all load");
        return;
    }
    EventsTable& table = *screen->table();
    QCoreApplication::processEvents();

    PlainModel plain;
    QTableView bare;
    bare.setModel(&plain);
    bare.verticalHeader()->hide();
    bare.verticalHeader()->setDefaultSectionSize(EventsTable::kEventRowHeight);
    bare.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    bare.resize(table.size());
    bare.show();
    QCoreApplication::processEvents();

    QImage eventsImage(table.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QImage bareImage(bare.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    double eventsMs = 0;
    double bareMs = 0;
    for (auto _ : state) {
        eventsMs += frame(table, eventsImage);
        bareMs += frame(bare, bareImage);
        benchmark::DoNotOptimize(eventsImage.bits());
        benchmark::DoNotOptimize(bareImage.bits());
    }
    const double n = double(state.iterations());
    state.counters["events"] = double(store.loadedEvents().size());
    state.counters["events_ms_per_frame"] = eventsMs / n;
    state.counters["bare_ms_per_frame"] = bareMs / n;
    state.counters["ratio"] = bareMs > 0 ? eventsMs / bareMs : 0;
}

} // namespace

BENCHMARK(BM_EventsTableScroll)->Unit(benchmark::kMillisecond)->Iterations(300);
