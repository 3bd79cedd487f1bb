// The inspector's subject history over its "All" range: a subject with 6,455
// events since 2000 (as a group of 100,000 events gives one), answered at once.
// Each iteration picks "All" on a shown panel, takes the reply as the API
// client does (the JSON text read into items), lets the panel build its
// figures and chart, and paints it. All of it runs on the GUI thread.

#include "core/api/APIClient.h"
#include "core/auth/AuthService.h"
#include "core/models/JsonFields.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Events/EventOverviewPanel.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QSettings>

#include <benchmark/benchmark.h>

#include <string>

using namespace pennafor;

namespace {

constexpr int kItems = 6'455;

/// The service's answer: the subject's events, newest day first.
std::string historyReply()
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
    return items.dump();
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
    const std::string reply = historyReply();
    auto fetch = [&reply](QString path) -> QCoro::Task<QList<TagTransactionItem>> {
        // Only "All" asks for the history since 2000; the other ranges are empty.
        if (!path.contains(QStringLiteral("from=2000-01-01")))
            co_return QList<TagTransactionItem> {};
        co_return fromJson<QList<TagTransactionItem>>(parseJson(reply));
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
    for (auto _ : state) {
        panel.model().setMode(EventOverviewModel::Mode::All);
        QApplication::processEvents();
        if (panel.model().items().size() != kItems) {
            state.SkipWithError("the history did not load");
            break;
        }
        image.fill(Qt::transparent);
        panel.render(&image);
        benchmark::DoNotOptimize(image.bits());

        state.PauseTiming();
        panel.model().setMode(EventOverviewModel::Mode::Month);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_SubjectHistoryAllRange)->Unit(benchmark::kMillisecond);
