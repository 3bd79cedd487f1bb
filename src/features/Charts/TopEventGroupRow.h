#pragma once

#include "core/charts/TopEventGroups.h"
#include "core/models/GroupDTO.h"
#include "design/kit/RowButton.h"

namespace pennafor {

class FeedSession;

/// A subject that several top events share: icon, subject and count over the
/// account, partner and tags they agree on, the total as converter buttons,
/// and a bar of the group's share behind. A click toggles its member rows.
class TopEventGroupRow : public RowButton {
    Q_OBJECT
public:
    TopEventGroupRow(const TopEventGroup& group, const QString& baseCurrency, double share, bool expanded,
        const QList<GroupUserDTO>& members, const FeedSession* session, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }

protected:
    void paintRow(QPainter& p) override;

private:
    double m_total;
    double m_share;
    bool m_expanded;
};

} // namespace pennafor
