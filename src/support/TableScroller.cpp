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
{
    // Rows that arrive below a row the end of the table kept from the middle
    // (an older page) let the centring finish; a pass of the event loop later,
    // once the view has put its rows back in place.
    connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_cutShort)
            QTimer::singleShot(0, this, &TableScroller::finishCutShort);
    });
}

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
    m_cutShort.reset();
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

    if (m_view->verticalScrollMode() != QAbstractItemView::ScrollPerPixel) {
        // Item-wise scrolling has no pixel origin to animate towards.
        m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
        m_view->horizontalScrollBar()->setValue(horizontal);
        Q_EMIT scrolled(target);
        return;
    }
    m_target = target;
    m_announce = true;
    centre(index);
}

void TableScroller::centre(const QModelIndex& index)
{
    QScrollBar* bar = m_view->verticalScrollBar();
    const QRect rowRect = m_view->visualRect(index);
    const int middle = bar->value() + rowRect.center().y() - m_view->viewport()->height() / 2;
    const int origin = std::clamp(middle, 0, bar->maximum());
    // Too near the end of the table for the middle: kept in mind until rows come below.
    m_centring = QPersistentModelIndex(index);
    m_endCut = middle > origin;
    if (m_motion)
        m_motion->stop();
    if (m_duration.count() <= 0) {
        bar->setValue(origin);
        landed();
        return;
    }
    if (!m_motion || m_motion->targetObject() != bar) {
        delete m_motion;
        m_motion = new ScrollMotion(bar, this);
        connect(m_motion, &QAbstractAnimation::finished, this, &TableScroller::landed);
    }
    m_motion->setDuration(int(m_duration.count()));
    m_motion->scrollTo(origin);
}

void TableScroller::landed()
{
    if (m_endCut && m_centring.isValid()) {
        m_cutShort = CutShort { m_centring, m_view->visualRect(m_centring).top(), {} };
        m_cutShort->since.start();
        // Rows may have come below while the scroll ran.
        QTimer::singleShot(0, this, &TableScroller::finishCutShort);
    } else {
        m_cutShort.reset();
    }
    if (m_announce) {
        m_announce = false;
        Q_EMIT scrolled(m_target);
    }
}

void TableScroller::finishCutShort()
{
    if (!m_cutShort || !m_view || (m_motion && m_motion->state() == QAbstractAnimation::Running))
        return;
    const CutShort cut = *m_cutShort;
    // Left alone when the user has scrolled since, or after a while.
    if (!cut.index.isValid() || m_view->visualRect(cut.index).top() != cut.top
        || cut.since.hasExpired(kCutShortLife.count())) {
        m_cutShort.reset();
        return;
    }
    QScrollBar* bar = m_view->verticalScrollBar();
    if (bar->value() >= bar->maximum())
        return; // nothing came below yet
    m_cutShort.reset();
    centre(cut.index);
}

} // namespace pennafor
