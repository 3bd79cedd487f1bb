/*
 * Runs one callback whenever the part of a scroll area in view may have changed, and works out
 * which items lie there. Scroll bar signals, viewport events and deferred requests all meet in one
 * guarded call. The callback can take the visible band and search item extents for the indexes
 * meeting it.
 */
#include "design/lists/LazyViewport.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace pennafor {

LazyViewport::LazyViewport(QScrollArea* scroll, std::function<void()> reveal, QObject* parent)
    : QObject(parent)
    , m_viewport(scroll->viewport())
    , m_reveal(std::move(reveal))
{
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyViewport::reveal);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &LazyViewport::reveal);
    m_viewport->installEventFilter(this);
}

std::pair<int, int> LazyViewport::band(const QWidget* content, int margin) const
{
    // Without a viewport nothing is in view.
    if (!m_viewport)
        return { 0, -1 };
    const int top = content->mapFrom(m_viewport, QPoint(0, 0)).y();
    return { top - margin, top + m_viewport->height() + margin };
}

void LazyViewport::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the callback runs, so that a request made from inside it queues another
        // turn.
        m_scheduled = false;
        reveal();
    });
}

std::pair<qsizetype, qsizetype> LazyViewport::span(
    qsizetype count, const std::function<std::pair<int, int>(qsizetype)>& extent, int top, int bottom)
{
    // The first item whose bottom reaches the band, then on while tops stay in it.
    qsizetype low = 0;
    qsizetype high = count;
    // Halving needs bottoms that ascend. Both edges count: for items at 0-10, 10-20 and 20-30, the
    // band [10, 20] gives [0, 3).
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (extent(mid).second < top)
            low = mid + 1;
        else
            high = mid;
    }
    qsizetype end = low;
    while (end < count && extent(end).first <= bottom)
        ++end;
    return { low, end };
}

bool LazyViewport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport.data() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        reveal();
    // The viewport still gets the event, after the callback has run.
    return QObject::eventFilter(watched, event);
}

void LazyViewport::reveal()
{
    // Building items can move the range again; that move is covered by this round.
    if (m_revealing || !m_reveal)
        return;
    m_revealing = true;
    m_reveal();
    m_revealing = false;
}

} // namespace pennafor
