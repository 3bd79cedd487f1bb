#pragma once

#include "core/models/reports/TopEventsDTO.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pennafor {

/// Top events that share a subject, merged into one row.
struct TopEventGroup {
    QString id; ///< the group key: the trimmed, lower-cased subject, or "solo:" and the event id
    QList<qsizetype> eventIndexes; ///< positions in the list the groups were made from, in its order
    double totalBase = 0;
    double amount = 0; ///< in `currencyCode`: the events' own sum, or `totalBase` when mixed
    QString currencyCode;
    bool mixedCurrency = false;
    QString subject;
    std::optional<QString> accountName;
    std::optional<QString> partnerName;
    QStringList tagNames;
    bool allHidden = false;
};

/// Top events grouped by subject (leaving out the "other" entries), the groups
/// ordered by the size of their base total, largest first, keeping first-seen
/// order among equals. Groups name their events by position in the list they
/// were made from.
///
/// A year of events makes thousands of groups of which a list shows ten at a
/// time, so the grouping keeps only sums and positions, and makes a group's
/// texts when `at` asks for it. Copies share one grouping.
class TopEventGroups {
public:
    TopEventGroups() = default;
    TopEventGroups(const QList<TopEventDTO>& events, const QString& baseCurrency);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    /// The group at `index` in size order, made on each call.
    TopEventGroup at(qsizetype index) const;
    /// Every group in size order.
    QList<TopEventGroup> all() const;
    /// The largest magnitude among the groups' totals; 1 when there are none, 0
    /// when every total is 0 (bars and shares are then empty).
    double maxBase() const;

private:
    struct Data;
    std::shared_ptr<const Data> d;
};

/// A group's share of the largest total, 0 when the largest is 0 or not finite.
double topEventShare(const TopEventGroup& group, double maxBase);

} // namespace pennafor
