#include "design/layout/ClearOfBarScrollArea.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

namespace pennafor {

ClearOfBarScrollArea::ClearOfBarScrollArea(Room room, QWidget* parent)
    : QScrollArea(parent)
    , m_room(room)
{
    if (m_room == Room::WhileScrollable)
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ClearOfBarScrollArea::reserveBar);
}

bool ClearOfBarScrollArea::event(QEvent* event)
{
    // Another style may float the bar, or size it otherwise.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish)
        reserveBar();
    return QScrollArea::event(event);
}

void ClearOfBarScrollArea::reserveBar()
{
    // Kept free only while there is anything to scroll, the viewport narrows
    // once the content grows taller; narrower, the content only grows taller
    // still, so this settles.
    QScrollBar* bar = verticalScrollBar();
    const bool floats = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar);
    const bool wanted = m_room == Room::Always || bar->maximum() > 0;
    const int width = floats && wanted ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar) : 0;
    if (viewportMargins().right() != width)
        setViewportMargins(0, 0, width, 0);
}

} // namespace pennafor
