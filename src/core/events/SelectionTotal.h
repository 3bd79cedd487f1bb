#pragma once

#include "core/models/EventDTO.h"

#include <QList>
#include <QString>

#include <optional>

namespace pennafor {

class FeedSession;

/// The count and sums of several selected events. Only amounts in the base
/// currency or converted into it enter In, Out and Balance; any other amount
/// (rates not loaded, no rate, unknown account or currency) is summed per
/// currency apart, so the total reads as partial instead of mixing money.
struct SelectionTotal {
    /// A currency whose amounts could not be converted, with their sum.
    struct Unconverted {
        std::optional<QString> currency; ///< none for an unknown account or currency
        double sum = 0;
        bool operator==(const Unconverted&) const = default;
    };

    int count = 0; ///< every event, transfers included
    double totalIn = 0;
    double totalOut = 0;
    double balance = 0;
    /// The currency of the three sums; none when no base currency is set.
    std::optional<QString> currency;
    /// False when the sums mean nothing (no base currency and several currencies).
    bool summed = true;
    QList<Unconverted> unconverted;

    static SelectionTotal compute(const QList<EventDTO>& events, const FeedSession& session);
    /// The same over events held elsewhere (the store's), without copying them.
    static SelectionTotal computeOver(const QList<const EventDTO*>& events, const FeedSession& session);
};

} // namespace pennafor
