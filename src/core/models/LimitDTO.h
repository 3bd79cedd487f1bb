#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// A budget as the service reports it, with the figures of its current
/// window. Lenient reading; identified by `id`; value equality.
struct LimitDTO {
    QString id;
    QString groupId;
    QString createdByUserId;
    QString name;
    double amountLimit = 0;
    double triggerPercentage = 0;
    QString startDate; ///< "yyyy-MM-dd"
    QString endDate; ///< "yyyy-MM-dd"
    QString scope; ///< "group" or "individual"
    QString type; ///< "monthly" or "fixed"
    QString periodStart;
    QString periodEnd;
    QStringList transactionAccountIds;
    QStringList tagIds;
    double currentSpending = 0;
    double currentPercentage = 0;
    bool isTriggered = false;
    QString createdOn; ///< ISO 8601 text

    /// Only an exact "monthly" starts again every month; anything else is one-off.
    bool isMonthly() const { return type == QLatin1String("monthly"); }

    static LimitDTO fromJson(const Json& json);
    bool operator==(const LimitDTO&) const = default;
    std::size_t hash() const;
};

/// Body that creates or changes a budget. Written only.
struct SaveLimitRequest {
    QString id; ///< new lower-case UUID for a new budget
    QString groupId;
    QString name; ///< written without surrounding spaces and tabs
    double amountLimit = 0;
    double triggerPercentage = 0;
    QString startDate; ///< "yyyy-MM-dd"
    QString endDate; ///< "yyyy-MM-dd"; a monthly budget writes its start day here
    QString scope;
    QString type;
    QStringList transactionAccountIds;
    QStringList tagIds;

    Json toJson() const;
};

} // namespace pennafor

PENNAFOR_DECLARE_STD_HASH(pennafor::LimitDTO)
