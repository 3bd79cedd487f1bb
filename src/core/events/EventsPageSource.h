#pragma once

#include "core/models/EventDTO.h"
#include "core/models/JsonFields.h"
#include "core/models/receipts/ReceiptBatchDTO.h"

#include <QByteArray>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace pennafor {

class APIClient;

/// Where the events store's GET requests go: the API client in the app, a
/// scripted source in tests and benchmarks. Paths are relative to the API base.
class EventsPageSource {
public:
    virtual ~EventsPageSource() = default;
    /// A request answered by a whole number (a count or a page index).
    virtual QCoro::Task<qint64> number(QString path) = 0;
    /// A page request; its items.
    virtual QCoro::Task<QList<EventDTO>> page(QString path) = 0;
    /// DELETE "/transactions/<id>" (the path is built by the caller).
    virtual QCoro::Task<> remove(QString path) = 0;
    /// A PUT or POST with a JSON body and no answer.
    virtual QCoro::Task<> write(QByteArray method, QString path, Json body) = 0;
    /// GET and DELETE "/receipt-scans/<scan>/events": the events saved from one scan.
    virtual QCoro::Task<ReceiptScanBatchDTO> receiptBatch(QString scanID) = 0;
    virtual QCoro::Task<ReceiptScanBatchDeleteResultDTO> deleteReceiptBatch(QString scanID) = 0;
};

/// The app's source: typed requests through an API client.
class APIPageSource : public EventsPageSource {
public:
    explicit APIPageSource(APIClient& api)
        : m_api(api)
    { }
    QCoro::Task<qint64> number(QString path) override;
    QCoro::Task<QList<EventDTO>> page(QString path) override;
    QCoro::Task<> remove(QString path) override;
    QCoro::Task<> write(QByteArray method, QString path, Json body) override;
    QCoro::Task<ReceiptScanBatchDTO> receiptBatch(QString scanID) override;
    QCoro::Task<ReceiptScanBatchDeleteResultDTO> deleteReceiptBatch(QString scanID) override;

private:
    APIClient& m_api;
};

} // namespace pennafor
