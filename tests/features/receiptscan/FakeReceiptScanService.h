/*
 * Lets a test drive code written against ReceiptScanService by filling public fields beforehand
 * and reading others afterwards. Each coroutine logs its call before it answers, so failed calls
 * are in the log too. Scans and batches use up a queue, one entry per call, while commits and
 * updates ask the same function every time. None of the coroutines awaits anything, so each runs
 * straight through to its result or exception.
 */
#pragma once

// A receipt-scan service without a network: scripted answers per request,
// a log of the calls in order, and the session values the flow reads.

#include "core/api/APIError.h"
#include "features/ReceiptScan/ReceiptScanService.h"

#include <QStringList>

#include <deque>
#include <exception>
#include <functional>
#include <variant>

namespace pennafor::testing {

class FakeReceiptScanService : public ReceiptScanService {
public:
    template <class T>
    using Answer = std::function<T()>; ///< returns the answer or throws

    QString user = QStringLiteral("u1");
    QList<GroupDTO> groupList;
    QList<TransactionAccountDTO> accountList;
    QList<TagDTO> tagList;
    QList<CurrencyDTO> currencyList;
    MeasurementSystem system = MeasurementSystem::metric;

    // Queue one answer for each expected scan, since scan() takes the front without looking
    // whether there is one.
    std::deque<Answer<ReceiptScanResultDTO>> scans;
    Answer<ReceiptScanCommitResultDTO> commitAnswer = [] { return ReceiptScanCommitResultDTO {}; };
    std::deque<Answer<ReceiptScanBatchDTO>> batches;
    Answer<ReceiptScanBatchUpdateResultDTO> updateAnswer = [] { return ReceiptScanBatchUpdateResultDTO {}; };
    bool discardFails = false;

    // A scan is logged with its group's id, the other calls on a scan with the scan's id.
    QStringList log;
    // Grows in step with scanIDs: entry i of both belongs to the same scan, failed ones included.
    QList<QList<QByteArray>> sentPhotos;
    QStringList scanIDs;
    // Holds the latest request only, and is empty until the first commit.
    std::optional<ReceiptScanCommitRequest> committed;
    std::optional<ReceiptScanBatchUpdateRequest> updatedRequest;

    QString userID() const override { return user; }
    QList<GroupDTO> groups() const override { return groupList; }
    QList<TransactionAccountDTO> accounts() const override { return accountList; }
    QList<TagDTO> tags() const override { return tagList; }
    QList<CurrencyDTO> currencies() const override { return currencyList; }
    MeasurementSystem measurementSystem() const override { return system; }

    QCoro::Task<> loadGroupContext() override
    {
        log << QStringLiteral("context");
        co_return;
    }
    QCoro::Task<> loadAvailability() override
    {
        log << QStringLiteral("availability");
        co_return;
    }
    QCoro::Task<ReceiptScanResultDTO> scan(QString scanID, QString groupID, QList<QByteArray> segments) override
    {
        log << QStringLiteral("scan ") + groupID;
        scanIDs << scanID;
        sentPhotos << segments;
        auto answer = scans.front();
        // Removed before it runs, so an answer that throws is used up as well and a retry gets the
        // next one.
        scans.pop_front();
        co_return answer();
    }
    QCoro::Task<ReceiptScanCommitResultDTO> commit(QString scanID, ReceiptScanCommitRequest request) override
    {
        log << QStringLiteral("commit ") + scanID;
        committed = request;
        co_return commitAnswer();
    }
    QCoro::Task<ReceiptScanBatchDTO> batch(QString scanID) override
    {
        log << QStringLiteral("batch ") + scanID;
        if (batches.empty())
            throw APIError(404, QStringLiteral("not_found"), QStringLiteral("No saved scan with this id."));
        auto answer = batches.front();
        batches.pop_front();
        co_return answer();
    }
    QCoro::Task<ReceiptScanBatchUpdateResultDTO> updateBatch(
        QString scanID, ReceiptScanBatchUpdateRequest request) override
    {
        log << QStringLiteral("update ") + scanID;
        updatedRequest = request;
        co_return updateAnswer();
    }
    QCoro::Task<> discard(QString scanID) override
    {
        log << QStringLiteral("discard ") + scanID;
        if (discardFails)
            throw APIError(0, QStringLiteral("-1"), QStringLiteral("offline"));
        co_return;
    }

    static std::function<ReceiptScanResultDTO()> reading(const char* json)
    {
        // Copied, so the answer doesn't depend on the caller's buffer. Parsing waits until the
        // answer is asked for, and bad JSON would surface there.
        const std::string text = json;
        return [text] { return ReceiptScanResultDTO::fromJson(parseJson(text)); };
    }
    template <class T>
    static std::function<T()> failing(APIError error)
    {
        // The return type is spelled out because a body that only throws would be deduced as void,
        // which doesn't fit a function returning T.
        return [error]() -> T { throw error; };
    }
};

} // namespace pennafor::testing
