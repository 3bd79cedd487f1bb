#include "core/attachments/HeifPhotoReader.h"

#include <QImageReader>

#include <libheif/heif.h>

#include <memory>
#include <optional>

namespace pennafor {

namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};

template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

void freeHandle(heif_image_handle* handle)
{
    heif_image_handle_release(handle);
}

void freeImage(heif_image* image)
{
    heif_image_release(image);
}

void ensureInitialised()
{
    // Once per process; the library counts its users and stays loaded.
    static const bool initialised = heif_init(nullptr).code == heif_error_Ok;
    Q_UNUSED(initialised);
}

/// The file's primary image, its pixels not yet decoded. The handle refers
/// to the context and to `bytes`, which must outlive it.
struct Primary {
    Owned<heif_context, heif_context_free> context;
    Owned<heif_image_handle, freeHandle> handle;
};

std::optional<Primary> primaryOf(const QByteArray& bytes)
{
    ensureInitialised();
    Primary primary { Owned<heif_context, heif_context_free>(heif_context_alloc()), nullptr };
    if (!primary.context
        || heif_context_read_from_memory_without_copy(
               primary.context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
                .code
            != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(primary.context.get(), &rawHandle).code != heif_error_Ok)
        return std::nullopt;
    primary.handle.reset(rawHandle);
    return primary;
}

} // namespace

bool HeifPhotoReader::recognizes(const QByteArray& head) const
{
    if (head.size() < 12)
        return false;
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()))
        == heif_filetype_yes_supported;
}

PhotoReader::Reading HeifPhotoReader::decode(const QByteArray& bytes, qint64 maxPixels, int maxEdge) const
{
    if (!recognizes(bytes))
        return {};
    const std::optional<Primary> primary = primaryOf(bytes);
    if (!primary)
        return {};
    heif_image_handle* handle = primary->handle.get();
    Reading reading { QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)), {} };
    if (qint64(reading.stated.width()) * reading.stated.height() > maxPixels)
        return reading;

    // The same bound on decoded pixels as Qt's readers: a hostile file's
    // stated size never becomes a huge allocation.
    const qint64 pixelBytes = qint64(reading.stated.width()) * reading.stated.height() * 4;
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (pixelBytes <= 0 || (limit > 0 && pixelBytes > limit))
        return reading;

    // The default options apply the file's rotation and mirroring.
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle, &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return reading;
    Owned<heif_image, freeImage> image(rawImage);

    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return reading;
    // A copy: the pixels belong to the decoded image released on return.
    reading.image = QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy();
    if (maxEdge > 0 && (width > maxEdge || height > maxEdge))
        reading.image = reading.image.scaled(maxEdge, maxEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return reading;
}

} // namespace pennafor
