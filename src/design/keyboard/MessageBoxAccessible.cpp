/*
 * Picks the message box's text for each kind that assistive technology asks for, leaves other
 * kinds to the base class, and passes every answer through spokenText at a single exit.
 */
#include "design/keyboard/MessageBoxAccessible.h"

#include "design/keyboard/SpokenRow.h"

#include <QMessageBox>

namespace pennafor {

MessageBoxAccessible::MessageBoxAccessible(QMessageBox* box)
    : QAccessibleWidget(box, QAccessible::AlertMessage)
{ }

QMessageBox* MessageBoxAccessible::box() const
{
    return static_cast<QMessageBox*>(widget());
}

QString MessageBoxAccessible::text(QAccessible::Text t) const
{
    QString read;
    switch (t) {
    case QAccessible::Name:
        read = QAccessibleWidget::text(t);
        // A box without a name gives its text twice, here and as its value.
        if (read.isEmpty())
            read = box()->text();
        break;
    case QAccessible::Value:
        read = box()->text();
        break;
    case QAccessible::Help:
        read = box()->informativeText();
        break;
    default:
        read = QAccessibleWidget::text(t);
        break;
    }
    return spokenText(read);
}

} // namespace pennafor
