/*
 * Computes the panel's rectangle from the icon or cursor, first choosing a side and then clamping
 * to the free area.
 */
#include "features/MenuBar/PanelPlacement.h"

#include <algorithm>

namespace pennafor {

QRect panelPlacement(const QSize& panel, const QRect& icon, const QPoint& cursor, const QRect& available)
{
    const QRect anchor = icon.isEmpty() ? QRect(cursor, QSize(1, 1)) : icon;
    const int centreX = anchor.left() + anchor.width() / 2;
    const bool topHalf = anchor.center().y() < available.top() + available.height() / 2;
    int x = centreX - panel.width() / 2;
    // QRect::bottom() is top + height - 1: an icon at y 0, 24 high, puts the panel at 24.
    int y = topHalf ? anchor.bottom() + 1 : anchor.top() - panel.height();
    // Clamped inside; a panel larger than the area keeps its top-left corner visible.
    x = std::max(available.left(), std::min(x, available.right() + 1 - panel.width()));
    y = std::max(available.top(), std::min(y, available.bottom() + 1 - panel.height()));
    return QRect(QPoint(x, y), panel);
}

} // namespace pennafor
