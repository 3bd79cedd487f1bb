#pragma once

#include "design/keyboard/PaintedPartsAccessible.h"

namespace pennafor {

class CalendarGridView;

/// What assistive technology reads of the calendar's painted grid: one button
/// per shown day or month, named by its label and, when it has one, its amount
/// ("12: −€42.50"). The cells are read from the grid each time they are asked
/// for, so a new period, view or answer reads right at once.
class CalendarGridAccessible : public PaintedPartsAccessible {
public:
    explicit CalendarGridAccessible(CalendarGridView* grid);

    int childCount() const override;
    QAccessibleInterface* focusChild() const override;

    /// Makes every calendar grid speak through this interface.
    static void install();

protected:
    QAccessibleInterface* makePart(int index) const override;
    QRect partRect(int index) const override;

private:
    CalendarGridView* grid() const;
};

} // namespace pennafor
