#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// One of the largest events of a period, with enough of the event to show it
/// as a row. Lenient reading; "quantity" is absent when malformed. Identified by `id`.
struct TopEventDTO {
    QString id;
    QString subject;
    QString accountName;
    QString currencyCode;
    double amount = 0;
    double baseAmount = 0; ///< in the summary's base currency
    bool isHidden = false;
    std::optional<QString> partnerName;
    QString forDate; ///< "yyyy-MM-dd"
    QStringList tagNames;
    bool isOther = false; ///< not one of the top events proper; summaries leave it out
    std::optional<QString> notes;
    std::optional<qint64> quantity;

    static TopEventDTO fromJson(const Json& json);
    bool operator==(const TopEventDTO&) const = default;
};

/// The largest events per measure. Lenient reading; `{}` reads as three empty lists.
struct TopEventsDTO {
    QList<TopEventDTO> out;
    QList<TopEventDTO> in;
    QList<TopEventDTO> balance;

    static TopEventsDTO fromJson(const Json& json);
    bool operator==(const TopEventsDTO&) const = default;
};

} // namespace pennafor
