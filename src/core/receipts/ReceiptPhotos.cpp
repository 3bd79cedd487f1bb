#include "core/receipts/ReceiptPhotos.h"

#include "core/attachments/AttachmentImages.h"

#include <QFileInfo>
#include <QUuid>

namespace pennafor::ReceiptPhotos {

namespace {

/// A local regular file of bounded size; the picture's format is then judged
/// from its bytes by the readers.
bool acceptable(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.size() > 0 && info.size() <= kMaxFileBytes;
}

} // namespace

std::optional<ReceiptSegment> prepare(const QString& path)
{
    if (!acceptable(path))
        return std::nullopt;
    // What one decode may take is the process-wide bound set at start-up
    // (`ImageDecodeLimit`), which leaves room for a large phone photo.
    std::optional<QByteArray> jpeg = AttachmentImages::preparedJPEG(path, kMaxEdge);
    if (!jpeg)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(*jpeg, "JPEG"))
        return std::nullopt;
    return ReceiptSegment { QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), *jpeg, image };
}

} // namespace pennafor::ReceiptPhotos
