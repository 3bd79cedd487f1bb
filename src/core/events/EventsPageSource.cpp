/*
 * Passes the events store's requests on to the API client, one coroutine per kind of request;
 * paths and bodies are moved into the client's call, and whatever the client throws reaches the
 * code that awaits the task.
 */
#include "core/events/EventsPageSource.h"

#include "core/api/APIClient.h"

namespace pennafor {

QCoro::Task<qint64> APIPageSource::number(QString path)
{
    co_return co_await m_api.get<qint64>(std::move(path));
}

QCoro::Task<QList<EventDTO>> APIPageSource::page(QString path)
{
    // Read on a worker: a long window fetched again is dozens of pages in a row.
    auto page = co_await m_api.getOnWorker<PageDTO<EventDTO>>(std::move(path));
    // The move is spelled out because `items` is a member of a local: co_return alone would copy
    // the list.
    co_return std::move(page.items);
}

QCoro::Task<> APIPageSource::remove(QString path)
{
    co_await m_api.del(std::move(path));
}

QCoro::Task<> APIPageSource::write(QByteArray method, QString path, Json body)
{
    if (method == "PUT")
        co_await m_api.put(std::move(path), std::move(body));
    else
        co_await m_api.post<APIClient::Empty, Json>(std::move(path), std::move(body));
}

QCoro::Task<ReceiptScanBatchDTO> APIPageSource::receiptBatch(QString scanID)
{
    co_return co_await m_api.receiptScanBatch(std::move(scanID));
}

QCoro::Task<ReceiptScanBatchDeleteResultDTO> APIPageSource::deleteReceiptBatch(QString scanID)
{
    co_return co_await m_api.deleteReceiptScanBatch(std::move(scanID));
}

} // namespace pennafor
