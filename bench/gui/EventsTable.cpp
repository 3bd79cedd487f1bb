// Scrolling the events table: 100,000 synthetic events over two years (two
// currencies, one to five tags, notes on a fifth, transfers, hidden events,
// receipt runs, no photos) in a 1000 × 640 table over a fake session. Each
// iteration scrolls one viewport down (wrapping at the end) and renders the
// viewport into an image, then does the same on a bare table of that size over
// a plain model of 100,000 rows × 6 prepared texts with the default delegate.

#include "features/Events/EventsTable.h"
#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"

#include "../../tests/support/FakeFeedSession.h"
#include "../support/ReadySource.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <vector>

using namespace pennafor;

namespace {

constexpr int kEvents = 100'000;
constexpr int kDays = 730;
constexpr int kPage = 5'000;

/// The synthetic events, oldest first, as the service lists them.
QList<EventDTO> syntheticEvents()
{
    QList<EventDTO> events;
    events.reserve(kEvents);
    const QStringList subjects { "Groceries", "Coffee", "Bakery", "Lunch with the team", "Fuel", "Pharmacy", "Rent",
        "Cinema tickets", "Transfer", "Salary" };
    const QStringList tags { "tag-a", "tag-b", "tag-c", "tag-d", "tag-e" };
    const QDate first(2024, 1, 1);
    for (int n = 0; n < kEvents; ++n) {
        const int day = int(qint64(n) * kDays / kEvents);
        EventDTO e;
        e.id = QStringLiteral("e-%1").arg(n, 6, 10, QLatin1Char('0'));
        e.userId = n % 3 ? QStringLiteral("u-1") : QStringLiteral("u-2");
        e.groupId = QStringLiteral("g-1");
        e.transactionAccountId = n % 4 == 0 ? QStringLiteral("acc-2") : QStringLiteral("acc-1");
        e.forDate = first.addDays(day).toString(Qt::ISODate);
        e.createdOn = e.forDate
            + QStringLiteral("T%1:%2:%3Z")
                  .arg(8 + (n % 137) / 12, 2, 10, QLatin1Char('0'))
                  .arg(n % 60, 2, 10, QLatin1Char('0'))
                  .arg((n * 7) % 60, 2, 10, QLatin1Char('0'));
        e.subject = subjects[n % subjects.size()];
        e.amount = n % 29 == 0 ? 1200 + n % 300 : -(double(n % 997) * 0.37 + 0.5);
        e.notes = n % 5 == 0 ? QStringLiteral("split with Sam after the market") : QString();
        e.tags = tags.mid(0, 1 + n % 5);
        e.isHidden = n % 37 == 0;
        if (n % 53 == 0) {
            e.transferFromAccountId = QStringLiteral("acc-1");
            e.transferToAccountId = QStringLiteral("acc-2");
        }
        if (n % 41 < 4 && n % 53 != 0)
            e.receiptScanId = QStringLiteral("scan-%1").arg(n / 41);
        if (n % 7 == 0)
            e.measures = EventMeasuresDTO { 3, std::nullopt, std::nullopt };
        events.push_back(std::move(e));
    }
    return events;
}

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
    static const QList<EventDTO> events = syntheticEvents();
    testing::FakeFeedSession session;
    session.fillDemo();
    for (const auto& [id, name] : { std::pair { "tag-c", "Cherry" }, std::pair { "tag-d", "Dates and figs" },
             std::pair { "tag-e", "Elderflower" } }) {
        TagDTO tag;
        tag.id = id;
        tag.name = name;
        session.tagList.append(tag);
    }

    EventsStore store(std::make_unique<bench::ReadySource>(events, kPage), nullptr, kPage);
    bench::loadEverything(store, QStringLiteral("g-1"));
    EventsFeedModel model(store, &session);
    EventsTable table(model);
    table.resize(1000, 640);
    table.show();
    QCoreApplication::processEvents();

    PlainModel plain;
    QTableView bare;
    bare.setModel(&plain);
    bare.verticalHeader()->hide();
    bare.verticalHeader()->setDefaultSectionSize(EventsTable::kEventRowHeight);
    bare.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    bare.resize(1000, 640);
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
