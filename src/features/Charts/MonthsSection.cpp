/*
 * Draws a report's spending per month as a card with a bar chart, an optional insight line and a
 * hint. The constructor decides once which widgets exist, and take() later only refills them,
 * refusing a report that would need a different set. Null m_chart and m_insightMonths therefore
 * record what was left out at construction.
 */
#include "features/Charts/MonthsSection.h"

#include "core/Format.h"
#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsText.h"
#include "design/charts/ChartCard.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Charts/BarChart.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

// One group with one bar per month, in the report's order, so a bar's index is also its month's
// index. The bar takes the size of the outgo without its sign: -420 and 420 both draw 420.
QList<BarChart::Group> monthGroups(const FlowReportDTO& flow)
{
    QList<BarChart::Group> groups;
    for (const auto& month : flow.monthOverMonth) {
        const ThemeColor color = month.isCurrent ? Theme::accent() : Theme::seriesOther();
        groups.append({ Format::monthAbbrev(month.label),
            { { std::abs(month.outgo), color, month.isCurrent ? 1.0 : 0.55, {} } } });
    }
    return groups;
}

bool shows(const std::optional<FlowReportDTO>& flow)
{
    return flow && !flow->monthOverMonth.isEmpty();
}

QString monthsText(const ChartMath::MonthsInsight& insight)
{
    return chartsTr("Highest in %1 months").arg(insight.months);
}

QString riseText(const ChartMath::MonthsInsight& insight)
{
    return chartsTr("↑%1%").arg(insight.pct);
}

} // namespace

MonthsSection::MonthsSection(const std::optional<FlowReportDTO>& flow, bool busy, Zoom zoom, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Leaves the member pointers null, which take() reads as a section without a card.
    if (!shows(flow)) {
        setVisible(false);
        return;
    }
    auto* card = new ChartCard(chartsTr("Month over month"), this);
    card->setBusy(busy);
    m_chart = new BarChart(monthGroups(*flow), BarChart::Orientation::Vertical, card);
    m_chart->setFixedHeight(190);
    m_chart->setAxisTitles(chartsTr("Month"), { chartsTr("Spent") });
    // Counted when clicked: the months shown may have changed since.
    connect(m_chart, &BarChart::groupClicked, this, [this, zoom](int index) {
        if (zoom)
            zoom(index, int(m_chart->groups().size()));
    });
    card->content()->addWidget(m_chart);
    // Both insight labels are made together or not at all, so take() tests just one of them.
    if (const auto insight = ChartMath::monthsInsight(flow)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        m_insightMonths
            = new TokenLabel(monthsText(*insight), Theme::tertiaryLabel(), Typography::systemFont(10.5), card);
        line->addWidget(m_insightMonths);
        m_insightRise = new TokenLabel(
            riseText(*insight), Theme::amountNegative(), Typography::systemFont(10.5, QFont::DemiBold), card);
        line->addWidget(m_insightRise);
        line->addStretch(1);
        card->content()->addLayout(line);
    }
    card->content()->addWidget(new TokenLabel(chartsTr("Click a month to zoom the period to it."),
        Theme::quaternaryLabel(), Typography::systemFont(9.5), card));
    outer->addWidget(card);
}

bool MonthsSection::take(const std::optional<FlowReportDTO>& flow)
{
    const auto insight = shows(flow) ? ChartMath::monthsInsight(flow) : std::nullopt;
    // Compared before anything is changed, so false leaves the section untouched. A chart built
    // without an insight line, given a report that has one, compares true with false and is
    // refused.
    if (shows(flow) != (m_chart != nullptr) || insight.has_value() != (m_insightMonths != nullptr))
        return false;
    if (!m_chart)
        return true;
    // A chart here means shows(flow) held above, so flow has a value.
    m_chart->setGroups(monthGroups(*flow));
    if (insight) {
        m_insightMonths->setText(monthsText(*insight));
        m_insightRise->setText(riseText(*insight));
    }
    return true;
}

} // namespace pennafor
