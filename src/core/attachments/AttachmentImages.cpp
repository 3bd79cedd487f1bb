#include "core/attachments/AttachmentImages.h"

#include "core/api/APIClient.h"
#include "core/attachments/PhotoReader.h"
#include "core/files/PrivateFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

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

enum class Entry { None, OwnFile, Other };

/// What is at `path`, without following a link: only a plain file of this
/// user counts as a local copy.
Entry entryAt(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? Entry::None : Entry::Other;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() ? Entry::OwnFile : Entry::Other;
}

/// `size` scaled down so that its shorter side is `side`; unchanged when
/// that side is no longer.
QSize coveringSize(const QSize& size, int side)
{
    const int shorter = std::min(size.width(), size.height());
    if (shorter <= side)
        return size;
    const double factor = double(side) / shorter;
    return QSize(std::max(side, int(std::lround(size.width() * factor))),
        std::max(side, int(std::lround(size.height() * factor))));
}

/// The middle of `size`, at most twice as long as it is high (or the other
/// way round). Centred, so the same whichever way the photo is turned.
QRect middleOf(const QSize& size)
{
    const int w = size.width();
    const int h = size.height();
    if (w > 2 * h)
        return QRect((w - 2 * h) / 2, 0, 2 * h, h);
    if (h > 2 * w)
        return QRect(0, (h - 2 * w) / 2, w, 2 * w);
    return QRect(QPoint(), size);
}

} // namespace

QImage AttachmentImages::thumbnail(const QByteArray& bytes, int side)
{
    QImage image = BoundedDecode::decode(bytes, [side](QImageReader& reader, const QSize& stored) {
        // Readers like JPEG's then decode a smaller picture to begin with.
        // Both are given in the stored orientation; the middle and the
        // shorter side are the same either way round.
        const QSize scaled = coveringSize(stored, side);
        if (scaled != stored)
            reader.setScaledSize(scaled);
        const QRect middle = middleOf(scaled);
        if (middle.size() != scaled)
            reader.setScaledClipRect(middle);
    });
    if (image.isNull())
        return image;
    // What was read at full size (its size was not known beforehand) comes
    // to the same size here.
    const QSize scaled = coveringSize(image.size(), side);
    if (scaled != image.size())
        image = image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect middle = middleOf(image.size());
    if (middle.size() != image.size())
        image = image.copy(middle);
    return image;
}

QImage AttachmentImages::preview(const QString& path, const QSize& box)
{
    if (box.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The stored orientation may be turned before it is shown: the photo is
    // decoded to fit the box's longer side either way round, then fitted.
    const int longer = std::max(box.width(), box.height());
    QImage image = BoundedDecode::decode(file.readAll(), [longer](QImageReader& reader, const QSize& stored) {
        if (stored.width() > longer || stored.height() > longer)
            reader.setScaledSize(stored.scaled(longer, longer, Qt::KeepAspectRatio));
    });
    if (image.isNull())
        return image;
    // Scaled down only: the viewer enlarges a small photo itself, as far as it is zoomed.
    const QSize fitted = image.size().scaled(image.size().boundedTo(box), Qt::KeepAspectRatio);
    if (fitted != image.size())
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

int AttachmentImages::thumbnailSide()
{
    // The sharpest screen: a window may move onto it. Without a GUI (a tool,
    // the tests) there is no screen, and the application is no QGuiApplication.
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const qreal ratio = gui ? gui->devicePixelRatio() : 1.0;
    return int(std::ceil(kThumbnailEdge * std::max<qreal>(ratio, 1.0)));
}

AttachmentImages& AttachmentImages::shared()
{
    // Deleted at the start of the application's teardown, so that its decode
    // threads end while the application still exists, as every other thread does.
    static AttachmentImages* instance = nullptr;
    if (!instance) {
        instance = new AttachmentImages([](QString path) -> QCoro::Task<QByteArray> {
            co_return co_await APIClient::shared().bytes(std::move(path));
        });
        qAddPostRoutine([] { delete std::exchange(instance, nullptr); });
    }
    return *instance;
}

AttachmentImages::AttachmentImages(Download download, QString folder, QObject* parent)
    : QObject(parent)
    , m_download(std::move(download))
    , m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                  + QStringLiteral("/pennafor2-attachments")
                                : std::move(folder))
{
    m_decoders.setMaxThreadCount(2);
}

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
    const quint64 generation = m_generation;
    QImage image = co_await flight->result();
    if (!self)
        co_return image;
    if (m_inflight.value(id) == flight)
        m_inflight.remove(id);
    if (!image.isNull() && m_generation == generation)
        m_cache.insert(id, new QImage(image));
    co_return image;
}

