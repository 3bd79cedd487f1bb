#pragma once

#include <QDate>
#include <QString>

#include <array>

namespace pennafor {

/// The window an item information sheet reports over: today, this month or
/// this year. Its days are computed afresh on every read, so a sheet left open
/// over midnight asks for the new day next time.
enum class InfoPeriod { Day, Month, Year };

namespace InfoPeriods {

inline constexpr std::array all { InfoPeriod::Day, InfoPeriod::Month, InfoPeriod::Year };

struct Range {
    QString from; ///< wire day, inclusive
    QString to; ///< wire day, inclusive
    bool operator==(const Range&) const = default;
};

/// "day", "month" or "year".
QString rawValue(InfoPeriod period);
/// The localised "Day", "Month" or "Year" of the period picker.
QString label(InfoPeriod period);
/// The window around `today`.
Range range(InfoPeriod period, QDate today);
/// The window around the current day of the user's calendar.
Range range(InfoPeriod period);

} // namespace InfoPeriods
} // namespace pennafor
