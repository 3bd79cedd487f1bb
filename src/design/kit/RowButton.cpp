/*
 * Runs a list row that starts as a display and becomes pressable at the first connection to its
 * clicked() signal; disconnecting later does not undo that. Painting wraps the subclass's
 * paintRow() between the two focus looks: the tint goes under it, the ring over it.
 */
#include "design/kit/RowButton.h"

#include "design/kit/FocusRing.h"
#include "design/kit/RowButtonAccessible.h"

#include <QAccessible>
#include <QMetaMethod>
#include <QPainter>

namespace pennafor {

RowButton::RowButton(QWidget* parent)
    : QAbstractButton(parent)
{
    RowButtonAccessible::install();
    // Sized like any plain widget, not like a push button.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
}

void RowButton::setSelected(bool selected)
{
    // Set before the early return, so setSelected(false) on a new row still marks it selectable.
    m_selectable = true;
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
    QAccessible::State changed;
    // Marks which state flipped, not its new value; a reader asks state() for that, so m_selected
    // is stored first.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void RowButton::paintRow(QPainter&) { }

void RowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool focused = FocusRing::shows(this);
    if (focused && m_look == FocusLook::Tint)
        FocusRing::paintTint(painter, rect(), m_ringRadius, this);
    painter.save();
    paintRow(painter);
    painter.restore();
    if (focused && m_look == FocusLook::Ring)
        FocusRing::paint(painter, rect(), m_ringRadius, this);
}

void RowButton::connectNotify(const QMetaMethod& signal)
{
    QAbstractButton::connectNotify(signal);
    if (m_pressable || signal != QMetaMethod::fromSignal(&QAbstractButton::clicked))
        return;
    m_pressable = true;
    setFocusPolicy(Qt::StrongFocus);
}

} // namespace pennafor
