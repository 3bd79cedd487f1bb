#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// Which amounts a report sums: spending, income or the balance of the two.
enum class ReportMeasure { Outgo, Income, Balance };

template <>
struct EnumText<ReportMeasure> {
    static constexpr std::array cases { EnumCase { ReportMeasure::Outgo, "outgo" },
        EnumCase { ReportMeasure::Income, "income" }, EnumCase { ReportMeasure::Balance, "balance" } };
};

/// The localised title shown by measure pickers ("Spending", "Income", "Balance").
QString measureTitle(ReportMeasure measure);

/// The text appended to a report path after its filters: empty for spending,
/// so a spending request carries no measure at all.
QString measureQueryTail(ReportMeasure measure);

/// The measure a report echoes under "measure": "income" and "balance" give
/// those measures; any other text, a missing key and null give outgo; a value
/// that is not text fails the report.
ReportMeasure readMeasure(const FieldReader& reader);

/// As readMeasure, except that a missing key and null stay absent.
std::optional<ReportMeasure> readOptionalMeasure(const FieldReader& reader);

} // namespace pennafor
