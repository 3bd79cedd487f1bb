#pragma once

#include "core/models/reports/ReportMeasure.h"

namespace pennafor {

/// The events of one subject, summed. Lenient reading with nothing required;
/// identified by `subject`.
struct EventGroupItemDTO {
    QString subject;
    qint64 eventCount = 0;
    double totalAmountBase = 0;
    double percentage = 0;
    std::optional<QString> singleEventId; ///< with `eventCount` 1, the group opens this event directly
    std::optional<QString> singleEventDate; ///< "yyyy-MM-dd" of that event
    QStringList tagIds;

    const QString& id() const { return subject; }
    static EventGroupItemDTO fromJson(const Json& json);
    bool operator==(const EventGroupItemDTO&) const = default;
};

/// One page of event groups with the grand totals. Lenient reading with
/// nothing required. A missing `netAmountBase` is derived from the total:
/// negated for spending, as it is for income and balance.
struct EventGroupsPageDTO {
    QList<EventGroupItemDTO> items;
    qint64 totalCount = 0;
    double totalAmountBase = 0; ///< spending as a positive figure
    QString baseCurrencyCode;
    ReportMeasure measure = ReportMeasure::Outgo;
    double netAmountBase = 0; ///< the signed total of the period

    static EventGroupsPageDTO fromJson(const Json& json);
    bool operator==(const EventGroupsPageDTO&) const = default;
};

/// One event of an opened group. Lenient reading; "quantity" is absent when
/// malformed. Identified by `id`.
struct TagTransactionItem {
    QString id;
    QString subject;
    QString forDate; ///< "yyyy-MM-dd"
    double amount = 0; ///< in `currencyCode`
    QString currencyCode;
    QString accountId;
    double amountBase = 0;
    std::optional<QString> notes;
    QStringList tagIds;
    std::optional<qint64> quantity;

    static TagTransactionItem fromJson(const Json& json);
    bool operator==(const TagTransactionItem&) const = default;
};

} // namespace pennafor
