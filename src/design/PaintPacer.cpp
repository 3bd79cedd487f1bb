#include "design/PaintPacer.h"

#include "design/PaintHold.h"

#include <QEvent>

namespace pennafor {

PaintPacer::PaintPacer(QWidget* widget, QWidget* painted, std::chrono::milliseconds interval)
    : QObject(widget)
    , m_widget(widget)
    , m_interval(interval)
    , m_now([] { return std::chrono::steady_clock::now(); })
{
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_releaseTimer, &QTimer::timeout, this, &PaintPacer::release);
    painted->installEventFilter(this);
}

void PaintPacer::changing()
{
    if (holding() || !m_lastPaint || !m_widget)
        return;
    // Held by someone else (an ancestor being built again): theirs to release.
    if (!m_widget->updatesEnabled())
        return;
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(m_now() - *m_lastPaint);
    if (since >= m_interval)
        return;
    m_widget->setUpdatesEnabled(false);
    m_releaseTimer.start(m_interval - since);
}

bool PaintPacer::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        m_lastPaint = m_now();
    return false;
}

void PaintPacer::release()
{
    if (m_widget)
        PaintHold::release(m_widget);
}

} // namespace pennafor
