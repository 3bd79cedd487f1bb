#include "design/kit/PickerRowAccessible.h"

#include "design/keyboard/PaintedPartsAccessible.h"
#include "design/kit/PickerRow.h"

namespace pennafor {

PickerRowAccessible::PickerRowAccessible(PickerRow* row)
    : ButtonAccessible(row, QAccessible::Button)
{ }

void PickerRowAccessible::install()
{
    // Made once a row is first read, perhaps before it is made a choice: the role is asked each time.
    installAccessibleFactory<PickerRow, PickerRowAccessible>();
}

PickerRow* PickerRowAccessible::row() const
{
    return static_cast<PickerRow*>(widget());
}

QString PickerRowAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && row()->accessibleName().isEmpty())
        return row()->text();
    // A row's tooltip shows whole what the row shows cut (a currency's long
    // name), which its name says already: a reader hears it once.
    if (t == QAccessible::Description)
        return row()->accessibleDescription();
    return QAccessibleWidget::text(t);
}

QAccessible::Role PickerRowAccessible::role() const
{
    return row()->isChoice() ? QAccessible::RadioButton : QAccessible::Button;
}

QAccessible::State PickerRowAccessible::state() const
{
    QAccessible::State state = ButtonAccessible::state();
    state.checkable = row()->isChoice();
    state.checked = row()->isChosen();
    return state;
}

} // namespace pennafor
