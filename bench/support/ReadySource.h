#pragma once

#include "core/events/EventsPageSource.h"
#include "core/events/EventsStore.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace pennafor::bench {

/// An events source for benchmarks that answers at once: `count` for the
/// count request (0 for any other number), the items `page` gives for a
/// page's index, and nothing for the writes.
class ReadySource : public EventsPageSource {
public:
    using Page = std::function<QList<EventDTO>(qint64 index)>;

    ReadySource(qint64 count, Page page)
        : m_count(count)
        , m_page(std::move(page))
    { }

    /// Serves `all` (oldest first) in pages of `pageSize`.
    ReadySource(QList<EventDTO> all, qint64 pageSize)
        : m_count(all.size())
        , m_page([all = std::move(all), pageSize](qint64 index) { return all.mid(index * pageSize, pageSize); })
    { }

    QCoro::Task<qint64> number(QString path) override
    {
        co_return path.contains(QStringLiteral("/count")) ? m_count : 0;
    }
    QCoro::Task<QList<EventDTO>> page(QString path) override
    {
        co_return m_page(path.section(QStringLiteral("pageIndex="), 1).section(QLatin1Char('&'), 0, 0).toLongLong());
    }
    QCoro::Task<> remove(QString) override { co_return; }
    QCoro::Task<> write(QByteArray, QString, Json) override { co_return; }
    QCoro::Task<ReceiptScanBatchDTO> receiptBatch(QString) override { co_return {}; }
    QCoro::Task<ReceiptScanBatchDeleteResultDTO> deleteReceiptBatch(QString) override { co_return {}; }

private:
    qint64 m_count;
    Page m_page;
};

/// Loads `group` into `store` and then every older page, so that the whole
/// list is in before a run starts.
inline void loadEverything(EventsStore& store, const QString& group)
{
    store.load(group);
    QCoreApplication::processEvents();
    while (store.hasOlder()) {
        store.loadOlder();
        QCoreApplication::processEvents();
    }
}

} // namespace pennafor::bench
