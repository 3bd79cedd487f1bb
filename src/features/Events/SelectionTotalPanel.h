#pragma once

#include "core/models/EventDTO.h"

#include <QWidget>

class QVBoxLayout;

namespace pennafor {

class CountPill;
class FeedSession;
class Session;
struct SelectionTotal;

/// The inspector's "Selection total": how many events are selected and
/// their money in, out and balance in the base currency; amounts that could
/// not be converted are listed apart, per currency, as "Not converted".
class SelectionTotalPanel : public QWidget {
    Q_OBJECT
public:
    SelectionTotalPanel(Session& session, FeedSession& feed, QWidget* parent = nullptr);

    void setEvents(const QList<EventDTO>& events);
    /// The shown rows as "label: value" texts (tests).
    QStringList rowTexts() const;
    QString countText() const;
    /// The count's capsule in the header.
    QWidget* countPill() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    Session& m_session;
    FeedSession& m_feed;
    QList<EventDTO> m_events;
    QVBoxLayout* m_rows = nullptr;
    CountPill* m_pill = nullptr;
};

} // namespace pennafor
