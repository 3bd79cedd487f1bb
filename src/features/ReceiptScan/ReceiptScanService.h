#pragma once

#include "core/Measures.h"
#include "core/models/CurrencyDTO.h"
#include "core/models/GroupDTO.h"
#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "core/models/receipts/ReceiptBatchDTO.h"
#include "core/models/receipts/ReceiptScanResultDTO.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace pennafor {

class APIClient;
class Session;

/// What the receipt-scan flow reads of the signed-in state and the requests
/// it sends; the app's is the session and its client, tests give a fake.
class ReceiptScanService {
public:
    virtual ~ReceiptScanService() = default;

    /// The signed-in user's id.
    virtual QString userID() const = 0;
    virtual QList<GroupDTO> groups() const = 0;
    virtual QList<TransactionAccountDTO> accounts() const = 0;
    virtual QList<TagDTO> tags() const = 0;
    virtual QList<CurrencyDTO> currencies() const = 0;
    virtual MeasurementSystem measurementSystem() const = 0;
    /// Reloads the active group's accounts, tags and members; never throws.
    virtual QCoro::Task<> loadGroupContext() = 0;
    /// Reloads whether scanning is available; never throws.
    virtual QCoro::Task<> loadAvailability() = 0;

    virtual QCoro::Task<ReceiptScanResultDTO> scan(QString scanID, QString groupID, QList<QByteArray> segments) = 0;
    virtual QCoro::Task<ReceiptScanCommitResultDTO> commit(QString scanID, ReceiptScanCommitRequest request) = 0;
    virtual QCoro::Task<ReceiptScanBatchDTO> batch(QString scanID) = 0;
    virtual QCoro::Task<ReceiptScanBatchUpdateResultDTO> updateBatch(
        QString scanID, ReceiptScanBatchUpdateRequest request)
        = 0;
    /// Fire and forget: the returned task must not need this object alive.
    virtual QCoro::Task<> discard(QString scanID) = 0;
};

/// The app's service: the session's state and the shared client's requests.
class SessionReceiptScanService : public ReceiptScanService {
public:
    explicit SessionReceiptScanService(Session& session);

    QString userID() const override;
    QList<GroupDTO> groups() const override;
    QList<TransactionAccountDTO> accounts() const override;
    QList<TagDTO> tags() const override;
    QList<CurrencyDTO> currencies() const override;
    MeasurementSystem measurementSystem() const override;
    QCoro::Task<> loadGroupContext() override;
    QCoro::Task<> loadAvailability() override;

    QCoro::Task<ReceiptScanResultDTO> scan(QString scanID, QString groupID, QList<QByteArray> segments) override;
    QCoro::Task<ReceiptScanCommitResultDTO> commit(QString scanID, ReceiptScanCommitRequest request) override;
    QCoro::Task<ReceiptScanBatchDTO> batch(QString scanID) override;
    QCoro::Task<ReceiptScanBatchUpdateResultDTO> updateBatch(
        QString scanID, ReceiptScanBatchUpdateRequest request) override;
    QCoro::Task<> discard(QString scanID) override;

private:
    Session& m_session;
    APIClient& m_api;
};

} // namespace pennafor
