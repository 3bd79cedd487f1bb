#pragma once

#include "core/charts/TopEventGroups.h"
#include "core/models/GroupDTO.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pennafor {

class FeedSession;

/// The biggest events of a report, merged by subject into expandable rows,
/// ten groups at first and ten more per "Load … more". A lone event and the
/// members of an open group are event rows.
class TopEventsList : public QWidget {
    Q_OBJECT
public:
    using OpenEvent = std::function<void(const QString& id, const QString& day)>;
    /// What the user did in the list: kept while the list keeps its place,
    /// through new events.
    struct State {
        /// Only grows.
        int visibleCount = 10;
        /// Groups that come back with the same id are still open.
        QSet<QString> expanded;
        bool operator==(const State&) const = default;
    };
    TopEventsList(QList<TopEventDTO> events, QString baseCurrency, std::optional<QString> emptyText,
        QList<GroupUserDTO> members, FeedSession* session, OpenEvent openEvent, QWidget* parent = nullptr);
    /// A list that goes on from `state`, as the list it takes the place of left it.
    TopEventsList(QList<TopEventDTO> events, QString baseCurrency, std::optional<QString> emptyText,
        QList<GroupUserDTO> members, FeedSession* session, OpenEvent openEvent, State state, QWidget* parent = nullptr);

    const TopEventGroups& groups() const { return m_groups; }
    /// Lists other events, or the same with other members, where it is: the
    /// groups shown and opened stay as the user left them.
    void setEvents(QList<TopEventDTO> events, QString baseCurrency, QList<GroupUserDTO> members);
    int visibleCount() const { return m_visible; }
    /// The load button's text, empty when every group shows.
    QString loadMoreText() const;
    void loadMore();
    void toggle(const QString& groupID);
    bool isExpanded(const QString& groupID) const { return m_expanded.contains(groupID); }
    const QSet<QString>& expandedGroups() const { return m_expanded; }
    State state() const { return { m_visible, m_expanded }; }
    /// The events of a group, in their order.
    QList<TopEventDTO> eventsOf(const TopEventGroup& group) const;

private:
    void rebuild();

    QList<TopEventDTO> m_events;
    TopEventGroups m_groups;
    QString m_base;
    std::optional<QString> m_emptyText;
    QList<GroupUserDTO> m_members;
    FeedSession* m_session;
    OpenEvent m_open;
    int m_visible = 10;
    QSet<QString> m_expanded;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace pennafor
