#pragma once

#include "core/overview/DashboardFigures.h"
#include "features/Charts/TopEventsList.h"

#include <QWidget>

#include <functional>

namespace pennafor {

class FeedSession;

class HBarRow;

/// The month's spending per tag as bars; a bar opens the tag's insights.
class TagsCard : public QWidget {
    Q_OBJECT
public:
    using OpenTag = std::function<void(const QString& id)>;
    /// `iconOf` gives a tag's icon when tag icons are shown.
    using IconOf = std::function<std::optional<QString>(const QString& tagID)>;
    TagsCard(const QList<TagSpendingDTO>& tags, const QString& currency, IconOf iconOf, OpenTag open,
        QWidget* parent = nullptr);
    const QList<HBarRow*>& bars() const { return m_bars; }

private:
    QList<HBarRow*> m_bars;
};

/// The month's biggest events of the mode, merged by subject.
class TopEventsCard : public QWidget {
    Q_OBJECT
public:
    using OpenEvent = std::function<void(const QString& id, const QString& day)>;
    /// The list goes on from `state`, as the one it takes the place of left it.
    TopEventsCard(const QList<TopEventDTO>& events, const QString& currency, const QList<GroupUserDTO>& members,
        FeedSession* session, OpenEvent open, const TopEventsList::State& state = {}, QWidget* parent = nullptr);
    TopEventsList* list() const { return m_list; }

private:
    TopEventsList* m_list = nullptr;
};

} // namespace pennafor
