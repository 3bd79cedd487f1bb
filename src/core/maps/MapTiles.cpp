#include "core/maps/MapTiles.h"

#include "core/api/APIError.h"
#include "core/api/Config.h"
#include "core/api/NetworkTransfer.h"
#include "core/files/PrivateFolder.h"
#include "core/images/BoundedDecode.h"

#include <QCoreApplication>
#include <QDir>
#include <QHashFunctions>
#include <QImageReader>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace pennafor {

namespace {

// Web Mercator stops short of the poles.
constexpr double kMercatorLimit = 85.0511287798;

double worldSize(int zoom)
{
    return double(MapGeometry::kTileSize) * std::ldexp(1.0, zoom);
}

double mercatorY(double latitude)
{
    const double phi = std::clamp(latitude, -kMercatorLimit, kMercatorLimit) * std::numbers::pi / 180.0;
    return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0;
}

MapTileSource*& sharedOverride()
{
    static MapTileSource* source = nullptr;
    return source;
}

} // namespace

TileKey TileKey::wrapped() const
{
    const int columns = 1 << zoom;
    return { zoom, ((x % columns) + columns) % columns, y };
}

size_t qHash(const TileKey& key, size_t seed)
{
    return qHashMulti(seed, key.zoom, key.x, key.y);
}

QPointF MapGeometry::worldPoint(double latitude, double longitude, int zoom)
{
    const double size = worldSize(zoom);
    return { (longitude + 180.0) / 360.0 * size, mercatorY(latitude) * size };
}

int MapGeometry::fittingZoom(double latitude, double span, QSizeF view)
{
    // At zoom 0, then doubled with each level.
    const double width = span / 360.0 * worldSize(0);
    const double height = std::abs(mercatorY(latitude - span / 2) - mercatorY(latitude + span / 2)) * worldSize(0);
    for (int zoom = kMaxZoom; zoom > 0; --zoom) {
        const double scale = std::ldexp(1.0, zoom);
        if (width * scale <= view.width() && height * scale <= view.height())
            return zoom;
    }
    return 0;
}

QList<TileKey> MapGeometry::covering(QPointF centre, QSizeF view, int zoom)
{
    const double left = centre.x() - view.width() / 2;
    const double top = centre.y() - view.height() / 2;
    const int firstColumn = int(std::floor(left / kTileSize));
    const int lastColumn = int(std::ceil((left + view.width()) / kTileSize)) - 1;
    const int firstRow = std::max(0, int(std::floor(top / kTileSize)));
    const int lastRow = std::min((1 << zoom) - 1, int(std::ceil((top + view.height()) / kTileSize)) - 1);
    QList<TileKey> tiles;
    for (int y = firstRow; y <= lastRow; ++y) {
        for (int x = firstColumn; x <= lastColumn; ++x)
            tiles.append({ zoom, x, y });
    }
    const auto distance = [centre](const TileKey& key) {
        const double dx = (key.x + 0.5) * kTileSize - centre.x();
        const double dy = (key.y + 0.5) * kTileSize - centre.y();
        return dx * dx + dy * dy;
    };
    std::stable_sort(tiles.begin(), tiles.end(),
        [&distance](const TileKey& a, const TileKey& b) { return distance(a) < distance(b); });
    return tiles;
}

MapTileSource::MapTileSource(QString urlTemplate, QString folder, QObject* parent)
    : QObject(parent)
    , m_template(std::move(urlTemplate))
    , m_folder(folder.isEmpty()
              ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pennafor2-map-tiles")
              : std::move(folder))
{
    m_network.setTransferTimeout(0); // limits are applied per transfer
    m_decoders.setMaxThreadCount(2);
}

MapTileSource::~MapTileSource()
{
    cancelTransfers(m_network);
}

MapTileSource& MapTileSource::shared()
{
    if (sharedOverride())
        return *sharedOverride();
    // Deleted at the start of the application's teardown, while the network
    // manager's thread can still stop.
    static MapTileSource* source = nullptr;
    if (!source) {
        source = new MapTileSource(Config::Map::tileTemplate());
        qAddPostRoutine([] {
            delete source;
            source = nullptr;
        });
    }
    return *source;
}

MapTileSource* MapTileSource::setShared(MapTileSource* source)
{
    return std::exchange(sharedOverride(), source);
}

QByteArray MapTileSource::userAgent()
{
    return QByteArrayLiteral("Pennafor2/" PENNAFOR_VERSION " (desktop app)");
}

QUrl MapTileSource::tileURL(const QString& urlTemplate, const TileKey& key)
{
    if (urlTemplate.isEmpty())
        return {};
    QString text = urlTemplate;
    text.replace(QLatin1String("{z}"), QString::number(key.zoom));
    text.replace(QLatin1String("{x}"), QString::number(key.x));
    text.replace(QLatin1String("{y}"), QString::number(key.y));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !Config::isSecureOrLoopback(url))
        return {};
    return url;
}

void MapTileSource::ensureCache()
{
    if (m_cacheTried)
        return;
    m_cacheTried = true;
    // Without a folder of this user's own, tiles are fetched but not kept.
    if (!PrivateFolder::ensure(m_folder))
        return;
    auto* cache = new QNetworkDiskCache(&m_network);
    cache->setCacheDirectory(m_folder);
    m_network.setCache(cache);
}

void MapTileSource::clear()
{
    if (auto* cache = m_network.cache()) {
        cache->clear();
        return;
    }
    // Kept by an earlier run: emptied only when it is a folder of this user's.
    if (PrivateFolder::isPrivate(m_folder))
        QDir(m_folder).removeRecursively();
}

QImage MapTileSource::decodeTile(const QByteArray& bytes)
{
    // Every tile is drawn kTileSize pixels square: a larger one is decoded
    // smaller where the reader can, and scaled down after otherwise.
    const QSize tile(MapGeometry::kTileSize, MapGeometry::kTileSize);
    const auto exceeds
        = [&tile](const QSize& size) { return size.width() > tile.width() || size.height() > tile.height(); };
    QImage image = BoundedDecode::decode(bytes, [&tile, &exceeds](QImageReader& reader, const QSize& stored) {
        if (exceeds(stored))
            reader.setScaledSize(stored.scaled(tile, Qt::KeepAspectRatio));
    });
    if (!image.isNull() && exceeds(image.size()))
        image = image.scaled(tile, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QCoro::Task<QImage> MapTileSource::tile(TileKey key, const QObject* owner)
{
    const QUrl url = tileURL(m_template, key.wrapped());
    if (url.isEmpty())
        co_return QImage();
    ensureCache();

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    // The server's own caching rules decide between the kept copy and a new one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    QPointer<MapTileSource> self(this);
    const QPointer<const QObject> ownerGuard(owner);
    TransferReply reply;
    try {
        auto sending = sendTransfer(m_network, request, QByteArrayLiteral("GET"), std::nullopt, {}, owner);
        reply = co_await sending;
    } catch (const TransportError&) {
        co_return QImage();
    }
    if (reply.status != 200 || !self || (owner && !ownerGuard))
        co_return QImage();
    // The worker gets the bytes and gives back the image, nothing else; the
    // source's destructor waits for it. Nothing of the source is touched
    // after it.
    QFuture<QImage> decoding = QtConcurrent::run(&m_decoders, m_decode, std::move(reply.data));
    QImage image = co_await decoding;
    // The owner went while the tile was decoded: nobody waits for it.
    if (owner && !ownerGuard)
        co_return QImage();
    co_return image;
}

} // namespace pennafor
