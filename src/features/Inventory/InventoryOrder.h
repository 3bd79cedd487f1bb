#pragma once

#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"

#include <QList>

namespace pennafor::InventoryOrder {

/// Active accounts first, archived ones last; each part keeps the list's order.
QList<TransactionAccountDTO> accounts(const QList<TransactionAccountDTO>& accounts);

/// Tags by name: Unicode code points of the composed form, case-sensitive and
/// without locale rules (so "Zoo" comes before "apple"); equal names keep the
/// list's order.
QList<TagDTO> tags(const QList<TagDTO>& tags);

/// The row of `id` in `ordered`, or -1.
template <class Record>
int rowOf(const QList<Record>& ordered, const QString& id)
{
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (ordered[i].id == id)
            return int(i);
    }
    return -1;
}

} // namespace pennafor::InventoryOrder
