#pragma once

#include <QWidget>

#include <optional>

namespace pennafor {

/// Where a purchase was made: a still map of the place's surroundings (0.004
/// degrees each way, from the map tile server) with a marker on the place, the
/// address under it when there is one, and the fixed data attribution. The
/// map takes no clicks; while no tiles can be had it is a plain area with the
/// marker.
class PurchaseLocationMap : public QWidget {
    Q_OBJECT
public:
    PurchaseLocationMap(double latitude, double longitude, const std::optional<QString>& address, int mapHeight,
        QWidget* parent = nullptr);

    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }

    /// The span of the region shown around the place, in degrees of latitude
    /// and of longitude.
    static constexpr double kSpanDegrees = 0.004;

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
