/*
 * Converts typed quantity, weight and volume inputs to stored values (pieces, grams, millilitres)
 * and back, and formats stored values for one of three measurement systems. `read` parses a draft
 * into values plus a message for each refused input; `draft` goes the other way, choosing a unit
 * by size and printing the number for editing. That printing rounds, so `readKeepingUntouched`
 * restores the opened values of inputs the user left alone. Amounts are compared and stored at
 * thousandths of a base unit when read from text.
 */
#include "core/Measures.h"

#include "core/DecimalText.h"
#include "core/KeyedTexts.h"
#include "core/TextRules.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace pennafor {

namespace {

// Checked after conversion to grams or millilitres, so the limit is the same amount in every unit.
// It is inclusive: 10000 kg is still accepted.
constexpr double maxBaseUnits = 10'000'000;
constexpr qint64 maxQuantity = 1'000'000;

} // namespace

QString title(MeasurementSystem system)
{
    switch (system) {
    case MeasurementSystem::metric:
        return QCoreApplication::translate("Measures", "Metric");
    case MeasurementSystem::us:
        return QCoreApplication::translate("Measures", "US customary");
    case MeasurementSystem::uk:
        return QCoreApplication::translate("Measures", "Imperial (UK)");
    }
    return {};
}

// With the English texts, metric gives "Metric (g, kg, ml, L)": weights first, then volumes, each
// in the order of its unit list.
QString titleWithUnits(MeasurementSystem system)
{
    QStringList symbols;
    for (WeightUnit unit : Measures::weightUnits(system))
        symbols.append(symbol(unit));
    for (VolumeUnit unit : Measures::volumeUnits(system))
        symbols.append(symbol(unit));
    return title(system) + QStringLiteral(" (") + symbols.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString symbol(WeightUnit unit)
{
    // The raw enum name completes the key, so renaming it also changes which translation and
    // English default are found. The temporary string lives until the call returns, which keeps
    // c_str() valid.
    return keyedText("Measures", (std::string("unit.") + enumRaw(unit)).c_str());
}

QString symbol(VolumeUnit unit)
{
    return keyedText("Measures", (std::string("unit.") + enumRaw(unit)).c_str());
}

double gramsPerUnit(WeightUnit unit)
{
    switch (unit) {
    case WeightUnit::g:
        return 1;
    case WeightUnit::kg:
        return 1000;
    case WeightUnit::oz:
        // One sixteenth of the pound: 453.59237 / 16.
        return 28.349523125;
    case WeightUnit::lb:
        return 453.59237;
    }
    return 1;
}

double millilitresPerUnit(VolumeUnit unit)
{
    switch (unit) {
    case VolumeUnit::ml:
        return 1;
    case VolumeUnit::l:
        return 1000;
    case VolumeUnit::flOzUS:
        // A US gallon holds 128 of these: 3785.411784 / 128.
        return 29.5735295625;
    case VolumeUnit::galUS:
        return 3785.411784;
    case VolumeUnit::flOzUK:
        // An imperial gallon holds 160 fluid ounces or 8 pints: 4546.09 / 160 here and 4546.09 / 8
        // for the pint.
        return 28.4130625;
    case VolumeUnit::ptUK:
        return 568.26125;
    case VolumeUnit::galUK:
        return 4546.09;
    }
    return 1;
}

int displayDigits(WeightUnit unit)
{
    switch (unit) {
    case WeightUnit::g:
    case WeightUnit::oz:
        return 1;
    case WeightUnit::kg:
        // Three decimals of a kilogram keep whole grams visible: 1234 g shows as 1.234 kg. Litres
        // do the same for millilitres.
        return 3;
    case WeightUnit::lb:
        return 2;
    }
    return 1;
}

int displayDigits(VolumeUnit unit)
{
    switch (unit) {
    case VolumeUnit::ml:
    case VolumeUnit::flOzUS:
    case VolumeUnit::flOzUK:
        return 1;
    case VolumeUnit::l:
        return 3;
    case VolumeUnit::galUS:
    case VolumeUnit::ptUK:
    case VolumeUnit::galUK:
        return 2;
    }
    return 1;
}

namespace Measures {

namespace {

/// Weight or volume text read into base units, with the messages for that field.
std::optional<double> readAmount(
    const QString& trimmed, double unitSize, const char* aboveZeroMessage, std::optional<QString>& message)
{
    const auto number = parseNumber(trimmed);
    // Rounding comes before the checks: 2 lb is 907.18474 g and is kept as 907.185, while 0.0004 g
    // becomes 0 and is refused as not above zero.
    const double base = number ? roundToThousandths(*number * unitSize) : 0;
    // Written as a negated comparison so that NaN is refused as well.
    if (!number || !(base > 0)) {
        message = QCoreApplication::translate("Measures", aboveZeroMessage);
        return std::nullopt;
    }
    if (base > maxBaseUnits) {
        message = QCoreApplication::translate("Measures", "Too large for one event.");
        return std::nullopt;
    }
    return base;
}

std::optional<qint64> readQuantity(const QString& trimmed)
{
    // Signs, decimal points and inner spaces are refused here; toLongLong alone would accept "+5".
    static const QRegularExpression wholeNumber(QStringLiteral("^[0-9]+$"));
    if (!wholeNumber.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = trimmed.toLongLong(&ok);
    // `ok` is false when the digits overflow 64 bits. Otherwise 1 to 1000000 is accepted, and
    // leading zeros do no harm: "007" is 7.
    if (!ok || n < 1 || n > maxQuantity)
        return std::nullopt;
    return n;
}

bool sameRounded(const std::optional<double>& a, const std::optional<double>& b)
{
    // Two absent values are equal; an absent and a present one are not, even if the present one is
    // 0.
    if (!a || !b)
        return !a && !b;
    return roundToThousandths(*a) == roundToThousandths(*b);
}

} // namespace

Reading read(const MeasuresDraft& draft)
{
    Reading reading;
    EventMeasuresDTO measures;

    const QString quantityText = TextRules::trimHorizontal(draft.quantityText);
    if (!quantityText.isEmpty()) {
        measures.quantity = readQuantity(quantityText);
        if (!measures.quantity)
            reading.errors.quantity = QCoreApplication::translate("Measures", "Enter a whole number of pieces.");
    }

    const QString weightText = TextRules::trimHorizontal(draft.weightText);
    if (!weightText.isEmpty()) {
        // QT_TRANSLATE_NOOP only marks the text for extraction; readAmount translates it if the
        // amount is refused.
        measures.weightGrams = readAmount(weightText, gramsPerUnit(draft.weightUnit),
            QT_TRANSLATE_NOOP("Measures", "Enter a weight above zero."), reading.errors.weight);
    }

    const QString volumeText = TextRules::trimHorizontal(draft.volumeText);
    if (!volumeText.isEmpty()) {
        measures.volumeMl = readAmount(volumeText, millilitresPerUnit(draft.volumeUnit),
            QT_TRANSLATE_NOOP("Measures", "Enter a volume above zero."), reading.errors.volume);
    }

    // This tests the texts, not the parsed values, so it applies even when one of them is not a
    // number. It must follow the volume's own reading, because it replaces that value and message.
    if (!weightText.isEmpty() && !volumeText.isEmpty()) {
        // The weight keeps its own result; the volume is refused.
        measures.volumeMl.reset();
        reading.errors.volume = QCoreApplication::translate("Measures", "An event has a weight or a volume, not both.");
    }

    // Empty measures stay unset, both when nothing was typed and when everything typed was
    // refused; only `errors` tells these apart. One refused input does not discard the others, so
    // values and errors can come together.
    if (!measures.isEmpty())
        reading.measures = measures;
    return reading;
}

// Reading back the printed text would shift a stored value. 1000 g opened in pounds prints as
// "2.205", which reads as 1000.171 g; saving an unrelated edit would then change the weight.
// Inputs with the same text and unit as when opened therefore take their value from
// `openedValues`.
Reading readKeepingUntouched(
    const MeasuresDraft& draft, const MeasuresDraft& opened, const std::optional<EventMeasuresDTO>& openedValues)
{
    Reading reading = read(draft);
    const EventMeasuresDTO before = openedValues.value_or(EventMeasuresDTO {});
    EventMeasuresDTO measures = reading.measures.value_or(EventMeasuresDTO {});
    // A unit counts only beside a number: an empty input reads the same in any unit.
    const auto untouched = [](const QString& text, const QString& openedText, bool sameUnit) {
        const QString trimmed = TextRules::trimHorizontal(text);
        return trimmed == TextRules::trimHorizontal(openedText) && (sameUnit || trimmed.isEmpty());
    };
    if (!reading.errors.quantity && untouched(draft.quantityText, opened.quantityText, true))
        measures.quantity = before.quantity;
    // A refused input is not restored, so its message is never paired with an old value. The same
    // test keeps a volume refused beside a weight from coming back.
    if (!reading.errors.weight && untouched(draft.weightText, opened.weightText, draft.weightUnit == opened.weightUnit))
        measures.weightGrams = before.weightGrams;
    if (!reading.errors.volume && untouched(draft.volumeText, opened.volumeText, draft.volumeUnit == opened.volumeUnit))
        measures.volumeMl = before.volumeMl;
    // Rebuilt from scratch, since restoring can fill measures that `read` left empty or empty ones
    // it had filled.
    reading.measures.reset();
    if (!measures.isEmpty())
        reading.measures = measures;
    return reading;
}

WeightUnit weightDisplayUnit(double grams, MeasurementSystem system)
{
    if (system == MeasurementSystem::metric)
        return grams >= gramsPerUnit(WeightUnit::kg) ? WeightUnit::kg : WeightUnit::g;
    // The US and UK systems share ounces and pounds; a weight of exactly one pound already shows
    // in pounds.
    return grams >= gramsPerUnit(WeightUnit::lb) ? WeightUnit::lb : WeightUnit::oz;
}

VolumeUnit volumeDisplayUnit(double millilitres, MeasurementSystem system)
{
    switch (system) {
    case MeasurementSystem::metric:
        return millilitres >= millilitresPerUnit(VolumeUnit::l) ? VolumeUnit::l : VolumeUnit::ml;
    case MeasurementSystem::us:
        return millilitres >= millilitresPerUnit(VolumeUnit::galUS) ? VolumeUnit::galUS : VolumeUnit::flOzUS;
    case MeasurementSystem::uk:
        // The largest unit is tested first. 1000 ml is below a gallon (4546.09) but above a pint
        // (568.26125), so it shows as 1.76 pt.
        if (millilitres >= millilitresPerUnit(VolumeUnit::galUK))
            return VolumeUnit::galUK;
        return millilitres >= millilitresPerUnit(VolumeUnit::ptUK) ? VolumeUnit::ptUK : VolumeUnit::flOzUK;
    }
    return VolumeUnit::ml;
}

MeasuresDraft draft(const std::optional<EventMeasuresDTO>& measures, MeasurementSystem system)
{
    MeasuresDraft d;
    const auto weight = measures ? measures->weightGrams : std::nullopt;
    const auto volume = measures ? measures->volumeMl : std::nullopt;
    // Without a value the first unit of the system's list is preselected, the smallest one. Taking
    // it requires that list to be non-empty.
    d.weightUnit = weight ? weightDisplayUnit(*weight, system) : weightUnits(system).constFirst();
    d.volumeUnit = volume ? volumeDisplayUnit(*volume, system) : volumeUnits(system).constFirst();
    if (measures && measures->quantity)
        d.quantityText = QString::number(*measures->quantity);
    if (weight)
        d.weightText = inputText(*weight / gramsPerUnit(d.weightUnit));
    if (volume)
        d.volumeText = inputText(*volume / millilitresPerUnit(d.volumeUnit));
    return d;
}

QString format(const std::optional<EventMeasuresDTO>& measures, MeasurementSystem system, const QLocale& locale)
{
    if (!measures)
        return {};
    QStringList parts;
    if (measures->quantity)
        parts.append(formatQuantity(*measures->quantity, locale));
    if (measures->weightGrams)
        parts.append(formatWeight(*measures->weightGrams, system, locale));
    if (measures->volumeMl)
        parts.append(formatVolume(*measures->volumeMl, system, locale));
    // Only the parts present are joined, so a lone value has no separator.
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString formatQuantity(qint64 quantity, const QLocale& locale)
{
    return locale.toString(quantity) + QLatin1Char(' ') + keyedText("Measures", "pcs");
}

// The unit is chosen from the unrounded grams, then the number is rounded for it: 1000 g in the US
// system is 2.2046 lb and shows as "2.2 lb" in an English locale.
QString formatWeight(double grams, MeasurementSystem system, const QLocale& locale)
{
    const WeightUnit unit = weightDisplayUnit(grams, system);
    return number(grams / gramsPerUnit(unit), displayDigits(unit), locale) + QLatin1Char(' ') + symbol(unit);
}

QString formatVolume(double millilitres, MeasurementSystem system, const QLocale& locale)
{
    const VolumeUnit unit = volumeDisplayUnit(millilitres, system);
    return number(millilitres / millilitresPerUnit(unit), displayDigits(unit), locale) + QLatin1Char(' ')
        + symbol(unit);
}

bool same(const std::optional<EventMeasuresDTO>& a, const std::optional<EventMeasuresDTO>& b)
{
    // An absent record equals one with no values in it.
    const EventMeasuresDTO left = a.value_or(EventMeasuresDTO {});
    const EventMeasuresDTO right = b.value_or(EventMeasuresDTO {});
    return left.quantity == right.quantity && sameRounded(left.weightGrams, right.weightGrams)
        && sameRounded(left.volumeMl, right.volumeMl);
}

std::optional<double> parseNumber(const QString& text)
{
    QString cleaned = TextRules::trimHorizontal(text);
    // A comma is a decimal separator, never a thousands one: "1,5" becomes "1.5" and "1,000"
    // becomes "1.000", which is one.
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    for (QChar c : cleaned) {
        // Digits of other scripts are refused here, so the parser gets plain ASCII.
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    return DecimalText::parsePlain(cleaned.toStdString(), false);
}

QString inputText(double value)
{
    const double rounded = roundToThousandths(value);
    // Printed from its decimal text rather than through a 64-bit integer, so
    // a whole value of any size prints without overflow.
    if (std::isfinite(rounded) && rounded == std::trunc(rounded))
        return QString::fromStdString(DecimalText::shortest(rounded));
    // Room for the longest finite double in fixed form: 309 digits, a sign, the point and three
    // decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 3);
    std::string printed(buffer, std::size_t(result.ptr - buffer));
    // Infinity and NaN print without a point and are left alone. A value that is not whole keeps a
    // non-zero decimal, so the loop stops before the point: "2.500" becomes "2.5".
    if (printed.find('.') != std::string::npos) {
        while (printed.back() == '0')
            printed.pop_back();
    }
    return QString::fromStdString(printed);
}

QString number(double value, int maximumFractionDigits, const QLocale& locale)
{
    // Half to even on the decimal text, as the platform's number formatters do.
    const int digits = std::clamp(maximumFractionDigits, 0, 340);
    const double rounded = DecimalText::round(value, digits, DecimalText::Tie::toEven);
    // The shortest form drops trailing zeros, so the digit count is a maximum: 2.50 shows as 2.5.
    return locale.toString(rounded, 'f', QLocale::FloatingPointShortest);
}

// The order matters: `draft` preselects the first unit and `titleWithUnits` lists them as given.
QList<WeightUnit> weightUnits(MeasurementSystem system)
{
    if (system == MeasurementSystem::metric)
        return { WeightUnit::g, WeightUnit::kg };
    return { WeightUnit::oz, WeightUnit::lb };
}

QList<VolumeUnit> volumeUnits(MeasurementSystem system)
{
    switch (system) {
    case MeasurementSystem::metric:
        return { VolumeUnit::ml, VolumeUnit::l };
    case MeasurementSystem::us:
        return { VolumeUnit::flOzUS, VolumeUnit::galUS };
    case MeasurementSystem::uk:
        return { VolumeUnit::flOzUK, VolumeUnit::ptUK, VolumeUnit::galUK };
    }
    return {};
}

double roundToThousandths(double value)
{
    // From 2^52 on every double is whole; scaling would only lose digits.
    if (!std::isfinite(value) || std::abs(value) >= 4503599627370496.0)
        return value;
    // std::round takes halves away from zero, unlike `number`: 0.0625 scales to 62.5, rounds to 63
    // and gives 0.063.
    return std::round(value * 1000) / 1000;
}

} // namespace Measures

} // namespace pennafor
