#include "core/api/NetworkTransfer.h"

#include "core/api/APIError.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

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

QCoro::Task<TransferReply> sendTransfer(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray method,
    std::optional<QByteArray> body, TransferLimits limits)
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
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });

    bool timedOut = false;
    const auto expire = [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    };
    // Both timers live in this frame, so neither can fire after it ends.
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(&idle, &QTimer::timeout, reply.get(), expire);
    QTimer whole;
    whole.setSingleShot(true);
    QObject::connect(&whole, &QTimer::timeout, reply.get(), expire);
    if (limits.idle.count() > 0) {
        const auto progress = [&idle, limits] { idle.start(limits.idle); };
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &idle, progress);
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &idle, progress);
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &idle, progress);
        idle.start(limits.idle);
    }
    if (limits.whole.count() > 0)
        whole.start(limits.whole);

    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    idle.stop();
    whole.stop();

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
