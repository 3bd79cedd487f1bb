#include "design/PaintedPartsAccessible.h"

#include <QWidget>
#include <QWindow>

namespace pennafor {

PaintedPartsAccessible::~PaintedPartsAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_parts))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface* PaintedPartsAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = m_parts.constFind(index); found != m_parts.cend())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface* part = makePart(index);
    m_parts.insert(index, QAccessible::registerAccessibleInterface(part));
    return part;
}

void PaintedPartsAccessible::forgetPartsFrom(int index)
{
    for (auto it = m_parts.begin(); it != m_parts.end();) {
        if (it.key() >= index) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_parts.erase(it);
        } else {
            ++it;
        }
    }
}

int PaintedPartsAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (auto it = m_parts.cbegin(); it != m_parts.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key() < childCount() ? it.key() : -1;
    }
    return -1;
}

QAccessibleInterface* PaintedPartsAccessible::childAt(int x, int y) const
{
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
