#include "design/kit/PickerRowAccessible.h"

#include "design/kit/PickerRow.h"

namespace pennafor {

namespace {

QAccessibleInterface* pickerRowAccessible(const QString& className, QObject* object)
{
    // Asked with each class name from the object's own up. Made once a row is
    // first read, perhaps before it is made a choice: the role is asked each time.
    if (className != QLatin1String(PickerRow::staticMetaObject.className()))
        return nullptr;
    auto* row = qobject_cast<PickerRow*>(object);
    return row ? new PickerRowAccessible(row) : nullptr;
}

} // namespace

PickerRowAccessible::PickerRowAccessible(PickerRow* row)
    : PressableAccessible(row, QAccessible::Button)
{ }

void PickerRowAccessible::install()
{
    static const bool installed = (QAccessible::installFactory(pickerRowAccessible), true);
    Q_UNUSED(installed);
}

PickerRow* PickerRowAccessible::row() const
{
    return static_cast<PickerRow*>(widget());
}

QString PickerRowAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && row()->accessibleName().isEmpty())
        return row()->text();
    return QAccessibleWidget::text(t);
}

QAccessible::Role PickerRowAccessible::role() const
{
    return row()->isChoice() ? QAccessible::RadioButton : QAccessible::Button;
}

QAccessible::State PickerRowAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = row()->isChoice();
    state.checked = row()->isChosen();
    state.pressed = row()->isDown();
    return state;
}

} // namespace pennafor
