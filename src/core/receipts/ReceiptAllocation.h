#pragma once

#include <QList>

#include <optional>

namespace pennafor::ReceiptAllocation {

/// `value` in minor units of a currency with `digits` fraction digits, halves
/// away from zero; absent when not finite or beyond 1e15 minor units.
std::optional<qint64> toMinor(double value, int digits);

/// The exact sum of `values` in minor units (see `toMinor`); absent when a
/// value has none or the sum leaves 64 bits, since a check against a total
/// can then tell nothing.
std::optional<qint64> sumMinor(const QList<double>& values, int digits);

/// One share of `charge` per weight, in order, summing exactly to `charge`
/// (largest remainders first; a non-zero weight borrows a unit rather than
/// ending at zero when some other share can spare one). Absent for no
/// weights, a zero weight total, or a product that overflows 64 bits.
std::optional<QList<qint64>> splitCharge(qint64 charge, const QList<qint64>& weights);

} // namespace pennafor::ReceiptAllocation
