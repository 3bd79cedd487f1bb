#pragma once

#include "core/models/EventDTO.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace pennafor {

/// The photos of events as images: a bounded memory cache of decoded images
/// shared by every view, one download per attachment however many views ask,
/// local copies for full-size previews, and photo preparation before upload.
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

    /// The attachment's image, or a null image when it cannot be loaded.
    /// Never fails; a failure leaves nothing behind, so the next call tries again.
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

    static constexpr int kCacheLimit = 80;

private:
    class Flight;

    QCoro::Task<void> fetch(std::shared_ptr<Flight> flight, QString path);
    bool ensureFolder() const;

    Download m_download;
    QString m_folder;
    QCache<QString, QImage> m_cache { kCacheLimit };
    QHash<QString, std::shared_ptr<Flight>> m_inflight;
    /// Raised at sign-out: a download started before it is dropped.
    quint64 m_generation = 0;
};

} // namespace pennafor
