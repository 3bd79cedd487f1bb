#include "features/Inventory/InventoryOrder.h"

#include <algorithm>

namespace pennafor::InventoryOrder {

QList<TransactionAccountDTO> accounts(const QList<TransactionAccountDTO>& accounts)
{
    QList<TransactionAccountDTO> ordered = accounts;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const TransactionAccountDTO& l, const TransactionAccountDTO& r) { return !l.archived && r.archived; });
    return ordered;
}

int compareNames(const QString& left, const QString& right)
{
    // UTF-16 order differs from code-point order above the surrogates, so
    // compare whole code points of the canonically composed names.
    const QList<uint> l = left.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> r = right.normalized(QString::NormalizationForm_C).toUcs4();
    const auto [li, ri] = std::mismatch(l.begin(), l.end(), r.begin(), r.end());
    if (li == l.end())
        return ri == r.end() ? 0 : -1;
    if (ri == r.end())
        return 1;
    return *li < *ri ? -1 : 1;
}

QList<TagDTO> tags(const QList<TagDTO>& tags)
{
    QList<TagDTO> ordered = tags;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const TagDTO& l, const TagDTO& r) { return compareNames(l.name, r.name) < 0; });
    return ordered;
}

} // namespace pennafor::InventoryOrder
