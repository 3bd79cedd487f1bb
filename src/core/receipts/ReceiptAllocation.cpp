/*
 * Turns decimal amounts into whole minor units and divides a charge over weighted lines without
 * losing a unit. Rounding happens once per value, on the way into integers; from there sums and
 * shares are integer arithmetic. A split first floors each share, then hands out what is left,
 * then moves single units to lines that ended at zero. Negative charges are mirrored into positive
 * ones first.
 */
#include "core/receipts/ReceiptAllocation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pennafor::ReceiptAllocation {

namespace {

// The floor of a / b for b > 0, also for negative a.
qint64 floorDiv(qint64 a, qint64 b)
{
    // Integer division truncates toward zero, so a negative inexact result is one too high: -7 / 3
    // gives -2, and the floor is -3.
    const qint64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int signOf(qint64 value)
{
    return value < 0 ? -1 : 1;
}

std::optional<QList<qint64>> splitNonNegative(qint64 charge, const QList<qint64>& weights)
{
    qint64 total = 0;
    for (qint64 w : weights)
        total += w;
    if (total == 0)
        return std::nullopt;
    // With a negative total both divisor and multiplier flip sign, which keeps the ratio and gives
    // floorDiv the positive divisor it needs.
    const int sign = total < 0 ? -1 : 1;
    const qint64 divisor = total < 0 ? -total : total;
    const qint64 multiplier = charge * sign;

    const qsizetype n = weights.size();
    QList<qint64> shares(n);
    QList<qint64> remainders(n);
    qint64 sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        qint64 product = 0;
        if (__builtin_mul_overflow(weights[i], multiplier, &product))
            return std::nullopt;
        shares[i] = floorDiv(product, divisor);
        remainders[i] = product - shares[i] * divisor;
        sum += shares[i];
    }

    // Flooring never overshoots, so the leftover is zero or more and smaller than the number of
    // weights. A charge of 100 over 1, 1, 1 floors to 33 each and leaves 1; equal remainders and
    // weights fall back to position, giving 34, 33, 33.
    qint64 leftover = charge - sum;
    QList<qsizetype> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (remainders[a] != remainders[b])
            return remainders[a] > remainders[b];
        const qint64 ma = weights[a] < 0 ? -weights[a] : weights[a];
        const qint64 mb = weights[b] < 0 ? -weights[b] : weights[b];
        if (ma != mb)
            return ma > mb;
        return a < b;
    });
    for (qsizetype k = 0; k < n && leftover > 0; ++k, --leftover)
        shares[order[k]] += 1;

    // A line that was bought should not end at zero while another share can spare a unit.
    for (qsizetype i = 0; i < n; ++i) {
        if (shares[i] != 0 || weights[i] == 0)
            continue;
        // The sign the exact share would have, so a borrowed unit points the same way. A charge of
        // 10 over weights 1 and 99 first gives 0 and 10, then 1 and 9. The donor is the largest
        // share of that sign and must keep at least one unit itself.
        const int direction = signOf(weights[i] > 0 ? charge : -charge) * sign;
        std::optional<qsizetype> donor;
        for (qsizetype j = 0; j < n; ++j) {
            if (j == i)
                continue;
            if (direction > 0 && shares[j] > 1 && (!donor || shares[j] > shares[*donor]))
                donor = j;
            if (direction < 0 && shares[j] < -1 && (!donor || shares[j] < shares[*donor]))
                donor = j;
        }
        if (!donor)
            continue;
        shares[*donor] += direction > 0 ? -1 : 1;
        shares[i] = direction;
    }
    return shares;
}

} // namespace

std::optional<qint64> toMinor(double value, int digits)
{
    const double rounded = std::round(value * std::pow(10.0, double(digits)));
    // The bound is tested before the cast, since converting an out-of-range double to an integer
    // is undefined.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 1e15)
        return std::nullopt;
    return qint64(rounded);
}

std::optional<qint64> sumMinor(const QList<double>& values, int digits)
{
    qint64 sum = 0;
    for (double value : values) {
        const auto minor = toMinor(value, digits);
        if (!minor || __builtin_add_overflow(sum, *minor, &sum))
            return std::nullopt;
    }
    return sum;
}

std::optional<QList<qint64>> splitCharge(qint64 charge, const QList<qint64>& weights)
{
    if (weights.isEmpty())
        return std::nullopt;
    // Negating charge and weights alike keeps the proportions, so a negative charge rounds as the
    // mirror image of the positive one.
    if (charge < 0) {
        QList<qint64> negated;
        negated.reserve(weights.size());
        for (qint64 w : weights)
            negated.append(-w);
        auto shares = splitNonNegative(-charge, negated);
        if (!shares)
            return std::nullopt;
        for (qint64& s : *shares)
            s = -s;
        return shares;
    }
    return splitNonNegative(charge, weights);
}

} // namespace pennafor::ReceiptAllocation
