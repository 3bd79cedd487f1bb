#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace pennafor {

/// Where a purchase was made: a small still map with a marker and the
/// coordinates, the address under it when there is one, the fixed data
/// attribution, and a link that opens the place on a web map. No tiles are
/// fetched; the web map is reached only when the member clicks the link.
class PurchaseLocationMap : public QWidget {
    Q_OBJECT
public:
    PurchaseLocationMap(double latitude, double longitude, const std::optional<QString>& address, int mapHeight,
        QWidget* parent = nullptr);

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }

    /// The place on the public web map, over https, coordinates in the C locale;
    /// empty for coordinates that are not finite or out of range.
    static QUrl webMapURL(double latitude, double longitude);
    /// The coordinates as shown on the map: five decimals, C locale, with N/S and E/W.
    static QString coordinatesText(double latitude, double longitude);

    /// Who opens the web map; the desktop's browser unless a test sets another.
    using LinkOpener = std::function<void(const QUrl&)>;
    static void setLinkOpener(LinkOpener opener);

private:
    double m_latitude;
    double m_longitude;
};

/// The line shown where a map would stand but no place was found.
class NoPurchaseLocation : public QWidget {
    Q_OBJECT
public:
    explicit NoPurchaseLocation(QWidget* parent = nullptr);
};

} // namespace pennafor
