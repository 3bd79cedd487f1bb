#pragma once

#include "design/keyboard/NumberedParts.h"

#include <QAccessibleWidget>

namespace pennafor {

class EventsTable;

/// What assistive technology reads of the events table: a table of cells, as
/// any table reads, whose cells also hold the controls the table paints into
/// them (a day's add and download buttons, an event's account link), each
/// named, with a press action. Children are numbered as the table view counts
/// them in its own accessibility events: a first row of column headers and a
/// first column of row headers, hidden ones included.
class EventsTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit EventsTableAccessible(EventsTable* table);

    /// Makes every events table speak through this interface.
    static void install();

    EventsTable* table() const;
    /// The child number of a model cell.
    int logicalIndex(int row, int column) const;

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedCellCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    NumberedParts m_children;
};

} // namespace pennafor
