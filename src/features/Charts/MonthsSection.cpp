#include "features/Charts/MonthsSection.h"

#include "core/Format.h"
#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsText.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "design/charts/ChartCard.h"
#include "features/Charts/BarChart.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace { } // namespace

MonthsSection::MonthsSection(const std::optional<FlowReportDTO>& flow, bool busy, Zoom zoom, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (!flow || flow->monthOverMonth.isEmpty()) {
        setVisible(false);
        return;
    }
    auto* card = new ChartCard(chartsTr("Month over month"), this);
    card->setBusy(busy);
    QList<BarChart::Group> groups;
    for (const auto& month : flow->monthOverMonth) {
        const ThemeColor color = month.isCurrent ? Theme::accent() : Theme::seriesOther();
        groups.append({ Format::monthAbbrev(month.label),
            { { std::abs(month.outgo), color, month.isCurrent ? 1.0 : 0.55, {} } } });
    }
    m_chart = new BarChart(groups, BarChart::Orientation::Vertical, card);
    m_chart->setFixedHeight(190);
    m_chart->setAxisTitles(chartsTr("Month"), { chartsTr("Spent") });
    m_chart->setCursor(Qt::PointingHandCursor);
    const int count = int(groups.size());
    connect(m_chart, &BarChart::groupClicked, this, [zoom, count](int index) {
        if (zoom)
            zoom(index, count);
    });
    card->content()->addWidget(m_chart);
    if (const auto insight = ChartMath::monthsInsight(flow)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(new TokenLabel(chartsTr("Highest in %1 months").arg(insight->months), Theme::tertiaryLabel(),
            Typography::systemFont(10.5), card));
        line->addWidget(new TokenLabel(chartsTr("↑%1%").arg(insight->pct), Theme::amountNegative(),
            Typography::systemFont(10.5, QFont::DemiBold), card));
        line->addStretch(1);
        card->content()->addLayout(line);
    }
    card->content()->addWidget(new TokenLabel(chartsTr("Click a month to zoom the period to it."),
        Theme::quaternaryLabel(), Typography::systemFont(9.5), card));
    outer->addWidget(card);
}

} // namespace pennafor
