#pragma once

#include "core/models/reports/EventGroupsDTO.h"
#include "core/models/reports/FlowReportDTO.h"
#include "core/models/reports/IncomeReportDTO.h"
#include "core/models/reports/OverviewReportDTO.h"
#include "core/models/reports/PartnersReportDTO.h"
#include "core/models/reports/PatternsReportDTO.h"
#include "core/models/reports/TagsReportDTO.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// The figures the chart sections draw, worked out from the report records
// without any widget, so that they are testable as tables.
namespace pennafor::ChartMath {

/// Colour roles, resolved to palette tokens when painted.
enum class Tone { None, Positive, Negative, Muted };

/// A series slot 0..7 (a tag's colour), or -1 for the summary colour.
constexpr int kOtherSlot = -1;
int seriesSlot(const QString& id);

/// "%.0f%%" from 10 up, "%.1f%%" below.
QString percentText(double percent);

/// The tone of an amount of a report: spending is always negative and income
/// always positive, zero included; a balance takes its sign.
Tone measureTone(ReportMeasure measure, double amount);

// ---- StatTile delta

struct Delta {
    QString text; ///< "%+.0f%%"
    bool arrow = false;
    bool up = false;
    Tone tone = Tone::Muted;
};
Delta delta(double percent, bool goodIsUp);
/// Width of an HBarRow's fill: at least a 2-pt stub, never divided by zero.
double barWidth(double trackWidth, double value, double maxValue);

// ---- Heat map

struct HeatCell {
    QString id;
    int week = 0;
    int weekday = 0; ///< 0 Monday .. 6 Sunday
    int intensity = 0; ///< clamped to 0..4
    double amount = 0;
    bool operator==(const HeatCell&) const = default;
};
struct MonthMark {
    int week = 0;
    QString label;
    bool operator==(const MonthMark&) const = default;
};
QList<HeatCell> heatCells(const QList<CalendarHeatmapDay>& days);
QList<MonthMark> monthMarks(const QList<CalendarHeatmapDay>& days, const QLocale& locale = QLocale());
/// The amount the hover read-out shows: spending negative, income positive, balance as given.
double heatHoverAmount(double amount, ReportMeasure measure);

// ---- Pulse

std::optional<double> spentChange(const OverviewReportDTO& overview); ///< rule S
std::optional<double> receivedChange(const std::optional<IncomeReportDTO>& income); ///< rule R
std::optional<double> balanceChange(
    const OverviewReportDTO& overview, const std::optional<IncomeReportDTO>& income); ///< rule B
struct DailyAverage {
    double amount = 0;
    Tone tone = Tone::None;
};
std::optional<DailyAverage> dailyAverage(const std::optional<PatternsReportDTO>& patterns); ///< rule D
std::optional<QList<double>> dailySpark(const std::optional<PatternsReportDTO>& patterns);
std::optional<QList<double>> incomeSpark(
    const std::optional<PatternsReportDTO>& patterns, const std::optional<IncomeReportDTO>& income);

// ---- Categories

struct CategoryRow {
    QString id;
    std::optional<QString> tagID;
    QString name;
    double amount = 0;
    double percentage = 0;
    int slot = kOtherSlot;
};
QList<CategoryRow> categoryRows(const OverviewReportDTO& overview);
double categoryMaxAmount(const QList<CategoryRow>& rows);

// ---- Months

struct MonthsInsight {
    qint64 months = 0;
    qint64 pct = 0;
};
std::optional<MonthsInsight> monthsInsight(const std::optional<FlowReportDTO>& flow);

// ---- Tag drill-down

struct EventShare {
    QString id;
    QString label;
    double base = 0;
    double percent = 0;
    int slot = kOtherSlot;
};
QList<EventShare> eventShares(const std::optional<EventGroupsPageDTO>& groups);
struct SpendPoint {
    QDate day;
    double amount = 0;
};
std::pair<QDate, QDate> daySpan(
    const QString& rangeFrom, const QString& rangeTo, const std::optional<TagsReportDTO>& report);
QList<SpendPoint> currentSeries(const std::optional<TagsReportDTO>& report);
QList<SpendPoint> shiftedPrevious(const std::optional<TagsReportDTO>& report, std::pair<QDate, QDate> span);

// ---- Partners

struct PartnerVerdict {
    bool even = false;
    qsizetype leader = -1; ///< index into `partners`
};
/// Only for two partners or more.
std::optional<PartnerVerdict> partnerVerdict(const PartnersReportDTO& report);

/// A figure made whole for display: "—" when it is not finite or out of range.
QString wholeNumber(double value);

} // namespace pennafor::ChartMath
