#pragma once

#include "core/models/reports/CalendarDTO.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace pennafor::CalendarScale {

/// The ranges over all cells of one calendar answer.
struct Extremes {
    qint64 minCount = 0; ///< smallest count of at least 1; 0 when none
    qint64 maxCount = 0;
    double minBalance = 0; ///< most negative balance, or 0
    double maxBalance = 0; ///< largest positive balance, or 0
    bool operator==(const Extremes&) const = default;
};

/// A cell's shade: sign -1, +1 or 0 (no shade) and a strength in 0.15...1.
struct Tint {
    int sign = 0;
    double strength = 0;
};

/// An amount text and the font size at which it fits.
struct Fitted {
    QString text;
    double fontSize = 0;
    bool operator==(const Fitted&) const = default;
};

/// Colours as 0xRRGGBB.
struct ScalePalette {
    quint32 base;
    quint32 negative;
    quint32 positive;
    static ScalePalette light() { return { 0xFFFFFF, 0xC0392B, 0x1E7A3A }; }
    static ScalePalette dark() { return { 0x1E1E1E, 0xF87171, 0x22C55E }; }
};

/// Background and ink of a shaded cell; none when the cell takes the plain
/// content background and label colour.
struct Shade {
    quint32 background;
    quint32 ink;
    bool operator==(const Shade&) const = default;
};

Extremes extremes(const QList<CalendarCellDTO>& cells);
Tint tint(double balance, const Extremes& extremes);
int dots(qint64 count, const Extremes& extremes);
quint32 mix(quint32 base, quint32 target, double alpha);
double estimateWidth(const QString& text, double fontSize, double digitEm);
QString compactMagnitude(double value, const QLocale& locale);
/// The number with exactly `fractionDigits` decimals in the locale's style.
QString formatted(double value, int fractionDigits, const QLocale& locale);

/// The shade of a balance, with white or black ink by contrast.
std::optional<Shade> shade(double balance, const Extremes& extremes, const ScalePalette& palette);
/// The most precise amount text that fits `width` at one of `fontSizes` (largest first).
Fitted fit(double balance, bool converted, const QList<double>& fontSizes, double width, const QLocale& locale);

} // namespace pennafor::CalendarScale
