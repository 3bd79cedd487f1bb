#include "core/attachments/AttachmentImages.h"

#include "core/api/APIClient.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <QCoro/QCoroSignal>

#include <cmath>

namespace pennafor {

/// One running download, awaited by every caller that asked for the same id.
class AttachmentImages::Flight : public QObject {
    Q_OBJECT
public:
    void finish(QImage image)
    {
        m_image = std::move(image);
        m_done = true;
        Q_EMIT finished();
    }

    QCoro::Task<QImage> result()
    {
        if (!m_done)
            co_await qCoro(this, &Flight::finished);
        // A copy: QCoro moves whatever is co_returned, even a member.
        QImage image = m_image;
        co_return image;
    }

Q_SIGNALS:
    void finished();

private:
    QImage m_image;
    bool m_done = false;
};

namespace {

QImage decodeImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

AttachmentImages& AttachmentImages::shared()
{
    static AttachmentImages* instance = new AttachmentImages(
        [](QString path) -> QCoro::Task<QByteArray> { co_return co_await APIClient::shared().bytes(std::move(path)); });
    return *instance;
}

AttachmentImages::AttachmentImages(Download download, QString folder, QObject* parent)
    : QObject(parent)
    , m_download(std::move(download))
    , m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                  + QStringLiteral("/pennafor2-attachments")
                                : std::move(folder))
{ }

AttachmentImages::~AttachmentImages() = default;

bool AttachmentImages::isPlainID(const QString& id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return plain.match(id).hasMatch();
}

QCoro::Task<QImage> AttachmentImages::image(AttachmentDTO attachment)
{
    const QString id = attachment.id;
    if (const QImage* cached = m_cache.object(id))
        co_return *cached;
    if (auto running = m_inflight.value(id))
        co_return co_await running->result();

    auto flight = std::make_shared<Flight>();
    m_inflight.insert(id, flight);
    fetch(flight, attachment.url);

    QPointer<AttachmentImages> self(this);
    QImage image = co_await flight->result();
    if (!self)
        co_return image;
    if (m_inflight.value(id) == flight)
        m_inflight.remove(id);
    if (!image.isNull())
        m_cache.insert(id, new QImage(image));
    co_return image;
}

QCoro::Task<void> AttachmentImages::fetch(std::shared_ptr<Flight> flight, QString path)
{
    QImage image;
    try {
        image = decodeImage(co_await m_download(std::move(path)));
    } catch (...) {
        // No token, no connection, a refused path or an error status: no image.
    }
    flight->finish(std::move(image));
}

bool AttachmentImages::ensureFolder() const
{
    if (!QDir().mkpath(m_folder))
        return false;
    const auto privateOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const auto shared = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if ((QFile::permissions(m_folder) & shared) && !QFile::setPermissions(m_folder, privateOnly))
        return false;
    return !(QFile::permissions(m_folder) & shared);
}

QCoro::Task<std::optional<QString>> AttachmentImages::temporaryFile(AttachmentDTO attachment)
{
    if (!isPlainID(attachment.id))
        co_return std::nullopt;
    const QString path = m_folder + QLatin1Char('/') + attachment.id + QStringLiteral(".jpg");
    if (QFileInfo(path).isFile())
        co_return path;

    QByteArray bytes;
    try {
        bytes = co_await m_download(attachment.url);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!ensureFolder())
        co_return std::nullopt;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        co_return std::nullopt;
    co_return path;
}

void AttachmentImages::clear()
{
    m_cache.clear();
    QDir(m_folder).removeRecursively();
}

std::optional<QByteArray> AttachmentImages::preparedJPEG(const QString& path, double maxEdge)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const int limit = int(maxEdge);
    if (!std::isfinite(maxEdge) || limit < 1)
        return std::nullopt;
    // The bound is a square, so scaling before the orientation is applied
    // gives the same fit; decoders like JPEG then read a smaller picture.
    if (stored.isValid() && (stored.width() > limit || stored.height() > limit))
        reader.setScaledSize(stored.scaled(limit, limit, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    // Pixels only: a fresh image carries none of the source's metadata.
    QImage pixels(image.size(), QImage::Format_RGB32);
    pixels.fill(Qt::white);
    {
        QPainter painter(&pixels);
        painter.drawImage(0, 0, image);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    if (!writer.write(pixels))
        return std::nullopt;
    return jpeg;
}

} // namespace pennafor

#include "AttachmentImages.moc"
