#include "design/lists/RecordInPlace.h"

#include <QSet>

namespace pennafor {

std::optional<QString> recordInPlaceOf(const QStringList& before, qsizetype left, const QStringList& now)
{
    if (left < 0 || left >= before.size())
        return std::nullopt;
    // A set, not a search of `now` for each record passed: many records may
    // have left with the one the keyboard was on.
    const QSet<QString> stays(now.cbegin(), now.cend());
    if (stays.contains(before[left]))
        return before[left];
    for (qsizetype i = left + 1; i < before.size(); ++i) {
        if (stays.contains(before[i]))
            return before[i];
    }
    for (qsizetype i = left - 1; i >= 0; --i) {
        if (stays.contains(before[i]))
            return before[i];
    }
    return std::nullopt;
}

} // namespace pennafor
