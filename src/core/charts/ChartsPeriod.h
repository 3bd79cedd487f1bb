#pragma once

#include "core/Format.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <array>

namespace pennafor {

/// The stretch of days a charts screen reports on: a preset computed around
/// an anchor instant, or a custom pair of instants. Only days reach the wire.
class ChartsPeriod {
public:
    enum class Preset { Month, LastMonth, Quarter, SixMonths, Year, Custom };
    static constexpr std::array allPresets { Preset::Month, Preset::LastMonth, Preset::Quarter, Preset::SixMonths,
        Preset::Year, Preset::Custom };
    static QString rawValue(Preset preset);
    static QString title(Preset preset);

    struct Range {
        QString from; ///< wire day, inclusive
        QString to; ///< wire day, inclusive
        bool operator==(const Range&) const = default;
    };

    /// This month around now; the custom range the last 30 days.
    ChartsPeriod();
    /// A period around a given instant (tests, and screens seeded elsewhere).
    explicit ChartsPeriod(const QDateTime& now, const QTimeZone& zone = Format::currentZone());

    Preset preset = Preset::Month;
    QDateTime anchor;
    QDateTime customFrom;
    QDateTime customTo;

    bool operator==(const ChartsPeriod& other) const
    {
        return preset == other.preset && anchor == other.anchor && customFrom == other.customFrom
            && customTo == other.customTo;
    }

    Range range() const;
    /// The range as the locale writes a date interval, medium style; empty when a day does not read.
    QString label(const QLocale& locale = QLocale()) const;

    void step(int n);
    void zoomToMonth(int index, int count);
    void seedCustomFromCurrentRange();

    /// Tests pin the zone; everything else uses the system's.
    QTimeZone zone = Format::currentZone();
};

} // namespace pennafor
