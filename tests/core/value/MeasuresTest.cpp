/*
 * Checks the path of an event's measures from typed text to stored values and back to text. A
 * MeasuresDraft holds what the form's fields contain with their units, Measures::read turns it
 * into grams and millilitres with an error for each field, and Measures::draft fills a form from
 * stored values again. The formatting functions produce display text for a measurement system, and
 * the last test covers the names and raw values of the unit enums. The functions get all their
 * input as arguments, so the tests share only constants and can run in any order.
 */
#include "core/Measures.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

const QLocale usEnglishLocale(QLocale::English, QLocale::UnitedStates);

// These are the exact texts expected in the errors, so a change of wording in Measures has to be
// made here too.
const char* const piecesMessage = "Enter a whole number of pieces.";
const char* const weightMessage = "Enter a weight above zero.";
const char* const volumeMessage = "Enter a volume above zero.";
const char* const tooLarge = "Too large for one event.";
const char* const bothMessage = "An event has a weight or a volume, not both.";

std::optional<QString> message(const char* text)
{
    // A null pointer in a table stands for no error. The result is an optional, so an absent error
    // and an empty message stay different.
    return text ? std::optional(QString::fromUtf8(text)) : std::nullopt;
}

// Each argument defaults to an empty field in grams or millilitres, so a case spells out only the
// fields it is about.
MeasuresDraft measuresForm(const char* quantity = "", const char* weight = "", WeightUnit weightUnit = WeightUnit::g,
    const char* volume = "", VolumeUnit volumeUnit = VolumeUnit::ml)
{
    return { QString::fromUtf8(quantity), QString::fromUtf8(weight), weightUnit, QString::fromUtf8(volume),
        volumeUnit };
}

