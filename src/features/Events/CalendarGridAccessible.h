#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace pennafor {

class CalendarGridView;

/// What assistive technology reads of the calendar's painted grid: one button
/// per shown day or month, named by its label and, when it has one, its amount
/// ("12: −€42.50"). The cells are read from the grid each time they are asked
/// for, so a new period, view or answer reads right at once.
class CalendarGridAccessible : public QAccessibleWidget {
public:
    explicit CalendarGridAccessible(CalendarGridView* grid);
    ~CalendarGridAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    /// Makes every calendar grid speak through this interface.
    static void install();

private:
    CalendarGridView* grid() const;

    /// The cell interfaces handed out so far, by index; they read the grid live.
    mutable QHash<int, QAccessible::Id> m_cells;
};

} // namespace pennafor
