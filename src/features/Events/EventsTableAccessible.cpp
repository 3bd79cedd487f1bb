/*
 * Presents the events table to a screen reader as a grid of column titles, hidden row headers and
 * cells, with painted buttons and links as children of their cells. The table's interface numbers
 * these parts in one row-by-row sequence and makes each when its number is first asked for. A part
 * keeps no text or geometry: it holds a section or a persistent index and reads the table, its
 * model and its selection at every question. Actions go the other way, from a cell to the table's
 * selection model or from a control to the table's own act(). When the model changes, modelChange
 * decides which parts keep their identity under a new number and which are dropped.
 */
#include "features/Events/EventsTableAccessible.h"

#include "core/events/EventsFeedModel.h"
#include "design/keyboard/PaintedPartsAccessible.h"
#include "design/keyboard/SpokenRow.h"
#include "features/Events/EventsTable.h"

#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

namespace pennafor {

namespace {

/// `local`, in the table's viewport, on the screen.
QRect onScreen(const EventsTable* table, const QRectF& local)
{
    // Rounds outward to whole pixels, so a part drawn on fractions is fully covered: a left edge
    // at 10.4 and a right edge at 20.2 become 10 and 21. Only the corner is mapped to the screen,
    // as the move doesn't change the size.
    const QRect rect = local.toAlignedRect();
    return table ? QRect(table->viewport()->mapToGlobal(rect.topLeft()), rect.size()) : QRect();
}

/// Whether `rect`, on the screen, shows in the table's viewport.
bool showsIn(const EventsTable* table, const QRect& rect)
{
    // A hidden table shows none of its parts, whatever their rectangles say.
    if (!table || !table->isVisible())
        return false;
    const QRect viewport(table->viewport()->mapToGlobal(QPoint(0, 0)), table->viewport()->size());
    // Partly scrolled out still counts as showing. An empty QRect, which the rect() methods return
    // for a part that is gone, intersects nothing and so reads as not shown.
    return viewport.intersects(rect);
}

/// Leaves with no object of their own, living while the table's interface does.
class TablePart : public QAccessibleInterface {
public:
    explicit TablePart(EventsTable* table)
        : m_table(table)
    { }

    // With no QObject behind it, a part can't be looked up by object; it is known to QAccessible
    // by its interface and id alone.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_table ? m_table->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_table.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }

protected:
    EventsTable* view() const { return m_table; }
    EventsTableAccessible* tableInterface() const
    {
        // The cast is unchecked, so install() must have registered the factory before the table's
        // interface is first asked for. With the table gone the query gets null and the result is
        // null, which callers test for.
        return static_cast<EventsTableAccessible*>(QAccessible::queryAccessibleInterface(m_table.data()));
    }

private:
    // Becomes null when the table is destroyed, since a reader may still hold a part by then; that
    // is why view() is tested before it is used.
    QPointer<EventsTable> m_table;
};

/// A column's title, the hidden row headers and the corner between them.
class HeaderPart : public TablePart {
public:
    HeaderPart(EventsTable* table, Qt::Orientation orientation, int section)
        : TablePart(table)
        , m_orientation(orientation)
        , m_section(section)
    { }

    // The corner's section is -1, below any count, so it stays valid as long as the table exists.
    // The view is tested first because count() goes straight to its model.
    bool isValid() const override { return view() && m_section < count(); }
    /// Its number among the table's children while no row has moved: the
    /// corner and the column titles keep theirs; the hidden row headers none.
    int numberAfterRowsMoved() const
    {
        // Matches the numbering in child(): the corner is 0 and the title of column 2 is 3,
        // whatever the rows do. A row header holds a plain section number that can't follow its
        // row, so it gives up its place and is made anew when asked for.
        if (m_section < 0)
            return 0;
        return m_orientation == Qt::Horizontal ? m_section + 1 : -1;
    }
    QAccessible::Role role() const override
    {
        if (m_section < 0)
            return QAccessible::Pane;
        return m_orientation == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid() || m_section < 0)
            return {};
        return view()->model()->headerData(m_section, m_orientation).toString();
    }
    QRect rect() const override
    {
        QHeaderView* header = this->header();
        // A hidden header has no place on screen, and the corner has no section to measure, so
        // both give an empty rectangle.
        if (!header || m_section < 0 || header->isHidden())
            return {};
        // The position is in the header's own viewport and already takes scrolling into account,
        // so it is mapped through that viewport and not through the table's.
        const int at = header->sectionViewportPosition(m_section);
        const QRect local = m_orientation == Qt::Horizontal
            ? QRect(at, 0, header->sectionSize(m_section), header->height())
            : QRect(0, at, header->width(), header->sectionSize(m_section));
        return QRect(header->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !header() || header()->isHidden() || m_section < 0;
        return state;
    }

private:
    QHeaderView* header() const
    {
        if (!view())
            return nullptr;
        return m_orientation == Qt::Horizontal ? view()->horizontalHeader() : view()->verticalHeader();
    }
    int count() const
    {
        const QAbstractItemModel* model = view()->model();
        return m_orientation == Qt::Horizontal ? model->columnCount() : model->rowCount();
    }

    Qt::Orientation m_orientation;
    int m_section; ///< -1: the corner
};

/// A control the table paints into a cell: a button named by its help text,
/// or the account link, named by the account and described by its help text.
class PaintedControl : public TablePart, public QAccessibleActionInterface {
public:
    PaintedControl(EventsTable* table, const QPersistentModelIndex& at, int index, QAccessible::Id cell)
        : TablePart(table)
        , m_at(at)
        , m_index(index)
        , m_cell(cell)
    { }

