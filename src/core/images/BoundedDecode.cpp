#include "core/images/BoundedDecode.h"

#include "core/attachments/JpegScans.h"
#include "core/attachments/PhotoReader.h"

#include <QBuffer>
#include <QImageReader>

namespace pennafor::BoundedDecode {

namespace {

bool tooManyPixels(const QSize& size)
{
    return qint64(size.width()) * size.height() > kMaxPixels;
}

} // namespace

QImage decode(const QByteArray& bytes, const PrepareReader& prepare)
{
    if (JpegScans::count(bytes, kMaxJpegScans) > kMaxJpegScans)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image;
    if (reader.canRead()) {
        const QSize stored = reader.size();
        if (tooManyPixels(stored))
            return {};
        if (stored.isValid())
            prepare(reader, stored);
        image = reader.read();
    }
    // A format Qt has no reader for, such as a phone's HEIC photo: its header
    // is asked first too, and nothing is decoded above the bound.
    if (image.isNull()) {
        if (const PhotoReader* other = PhotoReader::forBytes(bytes)) {
            PhotoReader::Reading reading = other->decode(bytes, kMaxPixels);
            if (tooManyPixels(reading.stated))
                return {};
            image = std::move(reading.image);
        }
    }
    // A reader that tells no size before decoding is held to the same bound
    // after it.
    if (image.isNull() || tooManyPixels(image.size()))
        return {};
    return image;
}

} // namespace pennafor::BoundedDecode
