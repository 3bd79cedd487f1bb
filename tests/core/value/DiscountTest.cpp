/*
 * Follows a discount from typed draft to label. Discount::read turns text and a mode into a
 * request holding a percentage or an amount, into an error message, or into neither when the field
 * is blank. Discount::percent brings both kinds of request to one percentage, which formatPercent
 * and discountedLabel show in a given locale. The request itself has to write both JSON keys and
 * hash like its equals.
 */
#include "core/Discount.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// A fixed locale keeps the expected texts independent of the machine's settings.
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

const char* const percentMessage = "Enter a percentage above 0 and below 100.";
const char* const amountMessage = "Enter an amount above zero.";

TEST(DiscountRead, ReadsTheInputByMode)
{
    using Mode = Discount::Mode;
    // An empty discount with a null error stands for blank input, which is valid and means no
    // discount.
    const struct {
        const char* text;
        Mode mode;
        std::optional<TransactionDiscountRequest> discount;
        const char* error;
    } cases[] = {
        { "15", Mode::percent, TransactionDiscountRequest { 15, std::nullopt }, nullptr },
        { " 15 ", Mode::percent, TransactionDiscountRequest { 15, std::nullopt }, nullptr },
        { "12,5", Mode::percent, TransactionDiscountRequest { 12.5, std::nullopt }, nullptr },
        { "99.9999", Mode::percent, TransactionDiscountRequest { 99.9999, std::nullopt }, nullptr },
        { "0.0001", Mode::percent, TransactionDiscountRequest { 0.0001, std::nullopt }, nullptr },
        { "0", Mode::percent, std::nullopt, percentMessage },
        { "100", Mode::percent, std::nullopt, percentMessage },
        { "-5", Mode::percent, std::nullopt, percentMessage },
        { "15%", Mode::percent, std::nullopt, percentMessage },
        { "1e1", Mode::percent, std::nullopt, percentMessage },
        { "", Mode::percent, std::nullopt, nullptr },
        { " \t ", Mode::percent, std::nullopt, nullptr },
        { "2.50", Mode::amount, TransactionDiscountRequest { std::nullopt, 2.5 }, nullptr },
        { "123456789", Mode::amount, TransactionDiscountRequest { std::nullopt, 123456789 }, nullptr },
        { "0", Mode::amount, std::nullopt, amountMessage },
        { "abc", Mode::amount, std::nullopt, amountMessage },
        { ".", Mode::amount, std::nullopt, amountMessage },
        { "", Mode::amount, std::nullopt, nullptr },
    };
    // Percentages lie strictly between 0 and 100: 0.0001 and 99.9999 pass, 0 and 100 don't. "1e1"
    // is refused here, although AmountExpression::read accepts exponents.
    for (const auto& c : cases) {
        const auto reading = Discount::read({ QString::fromUtf8(c.text), c.mode });
        EXPECT_EQ(reading.discount, c.discount) << c.text;
        const std::optional<QString> error = c.error ? std::optional(QString::fromUtf8(c.error)) : std::nullopt;
        EXPECT_EQ(reading.error, error) << c.text;
    }
}

TEST(DiscountPercent, PercentageOfTheUndiscountedPrice)
{
    // An amount is set against the price before the discount, which is the paid sum without its
    // sign plus the amount: 2.5 / (7.5 + 2.5) is 25 %, and 1 / (2 + 1) is 33.3333 %. With nothing
    // paid, 3 / (0 + 3) is 100 %, which is outside the range and gives no value.
    const struct {
        std::optional<TransactionDiscountRequest> discount;
        double paid;
        std::optional<double> expected;
    } cases[] = {
        { TransactionDiscountRequest { std::nullopt, 2.5 }, -7.5, 25 },
        { TransactionDiscountRequest { std::nullopt, 1 }, 2, 33.3333 },
        { TransactionDiscountRequest { std::nullopt, 3 }, 0, std::nullopt }, // 100 %
        { TransactionDiscountRequest { std::nullopt, 0 }, 5, std::nullopt },
        { TransactionDiscountRequest { std::nullopt, std::nullopt }, 5, std::nullopt },
        { TransactionDiscountRequest { 15, std::nullopt }, -10, 15 },
        { TransactionDiscountRequest { 99.99996, std::nullopt }, -10, std::nullopt }, // rounds to 100
        { TransactionDiscountRequest { 0.00004, std::nullopt }, -10, std::nullopt }, // rounds to 0
        { TransactionDiscountRequest { 0.00005, std::nullopt }, -10, 0.0001 },
        { std::nullopt, -10, std::nullopt },
    };
    // Rounding to four decimals comes before the range check, so 99.99996 becomes 100 and is
    // refused, while 0.00005 becomes 0.0001 and is kept.
    for (const auto& c : cases)
        EXPECT_EQ(Discount::percent(c.discount, c.paid), c.expected);
}

TEST(DiscountFormat, PercentAndLabel)
{
    EXPECT_EQ(Discount::formatPercent(12.5, usEnglish), QStringLiteral("12.5%"));
    // Four decimals are kept in the value, but two at most are shown.
    EXPECT_EQ(Discount::formatPercent(33.3333, usEnglish), QStringLiteral("33.33%"));
    EXPECT_EQ(Discount::formatPercent(25, usEnglish), QStringLiteral("25%"));
    // The locale's own spacing: a no-break space before the sign in French.
    EXPECT_EQ(
        Discount::formatPercent(12.5, QLocale(QLocale::French, QLocale::France)), QString::fromUtf8("12,5\u00A0%"));

    EXPECT_EQ(Discount::discountedLabel(12.5, usEnglish), QStringLiteral("discounted 12.5%"));
    // A missing, zero or negative percentage gives an empty label, so a caller can show the result
    // without checking first.
    EXPECT_EQ(Discount::discountedLabel(std::nullopt, usEnglish), QString());
    EXPECT_EQ(Discount::discountedLabel(0, usEnglish), QString());
    EXPECT_EQ(Discount::discountedLabel(-5, usEnglish), QString());
}

TEST(TransactionDiscountRequest, AlwaysWritesBothKeys)
{
    // The kind that isn't used is written as null and not left out, since an edit relies on nulls
    // to clear a stored value.
    EXPECT_EQ(TransactionDiscountRequest({ 15, std::nullopt }).toJson().dump(), R"({"percent":15,"amount":null})");
    EXPECT_EQ(TransactionDiscountRequest({ std::nullopt, 2.5 }).toJson().dump(), R"({"percent":null,"amount":2.5})");
    EXPECT_EQ(TransactionDiscountRequest {}.toJson().dump(), R"({"percent":null,"amount":null})");
}

TEST(TransactionDiscountRequest, EqualRecordsHashEqually)
{
    const TransactionDiscountRequest a { 15, std::nullopt };
    EXPECT_EQ(a, (TransactionDiscountRequest { 15, std::nullopt }));
    // The same number in the other field is a different discount: 15 percent isn't 15 off the
    // price.
    EXPECT_NE(a, (TransactionDiscountRequest { std::nullopt, 15 }));
    EXPECT_EQ(
        std::hash<TransactionDiscountRequest> {}(a), std::hash<TransactionDiscountRequest> {}({ 15, std::nullopt }));
}

} // namespace
