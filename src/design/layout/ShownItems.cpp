/*
 * Filters by the items' own isEmpty(); the pointers returned still belong to the layout.
 */
#include "design/layout/ShownItems.h"

#include <QLayout>

namespace pennafor {

QList<QLayoutItem*> shownItems(const QLayout& layout)
{
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout.count(); ++i) {
        if (QLayoutItem* item = layout.itemAt(i); !item->isEmpty())
            items << item;
    }
    return items;
}

} // namespace pennafor
