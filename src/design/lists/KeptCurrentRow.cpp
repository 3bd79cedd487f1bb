#include "design/lists/KeptCurrentRow.h"

#include <QAbstractItemView>
#include <QSignalBlocker>

namespace pennafor::KeptCurrentRow {

QString reading(const QModelIndex& index)
{
    if (!index.isValid())
        return {};
    const QVariant read = index.data(Qt::AccessibleTextRole);
    return read.isValid() ? read.toString() : index.data(Qt::DisplayRole).toString();
}

QString reading(const QAbstractItemView* view)
{
    return view && view->selectionModel() ? reading(view->currentIndex()) : QString();
}

void restore(QAbstractItemView* view, const QModelIndex& index, const QString& readBefore,
    QItemSelectionModel::SelectionFlags flags)
{
    QItemSelectionModel* selection = view->selectionModel();
    if (!selection || !index.isValid())
        return;
    const bool keyboard = view->hasFocus();
    if (keyboard && reading(index) != readBefore) {
        // Told by the view as its row becomes current (it brings it into sight
        // too): once, by the record's new words, also where the row stayed current.
        {
            const QSignalBlocker quiet(selection);
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
        selection->setCurrentIndex(index, flags);
        return;
    }
    {
        // The same record, in the same words: a reader is told nothing new.
        const QSignalBlocker quiet(selection);
        selection->setCurrentIndex(index, flags);
    }
    if (keyboard)
        view->scrollTo(index);
    view->viewport()->update();
}

} // namespace pennafor::KeptCurrentRow
