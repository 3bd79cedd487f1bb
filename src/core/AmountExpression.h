#pragma once

// What the user types into an amount field: a plain number ("12,50",
// "1 250.75") or a small calculator expression ("12.50+3*2", "(40−5)/2",
// "3×4.25"). Pure functions; safe from any thread.

#include <QString>

#include <optional>

namespace pennafor::AmountExpression {

/// The outcome of reading one amount text.
struct Reading {
    bool hasOperator = false; ///< the text was treated as an expression
    std::optional<double> value; ///< the amount; absent when the text is not an acceptable amount
    std::optional<QString> text; ///< an accepted expression's result in display form

    bool operator==(const Reading&) const = default;
};

/// Amounts are below this in magnitude, typed or computed; the service
/// refuses larger ones too.
inline constexpr double upperBound = 1e15;

/// Whether the value is finite and its magnitude below `upperBound`: the
/// check an amount field applies to a plain number before it counts as valid.
bool withinBound(double value);

/// Operator look-alikes become "*", "/", "-"; "," becomes "."; white space is dropped.
QString normalize(const QString& text);

/// Whether the text is an expression: it starts with "*" or "/", or holds
/// "+", "-", "*" or "/" after its first character. A leading sign alone is not one.
bool hasOperator(const QString& text);

/// The expression's value, or absent when the text is not a valid expression.
std::optional<double> evaluate(const QString& text);

/// Rounded to max(digits, 0) fraction digits, ties away from zero, on the
/// value's shortest decimal text.
double round(double value, int digits);

/// Rounded, printed with `digits` fraction digits and a point, then trailing
/// zeros (and a trailing point) removed: "12.5", "5", "0.33".
QString format(double value, int digits);

/// Reads an amount field with the currency's decimal digits. An expression is
/// accepted when above 0 and below 10^15, its value rounded to the currency's
/// digits and given a `text`. A text without an operator is read whole as a
/// C-locale number ("12.5", "-5", "1e5"), unrounded and unchecked, for the
/// caller to judge.
Reading read(const QString& text, int decimalDigits);

} // namespace pennafor::AmountExpression
