#include "core/receipts/ReceiptPhotos.h"

#include "core/attachments/AttachmentImages.h"

#include <QFileInfo>
#include <QImageReader>
#include <QUuid>

namespace pennafor::ReceiptPhotos {

namespace {

// Decoding happens at the scaled size; this bounds what any one decode may take.
constexpr int kAllocationLimitMB = 256;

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
    const int previousLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(kAllocationLimitMB);
    std::optional<QByteArray> jpeg = AttachmentImages::preparedJPEG(path, kMaxEdge);
    QImageReader::setAllocationLimit(previousLimit);
    if (!jpeg)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(*jpeg, "JPEG"))
        return std::nullopt;
    return ReceiptSegment { QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), *jpeg, image };
}

} // namespace pennafor::ReceiptPhotos
