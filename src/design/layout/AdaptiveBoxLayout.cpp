/*
 * Lays items out as an ordinary box row while their minimum widths fit, and otherwise as a grid of
 * equal cells. rowWidth() is the threshold that both heightForWidth() and setGeometry() test, so
 * the height promised and the placement made follow the same mode. In the grid mode both go
 * through wrap(), which measures or places with the same arithmetic.
 */
#include "design/layout/AdaptiveBoxLayout.h"

#include "design/layout/ShownItems.h"

#include <QWidget>

#include <algorithm>

namespace pennafor {

AdaptiveBoxLayout::AdaptiveBoxLayout(QWidget* parent)
    : QBoxLayout(QBoxLayout::LeftToRight, parent)
{ }

int AdaptiveBoxLayout::rowWidth() const
{
    const QList<QLayoutItem*> items = shownItems(*this);
    const QMargins m = contentsMargins();
    int width = m.left() + m.right() + std::max(0, spacing()) * std::max<int>(0, int(items.size()) - 1);
    for (QLayoutItem* item : items)
        width += item->minimumSize().width();
    return width;
}

// The height covers one row only; what further rows need is reported by heightForWidth().
QSize AdaptiveBoxLayout::minimumSize() const
{
    // As narrow as the widest item: below its row width the items stack.
    const QMargins m = contentsMargins();
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : shownItems(*this)) {
        width = std::max(width, item->minimumSize().width());
        height = std::max(height, item->minimumSize().height());
    }
    return { width + m.left() + m.right(), height + m.top() + m.bottom() };
}

int AdaptiveBoxLayout::columnsFor(int width) const
{
    const QMargins m = contentsMargins();
    // Starting at 1 keeps the divisor below above zero when there are no items or spacing.
    int widest = 1;
    for (QLayoutItem* item : shownItems(*this))
        widest = std::max(widest, item->minimumSize().width());
    const int gap = std::max(0, spacing());
    // n cells need n * widest + (n - 1) * gap, so adding one gap to the room allows a plain
    // division: 250 wide without margins, widest 100 and gap 10 give 260 / 110 = 2 columns.
    return std::max(1, (width - m.left() - m.right() + gap) / (widest + gap));
}

int AdaptiveBoxLayout::wrap(const QRect& rect, bool apply) const
{
    const QList<QLayoutItem*> items = shownItems(*this);
    const QMargins m = contentsMargins();
    const QRect inner = rect.marginsRemoved(m);
    const int gap = std::max(0, spacing());
    const int columns = columnsFor(rect.width());
    const int cell = std::max(1, (inner.width() - gap * (columns - 1)) / columns);
    int y = inner.top();
    for (qsizetype first = 0; first < items.size(); first += columns) {
        const qsizetype last = std::min<qsizetype>(items.size(), first + columns);
        int rowHeight = 0;
        for (qsizetype i = first; i < last; ++i) {
            QLayoutItem* item = items[i];
            // Height is asked for at the cell's width, since wrapping text grows taller in a
            // narrow cell.
            rowHeight = std::max(
                rowHeight, item->hasHeightForWidth() ? item->heightForWidth(cell) : item->sizeHint().height());
        }
        if (apply) {
            for (qsizetype i = first; i < last; ++i) {
                const int x = inner.left() + int(i - first) * (cell + gap);
                items[i]->setGeometry(QRect(x, y, cell, rowHeight));
            }
        }
        y += rowHeight + gap;
    }
    // The loop adds a gap after the last row too, which is taken off here; with no items the clamp
    // keeps that from going negative.
    return std::max(0, y - gap - inner.top()) + m.top() + m.bottom();
}

int AdaptiveBoxLayout::heightForWidth(int width) const
{
    if (width >= rowWidth()) {
        const QMargins m = contentsMargins();
        int height = 0;
        for (QLayoutItem* item : shownItems(*this))
            height = std::max(height, item->sizeHint().height());
        return height + m.top() + m.bottom();
    }
    return wrap(QRect(0, 0, width, 0), false);
}

void AdaptiveBoxLayout::setGeometry(const QRect& rect)
{
    if (rect.width() >= rowWidth()) {
        QBoxLayout::setGeometry(rect);
        return;
    }
    // Records the rectangle through the base QLayout, as QBoxLayout's version would place the
    // items in a single row.
    QLayout::setGeometry(rect);
    wrap(rect, true);
}

} // namespace pennafor
