/*
 * Adds a press action to a button's accessible interface while pressable() holds; listing the
 * action and running it ask the same test.
 */
#include "design/kit/PressableAccessible.h"

#include <QAbstractButton>

namespace pennafor {

PressableAccessible::PressableAccessible(QAbstractButton* button, QAccessible::Role role)
    : QAccessibleWidget(button, role)
{ }

QAbstractButton* PressableAccessible::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

bool PressableAccessible::pressable() const
{
    return button()->isEnabled();
}

QStringList PressableAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (pressable())
        names.prepend(pressAction());
    return names;
}

void PressableAccessible::doAction(const QString& name)
{
    // Asked again here, since the button may have been disabled after the names were read.
    if (name == pressAction() && pressable())
        button()->click();
    else
        QAccessibleWidget::doAction(name);
}

} // namespace pennafor
