#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// One day (month view) or one month (year view) of the calendar. Lenient
/// reading with nothing required; identified by `key` ("yyyy-MM-dd" or "yyyy-MM").
struct CalendarCellDTO {
    QString key;
    double income = 0;
    double outgo = 0;
    double balance = 0;
    qint64 count = 0;
    bool converted = false;

    const QString& id() const { return key; }
    static CalendarCellDTO fromJson(const Json& json);
};

/// A group's income, spending and balance for one month or year, as totals and
/// as cells. Lenient reading with nothing required. Cell keys are not checked
/// for form or uniqueness.
struct CalendarDTO {
    QString view; ///< "month" or "year"
    qint64 year = 0;
    std::optional<qint64> month; ///< 1 to 12 in a month view
    double income = 0;
    double outgo = 0;
    double balance = 0;
    qint64 count = 0;
    bool converted = false;
    QList<CalendarCellDTO> cells;
    QString currencySymbol;
    QString baseCurrencyCode;

    static CalendarDTO fromJson(const Json& json);
};

} // namespace pennafor
