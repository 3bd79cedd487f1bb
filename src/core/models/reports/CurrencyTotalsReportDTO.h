#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// One currency's figures, in that currency except `netBase`. Lenient reading
/// with nothing required; identified by `currencyCode`.
struct CurrencyTotalItem {
    QString currencyCode;
    double income = 0;
    double outgo = 0;
    double net = 0;
    qint64 eventCount = 0;
    double netBase = 0; ///< `net` converted into the base currency; never falls back to `net`

    const QString& id() const { return currencyCode; }
    static CurrencyTotalItem fromJson(const Json& json);
    bool operator==(const CurrencyTotalItem&) const = default;
};

/// One period broken down by the currency the events were entered in.
struct CurrencyTotalsReportDTO {
    QList<CurrencyTotalItem> items;
    QString baseCurrencyCode;

    static CurrencyTotalsReportDTO fromJson(const Json& json);
    bool operator==(const CurrencyTotalsReportDTO&) const = default;
};

} // namespace pennafor
