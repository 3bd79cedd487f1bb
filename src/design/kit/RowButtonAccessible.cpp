/*
 * Answers assistive technology from the row's current state, keeping no copy, so each query
 * reflects the row as it is then. RowButton::isPressable() decides the role and, together with
 * being enabled, the press action.
 */
#include "design/kit/RowButtonAccessible.h"

#include "design/keyboard/DisclosureAccessible.h"
#include "design/keyboard/PaintedPartsAccessible.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/RowButton.h"

namespace pennafor {

RowButtonAccessible::RowButtonAccessible(RowButton* row)
    : ButtonAccessible(row, QAccessible::Client)
{ }

void RowButtonAccessible::install()
{
    // A row of any kind passes through RowButton's class name before the plain button's.
    installAccessibleFactory<RowButton, RowButtonAccessible>();
}

RowButton* RowButtonAccessible::row() const
{
    return static_cast<RowButton*>(widget());
}

QString RowButtonAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        // An empty spoken name falls through to the base class's name below.
        if (const QString name = spokenText(row()->spokenName()); !name.isEmpty())
            return name;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::Role RowButtonAccessible::role() const
{
    return row()->isPressable() ? QAccessible::Button : QAccessible::StaticText;
}

QAccessible::State RowButtonAccessible::state() const
{
    QAccessible::State state = ButtonAccessible::state();
    state.selectable = row()->isSelectable();
    state.selected = row()->isSelected();
    // A row that opens rows under it reads whether they show.
    if (const std::optional<bool> expanded = disclosed(row())) {
        state.expandable = true;
        state.expanded = *expanded;
        state.collapsed = !*expanded;
    }
    return state;
}

bool RowButtonAccessible::pressable() const
{
    // Being enabled is not enough: a row whose clicked() was never connected offers no press.
    return row()->isPressable() && row()->isEnabled();
}

} // namespace pennafor
