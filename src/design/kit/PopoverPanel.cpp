/*
 * Positions and paints a popover-styled child frame; placeBeside() only sets the geometry, so
 * showing the panel is left to the caller.
 */
#include "design/kit/PopoverPanel.h"

#include "design/kit/PanelShadow.h"

#include <QPainter>

namespace pennafor {

PopoverPanel::PopoverPanel(QWidget* parent)
    : QFrame(parent)
{
    hide();
    new PanelShadow(this, Popover::kRadius);
}

void PopoverPanel::placeBeside(QWidget* anchor, QSize size, Popover::Edge edge)
{
    QWidget* host = parentWidget();
    if (!host || !anchor)
        return;
    // Mapped into the parent's coordinates, which setGeometry() and host->rect() use; `anchor`
    // must be a descendant of that parent.
    const QRect bounds(anchor->mapTo(host, QPoint(0, 0)), anchor->size());
    setGeometry(QRect(Popover::placement(bounds, size, host->rect(), edge, anchor->layoutDirection()), size));
}

void PopoverPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Popover::paintPanel(painter, rect(), this);
}

} // namespace pennafor
