/*
 * Presents what a widget paints itself as accessible children, numbered from 0. childCount,
 * partRect and makePart describe the parts, while m_parts keeps each one made, so that asking
 * again for a number finds the same interface. A part reaches its window, parent and screen
 * position through its owner.
 */
#include "design/keyboard/PaintedPartsAccessible.h"

#include <QWidget>
#include <QWindow>

namespace pennafor {

QAccessibleInterface* PaintedPartsAccessible::child(int index) const
{
    // Checked before m_parts is asked, which would make and keep a part for whatever number it
    // got.
    if (index < 0 || index >= childCount())
        return nullptr;
    return m_parts.at(index, [this, index] { return makePart(index); });
}

void PaintedPartsAccessible::forgetPartsFrom(int index)
{
    m_parts.forgetFrom(index);
}

int PaintedPartsAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return m_parts.indexOf(child, childCount());
}

QAccessibleInterface* PaintedPartsAccessible::childAt(int x, int y) const
{
    // The point comes in screen coordinates and is brought into the widget's before the
    // comparison; where parts overlap, the lowest number wins.
    const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i) {
        if (partRect(i).contains(at))
            return child(i);
    }
    return nullptr;
}

PaintedPartAccessible::PaintedPartAccessible(QWidget* owner, int index)
    : m_owner(owner)
    , m_index(index)
{ }

QWindow* PaintedPartAccessible::window() const
{
    // A part without an owner has no window, and onScreen gives it an empty rectangle.
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface* PaintedPartAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(m_owner.data());
}

void* PaintedPartAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QRect PaintedPartAccessible::onScreen(const QRect& local) const
{
    return m_owner ? QRect(m_owner->mapToGlobal(local.topLeft()), local.size()) : QRect();
}

} // namespace pennafor
