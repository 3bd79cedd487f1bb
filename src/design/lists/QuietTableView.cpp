#include "design/lists/QuietTableView.h"

namespace pennafor {

QuietTableView::QuietTableView(QWidget* parent)
    : QTableView(parent)
{
}

void QuietTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (hasFocus()) {
        QTableView::currentChanged(current, previous);
        return;
    }
    // Everything the table itself does on a new current cell, without the announcement.
    QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
}

} // namespace pennafor
