/*
 * Presents the picker to assistive technology as a group with one radio button per segment. The
 * group makes the part for an index, and the part works out its name, rectangle and state from the
 * live picker on each query. Actions run back through pickSegment(), so they select and emit
 * valueChanged just as a click does.
 */
#include "design/kit/IconSegmentedPickerAccessible.h"

#include "design/kit/IconSegmentedPicker.h"

namespace pennafor {

namespace {

/// One segment as a radio button: it reads the picker each time, so a new
/// selection reads right at once.
class SegmentAccessible : public PaintedPartAccessible {
public:
    using PaintedPartAccessible::PaintedPartAccessible;

    // The null test has to come first. The name, rectangle, state and action all check this before
    // they read the picker.
    bool isValid() const override { return picker() && index() < picker()->segments().size(); }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid() || kind != QAccessible::Name)
            return {};
        return picker()->segments().at(index()).title;
    }

    QRect rect() const override { return isValid() ? onScreen(picker()->segmentRect(index())) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool selected = picker()->selectedIndex() == index();
        state.checkable = true;
        state.checked = selected;
        state.focusable = true;
        // The keyboard focus belongs to the picker widget; the selected segment stands in for it,
        // in line with focusChild() and the focus event select() sends.
        state.focused = selected && picker()->hasFocus();
        state.disabled = !picker()->isEnabled();
        state.invisible = !picker()->isVisible();
        return state;
    }

    QStringList actionNames() const override { return { toggleAction(), pressAction() }; }
    void doAction(const QString& name) override
    {
        // pickSegment() does not look at the enabled state, so it is tested here. Both actions
        // pick the segment, and toggling a checked one does not uncheck it.
        if (isValid() && picker()->isEnabled() && (name == toggleAction() || name == pressAction()))
            picker()->pickSegment(index());
    }

private:
    // The cast holds because makePart() passes a picker as the owner.
    IconSegmentedPicker* picker() const { return static_cast<IconSegmentedPicker*>(owner()); }
};

} // namespace

IconSegmentedPickerAccessible::IconSegmentedPickerAccessible(IconSegmentedPicker* picker)
    : PaintedPartsAccessible(picker, QAccessible::Grouping)
{ }

void IconSegmentedPickerAccessible::install()
{
    installAccessibleFactory<IconSegmentedPicker, IconSegmentedPickerAccessible>();
}

IconSegmentedPicker* IconSegmentedPickerAccessible::picker() const
{
    return static_cast<IconSegmentedPicker*>(widget());
}

int IconSegmentedPickerAccessible::childCount() const
{
    // Follows the picker's segment list, so part indexes and segment indexes are the same.
    return int(picker()->segments().size());
}

QAccessibleInterface* IconSegmentedPickerAccessible::makePart(int index) const
{
    return new SegmentAccessible(picker(), index);
}

QRect IconSegmentedPickerAccessible::partRect(int index) const
{
    return picker()->segmentRect(index);
}

QAccessibleInterface* IconSegmentedPickerAccessible::focusChild() const
{
    return picker()->hasFocus() ? child(picker()->selectedIndex()) : nullptr;
}

} // namespace pennafor
