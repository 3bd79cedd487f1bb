#pragma once

// Numbers as decimal text. Amounts are rounded on the text the user would see
// (the shortest text that reads back as the same double), not on the binary
// value: 2.675 is stored slightly below 2.675, yet it must round to 2.68.

#include <optional>
#include <string>
#include <string_view>

namespace pennafor::DecimalText {

/// The shortest text that reads back as exactly `value`, in plain notation:
/// "12.5", "-3", "0.0000001", "100000000000000000000". Zero is "0" (no sign).
/// Empty for a value that is not finite.
std::string shortest(double value);

enum class Tie {
    awayFromZero, ///< 2.675 -> 2.68, 0.125 -> 0.13, -2.675 -> -2.68
    toEven, ///< 2.665 -> 2.66, 0.125 -> 0.12, 2.675 -> 2.68
};

/// `value` rounded to max(digits, 0) fraction digits on its shortest decimal
/// text. A value that is not finite is given back unchanged; a result of
/// zero has no sign.
double round(double value, int digits, Tie tie);

/// Reads a plain decimal: ASCII digits with at most one point ("12", "12.5",
/// ".5", "5."), and a leading "+" or "-" only when `allowSign`. No blanks,
/// grouping, exponent, "inf", "nan" or hex. The point alone, an empty text and
/// a value out of the range of a double (too large, or too small to be told
/// from zero) give nothing.
std::optional<double> parsePlain(std::string_view text, bool allowSign);

/// Reads a number in the C locale's syntax: an optional sign, a plain decimal
/// as above, then an optional exponent, "e" or "E" followed by digits
/// ("1e5", "2.5E3"). Out of range gives nothing, as for parsePlain.
std::optional<double> parseWithExponent(std::string_view text);

} // namespace pennafor::DecimalText
