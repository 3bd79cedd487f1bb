/*
 * Presents a lazy list to assistive technology as a list whose children are its items, by index.
 * The factory picks out such widgets, and the interface passes questions on to their LazyItems
 * side. Only child() asks for an item to be built.
 */
#include "design/lists/LazyListAccessible.h"

#include <QWidget>

namespace pennafor {

namespace {

QAccessibleInterface* lazyListFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // LazyItems is no QObject, so a dynamic_cast finds it; null leaves the object to Qt's other
    // factories.
    auto* items = dynamic_cast<LazyItems*>(object);
    return items ? new LazyListAccessible(static_cast<QWidget*>(object), items) : nullptr;
}

} // namespace

LazyListAccessible::LazyListAccessible(QWidget* list, LazyItems* items)
    : QAccessibleWidget(list, QAccessible::List)
    , m_items(items)
{ }

void LazyListAccessible::install()
{
    // The static installs on the first call only, as every LazyRows constructor calls this.
    static const bool installed = [] {
        QAccessible::installFactory(lazyListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

int LazyListAccessible::childCount() const
{
    return int(m_items->itemCount());
}

QAccessibleInterface* LazyListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    QWidget* item = m_items->item(index);
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}

int LazyListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(m_items->indexOfItem(static_cast<const QWidget*>(child->object())));
}

QAccessibleInterface* LazyListAccessible::childAt(int x, int y) const
{
    // Only built items can be under a point; asking every index would build them all.
    QWidget* under = widget()->childAt(widget()->mapFromGlobal(QPoint(x, y)));
    // A point on a button inside a row climbs to the row, the list's direct child.
    while (under && under->parentWidget() != widget())
        under = under->parentWidget();
    return under && m_items->indexOfItem(under) >= 0 ? QAccessible::queryAccessibleInterface(under) : nullptr;
}

} // namespace pennafor
