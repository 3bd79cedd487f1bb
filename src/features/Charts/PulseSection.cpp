/*
 * Sums up the period in a row of stat tiles. tiles() turns the overview, income and patterns
 * reports into tile data, and both the constructor and take() go through it, so widgets and data
 * stay in the same order. take() refills the widgets made at construction and refuses data of
 * another length. A veil over the row shows the busy state.
 */
#include "features/Charts/PulseSection.h"

#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsText.h"
#include "design/charts/ChartTone.h"
#include "design/layout/AdaptiveBoxLayout.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/FadeVeil.h"
#include "design/theme/Theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace pennafor {

// Gives no tiles without an overview, otherwise four, plus a fifth when the patterns yield a daily
// average.
QList<StatTile::Data> PulseSection::tiles(const std::optional<OverviewReportDTO>& overview,
    const std::optional<IncomeReportDTO>& income, const std::optional<PatternsReportDTO>& patterns)
{
    QList<StatTile::Data> out;
    if (!overview)
        return out;
    using namespace ChartMath;
    const QString currency = overview->baseCurrencyCode;
    const auto daily = dailySpark(patterns);
    const ReportMeasure patternsMeasure = patterns ? patterns->measure : ReportMeasure::Outgo;

    // The outgo is negated for display: 250 spent shows as -250. goodIsUp is turned off below
    // because a rise in spending is no gain.
    StatTile::Data spent { chartsTr("Spent"), -overview->outgo, currency, {}, Theme::amountNegative() };
    spent.deltaPercent = spentChange(*overview);
    spent.goodIsUp = false;
    if (spent.deltaPercent)
        spent.caption = chartsTr("vs last period");
    // The daily series follows the measure of the patterns report, so it fits the spent tile only
    // for outgo and the balance tile only for balance.
    if (patterns && patternsMeasure == ReportMeasure::Outgo)
        spent.spark = daily;
    out.append(spent);

    StatTile::Data received { chartsTr("Received"), overview->income, currency, {}, Theme::amountPositive() };
    received.deltaPercent = receivedChange(income);
    if (received.deltaPercent)
        received.caption = chartsTr("vs last period");
    received.spark = incomeSpark(patterns, income);
    out.append(received);

    StatTile::Data balance { chartsTr("Balance"), overview->balance, currency, {}, signTone(overview->balance) };
    balance.deltaPercent = balanceChange(*overview, income);
    if (patterns && patternsMeasure == ReportMeasure::Balance)
        balance.spark = daily;
    out.append(balance);

    StatTile::Data events { chartsTr("Events") };
    events.valueText = QString::number(overview->eventCount);
    out.append(events);

    // Kept last, so the tiles before it hold the same index with or without it.
    if (const auto average = dailyAverage(patterns)) {
        StatTile::Data tile { chartsTr("Daily average"), average->amount, currency };
        if (average->tone != Tone::None)
            tile.tone = toneColor(average->tone);
        out.append(tile);
    }
    return out;
}

PulseSection::PulseSection(const std::optional<OverviewReportDTO>& overview,
    const std::optional<IncomeReportDTO>& income, const std::optional<PatternsReportDTO>& patterns, bool busy,
    QWidget* parent)
    : QWidget(parent)
{
    auto* row = new AdaptiveBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const auto& data : tiles(overview, income, patterns)) {
        m_tiles.append(new StatTile(data, this));
        row->addWidget(m_tiles.last(), 1, Qt::AlignTop);
    }
    setVisible(overview.has_value());
    // The tiles stand on the window's backdrop: busy, the row fades into it.
    m_veil = new FadeVeil(this, Theme::windowBackground());
    // setBusy() sets the veil's opacity, so the veil has to exist by now.
    setBusy(busy);
}

bool PulseSection::take(const std::optional<OverviewReportDTO>& overview, const std::optional<IncomeReportDTO>& income,
    const std::optional<PatternsReportDTO>& patterns)
{
    QList<StatTile::Data> data = tiles(overview, income, patterns);
    // None while there is no overview: the section stays hidden.
    if (data.size() != m_tiles.size())
        return false;
    // Equal length means equal meaning per index, as the average is the only tile that comes and
    // goes on its own.
    for (qsizetype i = 0; i < data.size(); ++i)
        m_tiles[i]->setData(std::move(data[i]));
    return true;
}

void PulseSection::setBusy(bool busy)
{
    m_veil->setOpacity(busy ? DisabledLook::kOpacity : 1.0);
}

} // namespace pennafor
