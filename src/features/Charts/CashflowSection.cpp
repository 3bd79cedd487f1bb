#include "features/Charts/CashflowSection.h"

#include "core/charts/ChartsText.h"
#include "design/AmountButton.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "features/Charts/BalanceLineChart.h"
#include "features/Charts/BarChart.h"

#include <QCoreApplication>
#include <QHBoxLayout>

#include <cmath>

namespace pennafor {

namespace { } // namespace

CashflowSection::CashflowSection(const std::optional<FlowReportDTO>& flow, bool busy, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    if (!flow) {
        setVisible(false);
        return;
    }
    auto* weekly = new ChartCard(chartsTr("Weekly in vs out"), this);
    weekly->setBusy(busy);
    QList<BarChart::Group> groups;
    for (const auto& week : flow->weeklyBars)
        groups.append({ week.label,
            { { week.income, Theme::amountPositive(), 0.85, {} },
                { std::abs(week.outgo), Theme::amountNegative(), 0.85, {} } } });
    auto* bars = new BarChart(groups, BarChart::Orientation::Vertical, weekly);
    bars->setObjectName(QStringLiteral("weeklyBars"));
    bars->setBarRatio(0.36); // in and out side by side, each 0.36 of its week's band
    bars->setAxisTitles(chartsTr("Week"), { chartsTr("In"), chartsTr("Out") });
    bars->setFixedHeight(210);
    weekly->content()->addWidget(bars);
    row->addWidget(weekly, 1);

    auto* cumulative = new ChartCard(chartsTr("Cumulative balance"), this);
    cumulative->setBusy(busy);
    const bool positive = flow->net >= 0;
    const ThemeColor tone = positive ? Theme::amountPositive() : Theme::amountNegative();
    cumulative->actions()->setSpacing(4);
    cumulative->actions()->addWidget(
        new TokenLabel(positive ? chartsTr("Positive balance") : chartsTr("Negative balance"), Theme::tertiaryLabel(),
            Typography::systemFont(10), cumulative));
    cumulative->actions()->addWidget(new AmountButton(flow->net,
        { flow->baseCurrencyCode, Typography::systemFont(11, QFont::DemiBold), tone, false, {} }, cumulative));
    QList<BalanceLineChart::LabelledPoint> points;
    for (const auto& point : flow->cumulativeBalance)
        points.append({ point.label, point.balance });
    auto* line = new BalanceLineChart(points, tone, cumulative);
    line->setAxisTitles(chartsTr("Day"), chartsTr("Balance"));
    line->setFixedHeight(210);
    cumulative->content()->addWidget(line);
    row->addWidget(cumulative, 1);
}

} // namespace pennafor
