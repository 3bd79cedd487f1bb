#pragma once

// A stand-in for the service's event pages, answering the events store's
// requests from a list of events the way the service pages them (oldest
// first, filtered by the query's account and user ids). Requests can be held
// and released one by one, and paths can be made to fail.

#include "core/api/APIError.h"
#include "core/events/EventsPageSource.h"
#include "support/HeldRequests.h"

#include <QCoreApplication>
#include <QHash>

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrlQuery>
#include <coroutine>

#include <algorithm>
#include <memory>

namespace pennafor::testing {

inline EventDTO makeEvent(const QString& id, const QString& day, const QString& time = QStringLiteral("12:00:00"),
    double amount = -10, const QString& account = QStringLiteral("acc-1"), const QString& user = QStringLiteral("u-1"))
{
    EventDTO e;
    e.id = id;
    e.userId = user;
    e.groupId = QStringLiteral("g-1");
    e.transactionAccountId = account;
    e.forDate = day;
    e.createdOn = day + QLatin1Char('T') + time + QLatin1Char('Z');
    e.subject = QStringLiteral("Subject ") + id;
    e.amount = amount;
    return e;
}

class FakeEventsServer {
public:
    QList<EventDTO> events; ///< the group's events, any order
    QStringList paths; ///< every request, in order
    QStringList failing; ///< a request whose path contains one of these fails
    bool hold = false; ///< requests wait for `release`
    int pageSize = 50;

    /// The events in the service's order (oldest first) under a query's filters.
    QList<EventDTO> listed(const QUrlQuery& query) const
    {
        const QStringList accounts = query.allQueryItemValues(QStringLiteral("accountIds"));
        const QStringList users = query.allQueryItemValues(QStringLiteral("userIds"));
        QList<EventDTO> out;
        for (const auto& e : events) {
            if ((accounts.isEmpty() || accounts.contains(e.transactionAccountId))
                && (users.isEmpty() || users.contains(e.userId)))
                out.append(e);
        }
        const auto older = [](const EventDTO& a, const EventDTO& b) {
            return a.forDate != b.forDate ? a.forDate < b.forDate : a.createdOn < b.createdOn;
        };
        // Most tests keep their events in order: a long window's many pages then
        // cost no sort each.
        if (!std::is_sorted(out.cbegin(), out.cend(), older))
            std::stable_sort(out.begin(), out.end(), older);
        return out;
    }

    int held() const { return m_held.count(); }
    /// Lets the oldest held request go on.
    void release(int count = 1)
    {
        m_held.release(count);
        QCoreApplication::processEvents();
    }
    void releaseAll() { release(held()); }
    /// Lets the newest held request go on, ahead of older ones.
    void releaseNewest()
    {
        m_held.releaseNewest();
        QCoreApplication::processEvents();
    }

