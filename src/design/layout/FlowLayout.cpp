/*
 * Flows items into rows and, on request, holds the last one at the right edge. heightForWidth()
 * and setGeometry() both run place(), measuring in one case and applying in the other, so the
 * reported height matches the placement. place() settles whether the last item gets its own
 * column, and placeRows() breaks the rest into rows. The layout owns its items, and each option
 * setter invalidates it so that the new rule takes effect.
 */
#include "design/layout/FlowLayout.h"

#include "design/layout/ShownItems.h"

#include <QWidget>

#include <algorithm>

namespace pennafor {

FlowLayout::FlowLayout(int spacing, QWidget* parent)
    : QLayout(parent)
    , m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout items only; the widgets belong to their parent widget, unlike in clear(),
// which deletes them as well.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

void FlowLayout::insertWidget(int index, QWidget* widget)
{
    // Gives the widget the layout's host as its parent, which a bare item would not do.
    addChildWidget(widget);
    m_items.insert(std::clamp<qsizetype>(index, 0, m_items.size()), new QWidgetItemV2(widget));
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    // The null result past the end is what stops the loops in the destructor and clear().
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void FlowLayout::clear()
{
    while (QLayoutItem* item = takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide(); // gone from sight now; deleted later, as it may be the sender
            w->deleteLater();
        }
        delete item;
    }
    invalidate();
}

QSize FlowLayout::minimumSize() const
{
    // As wide as the widest item, so narrow hosts wrap instead of clipping.
    QSize size;
    // Items that may not narrow are placed at their hints, so the hint is then the real lower
    // bound. The height covers a single item; further rows count through heightForWidth().
    for (const QLayoutItem* item : shownItems(*this))
        size = size.expandedTo(m_itemsNarrowToFit ? item->minimumSize() : item->sizeHint());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

void FlowLayout::setLastAtRightEdge(bool on)
{
    m_lastAtRightEdge = on;
    invalidate();
}

void FlowLayout::setRowsCentred(bool on)
{
    m_rowsCentred = on;
    invalidate();
}

void FlowLayout::setItemsNarrowToFit(bool on)
{
    m_itemsNarrowToFit = on;
    invalidate();
}

int FlowLayout::place(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    QList<QLayoutItem*> shown = shownItems(*this);
    if (m_lastAtRightEdge && shown.size() >= 2) {
        QLayoutItem* last = shown.takeLast();
        const QSize side = last->sizeHint();
        int widest = 0;
        for (const QLayoutItem* item : shown)
            widest = std::max(widest, item->sizeHint().width());
        // The side column is used only if the widest other item still fits beside it: in 200
        // pixels with gap 8, a last item of 50 and a widest of 100 need 158, leaving the others
        // 142.
        if (widest + m_gap + side.width() <= area.width()) {
            const QRect rest = area.adjusted(0, 0, -(m_gap + side.width()), 0);
            // Measured first, because centring the rows against the last item needs their total
            // height before anything is placed.
            const int rows = placeRows(shown, rest, false, false);
            const int height = std::max(rows, side.height());
            if (apply) {
                placeRows(shown, rest.translated(0, m_rowsCentred ? (height - rows) / 2 : 0), false, true);
                const int top = area.y() + (m_rowsCentred ? (height - side.height()) / 2 : 0);
                // QRect::right() is the last pixel inside, hence the added 1 wherever an edge is
                // computed.
                last->setGeometry(QRect(QPoint(area.right() + 1 - side.width(), top), side));
            }
            return height + m.top() + m.bottom();
        }
        // Too narrow for a column, so the last item rejoins the flow and placeRows() pushes it
        // right within its row.
        shown << last;
    }
    return placeRows(shown, area, m_lastAtRightEdge, apply) + m.top() + m.bottom();
}

int FlowLayout::placeRows(const QList<QLayoutItem*>& items, const QRect& area, bool lastAtRightEdge, bool apply) const
{
    int y = area.y();
    int rowHeight = 0;
    for (qsizetype first = 0; first < items.size();) {
        // As many items as fit side by side, one at least.
        QList<QRect> row;
        int x = area.x();
        rowHeight = 0;
        for (qsizetype i = first; i < items.size(); ++i) {
            QSize hint = items[i]->sizeHint();
            // In an area of 200, a hint of 300 becomes 200, but a minimum of 250 holds and the
            // item runs past the edge.
            if (m_itemsNarrowToFit)
                hint.setWidth(std::max(std::min(hint.width(), area.width()), items[i]->minimumSize().width()));
            // The first item of a row is taken even when too wide; otherwise the row would stay
            // empty and the outer loop would never advance.
            if (i > first && x + hint.width() > area.right() + 1)
                break;
            int left = x;
            if (lastAtRightEdge && i == items.size() - 1)
                left = std::max(x, area.right() + 1 - hint.width());
            row << QRect(QPoint(left, y), hint);
            x = left + hint.width() + m_gap;
            rowHeight = std::max(rowHeight, hint.height());
        }
        if (apply) {
            for (qsizetype i = 0; i < row.size(); ++i) {
                QRect placed = row[i];
                // Centring waits until the row is complete, as its height is known only then.
                if (m_rowsCentred)
                    placed.moveTop(y + (rowHeight - placed.height()) / 2);
                items[first + i]->setGeometry(placed);
            }
        }
        first += row.size();
        // The gap is added between rows only, so the returned height ends at the last row, and is
        // 0 for no items.
        if (first < items.size())
            y += rowHeight + m_gap;
    }
    return y + rowHeight - area.y();
}

} // namespace pennafor
