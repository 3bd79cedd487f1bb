/*
 * Names a button inside a text field after its default action, leaving other kinds of text, and
 * any accessible name set on the button, to ButtonAccessible.
 */
#include "design/keyboard/FieldButtonAccessible.h"

#include "design/keyboard/SpokenRow.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolButton>

namespace pennafor {

namespace {

/// The name Qt gives the action behind a field's clear button.
constexpr QLatin1String kClearAction("_q_qlineeditclearaction");

} // namespace

FieldButtonAccessible::FieldButtonAccessible(QToolButton* button)
    : ButtonAccessible(button)
{ }

QString FieldButtonAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name || !button()->accessibleName().isEmpty())
        return ButtonAccessible::text(t);
    // The cast holds because the constructor takes only a QToolButton; the action may be null.
    const QAction* action = static_cast<QToolButton*>(button())->defaultAction();
    // Mnemonic markers go first, so "&Find" is passed on as "Find".
    if (action && !action->text().isEmpty())
        return spokenText(QString(action->text()).remove(u'&'));
    // Reached only when the action has no text.
    if (action && action->objectName() == kClearAction)
        return QCoreApplication::translate("FieldButtonAccessible", "Clear");
    return ButtonAccessible::text(t);
}

} // namespace pennafor