    QCoro::Task<qint64> number(QString path)
    {
        co_await gate(path);
        const QUrl url(QStringLiteral("http://x") + path);
        const QUrlQuery query(url);
        const QList<EventDTO> list = listed(query);
        const int size = query.queryItemValue(QStringLiteral("pageSize")).toInt();
        if (url.path().endsWith(QStringLiteral("/count")))
            co_return list.size();
        if (url.path().endsWith(QStringLiteral("/page-index-by-date"))) {
            const QString date = query.queryItemValue(QStringLiteral("date"));
            qsizetype index = -1;
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (list[i].forDate >= date) {
                    index = i;
                    break;
                }
            }
            if (index < 0)
                index = std::max<qsizetype>(0, list.size() - 1);
            co_return index / size;
        }
        // ".../transactions/<id>/page-index"
        const QStringList parts = url.path().split(QLatin1Char('/'));
        const QString id = parts.value(parts.size() - 2);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].id == id)
                co_return i / size;
        }
        throw APIError(404, QStringLiteral("not_found"), QStringLiteral("No such event in this list."));
    }

    QCoro::Task<QList<EventDTO>> page(QString path)
    {
        co_await gate(path);
        const QUrlQuery query(QUrl(QStringLiteral("http://x") + path));
        const QList<EventDTO> list = listed(query);
        const int index = query.queryItemValue(QStringLiteral("pageIndex")).toInt();
        const int size = query.queryItemValue(QStringLiteral("pageSize")).toInt();
        co_return list.mid(qsizetype(index) * size, size);
    }

    /// As the service: both legs of a transfer go together; an unknown id is 404.
    QCoro::Task<> remove(QString path)
    {
        co_await gate(path);
        const QString id = path.section(QLatin1Char('/'), -1);
        const auto gone = std::find_if(events.cbegin(), events.cend(), [&](const EventDTO& e) { return e.id == id; });
        if (gone == events.cend())
            throw APIError(404, QStringLiteral("not_found"), QStringLiteral("No such event."));
        const EventDTO leg = *gone;
        events.removeIf([&](const EventDTO& e) {
            return e.id == id || (leg.isTransfer() && e.isTransfer() && e.createdOn == leg.createdOn);
        });
    }

    /// PUT "/transactions" replaces the event; a bulk move changes accounts.
    QCoro::Task<> write(QByteArray method, QString path, Json body)
    {
        co_await gate(path);
        writes.append({ method, path, body });
        if (method == "PUT") {
            for (EventDTO& e : events) {
                if (e.id == QString::fromStdString(body["id"].get<std::string>()))
                    e.isHidden = body["isHidden"].get<bool>();
            }
        } else {
            const QString target = QString::fromStdString(body["targetAccountId"].get<std::string>());
            for (const auto& id : body["transactionIds"]) {
                for (EventDTO& e : events) {
                    if (e.id == QString::fromStdString(id.get<std::string>()))
                        e.transactionAccountId = target;
                }
            }
        }
    }
    /// The events carrying the scan id; 404 for a scan without any.
    QCoro::Task<ReceiptScanBatchDTO> receiptBatch(QString scanID)
    {
        co_await gate(QStringLiteral("/receipt-scans/") + scanID + QStringLiteral("/events"));
        ReceiptScanBatchDTO batch;
        batch.scanId = scanID;
        for (const EventDTO& e : events) {
            if (e.receiptScanId == scanID) {
                batch.groupId = e.groupId;
                batch.events.append(e);
            }
        }
        if (batch.events.isEmpty())
            throw APIError(404, QStringLiteral("not_found"), QStringLiteral("No such receipt scan."));
        co_return batch;
    }

    QCoro::Task<ReceiptScanBatchDeleteResultDTO> deleteReceiptBatch(QString scanID)
    {
        co_await gate(QStringLiteral("DELETE /receipt-scans/") + scanID + QStringLiteral("/events"));
        ReceiptScanBatchDeleteResultDTO result;
        result.scanId = scanID;
        for (const EventDTO& e : events) {
            if (e.receiptScanId == scanID)
                result.deletedEventIds.append(e.id);
        }
        events.removeIf([&](const EventDTO& e) { return e.receiptScanId == scanID; });
        co_return result;
    }

    struct Write {
        QByteArray method;
        QString path;
        Json body;
    };
    QList<Write> writes;

    /// A source for one store, answering from this server.
    std::unique_ptr<EventsPageSource> source();

private:
    QCoro::Task<> gate(QString path)
    {
        paths.append(path);
        if (hold)
            co_await m_held.hold();
        for (const auto& f : failing) {
            if (path.contains(f))
                throw APIError(500, std::nullopt, QStringLiteral("Server trouble on ") + f);
        }
    }

    HeldRequests m_held;
};

class FakeEventsSource : public EventsPageSource {
public:
    explicit FakeEventsSource(FakeEventsServer& server)
        : m_server(&server)
    { }
    QCoro::Task<qint64> number(QString path) override { return m_server->number(std::move(path)); }
    QCoro::Task<QList<EventDTO>> page(QString path) override { return m_server->page(std::move(path)); }
    QCoro::Task<> remove(QString path) override { return m_server->remove(std::move(path)); }
    QCoro::Task<> write(QByteArray method, QString path, Json body) override
    {
        return m_server->write(std::move(method), std::move(path), std::move(body));
    }
    QCoro::Task<ReceiptScanBatchDTO> receiptBatch(QString scanID) override
    {
        return m_server->receiptBatch(std::move(scanID));
    }
    QCoro::Task<ReceiptScanBatchDeleteResultDTO> deleteReceiptBatch(QString scanID) override
    {
        return m_server->deleteReceiptBatch(std::move(scanID));
    }

private:
    FakeEventsServer* m_server;
};

inline std::unique_ptr<EventsPageSource> FakeEventsServer::source()
{
    return std::make_unique<FakeEventsSource>(*this);
}

} // namespace pennafor::testing
