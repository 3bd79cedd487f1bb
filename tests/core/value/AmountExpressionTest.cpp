/*
 * Fixes the rules for turning typed amount text into a number. A plain number is read as it
 * stands, while text with an operator is evaluated, rounded and also returned as text, and its
 * result has to be above zero and below 10^15. One large table drives read; the later tests take
 * normalize, hasOperator, evaluate, round and format separately. Results are compared as exact
 * doubles, so rounding has to land on the very double that the decimal literal gives.
 */
#include "core/AmountExpression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pennafor;

namespace {

// One input to read and the outcome wanted. text is set just for an expression that has a value,
// and hasOperator can be true while value is empty, as with "10/0".
struct ReadCase {
    const char* input;
    // Decimals that an expression result is rounded to; a plain number ignores it, so "7.5" with 0
    // digits stays 7.5.
    int digits;
    bool hasOperator;
    std::optional<double> value;
    std::optional<const char*> text;
};

// GoogleTest finds this by the namespace of ReadCase, so it has to stay beside the struct. Without
// it a failure would print the raw bytes of the case.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << '\'' << c.input << "' digits " << c.digits;
}

class AmountReadTest : public ::testing::TestWithParam<ReadCase> { };

TEST_P(AmountReadTest, ReadsAsExpected)
{
    const ReadCase& c = GetParam();
    const auto reading = AmountExpression::read(QString::fromUtf8(c.input), c.digits);
    EXPECT_EQ(reading.hasOperator, c.hasOperator);
    EXPECT_EQ(reading.value, c.value);
    // A case without text has to compare as nullopt, which differs from an optional holding an
    // empty string.
    const std::optional<QString> text = c.text ? std::optional(QString::fromUtf8(*c.text)) : std::nullopt;
    EXPECT_EQ(reading.text, text);
}

constexpr auto none = std::nullopt;

// Operators of one rank group from the left: 8-3-2 is 3, not 7, and 12/3/2 is 2, not 8. Minus
// signs may be stacked, so "--5" is 5, but "+-5" is refused. "0x10" means 0 times 10, and its
// result 0 isn't above zero, so it has no value. The range check applies to results alone:
// 999999999999999+1 reaches 10^15 and is refused, while 1000000000000000 typed directly is read.
INSTANTIATE_TEST_SUITE_P(Cases, AmountReadTest,
    ::testing::Values(ReadCase { "", 2, false, none, none }, ReadCase { "12,50", 2, false, 12.5, none },
        ReadCase { "1 000", 2, false, 1000, none },
        ReadCase { "1\u00A0250.75", 2, false, 1250.75, none }, // no-break space
        ReadCase { "+5", 2, false, 5, none },
        // A plain number comes back as typed: sign kept, unrounded, no range check.
        ReadCase { "-5", 2, false, -5, none }, ReadCase { "0", 2, false, 0, none },
        ReadCase { "12.345", 2, false, 12.345, none }, ReadCase { "2.675", 2, false, 2.675, none },
        ReadCase { "7.5", 0, false, 7.5, none }, ReadCase { "999999999999999", 2, false, 999999999999999.0, none },
        ReadCase { "1000000000000000", 2, false, 1e15, none },
        // A C-locale number with an optional exponent; no "inf", "nan" or hex.
        ReadCase { "1e5", 2, false, 100000, none }, ReadCase { "2,5E3", 2, false, 2500, none },
        ReadCase { "1e05", 2, false, 100000, none }, ReadCase { "1.5e1", 0, false, 15, none },
        ReadCase { "0e7", 2, false, 0, none }, ReadCase { "1e400", 2, false, none, none }, // overflow
        ReadCase { "1e", 2, false, none, none }, ReadCase { "e5", 2, false, none, none },
        ReadCase { ".e5", 2, false, none, none }, ReadCase { "1e5.5", 2, false, none, none },
        ReadCase { "1e5e5", 2, false, none, none }, ReadCase { "1 e 5", 2, false, 100000, none },
        ReadCase { "1e5+1", 2, true, none, none }, // no exponent inside an expression
        ReadCase { "inf", 2, false, none, none }, ReadCase { "nan", 2, false, none, none },
        ReadCase { "1é5", 2, false, none, none }, // e with an acute accent
        ReadCase { "0x10", 2, true, none, none }, // "x" is a multiplication sign
        ReadCase { "1e-5", 2, true, none, none }, // the letter e is left over
        ReadCase { ".", 2, false, none, none }, ReadCase { "5.", 2, false, 5, none },
        ReadCase { ".5", 2, false, 0.5, none }, ReadCase { "1.2.3", 2, false, none, none },
        ReadCase { "2x3", 2, true, 6, "6" }, ReadCase { "3 \u00D7 4,25", 2, true, 12.75, "12.75" },
        ReadCase { "(40\u22125)/2", 2, true, 17.5, "17.5" }, ReadCase { "12.50+3*2", 2, true, 18.5, "18.5" },
        ReadCase { "9\u00F73", 2, true, 3, "3" }, ReadCase { "10\u20132\u20141", 2, true, 7, "7" }, // en and em dashes
        ReadCase { "1/3", 2, true, 0.33, "0.33" }, ReadCase { "0.1+0.2", 2, true, 0.3, "0.3" },
        ReadCase { "2.675*1", 2, true, 2.68, "2.68" }, ReadCase { "1.005*1", 2, true, 1.01, "1.01" },
        ReadCase { "(1+2)*3", 2, true, 9, "9" }, ReadCase { "8-3-2", 2, true, 3, "3" },
        ReadCase { "12/3/2", 2, true, 2, "2" }, ReadCase { "10/0", 2, true, none, none },
        ReadCase { "10/-0", 2, true, none, none }, ReadCase { "5-5", 2, true, none, none },
        ReadCase { "3-5", 2, true, none, none }, ReadCase { "--5", 2, true, 5, "5" },
        ReadCase { "+-5", 2, true, none, none }, ReadCase { "*5", 2, true, none, none },
        ReadCase { "5+", 2, true, none, none }, ReadCase { "(5", 2, false, none, none },
        ReadCase { "5)", 2, false, none, none }, ReadCase { "(5)+1", 2, true, 6, "6" },
        ReadCase { "(5+1", 2, true, none, none },
        ReadCase { "2(3)+1", 2, true, none, none }, // no implicit multiplication
        ReadCase { "5%+1", 2, true, none, none }, ReadCase { "\u0661+1", 2, true, none, none }, // Arabic-Indic digit
        ReadCase { "5\u0301+1", 2, true, none, none }, // digit with a combining mark
        ReadCase { "999999999999999+1", 2, true, none, none }, // exactly 10^15
        ReadCase { "999999999999998+1", 2, true, 999999999999999.0, "999999999999999" },
        ReadCase { "7/2", 0, true, 4, "4" }, ReadCase { "-7/2*-1", 0, true, 4, "4" },
        ReadCase { "1,5+1,25", 2, true, 2.75, "2.75" }, ReadCase { "0.125+0", 2, true, 0.13, "0.13" },
        ReadCase { "10/4", 1, true, 2.5, "2.5" }, ReadCase { "1+1", -3, true, 2, "2" }));

