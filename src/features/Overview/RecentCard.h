#pragma once

#include "core/models/reports/DashboardDTO.h"

#include <QWidget>

#include <functional>

namespace pennafor {

class EventRowView;
class FeedSession;

/// The group's latest events as dashboard rows; a row shows its event in the
/// Events feed, its amount opens the converter.
class RecentCard : public QWidget {
    Q_OBJECT
public:
    using OpenEvent = std::function<void(const QString& id, const QString& day)>;
    /// `baseCurrency`: the dashboard's, the currency of events it names none for.
    RecentCard(const QList<RecentEventDTO>& events, const QString& baseCurrency, FeedSession* session, OpenEvent open,
        QWidget* parent = nullptr);
    const QList<EventRowView*>& rows() const { return m_rows; }

private:
    QList<EventRowView*> m_rows;
};

} // namespace pennafor
