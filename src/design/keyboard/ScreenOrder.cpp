/*
 * Works out a keyboard order from what stands on screen. `tabStops` walks the widget tree depth
 * first: `childrenInOrder` sorts the children of one widget, `leftOut` prunes a child with its
 * whole subtree, and `collect` lists a stop ahead of the stops inside it. No result is kept, so
 * each call reads the layouts and positions as they are at that moment.
 */
#include "design/keyboard/ScreenOrder.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace pennafor::ScreenOrder {

namespace {

/// The widgets of `layout`, nested layouts included, in the order they show.
void layoutWidgets(QLayout* layout, QList<QWidget*>& out)
{
    QList<QLayoutItem*> items;
    for (int i = 0; i < layout->count(); ++i)
        items << layout->itemAt(i);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        // A grid's items come in the order they were added: read it row by row.
        auto place = [grid](QLayoutItem* item) {
            // Pairs compare by row first, then column: an item at (0, 1) comes before one at (1,
            // 0), whichever was added first.
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(item), &row, &column, &rows, &columns);
            return std::pair { row, column };
        };
        std::stable_sort(
            items.begin(), items.end(), [&place](QLayoutItem* a, QLayoutItem* b) { return place(a) < place(b); });
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        // In these two directions index 0 stands last in reading order, so the items are turned
        // round.
        if (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop)
            std::reverse(items.begin(), items.end());
    }
    for (QLayoutItem* item : std::as_const(items)) {
        // Spacers have neither a widget nor a layout and drop out here.
        if (QWidget* widget = item->widget())
            out << widget;
        else if (QLayout* nested = item->layout())
            layoutWidgets(nested, out);
    }
}

bool leftOut(const QWidget* widget, bool waiting)
{
    // A dialog can be a child object too, but it has a Tab chain of its own.
    if (widget->isWindow())
        return true;
    // Hidden alone also fits a widget that was never shown; the attribute is set once show or hide
    // was called on it.
    if (waiting)
        return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    return widget->isHidden();
}

void collect(QWidget* widget, bool waiting, QList<QWidget*>& out)
{
    if (isTabStop(widget))
        out << widget;
    for (QWidget* child : childrenInOrder(widget)) {
        if (!leftOut(child, waiting))
            collect(child, waiting, out);
    }
}

} // namespace

bool isTabStop(const QWidget* widget)
{
    // The whole mask is compared: StrongFocus contains TabFocus and passes, ClickFocus does not.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy();
}

QList<QWidget*> childrenInOrder(QWidget* parent)
{
    QList<QWidget*> laidOut;
    if (QLayout* layout = parent->layout())
        layoutWidgets(layout, laidOut);
    QList<QWidget*> ordered;
    for (QWidget* widget : std::as_const(laidOut)) {
        // Direct children only: `collect` goes down into each child itself.
        if (widget->parentWidget() == parent)
            ordered << widget;
    }
    QList<QWidget*> placed;
    for (QObject* object : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && !ordered.contains(widget))
            placed << widget;
    }
    // Widgets outside a layout (a splitter's, a scroll area's, cards placed by
    // hand) by where they stand.
    const bool mirrored = parent->isRightToLeft();
    // Cards at x 0 and x 200 with the same y read 0, 200, or 200, 0 when mirrored; equal places
    // keep the order of `children()`.
    std::stable_sort(placed.begin(), placed.end(), [mirrored](const QWidget* a, const QWidget* b) {
        if (a->y() != b->y())
            return a->y() < b->y();
        return mirrored ? a->x() > b->x() : a->x() < b->x();
    });
    return ordered + placed;
}

QList<QWidget*> tabStops(QWidget* root, bool waiting)
{
    QList<QWidget*> out;
    for (QWidget* child : childrenInOrder(root)) {
        if (!leftOut(child, waiting))
            collect(child, waiting, out);
    }
    return out;
}

} // namespace pennafor::ScreenOrder
