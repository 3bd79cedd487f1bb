// Scrolling the events table: 100,000 synthetic events over two years (two
// currencies, one to five tags, notes on a fifth, transfers, hidden events,
// receipt runs, no photos). The app is built as it starts (AppUnderBench)
// against a canned service on a thread of its own, and the events screen
// loads every page of them as scrolling would. Each iteration scrolls the
// screen's table (as the main window lays it out) one viewport down (wrapping at the end) and
// renders the viewport into an image, then does the same on a bare table of
// that size over a plain model of 100,000 rows × 6 prepared texts with the
// default delegate.

#include "AppUnderBench.h"
#include "CannedService.h"
#include "core/events/EventsStore.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <vector>

using namespace pennafor;

namespace {

constexpr int kEvents = 100'000;
constexpr int kDays = 730;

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
        e.groupId = QStringLiteral("g1");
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

/// Each event as the service writes it, oldest first.
QList<QByteArray> eventTexts()
{
    QList<QByteArray> texts;
    for (const EventDTO& e : syntheticEvents())
        texts.append(QByteArray::fromStdString(e.toJson().dump()));
    return texts;
}

void BM_EventsTableScroll(benchmark::State& state)
{
    static const QList<QByteArray> events = eventTexts();
    auto routes = bench::CannedService::signedInRoutes(kEvents, "[]");
    routes["GET /groups/g1/transactionAccounts"] = bench::CannedService::json(
        R"([{"id":"acc-1","name":"Cash","currencyId":"c1"},{"id":"acc-2","name":"Card","currencyId":"c1"}])");
    QByteArray tags = "[";
    for (const auto& [id, name] : { std::pair { "tag-a", "Apple" }, std::pair { "tag-b", "Banana" },
             std::pair { "tag-c", "Cherry" }, std::pair { "tag-d", "Dates and figs" },
             std::pair { "tag-e", "Elderflower" } })
        tags += QByteArray(tags.size() > 1 ? "," : "") + R"({"id":")" + id + R"(","groupId":"g1","name":")" + name
            + R"(","createdOn":"2024-01-01T10:00:00Z","createdByUserId":"u1","isPriorityIcon":false,"kind":"category"})";
    routes["GET /groups/g1/tags"] = bench::CannedService::json(tags + "]");
    bench::CannedService service([&routes](const testing::RecordedRequest& request) {
        const QByteArray key = bench::CannedService::key(request);
        if (key == "GET /groups/g1/transactions/paged") {
            const QUrlQuery query(QUrl::fromEncoded("http://h" + request.target));
            const qsizetype index = query.queryItemValue(QStringLiteral("pageIndex")).toLongLong();
            const qsizetype size = query.queryItemValue(QStringLiteral("pageSize")).toLongLong();
            QByteArray page = "[";
            for (qsizetype i = index * size; i < std::min<qsizetype>(events.size(), (index + 1) * size); ++i)
                page += (i > index * size ? "," : "") + events[i];
            return bench::CannedService::json(
                QStringLiteral(R"({"page":%1,"size":%2,"items":)").arg(index).arg(size).toUtf8() + page + "]}");
        }
        return bench::CannedService::route(routes, request);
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
