/*
 * Turns a list of recent events into clickable rows inside a scrolling card, in the order given,
 * and hands each click's event id and day to the caller's callback.
 */
#include "features/Overview/RecentCard.h"

#include "design/charts/ChartCard.h"
#include "design/records/EventRowView.h"
#include "features/Overview/OverviewParts.h"

#include <QVBoxLayout>

namespace pennafor {

RecentCard::RecentCard(const QList<RecentEventDTO>& events, const QString& baseCurrency, FeedSession* session,
    OpenEvent open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overviewRecent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    layout->addWidget(OverviewParts::scrollingCard(overviewTr("Recent activity"), 5, 2, rows, this));
    for (const RecentEventDTO& event : events) {
        auto* row = new EventRowView(event, EventRowView::Flavor::dash(true), session, this);
        row->setReplyBaseCurrency(baseCurrency);
        row->setObjectName(QStringLiteral("recentRow"));
        row->setToolTip(overviewTr("Show in Events"));
        // The id and day are copied into the handler, so a click works after the caller's list is
        // gone. An empty callback makes the click do nothing, as calling it would throw.
        connect(row, &EventRowView::clicked, this, [open, id = event.id, day = event.forDate] {
            if (open)
                open(id, day);
        });
        m_rows.append(row);
        rows->addWidget(row);
    }
}

} // namespace pennafor
