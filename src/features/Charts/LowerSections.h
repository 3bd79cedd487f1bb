#pragma once

#include "core/charts/ChartsStore.h"
#include "core/models/GroupDTO.h"
#include "features/Charts/ChartsCommandBar.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QScrollArea;
class QVBoxLayout;

namespace pennafor {

class AmountButton;
class BarChart;
class ChartCard;
class EventsSection;
class HBarRow;
class HeatmapCalendar;
class StatTile;
class SymbolView;
class TokenLabel;
struct ShellEnvironment;

/// The period's income: savings rate, average, sources and months.
class IncomeSection : public QWidget {
    Q_OBJECT
public:
    IncomeSection(const IncomeReportDTO& income, bool busy, QWidget* parent = nullptr);
    /// Shows another report in the parts shown; false, leaving the section
    /// as it is, when it calls for other parts (the placard for none, another
    /// number of sources, the months' chart coming or going).
    bool take(const IncomeReportDTO& income);

private:
    struct Shape {
        bool placard = false;
        qsizetype sources = 0;
        bool months = false;
        bool operator==(const Shape&) const = default;
    };
    static Shape shapeOf(const IncomeReportDTO& income);

    Shape m_shape;
    StatTile* m_rate = nullptr;
    StatTile* m_average = nullptr;
    QList<HBarRow*> m_sources;
    BarChart* m_months = nullptr;
};

/// The split between members with the even-split verdict and their tags.
class PartnersSection : public QWidget {
    Q_OBJECT
public:
    using TagIcon = std::function<std::optional<QString>(const QString& tagID)>;
    PartnersSection(const PartnersReportDTO& report, bool busy, const QStringList& memberIDs, TagIcon tagIcon = {},
        QWidget* parent = nullptr);
    static QString title(ReportMeasure measure);
    /// The verdict sentence, empty for fewer than two partners.
    static QString verdictText(const PartnersReportDTO& report);
    /// Shows another report in the parts shown; false, leaving the section as
    /// it is, when it has another number of partners, a verdict coming or
    /// going, or another number of tags under a partner.
    bool take(const PartnersReportDTO& report, const QStringList& memberIDs);

private:
    struct Shape {
        qsizetype partners = 0;
        bool verdict = false;
        QList<qsizetype> tagsByPartner;
        bool operator==(const Shape&) const = default;
    };
    static Shape shapeOf(const PartnersReportDTO& report);

    TagIcon m_tagIcon;
    Shape m_shape;
    ChartCard* m_card = nullptr;
    BarChart* m_chart = nullptr;
    SymbolView* m_verdictMark = nullptr;
    TokenLabel* m_verdict = nullptr;
    /// Per partner with tags: the column's heading and its rows.
    QList<TokenLabel*> m_columnTitles;
    QList<QList<HBarRow*>> m_tagRows;
};

/// The calendar heat map, weekday averages and the period's day figures.
class PatternsSection : public QWidget {
    Q_OBJECT
public:
    PatternsSection(const PatternsReportDTO& patterns, bool busy, QWidget* parent = nullptr);
    HeatmapCalendar* heatmap() const { return m_heat; }
    /// Shows another report in the parts shown, the heat map going on with
    /// its hovered day and its scroll; false, leaving the section as it is,
    /// when it has another number of weekdays or other day figures.
    bool take(const PatternsReportDTO& patterns);

private:
    struct Shape {
        qsizetype weekdays = 0;
        bool busiest = false;
        bool quietest = false;
        bool biggestDay = false;
        bool operator==(const Shape&) const = default;
    };
    static Shape shapeOf(const PatternsReportDTO& patterns);
    /// The scroller follows the map: its height, its least width and its name.
    void fitScroller();

    Shape m_shape;
    ChartCard* m_calendar = nullptr;
    HeatmapCalendar* m_heat = nullptr;
    QScrollArea* m_scroller = nullptr;
    QList<HBarRow*> m_weekdays;
    QList<StatTile*> m_figures;
};

/// Totals per currency.
class CurrenciesSection : public QWidget {
    Q_OBJECT
public:
    CurrenciesSection(const CurrencyTotalsReportDTO& report, bool busy, QWidget* parent = nullptr);
    /// Shows other totals in the lines shown; false, leaving the section as it
    /// is, for another number of currencies.
    bool take(const CurrencyTotalsReportDTO& report);

private:
    /// One currency's line.
    struct Line {
        TokenLabel* code = nullptr;
        TokenLabel* events = nullptr;
        AmountButton* income = nullptr;
        AmountButton* outgo = nullptr;
        AmountButton* net = nullptr;
        AmountButton* netBase = nullptr;
    };
    TokenLabel* m_baseHeading = nullptr;
    QList<Line> m_lines;
};

namespace LowerSections {

/// Dims the sections under `root` while their reports load, as each dims
/// itself when built busy: those of a tag drill-down while `tagLoading`, the
/// others while `busy`.
void setBusy(QWidget* root, bool busy, bool tagLoading);

/// The busy look a screen last gave its sections. Sections are built with the
/// look of the moment, so only a change of it is passed on to those kept.
class BusyLook {
public:
    void show(QWidget* root, bool busy, bool tagLoading);

private:
    std::optional<std::pair<bool, bool>> m_shown;
};

/// The canvas's row of the events section, with room beside it for the
/// income; built once, so the groups opened in it stay open across rebuilds.
QWidget* eventsRow(EventsSection* events, QWidget* parent);

/// Row 6 of the canvas: the split between partners when the store holds
/// their report and there are two of them or two members, else the invite
/// card for a group of one; none otherwise.
QWidget* partnersRow(
    const ChartsStore& store, const QList<GroupUserDTO>& members, const ShellEnvironment& env, QWidget* parent);
/// Shows in `shown`, a row partnersRow() made, what it would make now; false,
/// leaving it as it is, where it would make another kind of row or another
/// shape of split.
bool takePartnersRow(QWidget* shown, const ChartsStore& store, const QList<GroupUserDTO>& members);

} // namespace LowerSections

} // namespace pennafor
