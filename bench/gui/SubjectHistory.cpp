// The inspector's subject history over its "All" range: a subject with 6,455
// events since 2000 (as a group of 100,000 events gives one). Each iteration
// picks "All" on a shown panel; the service's answer (the JSON text) arrives
// on a later turn of the event loop and is read as the API client reads it;
// the panel builds its figures and chart, and is painted.
//
// The figure is the GUI thread's longest stretch without returning to its
// event loop (the pick, the answer, the paint), not the time until the chart
// shows: work a worker thread does meanwhile leaves the window responsive.
//
// Release, offscreen, 10 repetitions on a shared 8-core machine (medians):
// - reading the answer on the GUI thread, the figures worked out at each
//   paint, every point drawn: 42.4 ms (mean 41.3, sd 5.9);
// - the answer read on a worker thread, the figures worked out once, one
//   pixel column's extremes drawn: 4.9 ms (mean 5.3, sd 2.9).
// In the running app (Debug, 100,000 events) the former held the GUI thread
// 0.45 s. The bound for any stretch is 50 ms.

#include "core/api/APIClient.h"
#include "core/auth/AuthService.h"
#include "core/models/JsonFields.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Events/EventOverviewPanel.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QSettings>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

using namespace pennafor;

namespace {

constexpr int kItems = 6'455;

/// The service's answer: the subject's events, newest day first.
QByteArray historyReply()
{
    Json items = Json::array();
    const QDate first(2000, 1, 3);
    const qint64 days = first.daysTo(QDate(2026, 3, 1));
    for (int n = kItems - 1; n >= 0; --n) {
        const QDate day = first.addDays(qint64(n) * days / kItems);
        const double amount = n % 31 == 0 ? 250.0 + n % 90 : -(double(n % 613) * 0.41 + 0.9);
        items.push_back({ { "id", "e-" + std::to_string(n) }, { "subject", "Groceries" },
            { "forDate", day.toString(Qt::ISODate).toStdString() }, { "amount", amount },
            { "currencyCode", n % 4 ? "EUR" : "USD" }, { "accountId", n % 4 ? "acc-1" : "acc-2" },
            { "amountBase", amount < 0 ? -amount * (n % 4 ? 1.0 : 0.92) : amount },
            { "notes", n % 5 ? Json() : Json("split with Sam") }, { "tagIds", Json::array({ "tag-food" }) },
            { "quantity", n % 3 ? Json() : Json(2) } });
    }
    return QByteArray::fromStdString(items.dump());
}

/// The answer read as the API client reads the history's (`getLarge`).
QCoro::Task<QList<TagTransactionItem>> readReply(const QByteArray& reply)
{
    return APIClient::readAway<QList<TagTransactionItem>>(reply);
}

/// A session with an active group and nobody signed in: nothing it asks for arrives.
struct QuietSession {
    APIClient api { APIClient::Endpoints { QUrl(QStringLiteral("http://127.0.0.1:9")),
        QUrl(QStringLiteral("http://127.0.0.1:9/token")), QStringLiteral("bench") } };
    AuthService auth { nullptr };
    InvitationsStore invitations { api };
    Session session { api, auth, invitations };

    QuietSession()
    {
        session.setActiveGroupID(QStringLiteral("g-1"));
        QApplication::processEvents();
    }
};

void BM_SubjectHistoryAllRange(benchmark::State& state)
{
    QuietSession quiet;
    const QByteArray reply = historyReply();
    auto fetch = [&reply](QString path) -> QCoro::Task<QList<TagTransactionItem>> {
        // The answer comes on a later turn, as from the network.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // Only "All" asks for the history since 2000; the other ranges are empty.
        if (!path.contains(QStringLiteral("from=2000-01-01")))
            co_return QList<TagTransactionItem> {};
        co_return co_await readReply(reply);
    };
    QSettings().setValue(QLatin1String(EventOverviewModel::kModeKey), QStringLiteral("month"));
    EventOverviewPanel panel(quiet.session, fetch);
    EventDTO event;
    event.id = QStringLiteral("e-1");
    event.subject = QStringLiteral("Groceries");
    event.transactionAccountId = QStringLiteral("acc-1");
    panel.setEvent(event);
    panel.resize(300, 420);
    panel.show();
    QApplication::processEvents();
    QImage image(300, 420, QImage::Format_ARGB32_Premultiplied);
    auto loaded = [&panel] { return !panel.model().loading() && panel.model().items().size() == kItems; };
    for (auto _ : state) {
        QElapsedTimer clock;
        // The pick.
        clock.start();
        panel.model().setMode(EventOverviewModel::Mode::All);
        qint64 longest = clock.nsecsElapsed();
        // The answer, on later turns of the event loop: a timer that fires on
        // every turn measures each turn's work as the time since it last fired.
        QEventLoop loop;
        QTimer everyTurn;
        everyTurn.setInterval(0);
        QObject::connect(&everyTurn, &QTimer::timeout, &loop, [&] {
            longest = std::max(longest, clock.nsecsElapsed());
            clock.restart();
            if (loaded())
                loop.quit();
        });
        everyTurn.start();
        clock.restart();
        loop.exec();
        // The paint.
        clock.restart();
        image.fill(Qt::transparent);
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());
        longest = std::max(longest, clock.nsecsElapsed());
        state.SetIterationTime(double(longest) / 1e9);

        panel.model().setMode(EventOverviewModel::Mode::Month);
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_SubjectHistoryAllRange)->UseManualTime()->Unit(benchmark::kMillisecond);
