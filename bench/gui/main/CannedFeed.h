#pragma once

#include "CannedService.h"

#include "core/models/EventDTO.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMutex>

#include <optional>

namespace pennafor::bench {

/// The events of the group "g1" as the service keeps them, oldest first, and
/// its answers to what the events screen asks of them: a page, the count, one
/// event. First come `count` synthetic events over `days` days from
/// 2024-01-01, each made when asked for (so the benchmark holds none of
/// them; from `first` on when given): two accounts ("acc-1", "acc-2"), one to five of the tags "tag-a" to
/// "tag-e", notes on a fifth, transfers, hidden events, receipt runs, no
/// photos. Then come the events another member adds. Answers on the
/// service's thread while the benchmark adds events on its own.
class CannedFeed {
public:
    CannedFeed(int count, int days, QDate first = QDate(2024, 1, 1));

    /// Synthetic event `n` (0 the oldest).
    EventDTO synthetic(int n) const;
    /// Another member's new events, newer than every other.
    void add(const QList<EventDTO>& events);
    int count() const;

    /// A signed-in member's answers (see CannedService::signedInRoutes) with
    /// the accounts and tags the synthetic events name.
    CannedService::Routes routes() const;
    /// The answer to a page of the events, their count or one event by id;
    /// none to any other request.
    std::optional<testing::CannedReply> answer(const testing::RecordedRequest& request) const;

private:
    /// Event `n` of them all (0 the oldest).
    EventDTO at(int n) const;

    const int m_synthetic;
    const int m_days;
    const QDate m_first;
    mutable QMutex m_lock;
    QList<EventDTO> m_added;
    QHash<QString, int> m_addedIndex;
};

} // namespace pennafor::bench
