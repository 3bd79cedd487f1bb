#include "design/PurchaseLocationMap.h"

#include "design/PlainButton.h"
#include "design/SymbolView.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

PurchaseLocationMap::LinkOpener& opener()
{
    static PurchaseLocationMap::LinkOpener open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

bool validPlace(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90
        && std::abs(longitude) <= 180;
}

QString cNumber(double value)
{
    return QString::number(value, 'f', 5);
}

/// The drawn map: a street-like pattern seeded by the place, the marker in the
/// middle and the coordinates in a corner. It takes no clicks.
class StillMap : public QWidget {
public:
    StillMap(double latitude, double longitude, int height, QWidget* parent)
        : QWidget(parent)
        , m_latitude(latitude)
        , m_longitude(longitude)
    {
        setFixedHeight(height);
        setMinimumWidth(60);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(PurchaseLocationMap::tr("Map of where it was bought"));
        setObjectName(QStringLiteral("purchase-location-map"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(area, 8, 8);
        p.setClipPath(clip);

        const QColor base = Theme::contentBackground().resolve(this);
        const bool dark = appearanceOf(palette()) == Appearance::Dark;
        const QColor land = Theme::receiptMix(Theme::accent().resolve(this), base, dark ? 0.10 : 0.12);
        p.fillRect(area, land);

        // Streets: a loose grid whose places follow from the coordinates, so two
        // places look different and one place always looks the same.
        const quint32 seed = Theme::fnv1a(QString(cNumber(m_latitude) + ',' + cNumber(m_longitude)).toUtf8());
        const QColor street = dark ? land.lighter(145) : base;
        const QColor edge = Theme::receiptMix(Theme::secondaryLabel().resolve(this), land, 0.18);
        const double w = area.width();
        const double h = area.height();
        auto fraction = [seed](int shift) { return double((seed >> (shift % 28)) & 15) / 15.0; };
        auto road = [&](QPointF from, QPointF to, qreal width) {
            p.setPen(QPen(edge, width + 1.5, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(from, to);
            p.setPen(QPen(street, width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(from, to);
        };
        const int across = std::max(3, int(w / 90));
        for (int i = 0; i < across; ++i) {
            const double x = area.left() + (i + 0.2 + 0.6 * fraction(i * 3)) / across * w;
            const double lean = (fraction(i * 5 + 1) - 0.5) * 0.25 * h;
            road(QPointF(x - lean, area.top() - 2), QPointF(x + lean, area.bottom() + 2), i == 1 ? 7 : 4);
        }
        for (int i = 0; i < 3; ++i) {
            const double y = area.top() + (i + 0.2 + 0.6 * fraction(i * 7 + 2)) / 3 * h;
            const double lean = (fraction(i * 11 + 3) - 0.5) * 0.2 * h;
            road(QPointF(area.left() - 2, y - lean), QPointF(area.right() + 2, y + lean), i == 1 ? 6 : 4);
        }

        // The marker: a pin whose tip stands on the place.
        const QPointF tip(area.center().x(), area.center().y() + 10);
        Symbols::paint(p, QStringLiteral("mappin.fill"), QRectF(tip.x() - 13, tip.y() - 26, 26, 26),
            Theme::accent().resolve(this));
        QColor shadow = Theme::label().resolve(this);
        shadow.setAlphaF(0.25);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawEllipse(QRectF(tip.x() - 4, tip.y() - 1.5, 8, 3));

        // Coordinates on a small plate at the bottom left.
        const QString text = PurchaseLocationMap::coordinatesText(m_latitude, m_longitude);
        p.setFont(Typography::systemFont(9));
        const QFontMetricsF metrics(p.font());
        const QRectF plate(area.left() + 6, area.bottom() - metrics.height() - 8, metrics.horizontalAdvance(text) + 10,
            metrics.height() + 4);
        QColor plateFill = base;
        plateFill.setAlphaF(0.85);
        p.setBrush(plateFill);
        p.drawRoundedRect(plate, 4, 4);
        p.setPen(Theme::secondaryLabel().resolve(this));
        p.drawText(plate, Qt::AlignCenter, text);

        p.setClipping(false);
        p.setPen(QPen(Theme::separator().resolve(this), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(area, 8, 8);
    }

private:
    double m_latitude;
    double m_longitude;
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
        auto* text = new TokenLabel(*address, Theme::secondaryLabel(), Typography::systemFont(11), line);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
        text->setObjectName(QStringLiteral("purchase-location-address-text"));
        row->addWidget(text, 1);
        column->addWidget(line);
    }

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    auto* attribution = new TokenLabel(
        tr("Location © OpenStreetMap contributors"), Theme::quaternaryLabel(), Typography::systemFont(10), this);
    attribution->setTextFormat(Qt::PlainText);
    attribution->setObjectName(QStringLiteral("purchase-location-attribution"));
    footer->addWidget(attribution);
    footer->addStretch(1);
    const QUrl url = webMapURL(latitude, longitude);
    if (!url.isEmpty()) {
        auto* link = new PlainButton(
            Symbols::icon(QStringLiteral("arrow.up.forward.square"), Theme::accent()), tr("Open Map"), this);
        link->setTint(Theme::accent());
        link->setFont(Typography::systemFont(10));
        link->setIconSize(QSize(10, 10));
        link->setIconSpacing(3);
        link->setCursor(Qt::PointingHandCursor);
        link->setToolTip(url.toString());
        link->setObjectName(QStringLiteral("purchase-location-link"));
        connect(link, &QPushButton::clicked, this, [url] { opener()(url); });
        footer->addWidget(link);
    }
    column->addLayout(footer);
}

QUrl PurchaseLocationMap::webMapURL(double latitude, double longitude)
{
    if (!validPlace(latitude, longitude))
        return {};
    const QString lat = cNumber(latitude);
    const QString lon = cNumber(longitude);
    QUrl url(QStringLiteral("https://www.openstreetmap.org/"));
    url.setQuery(QStringLiteral("mlat=%1&mlon=%2").arg(lat, lon));
    url.setFragment(QStringLiteral("map=17/%1/%2").arg(lat, lon));
    return url;
}

QString PurchaseLocationMap::coordinatesText(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return QStringLiteral("?");
    return QStringLiteral("%1° %2, %3° %4")
        .arg(cNumber(std::abs(latitude)), latitude < 0 ? QStringLiteral("S") : QStringLiteral("N"),
            cNumber(std::abs(longitude)), longitude < 0 ? QStringLiteral("W") : QStringLiteral("E"));
}

void PurchaseLocationMap::setLinkOpener(LinkOpener open)
{
    opener() = open ? std::move(open) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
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
