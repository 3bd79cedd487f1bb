#pragma once

// Measures of an event (pieces, and a weight or a volume) as the user types
// and reads them, in the units of the user's measurement system. Stored
// measures are in grams and millilitres (EventMeasuresDTO).

#include "core/models/EventDTO.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <utility>

namespace pennafor {

enum class MeasurementSystem { metric, us, uk };
enum class WeightUnit { g, kg, oz, lb };
enum class VolumeUnit { ml, l, flOzUS, galUS, flOzUK, ptUK, galUK };

template <>
struct EnumText<MeasurementSystem> {
    static constexpr std::array cases { EnumCase { MeasurementSystem::metric, "metric" },
        EnumCase { MeasurementSystem::us, "us" }, EnumCase { MeasurementSystem::uk, "uk" } };
};

template <>
struct EnumText<WeightUnit> {
    static constexpr std::array cases { EnumCase { WeightUnit::g, "g" }, EnumCase { WeightUnit::kg, "kg" },
        EnumCase { WeightUnit::oz, "oz" }, EnumCase { WeightUnit::lb, "lb" } };
};

template <>
struct EnumText<VolumeUnit> {
    static constexpr std::array cases { EnumCase { VolumeUnit::ml, "ml" }, EnumCase { VolumeUnit::l, "l" },
        EnumCase { VolumeUnit::flOzUS, "fl_oz_us" }, EnumCase { VolumeUnit::galUS, "gal_us" },
        EnumCase { VolumeUnit::flOzUK, "fl_oz_uk" }, EnumCase { VolumeUnit::ptUK, "pt_uk" },
        EnumCase { VolumeUnit::galUK, "gal_uk" } };
};

/// "Metric", "US customary", "Imperial (UK)", localised.
QString title(MeasurementSystem system);
/// The title with the system's unit symbols: "Metric (g, kg, ml, L)".
QString titleWithUnits(MeasurementSystem system);
/// The localised symbol (key "unit." + raw value): "g", "kg", "oz", "lb".
QString symbol(WeightUnit unit);
/// The localised symbol: "ml", "L", "fl oz", "gal", "pt".
QString symbol(VolumeUnit unit);
double gramsPerUnit(WeightUnit unit);
double millilitresPerUnit(VolumeUnit unit);
/// The most fraction digits shown for a value in this unit.
int displayDigits(WeightUnit unit);
int displayDigits(VolumeUnit unit);

/// The state of the measures form.
struct MeasuresDraft {
    QString quantityText;
    QString weightText;
    WeightUnit weightUnit = WeightUnit::g;
    QString volumeText;
    VolumeUnit volumeUnit = VolumeUnit::ml;

    bool operator==(const MeasuresDraft&) const = default;
};

/// One message per field of the form; absent means no problem.
struct MeasuresErrors {
    std::optional<QString> quantity;
    std::optional<QString> weight;
    std::optional<QString> volume;

    bool operator==(const MeasuresErrors&) const = default;
    bool any() const { return quantity || weight || volume; }
};

namespace Measures {

struct Reading {
    std::optional<EventMeasuresDTO> measures; ///< absent when no field was read
    MeasuresErrors errors;
};

/// Reads the form; each field on its own. Nothing should be saved while any
/// message is present.
Reading read(const MeasuresDraft& draft);

/// Reads the form as `read` does, except that each input (pieces, weight,
/// volume) still as it opened in `opened` stands for the value it opened
/// with in `openedValues`, not for the rounded text it shows. The messages
/// are `read`'s.
Reading readKeepingUntouched(
    const MeasuresDraft& draft, const MeasuresDraft& opened, const std::optional<EventMeasuresDTO>& openedValues);

/// The form state for stored measures, in the display units of `system`.
MeasuresDraft draft(const std::optional<EventMeasuresDTO>& measures, MeasurementSystem system);

/// "3 pcs · 1.5 kg"; empty when there are no measures.
QString format(
    const std::optional<EventMeasuresDTO>& measures, MeasurementSystem system, const QLocale& locale = QLocale());
QString formatQuantity(qint64 quantity, const QLocale& locale = QLocale());
QString formatWeight(double grams, MeasurementSystem system, const QLocale& locale = QLocale());
QString formatVolume(double millilitres, MeasurementSystem system, const QLocale& locale = QLocale());

/// The unit a stored value is shown in (each threshold is one larger unit).
WeightUnit weightDisplayUnit(double grams, MeasurementSystem system);
VolumeUnit volumeDisplayUnit(double millilitres, MeasurementSystem system);

/// Whether the user changed nothing: absent counts as all fields absent;
/// weights and volumes compare after rounding to 3 decimals.
bool same(const std::optional<EventMeasuresDTO>& a, const std::optional<EventMeasuresDTO>& b);

/// A typed number: digits with at most one decimal point ("," or "."),
/// blanks and tabs trimmed; no sign, grouping or exponent.
std::optional<double> parseNumber(const QString& text);

/// A stored value as form text: rounded to 3 decimals, "2", "1.5", "0.333".
QString inputText(double value);

/// A number in the user's locale with at most `maximumFractionDigits` digits.
QString number(double value, int maximumFractionDigits, const QLocale& locale = QLocale());

QList<WeightUnit> weightUnits(MeasurementSystem system);
QList<VolumeUnit> volumeUnits(MeasurementSystem system);

/// Rounded to 3 decimal places by scaling, ties away from zero.
double roundToThousandths(double value);

} // namespace Measures

} // namespace pennafor
