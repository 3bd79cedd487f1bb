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

class QVBoxLayout;

namespace pennafor {

class EventsSection;
class HeatmapCalendar;
struct ShellEnvironment;

/// The period's income: savings rate, average, sources and months.
class IncomeSection : public QWidget {
    Q_OBJECT
public:
    IncomeSection(const IncomeReportDTO& income, bool busy, QWidget* parent = nullptr);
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
};

/// The calendar heat map, weekday averages and the period's day figures.
class PatternsSection : public QWidget {
    Q_OBJECT
public:
    PatternsSection(const PatternsReportDTO& patterns, bool busy, QWidget* parent = nullptr);
    HeatmapCalendar* heatmap() const { return m_heat; }

private:
    HeatmapCalendar* m_heat = nullptr;
};

/// Totals per currency.
class CurrenciesSection : public QWidget {
    Q_OBJECT
public:
    CurrenciesSection(const CurrencyTotalsReportDTO& report, bool busy, QWidget* parent = nullptr);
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

} // namespace LowerSections

} // namespace pennafor