TEST(AmountExpression, NormalizeReplacesLookAlikesAndDropsWhiteSpace)
{
    const std::pair<const char*, const char*> cases[] = {
        { "1 250,75", "1250.75" }, { "3 \u00D7 4", "3*4" }, { "x X *", "***" }, { "8\u00F72/1", "8/2/1" },
        { "5\u20133\u20141\u22121-0", "5-3-1-1-0" }, { "1\t2\n3\u202F4\u20095", "12345" }, { "a(b)", "a(b)" },
        { "5\u0301", "5\u0301" }, // a combining mark keeps its base
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(AmountExpression::normalize(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
}

TEST(AmountExpression, HasOperator)
{
    // One leading plus or minus belongs to the number and isn't an operator; a second sign is.
    // "*5" counts even at the start, and in "1e-5" the minus follows a letter, so it counts as
    // well.
    const std::pair<const char*, bool> cases[] = {
        { "", false },
        { "   ", false },
        { "12", false },
        { "+5", false },
        { "-5", false },
        { "(5)", false },
        { "*5", true },
        { "/5", true },
        { "5+", true },
        { "1-2", true },
        { "2x3", true },
        { "1 \u2212 1", true },
        { "--5", true },
        { "1e-5", true },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(AmountExpression::hasOperator(QString::fromUtf8(input)), expected) << input;
}

TEST(AmountExpression, PlainNumbersOutOfRangeDoNotRead)
{
    // This is 1e-401, far below the smallest double of about 4.9e-324. Taking it as 0 would
    // silently lose what was typed, and would let the expression further down give 1.
    const QString tiny = QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QLatin1Char('1');
    // About 1e400, above the largest double of about 1.8e308.
    const QString huge = QString(400, QLatin1Char('9'));
    const QString negativeTiny = QStringLiteral("-") + tiny;
    // Still 1e-400, so the form with an exponent has to notice the underflow too.
    const QString tinyTimesTen = tiny + QStringLiteral("e1");
    for (const QString& text : { tiny, huge, negativeTiny, tinyTimesTen })
        EXPECT_EQ(AmountExpression::read(text, 2).value, std::nullopt) << text.toStdString();
    // The smallest doubles (5e-323 here) are within range and still read.
    const auto smallest
        = AmountExpression::read(QStringLiteral("0.") + QString(322, QLatin1Char('0')) + QLatin1Char('5'), 2).value;
    // Stops the test here if there is no value, because the next line dereferences it.
    ASSERT_TRUE(smallest);
    EXPECT_GT(*smallest, 0.0);
    // Nor in an expression, where a literal too small for a double is refused too.
    EXPECT_EQ(AmountExpression::read(tiny + QStringLiteral("+1"), 2).value, std::nullopt);
}

TEST(AmountExpression, EvaluateGivesSignedValues)
{
    // The demand for a result above zero belongs to read: it refuses "3-5", while evaluate returns
    // -2.
    EXPECT_EQ(AmountExpression::evaluate(QStringLiteral("3-5")), -2.0);
    EXPECT_EQ(AmountExpression::evaluate(QStringLiteral("-(2+3)")), -5.0);
    EXPECT_EQ(AmountExpression::evaluate(QStringLiteral("12")), 12.0);
    EXPECT_EQ(AmountExpression::evaluate(QStringLiteral("")), std::nullopt);
    // Exponents exist only for plain numbers in read; the expression grammar doesn't know them.
    EXPECT_EQ(AmountExpression::evaluate(QStringLiteral("1e5")), std::nullopt);
    // Hundreds of digits overflow the literal.
    EXPECT_EQ(AmountExpression::evaluate(QString(400, QLatin1Char('9'))), std::nullopt);
    // A finite literal whose product overflows.
    EXPECT_EQ(AmountExpression::evaluate(
                  QString(300, QLatin1Char('9')) + QStringLiteral("*") + QString(300, QLatin1Char('9'))),
        std::nullopt);
}

TEST(AmountExpression, DeepInputNeverExhaustsTheStack)
{
    const int depth = 100000;
    const QString nested = QString(depth, QLatin1Char('(')) + QLatin1Char('1') + QString(depth, QLatin1Char(')'));
    // Nesting this deep has to end without a value, and not in a stack overflow. The last check
    // shows that modest nesting is still evaluated.
    EXPECT_EQ(AmountExpression::read(nested, 2).value, std::nullopt);
    const QString signs = QString(depth, QLatin1Char('-')) + QLatin1Char('5');
    // An even number of minus signs cancels out, so depth has to stay even for the result to be 5
    // and not -5.
    EXPECT_EQ(AmountExpression::read(signs, 2).value, 5.0);
    EXPECT_EQ(AmountExpression::read(QStringLiteral("((((((((((1))))))))))+1"), 2).value, 2.0);
}

TEST(AmountExpression, RoundsTiesAwayFromZeroOnTheDecimalText)
{
    // 2.675 is stored slightly below the half, so rounding the binary value would give 2.67.
    // Working on the shortest decimal text sees a true tie and gives 2.68; negative values mirror
    // this. Negative digits act as 0, which turns 12.345 into 12, and 9.995 carries over into 10.
    const struct {
        double value;
        int digits;
        double expected;
    } cases[] = {
        { 2.675, 2, 2.68 },
        { -2.675, 2, -2.68 },
        { 0.125, 2, 0.13 },
        { 1.005, 2, 1.01 },
        { 0.1, 2, 0.1 },
        { 2.5, 0, 3 },
        { -0.5, 0, -1 },
        { 1.4999, 0, 1 },
        { 12.345, -1, 12 },
        { 9.995, 2, 10 },
        { -0.004, 2, 0 },
        { 1e20, 2, 1e20 },
        { 123.456, 5, 123.456 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountExpression::round(c.value, c.digits), c.expected) << c.value << " " << c.digits;
    // -0.0 equals 0 in the table above, so the sign bit needs its own check; otherwise a minus
    // sign could show up in front of a zero.
    EXPECT_FALSE(std::signbit(AmountExpression::round(-0.004, 2)));
    EXPECT_TRUE(std::isinf(AmountExpression::round(std::numeric_limits<double>::infinity(), 2)));
    // NaN is unequal to itself, so an equality check could never pass.
    EXPECT_TRUE(std::isnan(AmountExpression::round(std::nan(""), 2)));
}

TEST(AmountExpression, FormatDropsTrailingZeros)
{
    // Rounding comes first, then zeros are dropped from the fraction alone: 100 stays "100". For
    // 0.5 with -2 digits, the digits act as 0 and the tie goes away from zero, giving "1".
    const struct {
        double value;
        int digits;
        const char* expected;
    } cases[] = {
        { 12.5, 2, "12.5" },
        { 5, 2, "5" },
        { 13, 0, "13" },
        { 1.0 / 3, 2, "0.33" },
        { 2.675, 2, "2.68" },
        { 12.5, 0, "13" },
        { 100, 2, "100" },
        { -1.5, 2, "-1.5" },
        { 0.5, -2, "1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountExpression::format(c.value, c.digits), QLatin1String(c.expected)) << c.value;
}

} // namespace
