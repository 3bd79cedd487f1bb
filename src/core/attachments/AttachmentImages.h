#pragma once

#include "core/images/BoundedDecode.h"
#include "core/models/EventDTO.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pennafor {

/// The photos of events as images: a bounded memory cache of decoded images
/// shared by every view, one download per attachment however many views ask,
/// local copies for full-size previews, and photo preparation before upload.
///
/// Photos come from other members at any size, so they are decoded on worker
/// threads, straight to the size the thumbnails show, and only the result
/// comes back to the GUI thread, which alone touches the cache and the
/// downloads in flight. The full-size preview reads its own local copy, under
/// the same bounds.
///
/// Local copies live in a private folder (0700) under the user's cache
/// location, named by the attachment id (only plain ids are accepted),
/// written atomically, and removed at sign-out. The folder must be a real
/// folder of this user, and no link is followed for it or for a copy.
class AttachmentImages : public QObject {
    Q_OBJECT
public:
    /// Fetches the bytes at a path relative to the API base address; throws
    /// on any failure.
    using Download = std::function<QCoro::Task<QByteArray>(QString path)>;

    /// The app's instance, downloading through the shared API client.
    static AttachmentImages& shared();

    /// `folder` holds the local copies; by default "pennafor2-attachments"
    /// under the cache location.
    explicit AttachmentImages(Download download, QString folder = {}, QObject* parent = nullptr);
    ~AttachmentImages() override;

    /// The attachment's image at thumbnail size (see `thumbnail`), or a null
    /// image when it cannot be loaded. Never fails; a failure leaves nothing
    /// behind, so the next call tries again.
    QCoro::Task<QImage> image(AttachmentDTO attachment);

    /// A local copy of the attachment for a preview, or absent when the
    /// download or the write failed, or the id is not a plain id.
    QCoro::Task<std::optional<QString>> temporaryFile(AttachmentDTO attachment);

    /// The photo at `path` upright, scaled to at most `maxEdge` pixels on its
    /// long side, as JPEG at quality 85 without metadata. Absent when the file
    /// is no readable image.
    static std::optional<QByteArray> preparedJPEG(const QString& path, double maxEdge);

    bool isCached(const QString& id) const { return m_cache.contains(id); }
    /// Drops one cached image (the attachment was deleted).
    void removeCached(const QString& id) { m_cache.remove(id); }
    /// At sign-out: forgets every image and removes the local copies.
    void clear();

    QString folder() const { return m_folder; }
    /// Letters, digits, "-" and "_" only.
    static bool isPlainID(const QString& id);

    /// The photo in `bytes` upright, scaled down (never up) so that its
    /// shorter side is `side` pixels, and of a long panorama only the middle,
    /// twice as long as high, which is more than any thumbnail shows of it.
    /// Null when the bytes are no image or state more than `kMaxPhotoPixels`.
    /// Runs on any thread.
    static QImage thumbnail(const QByteArray& bytes, int side);

    /// The photo in the file at `path` upright and scaled down to fit `box`
    /// (never up), for the photo viewer (decoded no larger than that where the
    /// format allows). Null when the file is no image or, as for thumbnails, states
    /// more than `kMaxPhotoPixels` or is a JPEG of more than `kMaxJpegScans`
    /// scans. Runs on any thread.
    static QImage preview(const QString& path, const QSize& box);

    /// `kThumbnailEdge` in pixels of the sharpest screen; 1 pixel a point
    /// where there is no screen (an application without a GUI).
    static int thumbnailSide();

    static constexpr int kCacheLimit = 80;
    /// The edge, in points, that a kept image's shorter side covers: the
    /// largest frame a photo fills (the event details' 64 × 48 thumbnail).
    static constexpr int kThumbnailEdge = 64;
    /// A photo whose header states more pixels than this keeps the
    /// placeholder, as does a JPEG of more scans than `kMaxJpegScans`: the
    /// bounds of every picture from elsewhere (`BoundedDecode`).
    static constexpr qint64 kMaxPhotoPixels = BoundedDecode::kMaxPixels;
    static constexpr int kMaxJpegScans = BoundedDecode::kMaxJpegScans;

private:
    class Flight;

    QCoro::Task<void> fetch(std::shared_ptr<Flight> flight, QString path);
    bool ensureFolder() const;
    /// Writes a local copy whole or not at all; on a worker thread.
    static bool writeCopy(const QString& path, const QByteArray& bytes);

    Download m_download;
    QString m_folder;
    QCache<QString, QImage> m_cache { kCacheLimit };
    QHash<QString, std::shared_ptr<Flight>> m_inflight;
    /// Raised at sign-out: a download started before it is dropped.
    quint64 m_generation = 0;
    /// Two at a time: each decode of a large photo holds its data.
    QThreadPool m_decoders;
};

} // namespace pennafor