TEST(MeasuresRead, ReadsEachFieldOnItsOwn)
{
    // Pieces are whole numbers from 1 to 1000000. Weight and volume may reach 10,000 kg, stored as
    // 10000000 g, but 10000.001 kg is too large. Values are rounded to three decimals: 2 lb is
    // 907.18474 g and is stored as 907.185, while 0.0001 g rounds to nothing and gets the message
    // for zero. When both texts are filled in, the volume gets the error, even if the weight can't
    // be read. A good field still counts beside a bad one, so measures being present does not mean
    // there are no errors.
    const struct {
        MeasuresDraft draft;
        std::optional<EventMeasuresDTO> measures;
        const char* quantityError;
        const char* weightError;
        const char* volumeError;
    } cases[] = {
        { measuresForm(), std::nullopt, nullptr, nullptr, nullptr },
        { measuresForm("  ", "\t", WeightUnit::g, " ", VolumeUnit::ml), std::nullopt, nullptr, nullptr, nullptr },
        { measuresForm("3"), EventMeasuresDTO { 3, {}, {} }, nullptr, nullptr, nullptr },
        { measuresForm("1000000"), EventMeasuresDTO { 1000000, {}, {} }, nullptr, nullptr, nullptr },
        { measuresForm("1000001"), std::nullopt, piecesMessage, nullptr, nullptr },
        { measuresForm("0"), std::nullopt, piecesMessage, nullptr, nullptr },
        { measuresForm("1.5"), std::nullopt, piecesMessage, nullptr, nullptr },
        { measuresForm("-2"), std::nullopt, piecesMessage, nullptr, nullptr },
        { measuresForm(" 2 x"), std::nullopt, piecesMessage, nullptr, nullptr },
        { measuresForm("99999999999999999999999"), std::nullopt, piecesMessage, nullptr, nullptr },
        { measuresForm("\u0663"), std::nullopt, piecesMessage, nullptr, nullptr },
        { measuresForm("", "1,5", WeightUnit::kg), EventMeasuresDTO { {}, 1500, {} }, nullptr, nullptr, nullptr },
        { measuresForm("", "0.0001", WeightUnit::g), std::nullopt, nullptr, weightMessage, nullptr },
        { measuresForm("", "10000", WeightUnit::kg), EventMeasuresDTO { {}, 10000000, {} }, nullptr, nullptr, nullptr },
        { measuresForm("", "10000.001", WeightUnit::kg), std::nullopt, nullptr, tooLarge, nullptr },
        { measuresForm("", "-5", WeightUnit::g), std::nullopt, nullptr, weightMessage, nullptr },
        { measuresForm("", "1e3", WeightUnit::g), std::nullopt, nullptr, weightMessage, nullptr },
        { measuresForm("", "2", WeightUnit::lb), EventMeasuresDTO { {}, 907.185, {} }, nullptr, nullptr, nullptr },
        { measuresForm("", "", WeightUnit::g, "1", VolumeUnit::galUS), EventMeasuresDTO { {}, {}, 3785.412 }, nullptr, nullptr,
            nullptr },
        { measuresForm("", "", WeightUnit::g, "0", VolumeUnit::ml), std::nullopt, nullptr, nullptr, volumeMessage },
        { measuresForm("", "", WeightUnit::g, "10001", VolumeUnit::l), std::nullopt, nullptr, nullptr, tooLarge },
        { measuresForm("", "1", WeightUnit::kg, "1", VolumeUnit::l), EventMeasuresDTO { {}, 1000, {} }, nullptr, nullptr,
            bothMessage },
        { measuresForm("", "x", WeightUnit::kg, "1", VolumeUnit::l), std::nullopt, nullptr, weightMessage, bothMessage },
        { measuresForm("", "", WeightUnit::kg, "1", VolumeUnit::l), EventMeasuresDTO { {}, {}, 1000 }, nullptr, nullptr,
            nullptr },
        { measuresForm("2", "abc", WeightUnit::g), EventMeasuresDTO { 2, {}, {} }, nullptr, weightMessage, nullptr },
    };
    for (const auto& c : cases) {
        const auto reading = Measures::read(c.draft);
        // Joins the three texts with bars, because a failing case would otherwise be hard to find
        // in the table.
        const QString label = c.draft.quantityText + u'|' + c.draft.weightText + u'|' + c.draft.volumeText;
        EXPECT_EQ(reading.measures, c.measures) << label.toStdString();
        EXPECT_EQ(reading.errors.quantity, message(c.quantityError)) << label.toStdString();
        EXPECT_EQ(reading.errors.weight, message(c.weightError)) << label.toStdString();
        EXPECT_EQ(reading.errors.volume, message(c.volumeError)) << label.toStdString();
    }
}

TEST(MeasuresFormat, PerMeasurementSystem)
{
    using S = MeasurementSystem;
    // The weight flag selects the function to call, so one table covers both. The unit is chosen
    // before rounding: 999.96 g is below a kilogram, stays in grams and is then rounded to "1,000
    // g". Grams, ounces and millilitres show one decimal at most, gallons and pints two: 500 ml is
    // 16.907 US fluid ounces and shows 16.9, while 4000 ml is 1.0567 US gallons and shows 1.06.
    // Trailing zeros are dropped.
    const struct {
        double value;
        S system;
        bool weight;
        const char* expected;
    } cases[] = {
        { 1500, S::metric, true, "1.5 kg" }, { 250, S::metric, true, "250 g" }, { 999.96, S::metric, true, "1,000 g" },
        { 1000, S::metric, true, "1 kg" }, { 500, S::us, true, "1.1 lb" }, { 100, S::us, true, "3.5 oz" },
        { 453.59237, S::uk, true, "1 lb" }, { 10000000, S::metric, true, "10,000 kg" },
        { 750, S::metric, false, "750 ml" }, { 1500, S::metric, false, "1.5 L" }, { 500, S::us, false, "16.9 fl oz" },
        { 4000, S::us, false, "1.06 gal" }, { 500, S::uk, false, "17.6 fl oz" }, { 600, S::uk, false, "1.06 pt" },
        { 5000, S::uk, false, "1.1 gal" }, { 0.25, S::metric, false, "0.2 ml" }, // half to even
    };
    for (const auto& c : cases) {
        const QString text = c.weight ? Measures::formatWeight(c.value, c.system, usEnglishLocale)
                                      : Measures::formatVolume(c.value, c.system, usEnglishLocale);
        EXPECT_EQ(text, QLatin1String(c.expected)) << c.value;
    }
}

