#include "features/Inventory/InventoryOrder.h"

#include "core/TextRules.h"

#include <algorithm>

namespace pennafor::InventoryOrder {

QList<TransactionAccountDTO> accounts(const QList<TransactionAccountDTO>& accounts)
{
    QList<TransactionAccountDTO> ordered = accounts;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const TransactionAccountDTO& l, const TransactionAccountDTO& r) { return !l.archived && r.archived; });
    return ordered;
}

QList<TagDTO> tags(const QList<TagDTO>& tags)
{
    QList<TagDTO> ordered = tags;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const TagDTO& l, const TagDTO& r) { return TextRules::compareCodePoints(l.name, r.name) < 0; });
    return ordered;
}

} // namespace pennafor::InventoryOrder