    bool isValid() const override { return piece().has_value(); }
    // The cell is looked up by id, not kept as a pointer, so a control that outlives its cell gets
    // null here.
    QAccessibleInterface* parent() const override { return QAccessible::accessibleInterface(m_cell); }
    QAccessible::Role role() const override
    {
        const auto shown = piece();
        return shown && isLink(*shown) ? QAccessible::Link : QAccessible::Button;
    }
    QString text(QAccessible::Text kind) const override
    {
        const auto shown = piece();
        if (!shown)
            return {};
        // A link is named by the text it shows. A button takes its help text as its name, and so
        // has no separate description to give.
        if (kind == QAccessible::Name)
            return spokenText(isLink(*shown) ? shown->text : shown->help);
        if (kind == QAccessible::Description && isLink(*shown))
            return spokenText(shown->help);
        return {};
    }
    QRect rect() const override
    {
        const auto shown = piece();
        return shown ? onScreen(view(), shown->rect) : QRect();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !showsIn(view(), rect());
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller reads the returned void pointer as the interface it asked for. With two base
        // classes the cast picks the right part of the object, where a plain this could point at
        // the other one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        // The control is looked up again at the moment of pressing, so the action that runs is the
        // one painted now; if the row or the control has gone, nothing happens.
        if (const auto shown = piece(); shown && name == pressAction())
            view()->act(*shown);
    }

private:
    static bool isLink(const EventRowPainter::Piece& piece)
    {
        return piece.action == EventRowPainter::Piece::Action::AccountInsights;
    }
    std::optional<EventRowPainter::Piece> piece() const
    {
        if (!view() || !m_at.isValid())
            return std::nullopt;
        const auto controls = view()->controls(m_at);
        // Asks the table for the cell's controls each time and picks by position. A cell that now
        // has fewer controls leaves the higher positions empty: with one control left, index 1
        // gives none and that part turns invalid.
        return m_index < controls.size() ? std::optional(controls.at(m_index)) : std::nullopt;
    }

    QPersistentModelIndex m_at; ///< its cell, wherever rows coming or going move it
    // Position in the list from EventsTable::controls(), so it stands for whichever control now
    // holds that place.
    int m_index;
    QAccessible::Id m_cell;
};

/// One cell, reading what the model gives it as a table cell does, and holding
/// the controls painted into it.
class CellPart : public TablePart, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    CellPart(EventsTable* table, int row, int column)
        : TablePart(table)
        , m_at(table->model()->index(row, column))
    { }

