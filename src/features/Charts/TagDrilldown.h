#pragma once

#include "core/models/GroupDTO.h"
#include "core/models/TagDTO.h"
#include "core/models/reports/EventGroupsDTO.h"
#include "core/models/reports/TagsReportDTO.h"
#include "features/Charts/TopEventsList.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace pennafor {

class BalanceLineChart;
class Navigator;

class ChartsStore;
class Session;

/// One tag's report under the categories: tiles, its daily line against the
/// previous period, the partner split, the split by event and its top events.
class TagDrilldown : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<TagsReportDTO> report;
        std::optional<EventGroupsPageDTO> eventGroups;
        bool loading = false;
        QList<GroupUserDTO> members;
        QString rangeFrom;
        QString rangeTo;
        const Session* session = nullptr;
        FeedSession* feedSession = nullptr; ///< for the event rows
        /// Where the top events list of the drill-down this one replaces was left.
        TopEventsList::State topEvents;
        /// The daily line of the drill-down this one replaces, shown again
        /// with this one's points; it stays with that one when this one has no line.
        BalanceLineChart* dailyLine = nullptr;
    };
    /// What a drill-down of the store's tag shows: a new one is due when it changes.
    struct Basis {
        QString tagID;
        std::optional<TagsReportDTO> report;
        std::optional<EventGroupsPageDTO> eventGroups;
        QList<GroupUserDTO> members;
        QString rangeFrom;
        QString rangeTo;
        QList<TagDTO> tags; ///< for the tag's icon
        bool operator==(const Basis&) const = default;

        /// None while the store has no tag chosen.
        static std::optional<Basis> ofStore(
            const ChartsStore& store, const QList<GroupUserDTO>& members, const QList<TagDTO>& tags);
    };
    struct Actions {
        std::function<void()> close;
        std::function<void(const QString& id, const QString& day)> openEvent;
        std::function<void(const QString& tagID, const QString& tagName)> exportPDF;
        std::function<void(const QString& tagID)> openFullView;
    };
    TagDrilldown(Inputs inputs, Actions actions, QWidget* parent = nullptr);

    /// Actions that go through the window's navigator (open an event, export the
    /// tag, open its insights), with the host's own way to close the drill-down.
    static Actions navigatorActions(Navigator* navigator, std::function<void()> close);

    /// The drill-down of the store's chosen tag over the store's range. In
    /// place of `previous`, its top events list goes on where that one's was,
    /// and its daily line is that one's, taken over and shown anew.
    static TagDrilldown* ofStore(const ChartsStore& store, QList<GroupUserDTO> members, const Session* session,
        FeedSession* feedSession, Actions actions, TagDrilldown* previous, QWidget* parent);

    /// The top events list, when the report has top events.
    TopEventsList* topEvents() const { return m_topEvents; }
    /// The daily line, when the report has events.
    BalanceLineChart* dailyLine() const { return m_dailyLine; }

    static QString dailyTitle(const std::optional<TagsReportDTO>& report);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Takes the daily line out of this drill-down's card, for its successor.
    BalanceLineChart* takeDailyLine();

    TopEventsList* m_topEvents = nullptr;
    BalanceLineChart* m_dailyLine = nullptr;
};

} // namespace pennafor
