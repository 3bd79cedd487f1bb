/*
 * Checks a button that shows an amount of money and, when clicked, hands that amount to the
 * currency converter, and also a small count pill. The fixture installs a handler that collects
 * each handed-over seed in a list, so the tests can compare what is shown with what is passed on.
 * The label may drop the sign, carry a prefix or be replaced, yet the seed must keep the button's
 * own signed amount. The accessible name and press action are held to the same state.
 */
#include "design/kit/AmountButton.h"
#include "core/ConverterHandoff.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QAccessible>
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

class AmountButtonTest : public ::testing::Test {
protected:
    // Locale and handler are both process-wide, so each test sets them before building a button
    // and TearDown puts them back. The expected strings are written for US English.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ConverterHandoff::setHandler([this](const ConverterHandoff::Seed& seed) { seeds.append(seed); });
    }
    void TearDown() override
    {
        // The handler captures this fixture, which is destroyed after the test; left in place, a
        // later click would write to a list that no longer exists.
        ConverterHandoff::setHandler({});
        QLocale::setDefault(QLocale::system());
    }

    // The values are given by position, so their order has to match the fields of Options. With
    // magnitude set, the label shows the amount without its sign.
    static AmountButton::Options options(std::optional<QString> currency, bool magnitude = false, QString prefix = {})
    {
        return { std::move(currency), Typography::systemFont(13), Theme::amountNegative(), magnitude,
            std::move(prefix) };
    }

    QList<ConverterHandoff::Seed> seeds;
};

} // namespace

TEST_F(AmountButtonTest, LabelText)
{
    // No currency and an empty one both give the bare figure. A code without a symbol of its own
    // stands before the figure with a space. The minus is U+2212, not a hyphen, and goes before
    // the currency but after the prefix. Negative zero shows no sign.
    const struct {
        double amount;
        std::optional<QString> currency;
        bool magnitude;
        QString prefix;
        QString expected;
    } cases[] = {
        { 12.5, std::nullopt, false, "", "12.50" },
        { 12.5, QString(), false, "", "12.50" },
        { 4, "XYZ", false, "", "XYZ 4.00" },
        { -3.1, "XYZ", false, "", u"\u2212XYZ 3.10"_qs },
        { -42, "USD", true, "", "$42.00" },
        { -42, "USD", false, "Spent ", u"Spent \u2212$42.00"_qs },
        { -0.0, std::nullopt, true, "", "0.00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountButton::labelText(c.amount, c.currency, c.magnitude, c.prefix), c.expected)
            << c.expected.toStdString();

    AmountButton button(-42, options("USD", true));
    EXPECT_EQ(button.text(), "$42.00");
    EXPECT_EQ(button.toolTip(), "Convert");
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

// The label of this button reads without a minus because magnitude is set, but the converter must
// still receive -42.
TEST_F(AmountButtonTest, ClickSeedsTheConverterWithTheSignedAmount)
{
    AmountButton negative(-42, options("EUR", true));
    negative.click();
    negative.click(); // twice: handed over twice
    ASSERT_EQ(seeds.size(), 2);
    // The seed stands in parentheses because the preprocessor does not treat braces as grouping
    // and would split the macro's arguments at the comma.
    EXPECT_EQ(seeds[0], (ConverterHandoff::Seed { -42, QStringLiteral("EUR") }));
    EXPECT_EQ(seeds[1], seeds[0]);

    AmountButton plain(12.5, options(std::nullopt));
    plain.click();
    // A missing currency is handed on as missing, not as an empty string.
    EXPECT_EQ(seeds.last(), (ConverterHandoff::Seed { 12.5, std::nullopt }));

    ConverterHandoff::setHandler({}); // nothing installed: the click does nothing else
    plain.click();
    // Still the two seeds from the first button and one from the second.
    EXPECT_EQ(seeds.size(), 3);
}

TEST_F(AmountButtonTest, ReadByItsLabelsWordsAndItsFigureAsShownAsTheFigureChanges)
{
    AmountButton::Options withLabel = options(QStringLiteral("EUR"));
    withLabel.label = QStringLiteral("Balance");
    AmountButton button(-344.77, withLabel);
    button.setToolTip(QStringLiteral("Open in the currency converter"));
    // Qt keeps this interface in its cache and owns it, so it is not deleted here. The same
    // pointer is read after each change below.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&button);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::Button);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Balance: −€344.77"));
    // Its help stays its description.
    EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("Open in the currency converter"));

    // Worked out each time it is read: it follows the figure, its prefix and its label.
    button.setAmount(12.5, QStringLiteral("EUR"));
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Balance: €12.50"));
    button.setPrefix(QStringLiteral("≈ "));
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Balance: ≈ €12.50"));
    button.setLabel(QStringLiteral("Lifetime balance"));
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Lifetime balance: ≈ €12.50"));
    // A figure a host shows in its stead is read as shown.
    button.setText(QStringLiteral("—"));
    // Only the shown text is replaced: the amount behind it stays 12.5, which the press below
    // hands to the converter.
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Lifetime balance: —"));

    // Pressed by a reader as by a click: the converter gets the amount.
    ASSERT_TRUE(read->actionInterface());
    read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(seeds.size(), 1);
    EXPECT_DOUBLE_EQ(seeds.first().amount, 12.5);

    // Without a label, the figure alone.
    AmountButton alone(4, options(QStringLiteral("EUR")));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&alone)->text(QAccessible::Name), QStringLiteral("€4.00"));
}

TEST(CountPill, EmptyLabelStillDrawsACapsule)
{
    // The palette is set first because the accent colour below is resolved against the same light
    // palette that the pill is drawn with.
    QApplication::setPalette(Theme::palette(Appearance::Light));
    CountPill empty("", CountPill::Tone::Muted);
    EXPECT_GE(empty.sizeHint().width(), 10);
    EXPECT_GT(empty.sizeHint().height(), 2);

    CountPill accent("3", CountPill::Tone::Accent);
    // The pill is in no layout, so it has to be given its size by hand before it is grabbed.
    accent.resize(accent.sizeHint());
    const QImage image = accent.grab().toImage();
    // The sample is taken at mid-width one pixel below the top edge, where the capsule's fill
    // shows clear of both the rounded ends and the digit.
    EXPECT_EQ(image.pixelColor(image.width() / 2, 1), Theme::accent().resolve(Theme::palette(Appearance::Light)));
    EXPECT_EQ(accent.tone(), CountPill::Tone::Accent);
}