    bool isValid() const override { return index().isValid(); }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QString text(QAccessible::Text kind) const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        if (kind == QAccessible::Description)
            return spokenText(at.data(Qt::AccessibleDescriptionRole).toString());
        if (kind != QAccessible::Name)
            return {};
        const QString spoken = at.data(Qt::AccessibleTextRole).toString();
        // The model's accessible text goes first; the displayed text stands in only when that is
        // empty.
        return spokenText(spoken.isEmpty() ? at.data(Qt::DisplayRole).toString() : spoken);
    }
    QRect rect() const override
    {
        const QModelIndex at = index();
        return at.isValid() ? onScreen(view(), view()->visualRect(at)) : QRect();
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex at = index();
        // An invalid index also covers a destroyed table, as index() tests for both, so the lines
        // below can use view() freely.
        if (!at.isValid())
            return state;
        // A cell under a day header's span is reported invisible even where its rectangle is on
        // screen, because the header is painted over it.
        state.invisible = coveredBySpan() || !showsIn(view(), rect());
        const QItemSelectionModel* selection = view()->selectionModel();
        state.selected = selection && selection->isSelected(at);
        // While the table waits for an answer to choose the current row, no cell claims the focus.
        // focusChild() follows the same rule, and the two must agree or a reader would hear the
        // row that is about to be replaced.
        state.focused = view()->hasFocus() && !view()->awaitsCurrent() && view()->currentIndex() == at;
        if (at.flags() & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            state.extSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    int childCount() const override { return view() && isValid() ? int(view()->controls(index()).size()) : 0; }
    QAccessibleInterface* child(int at) const override
    {
        if (at < 0 || at >= childCount())
            return nullptr;
        // The factory runs when this position has no part yet. The control gets this cell's id,
        // and the const_cast is there because uniqueId() takes a non-const interface although this
        // method is const.
        return m_controls.at(at, [this, at] {
            const QAccessible::Id self = QAccessible::uniqueId(const_cast<CellPart*>(this));
            return new PaintedControl(view(), m_at, at, self);
        });
    }
    int indexOfChild(const QAccessibleInterface* part) const override { return m_controls.indexOf(part, childCount()); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point is in screen coordinates, as are the controls' rectangles. The first control
        // that contains it is returned.
        for (int i = 0; i < childCount(); ++i) {
            if (QAccessibleInterface* control = child(i); control && control->rect().contains(x, y))
                return control;
        }
        return nullptr;
    }

    // QAccessibleTableCellInterface
    int columnExtent() const override { return view() ? view()->columnSpan(rowIndex(), columnIndex()) : 1; }
    int rowExtent() const override { return view() ? view()->rowSpan(rowIndex(), columnIndex()) : 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        EventsTableAccessible* owner = tableInterface();
        // Title numbers start after the corner, so column 2 finds its title at child 3.
        return owner ? QList<QAccessibleInterface*> { owner->child(columnIndex() + 1) }
                     : QList<QAccessibleInterface*>();
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_at.column(); }
    // Gives -1 once the row has been removed, which modelChange relies on to tell a gone cell from
    // a moved one.
    int rowIndex() const override { return m_at.row(); }
    bool isSelected() const override { return state().selected; }
    QAccessibleInterface* table() const override { return tableInterface(); }

    // QAccessibleActionInterface: as any table's cell, it selects its row or lets it go.
    QStringList actionNames() const override { return { toggleAction() }; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        EventsTableAccessible* owner = tableInterface();
        if (name != toggleAction() || !owner || !isValid())
            return;
        // One action both selects and deselects, going by the state at this moment. It passes
        // through the table's interface, so the whole row changes and not just this cell.
        if (isSelected())
            owner->unselectRow(rowIndex());
        else
            owner->selectRow(rowIndex());
    }

private:
    // Tests the view before handing out the index, which makes an invalid result the single sign
    // that either the table or the row is gone.
    QModelIndex index() const { return view() ? QModelIndex(m_at) : QModelIndex(); }
    /// A day header spans its row from the first column; the rest lie under it.
    bool coveredBySpan() const { return columnIndex() > 0 && view()->columnSpan(rowIndex(), 0) > columnIndex(); }

    /// The cell it reads, wherever rows coming or going before it move it;
    /// invalid once its row has gone.
    QPersistentModelIndex m_at;
    NumberedParts m_controls;
};

} // namespace

EventsTableAccessible::EventsTableAccessible(EventsTable* table)
    : QAccessibleWidget(table, QAccessible::Table)
{ }

void EventsTableAccessible::install()
{
    installAccessibleFactory<EventsTable, EventsTableAccessible>();
}

EventsTable* EventsTableAccessible::table() const
{
    return static_cast<EventsTable*>(widget());
}

// The extra row and column leave room for the headers. With 5 columns each row takes 6 numbers, so
// row 1, column 2 is 2 * 6 + 2 + 1 = 15. child() undoes this sum, so the two have to change
// together.
int EventsTableAccessible::logicalIndex(int row, int column) const
{
    // As the table view numbers a cell in its events: headers first, hidden or not.
    return (row + 1) * (columnCount() + 1) + column + 1;
}

void* EventsTableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int EventsTableAccessible::childCount() const
{
    // Counts the title row and the row-header column too: 10 rows of 5 columns make 11 * 6 = 66.
    // An empty table with columns still has its corner and titles.
    return (rowCount() + 1) * (columnCount() + 1);
}

QAccessibleInterface* EventsTableAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return m_children.at(index, [this, index]() -> QAccessibleInterface* {
        // Undoes logicalIndex(): with 5 columns, 15 gives row 15 / 6 - 1 = 1 and column 15 % 6 - 1
        // = 2. A result of -1 means a header, and index 0 gives -1 for both, the corner.
        const int columns = columnCount() + 1;
        const int row = index / columns - 1;
        const int column = index % columns - 1;
        // The row is tested before the column, so the corner becomes a horizontal HeaderPart with
        // section -1, the form its methods look for.
        if (row < 0)
            return new HeaderPart(table(), Qt::Horizontal, column);
        if (column < 0)
            return new HeaderPart(table(), Qt::Vertical, row);
        return new CellPart(table(), row, column);
    });
}

int EventsTableAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return m_children.indexOf(child, childCount());
}

QAccessibleInterface* EventsTableAccessible::childAt(int x, int y) const
{
    // The reader gives screen coordinates while indexAt() expects the viewport's, which begin
    // below and beside the headers.
    const QModelIndex at = table()->indexAt(table()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? cellAt(at.row(), at.column()) : nullptr;
}

QAccessibleInterface* EventsTableAccessible::focusChild() const
{
    const QModelIndex current = table()->currentIndex();
    // While the table waits for the row an answer makes current, none is focused yet.
    return table()->hasFocus() && !table()->awaitsCurrent() && current.isValid()
        ? cellAt(current.row(), current.column())
        : nullptr;
}

QAccessibleInterface* EventsTableAccessible::cellAt(int row, int column) const
{
    // Checked before numbering, because a column out of range would otherwise turn into the number
    // of a part in a neighbouring row.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return child(logicalIndex(row, column));
}

int EventsTableAccessible::columnCount() const
{
    return table()->model() ? table()->model()->columnCount() : 0;
}

int EventsTableAccessible::rowCount() const
{
    return table()->model() ? table()->model()->rowCount() : 0;
}

QString EventsTableAccessible::columnDescription(int column) const
{
    return table()->model() ? table()->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

int EventsTableAccessible::selectedCellCount() const
{
    return table()->selectionModel() ? int(table()->selectionModel()->selectedIndexes().size()) : 0;
}

int EventsTableAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

QList<QAccessibleInterface*> EventsTableAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    if (!table()->selectionModel())
        return cells;
    for (const QModelIndex& at : table()->selectionModel()->selectedIndexes())
        cells.append(cellAt(at.row(), at.column()));
    return cells;
}

QList<int> EventsTableAccessible::selectedRows() const
{
    QList<int> rows;
    if (!table()->selectionModel())
        return rows;
    // Qt lists a row here only when all its columns are selected, so a single selected cell counts
    // in selectedCellCount() but not as a row.
    for (const QModelIndex& at : table()->selectionModel()->selectedRows())
        rows.append(at.row());
    return rows;
}

bool EventsTableAccessible::isRowSelected(int row) const
{
    return table()->selectionModel() && table()->selectionModel()->isRowSelected(row, table()->rootIndex());
}

bool EventsTableAccessible::selectRow(int row)
{
    QItemSelectionModel* selection = table()->selectionModel();
    const QModelIndex at = table()->model() ? table()->model()->index(row, 0) : QModelIndex();
    if (!selection || !at.isValid())
        return false;
    // Select without Clear adds the row to what is already selected, and Rows widens the index in
    // column 0 to the full row. A row out of range has given an invalid index and returned false
    // above.
    selection->select(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool EventsTableAccessible::unselectRow(int row)
{
    QItemSelectionModel* selection = table()->selectionModel();
    const QModelIndex at = table()->model() ? table()->model()->index(row, 0) : QModelIndex();
    if (!selection || !at.isValid())
        return false;
    // Takes only this row out; other selected rows stay.
    selection->select(at, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void EventsTableAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // A cell a reader was told of (the current row after a reload, while an
    // older page comes in above it) is still there to read when it asks:
    // cells follow their rows as rows come or go, and only a gone row's go.
    switch (event->modelChangeType()) {
    case QAccessibleTableModelChangeEvent::DataChanged:
        return; // the same cells, showing something new
    case QAccessibleTableModelChangeEvent::RowsInserted:
    case QAccessibleTableModelChangeEvent::RowsRemoved: {
        // Each cell's number is worked out again from its persistent index, which must already
        // hold the new row. With 5 columns, a cell in row 3, column 0 has number 25; after two
        // rows come in above, it is in row 5 and moves to 37.
        m_children.renumber([this](QAccessibleInterface* part) {
            if (QAccessibleTableCellInterface* cell = part->tableCellInterface()) {
                const int row = cell->rowIndex();
                return row >= 0 ? logicalIndex(row, cell->columnIndex()) : -1;
            }
            // A part without a cell interface is a header, and it decides itself whether it keeps
            // a number.
            const auto* header = dynamic_cast<const HeaderPart*>(part);
            return header ? header->numberAfterRowsMoved() : -1;
        });
        return;
    }
    // Resets land here, and so do column changes: another column count changes how many numbers a
    // row takes, so the old numbers would point at the wrong cells.
    default:
        // Every row laid out anew: no cell stands for what it did.
        m_children.forgetFrom(0);
        return;
    }
}

} // namespace pennafor