TEST(MeasuresFormat, JoinsThePartsThatArePresent)
{
    // Parts that are missing leave no separator behind. No measures at all and measures with
    // nothing in them both give an empty text.
    EXPECT_EQ(Measures::format(EventMeasuresDTO { 2, {}, 750 }, MeasurementSystem::metric, usEnglishLocale),
        QString::fromUtf8("2 pcs \u00B7 750 ml"));
    EXPECT_EQ(Measures::format(EventMeasuresDTO { 3, 1500, {} }, MeasurementSystem::metric, usEnglishLocale),
        QString::fromUtf8("3 pcs \u00B7 1.5 kg"));
    EXPECT_EQ(Measures::format(std::nullopt, MeasurementSystem::metric, usEnglishLocale), QString());
    EXPECT_EQ(Measures::format(EventMeasuresDTO {}, MeasurementSystem::metric, usEnglishLocale), QString());
    EXPECT_EQ(Measures::formatQuantity(1200, usEnglishLocale), QStringLiteral("1,200 pcs"));
    // number takes the largest count of decimals and the locale: 1234.5678 is rounded to two and
    // written with German separators.
    EXPECT_EQ(Measures::number(1234.5678, 2, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("1.234,57"));
}

TEST(MeasuresDraft, LoadsStoredMeasuresInDisplayUnits)
{
    // A field without a value still gets a unit, the small one of its system, such as ml beside a
    // weight in kg. The unit of a filled field depends on the amount, as in 1500 g, which loads as
    // 1.5 kg.
    const auto metric = Measures::draft(EventMeasuresDTO { 3, 1500, {} }, MeasurementSystem::metric);
    EXPECT_EQ(
        metric, (MeasuresDraft { QStringLiteral("3"), QStringLiteral("1.5"), WeightUnit::kg, {}, VolumeUnit::ml }));

    const auto us = Measures::draft(EventMeasuresDTO { {}, 907.18474, {} }, MeasurementSystem::us);
    EXPECT_EQ(us, (MeasuresDraft { {}, QStringLiteral("2"), WeightUnit::lb, {}, VolumeUnit::flOzUS }));

    // An editable text keeps three decimals where the display keeps two: 600 ml is 1.0558 UK
    // pints, loaded as 1.056 but displayed as 1.06.
    const auto uk = Measures::draft(EventMeasuresDTO { {}, {}, 600 }, MeasurementSystem::uk);
    EXPECT_EQ(uk, (MeasuresDraft { {}, {}, WeightUnit::oz, QStringLiteral("1.056"), VolumeUnit::ptUK }));

    // With nothing stored the texts are empty, but the units still follow the system. The metric
    // form equals a default-constructed draft, so those defaults and the metric units have to stay
    // in step.
    EXPECT_EQ(Measures::draft(std::nullopt, MeasurementSystem::metric), (MeasuresDraft {}));
    EXPECT_EQ(Measures::draft(std::nullopt, MeasurementSystem::uk),
        (MeasuresDraft { {}, {}, WeightUnit::oz, {}, VolumeUnit::flOzUK }));
}

TEST(MeasuresSame, ComparesAfterRounding)
{
    EXPECT_TRUE(Measures::same(std::nullopt, EventMeasuresDTO {}));
    // Both sides are compared at three decimals, the precision read stores. 1000.0004 rounds to
    // 1000 and is the same, whereas 1000.0006 rounds to 1000.001 and is not.
    EXPECT_TRUE(Measures::same(EventMeasuresDTO { {}, 1000.0004, {} }, EventMeasuresDTO { {}, 1000, {} }));
    EXPECT_FALSE(Measures::same(EventMeasuresDTO { {}, 1000.0006, {} }, EventMeasuresDTO { {}, 1000, {} }));
    EXPECT_FALSE(Measures::same(EventMeasuresDTO { 2, {}, {} }, EventMeasuresDTO {}));
    // Equal numbers do not match across kinds: 5 g is not 5 ml.
    EXPECT_FALSE(Measures::same(EventMeasuresDTO { {}, 5, {} }, EventMeasuresDTO { {}, {}, 5 }));
}

TEST(MeasuresText, ParseNumberAndInputText)
{
    // A comma or a point may mark the decimals, one side of it may be empty, and blanks around the
    // number are ignored. Signs, exponents, grouping, words such as inf and digits other than
    // ASCII ones are refused, although general number parsers accept some of them.
    const std::pair<const char*, std::optional<double>> numbers[] = {
        { "12", 12 },
        { "12.5", 12.5 },
        { ".5", 0.5 },
        { "5.", 5 },
        { " 1,5\t", 1.5 },
        { ".", std::nullopt },
        { "", std::nullopt },
        { "-1", std::nullopt },
        { "1 000", std::nullopt },
        { "1e3", std::nullopt },
        { "inf", std::nullopt },
        { "1.2.3", std::nullopt },
        { "\u0661", std::nullopt },
    };
    for (const auto& [text, expected] : numbers)
        EXPECT_EQ(Measures::parseNumber(QString::fromUtf8(text)), expected) << text;
    // Out of range both ways is no number, not zero.
    EXPECT_EQ(Measures::parseNumber(QString(400, QLatin1Char('9'))), std::nullopt);
    // This is 1 at the 401st decimal, too small for a double. Taken as zero, it would look like
    // something the user had typed as 0.
    EXPECT_EQ(
        Measures::parseNumber(QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QLatin1Char('1')), std::nullopt);

    // At most three decimals are written, without trailing zeros: 1/3 gives 0.333 and 2.0004 gives
    // 2. A negative value that rounds to zero loses its sign.
    const std::pair<double, const char*> inputs[] = {
        { 2, "2" }, { 1.5, "1.5" }, { 1.0 / 3, "0.333" }, { 0.0005, "0.001" }, { 2.0004, "2" }, { -0.0001, "0" },
        { 1e20, "100000000000000000000" }, // beyond a 64-bit integer
    };
    for (const auto& [value, expected] : inputs)
        EXPECT_EQ(Measures::inputText(value), QLatin1String(expected)) << value;
}

TEST(MeasurementSystemTexts, TitlesAndSymbols)
{
    EXPECT_EQ(titleWithUnits(MeasurementSystem::metric), QStringLiteral("Metric (g, kg, ml, L)"));
    EXPECT_EQ(titleWithUnits(MeasurementSystem::us), QStringLiteral("US customary (oz, lb, fl oz, gal)"));
    EXPECT_EQ(titleWithUnits(MeasurementSystem::uk), QStringLiteral("Imperial (UK) (oz, lb, fl oz, pt, gal)"));
    // The raw text has to match exactly. An unknown one such as "pint" gives no value and does not
    // fall back to some default unit.
    EXPECT_EQ(enumFromRaw<VolumeUnit>(std::string_view("fl_oz_uk")), VolumeUnit::flOzUK);
    EXPECT_EQ(enumFromRaw<VolumeUnit>(std::string_view("pint")), std::nullopt);
    // The order is part of the check, so moving an entry in the enum's list fails here.
    EXPECT_EQ(enumCases<MeasurementSystem>(),
        (QList { MeasurementSystem::metric, MeasurementSystem::us, MeasurementSystem::uk }));
}

} // namespace
