#pragma once

#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

namespace pennafor {

/// One square of the web map: 256 pixels at `zoom`, counted from the world's
/// top left corner (the common raster tile scheme). Columns may lie outside
/// the world to the left or right; `wrapped` brings them back.
struct TileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileKey&) const = default;
    TileKey wrapped() const;
};
size_t qHash(const TileKey& key, size_t seed = 0);

/// Web Mercator pixel arithmetic for a still map.
namespace MapGeometry {
inline constexpr int kTileSize = 256;
inline constexpr int kMaxZoom = 19;

/// The place in pixels of the whole world drawn at `zoom`.
QPointF worldPoint(double latitude, double longitude, int zoom);
/// The highest zoom at which a region `span` degrees of latitude by `span`
/// degrees of longitude, centred on a place at `latitude`, fits inside `view`
/// pixels.
int fittingZoom(double latitude, double span, QSizeF view);
/// The tiles at `zoom` under a `view` centred on the world pixel `centre`,
/// nearest the centre first. Rows above or below the world are left out.
QList<TileKey> covering(QPointF centre, QSizeF view, int zoom);
} // namespace MapGeometry

/// Raster map tiles from a tile server. Tiles are kept in a private folder
/// under the cache location and follow the server's cache headers, so a tile
/// is asked for again only once the server's lifetime for it has passed.
/// Requests name the app in "User-Agent" and carry no credentials.
///
/// A tile server may send any picture, so replies are decoded on worker
/// threads under the bounds of every picture from elsewhere, no larger than
/// a tile is drawn, and only the image comes back to the GUI thread.
class MapTileSource : public QObject {
    Q_OBJECT
public:
    /// Turns a reply's bytes into a tile; runs on a worker thread.
    using Decoder = std::function<QImage(const QByteArray& bytes)>;

    /// `urlTemplate` holds "{z}", "{x}" and "{y}"; an empty one fetches nothing.
    /// `folder` keeps the tiles; by default "pennafor2-map-tiles" under the
    /// cache location.
    explicit MapTileSource(QString urlTemplate, QString folder = {}, QObject* parent = nullptr);
    ~MapTileSource() override;

    /// The app's source, with the deployment's tile address.
    static MapTileSource& shared();
    /// Tests only: `source` answers for `shared()` (nullptr: the app's own
    /// again); gives the one that answered before.
    static MapTileSource* setShared(MapTileSource* source);

    /// The tile's address, or an empty one when it is refused: no template,
    /// not https (plain http only on loopback).
    static QUrl tileURL(const QString& urlTemplate, const TileKey& key);

    /// The tile as an image, or a null image when it cannot be had (offline,
    /// an error status, a refused address, data that is no image or too large
    /// a picture). When `owner` goes first, its request is dropped and a null
    /// image returned.
    QCoro::Task<QImage> tile(TileKey key, const QObject* owner);

    /// A tile server's reply as an image of at most `MapGeometry::kTileSize`
    /// pixels a side, decoded no larger where the format allows; null when
    /// the bytes are no image or exceed `BoundedDecode`'s bounds. Runs on any
    /// thread.
    static QImage decodeTile(const QByteArray& bytes);
    /// Tests only: replies are decoded by `decoder` instead of `decodeTile`,
    /// still on the worker threads.
    void setDecoder(Decoder decoder) { m_decode = std::move(decoder); }

    QString folder() const { return m_folder; }
    static QByteArray userAgent();

    /// Forgets every kept tile: they tell where purchases were made, so they
    /// go at sign-out.
    void clear();

private:
    void ensureCache();

    QString m_template;
    QString m_folder;
    QNetworkAccessManager m_network { this };
    bool m_cacheTried = false;
    Decoder m_decode = &MapTileSource::decodeTile;
    /// Two at a time, as for photos: each decode holds its picture's data.
    QThreadPool m_decoders;
};

} // namespace pennafor
