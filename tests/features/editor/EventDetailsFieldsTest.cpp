/*
 * Checks the detail inputs of the event editor, first the text filters and unit lists alone, then
 * the widgets that apply them as keys arrive. The widget tests connect to draftEdited, type into a
 * line edit and compare the emitted draft with the text left in view. The closing test covers a
 * toggle with optional help, whose signal reports clicks but not changes set from code.
 */
#include "features/EventEditor/EventDetailsFields.h"
#include "support/Keystrokes.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::type;

// The filters keep every numeric character of any script (beyond the basic
// plane too) and drop the rest; the readers then refuse what is not 0-9, so
// such text stays in view and is shown as invalid.
TEST(DetailsInput, FiltersKeepNumeralsOfAnyScriptAndTheFirstSeparator)
{
    // Position decides which separator stays. In "1.250,5 g" the point comes first, so the comma
    // goes and the digits close up to 1.2505; no grouping is recognised.
    const std::vector<std::pair<QString, QString>> decimals { { "1,5.3", "1,53" }, { "12 kg", "12" },
        { "1.250,5 g", "1.2505" }, { "12,5%", "12,5" }, { "1.2.3", "1.23" }, { "abc", "" },
        { QStringLiteral("½²Ⅻ٣"), QStringLiteral("½²Ⅻ٣") }, { QStringLiteral("٣,٥ كغ"), QStringLiteral("٣,٥") },
        { QStringLiteral("१२.५"), QStringLiteral("१२.५") }, { QStringLiteral("𝟕.𝟓x"), QStringLiteral("𝟕.𝟓") } };
    for (const auto& [in, out] : decimals)
        EXPECT_EQ(DetailsInput::decimal(in), out) << in.toStdString();
    // A whole number loses its separator too, so "2.5" turns into 25 instead of being cut to 2.
    const std::vector<std::pair<QString, QString>> wholes { { "2.5", "25" },
        { QStringLiteral("3²"), QStringLiteral("3²") }, { QStringLiteral("٣.٥ pcs"), QStringLiteral("٣٥") },
        { QStringLiteral("𝟕"), QStringLiteral("𝟕") } };
    for (const auto& [in, out] : wholes)
        EXPECT_EQ(DetailsInput::wholeNumber(in), out) << in.toStdString();

    // These Arabic digits pass the filters but not the reader. One read reports both bad inputs,
    // and no partial measures come out.
    const Measures::Reading kept
        = Measures::read({ QStringLiteral("٣"), QStringLiteral("١٢"), WeightUnit::g, "", VolumeUnit::ml });
    EXPECT_FALSE(kept.measures);
    EXPECT_EQ(kept.errors.quantity, "Enter a whole number of pieces.");
    EXPECT_EQ(kept.errors.weight, "Enter a weight above zero.");
}

TEST(DetailsInput, OfferedKeepsTheDraftsUnit)
{
    const QList<WeightUnit> us = Measures::weightUnits(MeasurementSystem::us);
    // The draft's kg is not a US unit, so it is put in front of the list. A unit the list already
    // has, such as oz, changes neither its order nor its length.
    EXPECT_EQ(DetailsInput::offered(us, WeightUnit::kg),
        (QList<WeightUnit> { WeightUnit::kg, WeightUnit::oz, WeightUnit::lb }));
    EXPECT_EQ(DetailsInput::offered(us, WeightUnit::oz), us);
    EXPECT_EQ(Measures::volumeUnits(MeasurementSystem::uk).size(), 3);
    EXPECT_EQ(Measures::volumeUnits(MeasurementSystem::us).size(), 2);
}

