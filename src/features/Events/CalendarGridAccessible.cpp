/*
 * Presents the painted calendar grid to assistive technology as a group with one button per shown
 * cell. The group creates a part for an index, and the part looks its cell up in the grid on each
 * call instead of keeping a copy. Pressing a part emits the grid's own pressed signal, the same
 * path a mouse press or Space takes.
 */
#include "features/Events/CalendarGridAccessible.h"

#include "features/Events/CalendarGridView.h"

namespace pennafor {

namespace {

/// One cell of the grid as a button: it asks the grid for its place and text
/// each time, and is invalid once the grid shows fewer cells.
class CalendarCellAccessible : public PaintedPartAccessible {
public:
    using PaintedPartAccessible::PaintedPartAccessible;

    bool isValid() const override { return cell().has_value(); }

    QString text(QAccessible::Text kind) const override
    {
        const auto shown = cell();
        if (!shown || kind != QAccessible::Name)
            return {};
        return grid()->accessibleName(shown->second);
    }

    // The shown cells include the slide's offset, so the place follows the cells while they move.
    QRect rect() const override
    {
        const auto shown = cell();
        return shown ? onScreen(shown->first) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !grid() || !grid()->isVisible();
        state.focusable = true;
        // focusedCell() is -1 while the grid lacks the keyboard, so then no cell reports focus.
        state.focused = grid() && grid()->focusedCell() == index();
        return state;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        // A found cell also proves that the grid is there, so it needs no check of its own.
        const auto shown = cell();
        if (shown && name == pressAction())
            Q_EMIT grid()->pressed(shown->second.key);
    }

private:
    CalendarGridView* grid() const { return static_cast<CalendarGridView*>(owner()); }

    // Empty when the grid is gone or the index is past its cells: the part for index 30, March 31,
    // finds nothing in April, whose 30 cells end at index 29.
    std::optional<std::pair<QRect, CalendarGrid::Cell>> cell() const
    {
        if (!grid())
            return std::nullopt;
        const auto cells = grid()->shownCells();
        if (index() >= cells.size())
            return std::nullopt;
        return cells.at(index());
    }
};

} // namespace

CalendarGridAccessible::CalendarGridAccessible(CalendarGridView* grid)
    : PaintedPartsAccessible(grid, QAccessible::Grouping)
{ }

void CalendarGridAccessible::install()
{
    installAccessibleFactory<CalendarGridView, CalendarGridAccessible>();
}

CalendarGridView* CalendarGridAccessible::grid() const
{
    return static_cast<CalendarGridView*>(widget());
}

int CalendarGridAccessible::childCount() const
{
    return int(grid()->shownCells().size());
}

// Null when no cell has the keyboard, which the grid reports as -1.
QAccessibleInterface* CalendarGridAccessible::focusChild() const
{
    const int focused = grid()->focusedCell();
    return focused >= 0 ? child(focused) : nullptr;
}

QAccessibleInterface* CalendarGridAccessible::makePart(int index) const
{
    return new CalendarCellAccessible(grid(), index);
}

// Expects an index below childCount(), as at() does no fallback for others.
QRect CalendarGridAccessible::partRect(int index) const
{
    return grid()->shownCells().at(index).first;
}

} // namespace pennafor
