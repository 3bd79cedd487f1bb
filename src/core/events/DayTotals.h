#pragma once

#include "core/models/EventDTO.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pennafor {

/// The money of one feed day in one currency: in, out, the balance and one
/// summary per member when several logged events that day.
struct DayTotals {
    /// An amount of an account in the header's currency; none when it cannot
    /// be converted (the amount is then left out, never summed as it is).
    using ToCurrency = std::function<std::optional<double>(double amount, const QString& accountID)>;
    using MemberName = std::function<QString(const QString& userID)>;

    int count = 0; ///< every event, transfers and hidden ones included
    double income = 0;
    double outgo = 0; ///< zero or below
    double net = 0;
    bool partial = false; ///< some amount could not be converted
    QStringList partnerSummaries;

    static DayTotals of(const QList<EventDTO>& events, const std::optional<QString>& currency,
        const ToCurrency& convert, const MemberName& memberName);
    /// The same over events held elsewhere, without copying them.
    static DayTotals of(const QList<const EventDTO*>& events, const std::optional<QString>& currency,
        const ToCurrency& convert, const MemberName& memberName);
};

} // namespace pennafor
