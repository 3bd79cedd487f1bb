/*
 * Turns doubles into plain decimal text and back, and rounds on that text instead of the binary
 * value. Writing starts from the scientific form of std::to_chars, whose digits and exponent are
 * then laid out in plain notation. Rounding cuts that text, carries through its digits by hand and
 * reads the result back as a double. Both parsers take off the sign, check the grammar themselves
 * and leave the value to one shared conversion. The locale plays no part, so the point is always
 * '.'.
 */
#include "core/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pennafor::DecimalText {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Shortest round-trip digits and decimal exponent: value = d.ddd × 10^exponent.
struct Scientific {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Needs a finite value, since "inf" and "nan" have no 'e' to stop at. 1234.5 is written
// "1.2345e+03" and gives digits "12345" and exponent 3; the '+' is skipped because from_chars does
// not accept one.
Scientific scientific(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, std::size_t(result.ptr - buffer));
    Scientific s;
    std::size_t i = 0;
    if (text[i] == '-') {
        s.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] != '.')
            s.digits.push_back(text[i]);
    }
    // text[i] == 'e', followed by a sign and at least two digits
    std::from_chars(text.data() + i + (text[i + 1] == '+' ? 2 : 1), text.data() + text.size(), s.exponent);
    return s;
}

} // namespace

std::string shortest(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return "0";
    const Scientific s = scientific(value);
    std::string out = s.negative ? "-" : "";
    const int count = int(s.digits.size());
    // No fraction: 1200 has digits "12" and exponent 3, so two zeros are appended.
    if (s.exponent >= count - 1) {
        out += s.digits;
        out.append(std::size_t(s.exponent - (count - 1)), '0');
    } else if (s.exponent >= 0) {
        // The point falls inside the digits: "12345" with exponent 3 becomes "1234.5".
        out.append(s.digits, 0, std::size_t(s.exponent + 1));
        out += '.';
        out.append(s.digits, std::size_t(s.exponent + 1));
    } else {
        // Below one: 0.00125 has digits "125" and exponent -3, so two zeros follow the point.
        out += "0.";
        out.append(std::size_t(-s.exponent - 1), '0');
        out += s.digits;
    }
    return out;
}

double round(double value, int digits, Tie tie)
{
    // Zero is answered here so that -0.0 loses its sign.
    if (!std::isfinite(value) || value == 0)
        return value == 0 ? 0.0 : value;
    digits = std::max(digits, 0);
    const std::string text = shortest(value);
    const bool negative = text.front() == '-';
    const std::size_t start = negative ? 1 : 0;
    const std::size_t point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= std::size_t(digits))
        return value; // already within `digits`

    // Kept digits (integer part and `digits` fraction digits), without the point.
    std::string kept = text.substr(start, point - start) + text.substr(point + 1, std::size_t(digits));
    const char next = text[point + 1 + std::size_t(digits)];
    const std::string_view rest = std::string_view(text).substr(point + 2 + std::size_t(digits));
    const bool restNonZero = std::any_of(rest.begin(), rest.end(), [](char c) { return c != '0'; });
    bool up = false;
    // The digits are those of the magnitude, so raising them moves a negative value away from zero
    // as well.
    if (tie == Tie::awayFromZero) {
        up = next >= '5';
    } else {
        // At two digits 2.665 keeps "266" and its even 6 stays, while 2.675 keeps "267" and its
        // odd 7 goes up.
        const bool lastOdd = !kept.empty() && (kept.back() - '0') % 2 == 1;
        up = next > '5' || (next == '5' && (restNonZero || lastOdd));
    }
    if (up) {
        // Carry from the last digit leftwards: 9.995 at two digits turns "999" into "000", then
        // gains a leading 1 to become "1000".
        std::size_t i = kept.size();
        while (i > 0) {
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
            if (i == 0)
                kept.insert(kept.begin(), '1');
        }
    }
    // Counted after the carry, which may have added an integer digit: "1000" splits into "10" and
    // "00".
    const std::size_t integerDigits = kept.size() - std::size_t(digits);
    std::string rounded = kept.substr(0, integerDigits);
    if (digits > 0)
        rounded += "." + kept.substr(integerDigits);
    double result = 0;
    std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
    // Keeps -0.001 at two digits from coming back as -0.0.
    if (result == 0)
        return 0.0;
    return negative ? -result : result;
}

namespace {

/// Digits with at most one point, and at least one digit: the length of that
/// run at the start of `text`.
std::size_t plainDecimalLength(std::string_view text)
{
    std::size_t digitCount = 0;
    bool seenPoint = false;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            ++digitCount;
        else if (text[i] == '.' && !seenPoint)
            seenPoint = true;
        else
            break;
    }
    return digitCount == 0 ? 0 : i;
}

/// Converts text already checked to be a number without a sign. Out of range
/// both ways fails: too large, and too small to differ from zero.
std::optional<double> convert(std::string_view text, bool negative)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// Drops at most one sign from the caller's view, so in "--5" the second one is left to fail the
// digit check.
bool takeSign(std::string_view& text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    return negative;
}

} // namespace

std::optional<double> parsePlain(std::string_view text, bool allowSign)
{
    const bool negative = allowSign && takeSign(text);
    // An empty text has length 0 on both sides of the comparison, so it needs its own test.
    if (plainDecimalLength(text) != text.size() || text.empty())
        return std::nullopt;
    return convert(text, negative);
}

std::optional<double> parseWithExponent(std::string_view text)
{
    const bool negative = takeSign(text);
    const std::size_t mantissa = plainDecimalLength(text);
    if (mantissa == 0)
        return std::nullopt;
    if (mantissa < text.size()) {
        // "1e" leaves an empty exponent and "1e-5" one that starts with a non-digit; both are
        // refused.
        const std::string_view exponent = text.substr(mantissa + 1);
        if ((text[mantissa] != 'e' && text[mantissa] != 'E') || exponent.empty()
            || !std::all_of(exponent.begin(), exponent.end(), isDigit))
            return std::nullopt;
    }
    return convert(text, negative);
}

} // namespace pennafor::DecimalText
