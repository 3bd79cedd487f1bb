#include "support/TableScroller.h"

#include "support/ScrollMotion.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace pennafor {

TableScroller::TableScroller(QAbstractItemView* view)
    : QObject(view)
    , m_view(view)
{ }

void TableScroller::setRequest(const std::optional<Request>& request)
{
    if (!request || m_lastToken == request->token)
        return;
    // The request counts as done from here, whatever the scroll finds.
    m_lastToken = request->token;
    const int row = request->row;
    QTimer::singleShot(0, this, [this, row] { scroll(row); });
}

void TableScroller::scroll(int row)
{
    if (!m_view || !m_view->model())
        return;
    const int rows = m_view->model()->rowCount(m_view->rootIndex());
    if (rows == 0)
        return;
    const int target = std::clamp(row, 0, rows - 1);
    const QModelIndex index = m_view->model()->index(target, 0, m_view->rootIndex());
    // Rows only: the horizontal position stays where the user left it.
    const int horizontal = m_view->horizontalScrollBar()->value();
    m_view->scrollTo(index, QAbstractItemView::EnsureVisible);
    m_view->horizontalScrollBar()->setValue(horizontal);

    QScrollBar* bar = m_view->verticalScrollBar();
    if (m_view->verticalScrollMode() != QAbstractItemView::ScrollPerPixel) {
        // Item-wise scrolling has no pixel origin to animate towards.
        m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
        m_view->horizontalScrollBar()->setValue(horizontal);
        Q_EMIT scrolled(target);
        return;
    }
    const QRect rowRect = m_view->visualRect(index);
    const int middle = bar->value() + rowRect.center().y() - m_view->viewport()->height() / 2;
    const int origin = std::clamp(middle, 0, bar->maximum());
    if (m_motion)
        m_motion->stop();
    if (m_duration.count() <= 0) {
        bar->setValue(origin);
        Q_EMIT scrolled(target);
        return;
    }
    if (!m_motion || m_motion->targetObject() != bar) {
        delete m_motion;
        m_motion = new ScrollMotion(bar, this);
        connect(m_motion, &QAbstractAnimation::finished, this, [this] { Q_EMIT scrolled(m_target); });
    }
    m_motion->setDuration(int(m_duration.count()));
    m_target = target;
    m_motion->scrollTo(origin);
}

} // namespace pennafor
