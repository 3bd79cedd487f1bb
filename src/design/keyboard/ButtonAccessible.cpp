/*
 * Adds the held-down state and a press action to Qt's widget interface; listing the action and
 * running it both ask the virtual `pressable`, so a kind that overrides it changes both together.
 */
#include "design/keyboard/ButtonAccessible.h"

#include <QAbstractButton>

namespace pennafor {

ButtonAccessible::ButtonAccessible(QAbstractButton* button, QAccessible::Role role)
    : QAccessibleWidget(button, role)
{ }

QAbstractButton* ButtonAccessible::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

bool ButtonAccessible::pressable() const
{
    return button()->isEnabled();
}

QAccessible::State ButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = button()->isDown();
    return state;
}

QStringList ButtonAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (pressable())
        names.prepend(pressAction());
    return names;
}

void ButtonAccessible::doAction(const QString& name)
{
    // Asked again here, as the button may have been disabled since its actions were listed.
    if (name == pressAction() && pressable())
        button()->click();
    else
        QAccessibleWidget::doAction(name);
}

} // namespace pennafor