QCoro::Task<void> AttachmentImages::fetch(std::shared_ptr<Flight> flight, QString path)
{
    QPointer<AttachmentImages> self(this);
    const quint64 generation = m_generation;
    // The frame keeps its own copy: the store may go while the download runs.
    const Download download = m_download;
    const int side = thumbnailSide();
    QImage image;
    try {
        const QByteArray bytes = co_await download(std::move(path));
        // After a sign-out the photo belongs to nobody here.
        if (self && m_generation == generation) {
            // The worker gets the bytes and gives back the image, nothing
            // else; the store's destructor waits for it.
            QFuture<QImage> decoding = QtConcurrent::run(&m_decoders, &AttachmentImages::thumbnail, bytes, side);
            image = co_await decoding;
        }
    } catch (...) {
        // No token, no connection, a refused path or an error status: no image.
    }
    flight->finish(std::move(image));
}

bool AttachmentImages::ensureFolder() const
{
    return PrivateFolder::ensure(m_folder);
}

QCoro::Task<std::optional<QString>> AttachmentImages::temporaryFile(AttachmentDTO attachment)
{
    if (!isPlainID(attachment.id))
        co_return std::nullopt;
    const QString path = m_folder + QLatin1Char('/') + attachment.id + QStringLiteral(".jpg");
    // The folder is made once there is something to keep; one that is there
    // must be this user's own (not a link) before anything in it is used.
    if (entryAt(m_folder) != Entry::None) {
        if (!ensureFolder())
            co_return std::nullopt;
        if (entryAt(path) == Entry::OwnFile)
            co_return path;
    }

    QPointer<AttachmentImages> self(this);
    const quint64 generation = m_generation;
    const Download download = m_download;
    QByteArray bytes;
    try {
        bytes = co_await download(attachment.url);
    } catch (...) {
        co_return std::nullopt;
    }
    // Signed out (the copies are gone) or the store itself is gone: write nothing.
    if (!self || m_generation != generation || !ensureFolder())
        co_return std::nullopt;
    // Committed on a worker: the commit waits for the disk. The store's
    // destructor waits for it.
    QFuture<bool> writing = QtConcurrent::run(&m_decoders, &AttachmentImages::writeCopy, path, bytes);
    const bool written = co_await writing;
    if (!self || !written)
        co_return std::nullopt;
    // Signed out meanwhile: the copy goes with the others.
    if (m_generation != generation) {
        if (entryAt(path) == Entry::OwnFile)
            QFile::remove(path);
        co_return std::nullopt;
    }
    co_return path;
}

bool AttachmentImages::writeCopy(const QString& path, const QByteArray& bytes)
{
    // A link or anything else in the way is replaced, never written through.
    if (entryAt(path) == Entry::Other && !QFile::remove(path))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void AttachmentImages::clear()
{
    ++m_generation;
    m_cache.clear();
    m_inflight.clear();
    // Only a folder of this user is emptied; a link is left alone, so its
    // target's files stay.
    struct stat info { };
    if (::lstat(QFile::encodeName(m_folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid())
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
    QImage image = reader.read();
    if (image.isNull()) {
        // A format Qt has no reader for, such as a phone's HEIC photo.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            if (const PhotoReader* other = PhotoReader::forBytes(file.peek(64)))
                image = other->read(file.readAll(), limit);
    }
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
