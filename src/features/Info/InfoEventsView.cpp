/*
 * Sets up a tree view as a flat, read-only list with scrolling by pixel, and tells day headers
 * from other rows.
 */
#include "features/Info/InfoEventsView.h"

#include "features/Info/InfoEventList.h"
#include "features/Info/InfoEventsAccessible.h"

namespace pennafor {

InfoEventsView::InfoEventsView(QWidget* parent)
    : QTreeView(parent)
{
    // Done before the view can be asked for its interface.
    InfoEventsAccessible::install();
    setObjectName(QStringLiteral("info-events"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    // Row heights vary with kind and content, so each must be measured.
    setUniformRowHeights(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

bool InfoEventsView::isHeader(const QModelIndex& index)
{
    // An index without a kind, even an invalid one, reads as 0 and so as a header.
    return InfoEventList::RowKind(index.data(InfoEventList::KindRole).toInt()) == InfoEventList::RowKind::Header;
}

} // namespace pennafor
