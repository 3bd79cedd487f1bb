#include "features/Events/CalendarGridAccessible.h"

#include "features/Events/CalendarGridView.h"

#include <QPointer>
#include <QWindow>

namespace pennafor {

namespace {

/// One cell of the grid as a button: it asks the grid for its place and text
/// each time, and is invalid once the grid shows fewer cells.
class CalendarCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CalendarCellAccessible(CalendarGridView* grid, int index)
        : m_grid(grid)
        , m_index(index)
    { }

    bool isValid() const override { return cell().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        const auto shown = cell();
        if (!shown || kind != QAccessible::Name)
            return {};
        return CalendarGridView::accessibleName(shown->second);
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        const auto shown = cell();
        if (!shown)
            return {};
        return QRect(m_grid->mapToGlobal(shown->first.topLeft()), shown->first.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_grid || !m_grid->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        const auto shown = cell();
        if (shown && name == pressAction())
            Q_EMIT m_grid->pressed(shown->second.key);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    std::optional<std::pair<QRect, CalendarGrid::Cell>> cell() const
    {
        if (!m_grid)
            return std::nullopt;
        const auto cells = m_grid->shownCells();
        if (m_index >= cells.size())
            return std::nullopt;
        return cells.at(m_index);
    }

    QPointer<CalendarGridView> m_grid;
    int m_index;
};

QAccessibleInterface* calendarGridFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("pennafor::CalendarGridView"))
        return nullptr;
    auto* grid = qobject_cast<CalendarGridView*>(object);
    return grid ? new CalendarGridAccessible(grid) : nullptr;
}

} // namespace

CalendarGridAccessible::CalendarGridAccessible(CalendarGridView* grid)
    : QAccessibleWidget(grid, QAccessible::Grouping)
{ }

CalendarGridAccessible::~CalendarGridAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
}

void CalendarGridAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(calendarGridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CalendarGridView* CalendarGridAccessible::grid() const
{
    return static_cast<CalendarGridView*>(widget());
}

int CalendarGridAccessible::childCount() const
{
    return int(grid()->shownCells().size());
}

QAccessibleInterface* CalendarGridAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = m_cells.constFind(index); found != m_cells.cend())
        return QAccessible::accessibleInterface(*found);
    auto* cell = new CalendarCellAccessible(grid(), index);
    m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int CalendarGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return it.key() < childCount() ? it.key() : -1;
    }
    return -1;
}

QAccessibleInterface* CalendarGridAccessible::childAt(int x, int y) const
{
    const QPoint at = grid()->mapFromGlobal(QPoint(x, y));
    const auto cells = grid()->shownCells();
    for (int i = 0; i < cells.size(); ++i) {
        if (cells.at(i).first.contains(at))
            return child(i);
    }
    return nullptr;
}

} // namespace pennafor
