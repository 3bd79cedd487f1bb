#pragma once

#include <QItemSelectionModel>
#include <QString>

class QAbstractItemView;
class QModelIndex;

namespace pennafor::KeptCurrentRow {

// An item view's rows set anew (a reload, another member's change) keep the
// keyboard on the row of the record it was on, wherever that record stands
// now: the view's host finds the row by the record's id and makes it current
// again here. A reader hears nothing of a record that reads as before, and
// the record's new words, once, where it reads otherwise; where the keyboard
// is in the view, the row is brought into its sight either way.

/// The words a reader has of the row at `index`: its cell's, as the view reads it.
QString reading(const QModelIndex& index);
/// The words a reader has of `view`'s current row; empty without one.
QString reading(const QAbstractItemView* view);

/// Makes `index` current in `view` again, selected by `flags`, where the
/// record it shows read `readBefore` to a reader before the rows changed.
void restore(QAbstractItemView* view, const QModelIndex& index, const QString& readBefore,
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::NoUpdate);

} // namespace pennafor::KeptCurrentRow
