#pragma once

#include "design/keyboard/NumberedParts.h"

#include <QAccessibleWidget>

namespace pennafor {

class InfoEventsView;

/// What assistive technology reads of the information sheet's event list: a
/// tree of one column, as Qt reads a tree view, whose day headers read as
/// headings and whose other rows read as tree items. Children are numbered as
/// the view counts them in its own accessibility events: a first row for the
/// column's header, hidden or not, then one per row.
class InfoEventsAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit InfoEventsAccessible(InfoEventsView* view);

    /// Makes every such list speak through this interface.
    static void install();

    InfoEventsView* view() const;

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
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    // Nothing in the list is selected: a row opens its event.
    int selectedCellCount() const override { return 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    NumberedParts m_children;
};

} // namespace pennafor
