#pragma once

#include "core/charts/TopEventGroups.h"
#include "core/models/GroupDTO.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace pennafor {

/// The biggest events of a report, merged by subject into expandable rows,
/// ten groups at first and ten more per "Load … more". The rows here are this
/// screen's own plain rendering of an event.
class TopEventsList : public QWidget {
    Q_OBJECT
public:
    using OpenEvent = std::function<void(const QString& id, const QString& day)>;
    TopEventsList(QList<TopEventDTO> events, QString baseCurrency, std::optional<QString> emptyText,
        QList<GroupUserDTO> members, OpenEvent openEvent, QWidget* parent = nullptr);

    const QList<TopEventGroup>& groups() const { return m_groups; }
    int visibleCount() const { return m_visible; }
    /// The load button's text, empty when every group shows.
    QString loadMoreText() const;
    void loadMore();
    void toggle(const QString& groupID);
    bool isExpanded(const QString& groupID) const { return m_expanded.contains(groupID); }
    /// One event as a plain row that opens it (no merging).
    static QWidget* eventRow(
        const TopEventDTO& event, const QString& baseCurrency, OpenEvent openEvent, QWidget* parent);

private:
    void rebuild();

    QList<TopEventGroup> m_groups;
    QString m_base;
    std::optional<QString> m_emptyText;
    QList<GroupUserDTO> m_members;
    OpenEvent m_open;
    int m_visible = 10;
    QSet<QString> m_expanded;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace pennafor
