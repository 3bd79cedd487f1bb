#include "core/api/NetworkTransfer.h"

#include "core/api/APIError.h"
#include "core/api/NetworkReachability.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <functional>

namespace pennafor {

namespace {

// The errors Qt reports for an HTTP status of 4xx or 5xx: the status already
// says the request failed. Every other error is the transfer's own.
bool isStatusError(QNetworkReply::NetworkError error, int status)
{
    if (status < 400)
        return false;
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

/// What a transfer waits on: the end of its reply, whether it finished or was
/// deleted unfinished by its manager.
class TransferWait : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void ended();
};

/// A request waiting for the network or for its reply's read, kept among its manager's children so
/// that cancelling the manager's transfers, or the manager's end, reaches it.
class NetworkWaitMarker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

TransportError cancelledError()
{
    return TransportError(int(QNetworkReply::OperationCanceledError),
        QCoreApplication::translate("NetworkTransfer", "The request was cancelled."));
}

} // namespace

QString timedOutMessage()
{
    return QCoreApplication::translate("NetworkTransfer", "The request timed out.");
}

bool isHeaderSafe(const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

void cancelTransfers(QNetworkAccessManager& manager)
{
    for (QNetworkReply* reply : manager.findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        if (!reply->isFinished())
            reply->abort();
    }
    // A reply that finished but has not said so yet would never say it now.
    qDeleteAll(manager.findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly));
    // Requests not sent yet, and replies still being read, end the same way.
    qDeleteAll(manager.findChildren<NetworkWaitMarker*>(Qt::FindDirectChildrenOnly));
}

namespace {

using EndWait = std::function<void(bool asCancel)>;
using ArmWait = std::function<void(QObject& context, const EndWait& end)>;

// Waits until one of the causes `arm` connects ends the wait, on the manager's
// behalf: cancelling its transfers, or its end, ends the wait as a cancel.
QCoro::Task<> waitCancellably(QNetworkAccessManager& manager, ArmWait arm)
{
    QPointer<NetworkWaitMarker> marker = new NetworkWaitMarker(&manager);
    const auto release = qScopeGuard([&marker] { delete marker.data(); });
    bool ended = false;
    bool cancel = false;
    TransferWait wait;
    // Several causes may arrive before the task resumes; the first one counts.
    const EndWait end = [&ended, &cancel, &wait](bool asCancel) {
        if (ended)
            return;
        ended = true;
        cancel = asCancel;
        Q_EMIT wait.ended();
    };
    QObject::connect(marker, &QObject::destroyed, &wait, [&end] { end(true); });
    arm(wait, end);
    co_await qCoro(&wait, &TransferWait::ended);
    if (cancel)
        throw cancelledError();
}

} // namespace

QCoro::Task<> waitForNetwork(QNetworkAccessManager& manager, NetworkReachability& reachability)
{
    if (!reachability.isDisconnected())
        co_return;
    const ArmWait untilOnline = [&reachability](QObject& context, const EndWait& end) {
        QObject::connect(&reachability, &NetworkReachability::disconnectedChanged, &context, [end](bool disconnected) {
            if (!disconnected)
                end(false);
        });
        // Without a source there is nothing left to wait for.
        QObject::connect(&reachability, &QObject::destroyed, &context, [end] { end(false); });
    };
    co_await waitCancellably(manager, untilOnline);
}

QCoro::Task<> waitForWork(QNetworkAccessManager& manager, QFuture<void> work)
{
    const ArmWait untilDone = [work](QObject& context, const EndWait& end) {
        auto* watcher = new QFutureWatcher<void>(&context);
        QObject::connect(watcher, &QFutureWatcherBase::finished, &context, [end] { end(false); });
        watcher->setFuture(work);
    };
    co_await waitCancellably(manager, untilDone);
}

QCoro::Task<TransferReply> sendTransfer(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray method,
    std::optional<QByteArray> body, TransferLimits limits, const QObject* owner)
{
    // The limits are ours, so that a timeout can be told from a cancel.
    request.setTransferTimeout(0);
    QNetworkReply* raw = nullptr;
    if (body)
        raw = manager.sendCustomRequest(request, method, *body);
    else if (method == "GET")
        raw = manager.get(request);
    else
        raw = manager.sendCustomRequest(request, method);
    QPointer<QNetworkReply> reply(raw);
    if (owner)
        QObject::connect(owner, &QObject::destroyed, raw, &QNetworkReply::abort);
    const auto release = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });

    bool timedOut = false;
    const auto expire = [&timedOut, raw] {
        timedOut = true;
        raw->abort();
    };
    // Both timers live in this frame, so neither can fire after it ends.
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, raw, expire);
    QTimer whole;
    whole.setSingleShot(true);
    QObject::connect(&whole, &QTimer::timeout, raw, expire);
    if (limits.idle.count() > 0) {
        const auto progress = [&idle, limits] { idle.start(limits.idle); };
        QObject::connect(raw, &QNetworkReply::downloadProgress, &idle, progress);
        QObject::connect(raw, &QNetworkReply::uploadProgress, &idle, progress);
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &idle, progress);
        idle.start(limits.idle);
    }
    if (limits.whole.count() > 0)
        whole.start(limits.whole);

    // A manager deletes the replies it still holds without finishing them;
    // the wait ends then too, so this task ends instead of waiting for good.
    bool deleted = false;
    TransferWait wait;
    QObject::connect(raw, &QNetworkReply::finished, &wait, &TransferWait::ended);
    QObject::connect(raw, &QObject::destroyed, &wait, [&deleted, &wait] {
        deleted = true;
        Q_EMIT wait.ended();
    });
    if (!raw->isFinished())
        co_await qCoro(&wait, &TransferWait::ended);
    idle.stop();
    whole.stop();
    if (deleted || !reply)
        throw cancelledError();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (timedOut)
        throw TransportError(int(QNetworkReply::TimeoutError), timedOutMessage());
    const auto error = reply->error();
    if (error != QNetworkReply::NoError && !isStatusError(error, status))
        throw TransportError(int(error), reply->errorString());
    co_return TransferReply { status, reply->readAll() };
}

} // namespace pennafor

#include "NetworkTransfer.moc"
