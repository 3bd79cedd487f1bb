#include "design/records/PurchaseLocationMap.h"

#include "core/DetachedTask.h"
#include "core/TextRules.h"
#include "core/maps/MapTiles.h"
#include "design/kit/SoftShadow.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

bool isPlace(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90
        && std::abs(longitude) <= 180;
}

/// The drawn map: the tiles of the place's region, the marker on the place.
/// It takes no clicks. Tiles are asked for once the map is shown and again
/// only when its size calls for a different zoom or more tiles; a map that
/// goes away drops what it still waits for.
class StillMap : public QWidget {
public:
    StillMap(double latitude, double longitude, int height, QWidget* parent)
        : QWidget(parent)
        , m_latitude(latitude)
        , m_longitude(longitude)
        , m_isPlace(isPlace(latitude, longitude))
    {
        setFixedHeight(height);
        setMinimumWidth(60);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(PurchaseLocationMap::tr("Map of where it was bought"));
        setObjectName(QStringLiteral("purchase-location-map"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Layouts resize a new map several times before it settles.
        m_loadTimer.setSingleShot(true);
        m_loadTimer.setInterval(0);
        connect(&m_loadTimer, &QTimer::timeout, this, [this] { load(); });
    }

protected:
    void showEvent(QShowEvent*) override { m_loadTimer.start(); }
    void resizeEvent(QResizeEvent*) override { m_loadTimer.start(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(area, 8, 8);
        p.setClipPath(clip);

        const QColor base = Theme::contentBackground().resolve(this);
        p.fillRect(area, base);
        p.fillRect(area, Theme::subtleFill().resolve(this));

        QPointF place = area.center();
        if (m_isPlace) {
            const View view = currentView();
            for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
                p.drawImage(tileRect(it.key(), view), it.value());
            place = view.place;
            if (!m_tiles.isEmpty() && appearanceOf(palette()) == Appearance::Dark) {
                // The tiles are drawn for daylight; toned down they sit
                // better among dark surfaces.
                QColor veil = base;
                veil.setAlphaF(0.28);
                p.fillRect(area, veil);
            }
        }

        // The marker: a pin whose tip stands on the place.
        const QPointF tip(place.x(), place.y());
        // Its shadow on the ground: black at 0.3, softened over a point.
        constexpr SoftShadow kGround { 0.3, 1, { 0, 0 } };
        kGround.paint(p, QRectF(tip.x() - 4, tip.y() - 1.5, 8, 3), 1.5);
        Symbols::paint(p, QStringLiteral("mappin.fill"), QRectF(tip.x() - 13, tip.y() - 26, 26, 26),
            Theme::accent().resolve(this));

        p.setClipping(false);
        p.setPen(QPen(Theme::separator().resolve(this), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(area, 8, 8);
    }

private:
    /// How the region is drawn at the current size.
    struct View {
        int tileZoom = 0;
        /// Tile pixels per widget pixel: 2 where tiles of the next zoom keep
        /// a high-density screen sharp, else 1.
        double scale = 1;
        /// The place in the world's pixels at `tileZoom`.
        QPointF centre;
        /// Where the world's pixel 0,0 lands, in tile pixels from the widget's corner.
        QPointF offset;
        /// The place in the widget.
        QPointF place;
    };

    View currentView() const
    {
        View view;
        const QSizeF size = QSizeF(this->size());
        const int zoom = MapGeometry::fittingZoom(m_latitude, PurchaseLocationMap::kSpanDegrees, size);
        const bool dense = devicePixelRatioF() > 1.25 && zoom < MapGeometry::kMaxZoom;
        view.tileZoom = dense ? zoom + 1 : zoom;
        view.scale = dense ? 2 : 1;
        view.centre = MapGeometry::worldPoint(m_latitude, m_longitude, view.tileZoom);
        // Whole pixels keep the tiles crisp.
        view.offset = QPointF(std::round(size.width() / 2 * view.scale - view.centre.x()),
            std::round(size.height() / 2 * view.scale - view.centre.y()));
        view.place = (view.centre + view.offset) / view.scale;
        return view;
    }

    static QRectF tileRect(const TileKey& key, const View& view)
    {
        const double side = MapGeometry::kTileSize / view.scale;
        return QRectF((key.x * MapGeometry::kTileSize + view.offset.x()) / view.scale,
            (key.y * MapGeometry::kTileSize + view.offset.y()) / view.scale, side, side);
    }

    void load()
    {
        if (!m_isPlace || !isVisible() || width() < 1)
            return;
        const View view = currentView();
        if (view.tileZoom != m_tileZoom) {
            // Tiles of another zoom are of no use; those still coming are dropped.
            ++m_generation;
            m_tileZoom = view.tileZoom;
            m_tiles.clear();
            m_asked.clear();
            update();
        }
        for (const TileKey& key : MapGeometry::covering(view.centre, QSizeF(size()) * view.scale, view.tileZoom)) {
            if (m_asked.contains(key))
                continue;
            m_asked.insert(key);
            detach(fetch(key, m_generation));
        }
    }

    QCoro::Task<> fetch(TileKey key, quint64 generation)
    {
        QPointer<StillMap> self(this);
        auto loading = MapTileSource::shared().tile(key, this);
        const QImage image = co_await loading;
        if (!self || self->m_generation != generation || image.isNull())
            co_return;
        self->m_tiles.insert(key, image);
        self->update();
    }

    double m_latitude;
    double m_longitude;
    bool m_isPlace;
    QTimer m_loadTimer;
    int m_tileZoom = -1;
    quint64 m_generation = 0;
    QHash<TileKey, QImage> m_tiles;
    QSet<TileKey> m_asked;
};

} // namespace

PurchaseLocationMap::PurchaseLocationMap(
    double latitude, double longitude, const std::optional<QString>& address, int mapHeight, QWidget* parent)
    : QWidget(parent)
    , m_latitude(latitude)
    , m_longitude(longitude)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new StillMap(latitude, longitude, mapHeight, this));

    if (address && !address->isEmpty()) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("purchase-location-address"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new SymbolView(QStringLiteral("mappin"), Theme::secondaryLabel(), 11, line), 0, Qt::AlignTop);
        auto* text = new TokenLabel(
            TextRules::shownCharacters(*address), Theme::secondaryLabel(), Typography::systemFont(11), line);
        text->setMaximumLines(2);
        text->setObjectName(QStringLiteral("purchase-location-address-text"));
        row->addWidget(text, 1);
        column->addWidget(line);
    }

    auto* attribution = new TokenLabel(
        tr("Location © OpenStreetMap contributors"), Theme::quaternaryLabel(), Typography::systemFont(10), this);
    attribution->setTextFormat(Qt::PlainText);
    attribution->setObjectName(QStringLiteral("purchase-location-attribution"));
    column->addWidget(attribution);
}

NoPurchaseLocation::NoPurchaseLocation(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("purchase-location-none"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new SymbolView(QStringLiteral("info.circle"), Theme::secondaryLabel(), 11, this));
    auto* text = new TokenLabel(tr("The location of the purchase can't be extracted."), Theme::secondaryLabel(),
        Typography::systemFont(11), this);
    text->setObjectName(QStringLiteral("purchase-location-none-text"));
    row->addWidget(text, 1);
}

} // namespace pennafor
