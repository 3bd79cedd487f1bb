/*
 * Presents the event list to assistive technology as a one-column tree whose children are small
 * RowPart leaves. A part holds a guarded view pointer and a row number and reads the model afresh
 * on each call, so it keeps no text or geometry that could go stale. Child 0 is the hidden column
 * header and child n is model row n - 1; child and cellAt convert between the two. m_children
 * keeps the parts until a model change, when all are dropped.
 */
#include "features/Info/InfoEventsAccessible.h"

#include "design/keyboard/PaintedPartsAccessible.h"
#include "design/keyboard/SpokenRow.h"
#include "features/Info/InfoEventsView.h"

#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace pennafor {

namespace {

/// One row of the list, or (row -1) the column's header, which the view
/// keeps hidden. A leaf with no object of its own.
class RowPart : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    RowPart(InfoEventsView* view, int row)
        : m_view(view)
        , m_row(row)
    { }

    // The header part is valid as long as the view lives; a row part turns invalid once the model
    // has no such row.
    bool isValid() const override { return m_view && (m_row < 0 || index().isValid()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }

    QAccessible::Role role() const override
    {
        if (m_row < 0)
            return QAccessible::ColumnHeader;
        return InfoEventsView::isHeader(index()) ? QAccessible::Heading : QAccessible::TreeItem;
    }
    QString text(QAccessible::Text kind) const override
    {
        const QModelIndex at = index();
        // The header part has no index either, so it gives no text.
        if (!at.isValid())
            return {};
        if (kind == QAccessible::Description)
            return spokenText(at.data(Qt::AccessibleDescriptionRole).toString());
        if (kind != QAccessible::Name)
            return {};
        // An event item works out its spoken text for this role; rows without one fall back to the
        // display text.
        const QString spoken = at.data(Qt::AccessibleTextRole).toString();
        return spokenText(spoken.isEmpty() ? at.data(Qt::DisplayRole).toString() : spoken);
    }
    QRect rect() const override
    {
        const QModelIndex at = index();
        if (!at.isValid())
            return {};
        // visualRect is relative to the viewport, so the viewport, not the view, maps it to the
        // screen.
        const QRect local = m_view->visualRect(at);
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex at = index();
        if (!at.isValid()) {
            state.invisible = true; // the hidden header
            return state;
        }
        const QRect viewport(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
        // Both rects are in screen coordinates. A row scrolled out of sight counts as invisible,
        // though it remains a child.
        state.invisible = !m_view->isVisible() || !viewport.intersects(rect());
        state.focused = m_view->hasFocus() && m_view->currentIndex() == at;
        // An event row takes the keyboard, as a tree's item does; a day's header only heads its rows.
        state.focusable = (at.flags() & Qt::ItemIsSelectable) != 0;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The header part is no cell. The cast is needed because the cell interface is the second
        // base: through a void pointer, an unadjusted address would be read as the wrong type.
        return type == QAccessible::TableCellInterface && m_row >= 0 ? static_cast<QAccessibleTableCellInterface*>(this)
                                                                     : nullptr;
    }

    // QAccessibleTableCellInterface
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }
    bool isSelected() const override { return false; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QModelIndex index() const
    {
        // Row -1 must stop here; the invalid index is how the other methods recognise the header.
        if (!m_view || !m_view->model() || m_row < 0)
            return {};
        return m_view->model()->index(m_row, 0, m_view->rootIndex());
    }

    // A reader may still hold a part after the view is destroyed; the pointer is then null and
    // isValid says so.
    QPointer<InfoEventsView> m_view;
    int m_row;
};

} // namespace

InfoEventsAccessible::InfoEventsAccessible(InfoEventsView* view)
    : QAccessibleWidget(view, QAccessible::Tree)
{ }

void InfoEventsAccessible::install()
{
    installAccessibleFactory<InfoEventsView, InfoEventsAccessible>();
}

InfoEventsView* InfoEventsAccessible::view() const
{
    // Holds because the constructor accepts nothing but an InfoEventsView.
    return static_cast<InfoEventsView*>(widget());
}

void* InfoEventsAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Answered here first, as the table interface is added by this class and not by the base.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int InfoEventsAccessible::childCount() const
{
    // Three rows give four children. A model without columns, as a cleared QStandardItemModel is,
    // gives none, not even the header.
    return columnCount() > 0 ? rowCount() + 1 : 0;
}

QAccessibleInterface* InfoEventsAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Child 0 becomes row -1, the header; child 1 becomes row 0.
    return m_children.at(index, [this, index] { return new RowPart(view(), index - 1); });
}

int InfoEventsAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return m_children.indexOf(child, childCount());
}

QAccessibleInterface* InfoEventsAccessible::childAt(int x, int y) const
{
    // Readers pass screen coordinates, while indexAt wants the viewport's.
    const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? cellAt(at.row(), 0) : nullptr;
}

QAccessibleInterface* InfoEventsAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    // The current row outlasts the focus, so it counts only while the view has the keyboard.
    return view()->hasFocus() && current.isValid() ? cellAt(current.row(), 0) : nullptr;
}

QAccessibleInterface* InfoEventsAccessible::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column != 0)
        return nullptr;
    return child(row + 1);
}

int InfoEventsAccessible::columnCount() const
{
    // Capped at 1, since cellAt refuses any column but 0.
    return view()->model() ? std::min(1, view()->model()->columnCount(view()->rootIndex())) : 0;
}

int InfoEventsAccessible::rowCount() const
{
    return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
}

// Drops every part whatever the event covers; parts are made again when next asked for.
void InfoEventsAccessible::modelChange(QAccessibleTableModelChangeEvent*)
{
    // Their numbers may mean other rows now.
    m_children.forgetFrom(0);
}

} // namespace pennafor
