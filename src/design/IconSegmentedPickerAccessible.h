#pragma once

#include <QAccessibleWidget>
#include <QList>

namespace pennafor {

class IconSegmentedPicker;

/// What assistive technology reads of a segmented picker: a group named as
/// its host names it, holding one radio button per segment, named by the
/// segment's title and checked while it is the selected one. A radio button's
/// action picks its segment as a click does.
class IconSegmentedPickerAccessible : public QAccessibleWidget {
public:
    explicit IconSegmentedPickerAccessible(IconSegmentedPicker* picker);
    ~IconSegmentedPickerAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    /// Makes every segmented picker speak through this interface.
    static void install();

private:
    IconSegmentedPicker* picker() const;

    /// The segment interfaces handed out so far, by index.
    mutable QList<QAccessible::Id> m_segments;
};

} // namespace pennafor