TEST(EventMeasuresFields, AWeightDisablesTheVolumeAndTheFiltersRunOnEntry)
{
    EventMeasuresFields fields(MeasurementSystem::metric);
    MeasuresDraft last;
    // The draft is handed back from inside the signal, as a host owning the state would do. If
    // setState answered with a draftEdited each time, this would recurse without end.
    QObject::connect(&fields, &EventMeasuresFields::draftEdited, [&](const MeasuresDraft& d) {
        last = d;
        fields.setState(d, {});
    });
    fields.show();
    EXPECT_EQ(fields.note(), "Weight and volume are for the whole event — all the pieces together.");
    QTest::keyClicks(fields.quantityField(), "2.5");
    EXPECT_EQ(last.quantityText, "25");
    type(fields.quantityField(), QStringLiteral("٣"));
    EXPECT_EQ(last.quantityText, QStringLiteral("25٣"));
    EXPECT_EQ(fields.quantityField()->text(), QStringLiteral("25٣"));
    fields.quantityField()->setText("25");
    QTest::keyClicks(fields.weightField(), "1.250,5 g");
    EXPECT_EQ(last.weightText, "1.2505");
    EXPECT_EQ(fields.weightField()->text(), "1.2505");
    EXPECT_FALSE(fields.volumeField()->isEnabled());
    EXPECT_FALSE(fields.volumeUnitPicker()->isEnabled());
    EXPECT_EQ(fields.note(), "An event has a weight or a volume, not both.");
    fields.weightField()->clear();
    QTest::keyClick(fields.weightField(), Qt::Key_Backspace); // an edit that leaves it empty
    // A state with an empty weight is what frees the volume again.
    fields.setState({ "25", "", WeightUnit::g, "", VolumeUnit::ml }, {});
    EXPECT_TRUE(fields.volumeField()->isEnabled());

    // With both filled in, neither input is disabled, so the user can still clear either one.
    fields.setState(
        { "", "1", WeightUnit::kg, "2", VolumeUnit::ml }, { std::nullopt, QStringLiteral("Both"), std::nullopt });
    EXPECT_TRUE(fields.volumeField()->isEnabled());
    EXPECT_TRUE(fields.weightField()->isEnabled());
    EXPECT_EQ(fields.note(), "Weight and volume are for the whole event — all the pieces together.");
}

TEST(EventDiscountField, ModeNamesTheCurrencyAndKeepsTheText)
{
    EventDiscountField field;
    Discount::Draft last;
    QObject::connect(&field, &EventDiscountField::draftEdited, [&](const Discount::Draft& d) { last = d; });
    field.setState({}, QString(), std::nullopt);
    EXPECT_EQ(field.modePicker()->itemText(1), "Amount");
    field.setState({}, "EUR", std::nullopt);
    EXPECT_EQ(field.modePicker()->itemText(1), "EUR");
    field.show();
    QTest::keyClicks(field.field(), "150");
    EXPECT_EQ(last.text, "150");
    EXPECT_EQ(last.mode, Discount::Mode::percent);
    field.field()->clear();
    // This slot does not call setState, so the field itself must write the filtered text back,
    // without the Arabic percent sign.
    type(field.field(), QStringLiteral("١٢,٥٪"));
    EXPECT_EQ(last.text, QStringLiteral("١٢,٥"));
    EXPECT_EQ(field.field()->text(), QStringLiteral("١٢,٥"));
}

#include "features/EventEditor/HiddenToggle.h"

#include <QCheckBox>
#include <QToolButton>

TEST(HiddenToggle, HelpIsOptionalAndTheInfoButtonFlipsItsPopup)
{
    HiddenToggle plain(QStringLiteral("Why"), std::nullopt);
    EXPECT_TRUE(plain.toggle()->toolTip().isEmpty());
    EXPECT_EQ(plain.infoButton()->toolTip(), "What does hidden mean?");
    HiddenToggle helped(QStringLiteral("Why"), QStringLiteral("Help"));
    EXPECT_EQ(helped.toggle()->toolTip(), "Help");
    helped.show();
    bool last = false;
    QObject::connect(&helped, &HiddenToggle::toggled, [&](bool on) { last = on; });
    helped.toggle()->click();
    EXPECT_TRUE(last);
    helped.setOn(false); // from the host: no echo
    // The click made this true; a toggled signal from setOn would have turned it false.
    EXPECT_TRUE(last);
    helped.infoButton()->click();
    ASSERT_NE(helped.infoPopup(), nullptr);
    EXPECT_TRUE(helped.infoPopup()->isVisible());
}
