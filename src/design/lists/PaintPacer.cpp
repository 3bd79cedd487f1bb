/*
 * Remembers when the painted widget last got a paint event, and turns a change that follows too
 * soon into a timed PaintHold for the rest of the interval.
 */
#include "design/lists/PaintPacer.h"

#include "design/lists/PaintHold.h"

#include <QEvent>

namespace pennafor {

PaintPacer::PaintPacer(QWidget* widget, QWidget* painted, std::chrono::milliseconds interval)
    : QObject(widget)
    , m_widget(widget)
    , m_interval(interval)
    , m_now([] { return std::chrono::steady_clock::now(); })
{
    painted->installEventFilter(this);
}

void PaintPacer::changing()
{
    if (!m_lastPaint || !m_widget)
        return;
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(m_now() - *m_lastPaint);
    // With an interval of 100 ms and a paint 30 ms ago, the hold lasts 70 ms.
    if (since < m_interval)
        PaintHold::forTime(m_widget, m_interval - since);
}

bool PaintPacer::holding() const
{
    return m_widget && PaintHold::isHeld(m_widget);
}

bool PaintPacer::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        m_lastPaint = m_now();
    return false;
}

} // namespace pennafor
