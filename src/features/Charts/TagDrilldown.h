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
class ChartCard;
class ColorDot;
class DonutView;
class HBarRow;
class Navigator;
class StatTile;
class TokenLabel;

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
    /// Shows the store's report of the same tag in place: the top events list
    /// stays as the user left it. False, leaving the drill-down as it is, where
    /// the report calls for another shape: its report coming, another tag or
    /// icon, no events, another number of partners, other events in the donut,
    /// or another kind or number of top events.
    bool takeFromStore(const ChartsStore& store, QList<GroupUserDTO> members);

    /// The top events list, when the report has top events.
    TopEventsList* topEvents() const { return m_topEvents; }
    /// The daily line, when the report has events.
    BalanceLineChart* dailyLine() const { return m_dailyLine; }

    static QString dailyTitle(const std::optional<TagsReportDTO>& report);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Top { None, Events, Transactions };
    struct Shape {
        std::optional<QString> tagID; ///< none while the report loads
        std::optional<QString> iconID;
        bool noEvents = false;
        qsizetype partners = 0; ///< the rows of "By partner"; 0 without the card
        QStringList shares; ///< the events of the donut, in order
        Top top = Top::None;
        qsizetype transactions = 0;
        bool operator==(const Shape&) const = default;
    };
    static Shape shapeOf(const Inputs& in);
    /// The daily line's points and look.
    void showDailyLine(const Inputs& in);
    /// The top transactions' rows for `items`.
    void listTransactions(const QList<TopTransactionItem>& items, const QString& currency);
    /// Takes the daily line out of this drill-down's card, for its successor.
    BalanceLineChart* takeDailyLine();

    /// One share beside the donut.
    struct LegendLine {
        QWidget* row = nullptr;
        ColorDot* swatch = nullptr;
        TokenLabel* name = nullptr;
        TokenLabel* percent = nullptr;
    };

    Actions m_actions;
    Shape m_shape;
    QString m_tagName;
    TokenLabel* m_title = nullptr;
    QList<StatTile*> m_tiles;
    ChartCard* m_daily = nullptr;
    QList<HBarRow*> m_partners;
    DonutView* m_donut = nullptr;
    QList<LegendLine> m_legend;
    QWidget* m_transactions = nullptr;
    QList<TopTransactionItem> m_listed;
    const Session* m_session = nullptr;
    TopEventsList* m_topEvents = nullptr;
    BalanceLineChart* m_dailyLine = nullptr;
};

} // namespace pennafor
