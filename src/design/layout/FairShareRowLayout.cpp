/*
 * Shares a row's width among its items by capping the widest at a common level. setGeometry()
 * collects each shown item's minimum and hint, lets widths() turn them into final widths, then
 * places the items one after another. When every hint fits, the spare room stays at the trailing
 * end.
 */
#include "design/layout/FairShareRowLayout.h"

#include "design/layout/ShownItems.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <numeric>

namespace pennafor {

FairShareRowLayout::FairShareRowLayout(QWidget* parent)
    : QBoxLayout(QBoxLayout::LeftToRight, parent)
{ }

QSize FairShareRowLayout::minimumSize() const
{
    const QList<QLayoutItem*> items = shownItems(*this);
    const QMargins m = contentsMargins();
    int width = std::max(0, spacing()) * std::max(0, int(items.size()) - 1);
    int height = 0;
    for (QLayoutItem* item : items) {
        width += item->minimumSize().width();
        height = std::max(height, item->minimumSize().height());
    }
    return { width + m.left() + m.right(), height + m.top() + m.bottom() };
}

// Both lists run in parallel, one entry per item. Hints of 40, 100 and 200 with minimums of 20 in
// a room of 221 give level 90, so 40, 90 and 90, and the pixel left over makes the second 91.
QList<int> FairShareRowLayout::widths(const QList<int>& least, const QList<int>& hints, int room)
{
    QList<int> wants(hints.size());
    for (qsizetype i = 0; i < hints.size(); ++i)
        wants[i] = std::max(least[i], hints[i]);
    // A minimum above the level wins over it, so the total can exceed the room even at level 0;
    // the minimums are then returned as they are.
    const auto atLevel = [&](int level) {
        QList<int> out(wants.size());
        for (qsizetype i = 0; i < wants.size(); ++i)
            out[i] = std::max(least[i], std::min(wants[i], level));
        return out;
    };
    const auto total = [](const QList<int>& list) { return std::accumulate(list.begin(), list.end(), 0); };
    if (total(wants) <= room)
        return wants;
    // The highest level whose widths fit.
    int low = 0;
    int high = *std::max_element(wants.begin(), wants.end());
    while (low < high) {
        // Rounding up matters: with high one above low, rounding down would pick low again and the
        // search would never end.
        const int level = (low + high + 1) / 2;
        if (total(atLevel(level)) <= room)
            low = level;
        else
            high = level - 1;
    }
    QList<int> out = atLevel(low);
    // The pixels the level leaves go one each to the items it cut, from the first.
    int left = room - total(out);
    for (qsizetype i = 0; i < out.size() && left > 0; ++i) {
        if (out[i] < wants[i]) {
            ++out[i];
            --left;
        }
    }
    return out;
}

void FairShareRowLayout::setGeometry(const QRect& rect)
{
    // Bypasses QBoxLayout's placement, which would divide the width its own way.
    QLayout::setGeometry(rect);
    const QList<QLayoutItem*> items = shownItems(*this);
    if (items.isEmpty())
        return;
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    QList<int> least;
    QList<int> hints;
    for (QLayoutItem* item : items) {
        least << item->minimumSize().width();
        hints << item->sizeHint().width();
    }
    const QList<int> shares = widths(least, hints, inner.width() - gap * int(items.size() - 1));
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int x = inner.left();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // As tall as the row, as a box's row makes it, or as tall as it may
        // grow, centred on the row.
        const int height = std::min(inner.height(), items[i]->maximumSize().height());
        const QRect placed(x, inner.top() + (inner.height() - height) / 2, shares[i], height);
        // Positions are worked out from left to right; visualRect mirrors each within the row for
        // right-to-left hosts.
        items[i]->setGeometry(QStyle::visualRect(direction, inner, placed));
        x += shares[i] + gap;
    }
}

} // namespace pennafor
