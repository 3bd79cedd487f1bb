/*
 * Adapts the signed-in session and its API client to the interface the receipt-scan flow works
 * against. The getters read the session afresh at each call, so the flow sees its current state.
 * The scan, commit and batch requests go straight to the client, and their failures are left to
 * the caller, while a discard runs in a free coroutine that swallows standard exceptions.
 */
#include "features/ReceiptScan/ReceiptScanService.h"

#include "core/api/APIClient.h"
#include "core/session/Session.h"

namespace pennafor {

namespace {

// Holds only the app-wide client, so a discard outlives the sheet that started it.
QCoro::Task<> discardOn(APIClient& api, QString scanID)
{
    // The id is taken by value, so it lives in the coroutine's frame until the request ends. The
    // client is a reference and must outlive that request.
    try {
        co_await api.discardReceiptScan(scanID);
    } catch (const std::exception&) {
        // An unsaved scan expires on the service anyway.
    }
}

} // namespace

// Keeps references only: the session must outlive this service.
SessionReceiptScanService::SessionReceiptScanService(Session& session)
    : m_session(session)
    , m_api(session.api())
{ }

QString SessionReceiptScanService::userID() const
{
    // With no user the id is a null string, not an error.
    return m_session.user() ? m_session.user()->id : QString();
}

QList<GroupDTO> SessionReceiptScanService::groups() const
{
    return m_session.groups();
}
QList<TransactionAccountDTO> SessionReceiptScanService::accounts() const
{
    return m_session.accounts();
}
QList<TagDTO> SessionReceiptScanService::tags() const
{
    return m_session.tags();
}
QList<CurrencyDTO> SessionReceiptScanService::currencies() const
{
    return m_session.currencies();
}

MeasurementSystem SessionReceiptScanService::measurementSystem() const
{
    // A raw value that matches no known system counts as metric.
    return enumFromRaw<MeasurementSystem>(m_session.measurementSystemRaw()).value_or(MeasurementSystem::metric);
}

QCoro::Task<> SessionReceiptScanService::loadGroupContext()
{
    return m_session.loadGroupContext();
}

QCoro::Task<> SessionReceiptScanService::loadAvailability()
{
    return m_session.loadReceiptScanAvailability();
}

QCoro::Task<ReceiptScanResultDTO> SessionReceiptScanService::scan(
    QString scanID, QString groupID, QList<QByteArray> segments)
{
    return m_api.scanReceipt(std::move(scanID), std::move(groupID), std::move(segments));
}

QCoro::Task<ReceiptScanCommitResultDTO> SessionReceiptScanService::commit(
    QString scanID, ReceiptScanCommitRequest request)
{
    return m_api.commitReceiptScan(std::move(scanID), std::move(request));
}

QCoro::Task<ReceiptScanBatchDTO> SessionReceiptScanService::batch(QString scanID)
{
    return m_api.receiptScanBatch(std::move(scanID));
}

QCoro::Task<ReceiptScanBatchUpdateResultDTO> SessionReceiptScanService::updateBatch(
    QString scanID, ReceiptScanBatchUpdateRequest request)
{
    return m_api.updateReceiptScanBatch(std::move(scanID), std::move(request));
}

QCoro::Task<> SessionReceiptScanService::discard(QString scanID)
{
    // Not a coroutine itself, so the returned task holds no `this`.
    return discardOn(m_api, std::move(scanID));
}

} // namespace pennafor
