#pragma once

#include "design/keyboard/PaintedPartsAccessible.h"

namespace pennafor {

class IconSegmentedPicker;

/// What assistive technology reads of a segmented picker: a group named as
/// its host names it, holding one radio button per segment, named by the
/// segment's title and checked while it is the selected one. A radio button's
/// action picks its segment as a click does.
class IconSegmentedPickerAccessible : public PaintedPartsAccessible {
public:
    explicit IconSegmentedPickerAccessible(IconSegmentedPicker* picker);

    int childCount() const override;
    QAccessibleInterface* focusChild() const override;

    /// Makes every segmented picker speak through this interface.
    static void install();

protected:
    QAccessibleInterface* makePart(int index) const override;
    QRect partRect(int index) const override;

private:
    IconSegmentedPicker* picker() const;
};

} // namespace pennafor
