#pragma once

#include <QByteArray>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace pennafor {

class NetworkReachability;

/// The time limits of one transfer: `idle` without any progress, and
/// `whole` for the complete exchange (zero: none).
struct TransferLimits {
    std::chrono::milliseconds idle { 60'000 };
    std::chrono::milliseconds whole { 0 };
};

/// A reply that arrived complete: its HTTP status and its whole body.
struct TransferReply {
    int status = 0;
    QByteArray data;
};

/// Sends one request and waits for the whole reply. Only a reply that
/// arrived complete and intact is returned; a network or content failure
/// (reset mid-body, failed decompression, a time limit) throws
/// `TransportError` whatever status came first. A time limit fails with
/// `QNetworkReply::TimeoutError` and a "timed out" message, never as a cancel.
/// When `owner` is given, the transfer ends as a cancel once `owner` goes.
QCoro::Task<TransferReply> sendTransfer(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray method,
    std::optional<QByteArray> body, TransferLimits limits, const QObject* owner = nullptr);

/// Returns at once unless `reachability` says the network is down; then waits
/// until it is back. A wait ends as a cancel (`TransportError` with
/// `QNetworkReply::OperationCanceledError`) through `cancelTransfers` or when
/// `manager` goes, like a request already sent. No time limit runs meanwhile.
QCoro::Task<> waitForNetwork(QNetworkAccessManager& manager, NetworkReachability& reachability);

/// Waits until `work`, running on a worker thread, has finished. Ends as a
/// cancel through `cancelTransfers` or when `manager` goes, like a request;
/// the work itself then runs on to its end.
QCoro::Task<> waitForWork(QNetworkAccessManager& manager, QFuture<void> work);

/// Cancels every request of `manager` still running, still waiting for the
/// network or still having its reply read on a worker. A manager deletes its replies without finishing them, which would
/// leave whoever awaits them suspended for good; the owner calls this first,
/// so each waiting task ends with a cancel and frees what it holds.
void cancelTransfers(QNetworkAccessManager& manager);

/// The message of a transfer ended by its time limit.
QString timedOutMessage();

/// True when `value` may go into a header: no CR, LF or other control character.
bool isHeaderSafe(const QString& value);

} // namespace pennafor
