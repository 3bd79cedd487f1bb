/*
 * Shows a cash flow report as two cards side by side: weekly income against outgo as bars, and the
 * running balance as a line with the net result above it. The constructor builds the cards only
 * when there is a report. Later reports go through take(), which updates the same widgets in
 * place, so charts and labels outlive a change of data. The same helpers turn a report into
 * groups, points, colour and wording on both paths, which keeps a first build and an update alike.
 */
#include "features/Charts/CashflowSection.h"

#include "core/charts/ChartsText.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/kit/AmountButton.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Charts/BalanceLineChart.h"
#include "features/Charts/BarChart.h"

#include <QCoreApplication>
#include <QHBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

QList<BarChart::Group> weeklyGroups(const FlowReportDTO& flow)
{
    QList<BarChart::Group> groups;
    for (const auto& week : flow.weeklyBars)
        groups.append({ week.label,
            { { week.income, Theme::amountPositive(), 0.85, {} },
                { std::abs(week.outgo), Theme::amountNegative(), 0.85, {} } } });
    return groups;
}

QList<BalanceLineChart::LabelledPoint> cumulativePoints(const FlowReportDTO& flow)
{
    QList<BalanceLineChart::LabelledPoint> points;
    for (const auto& point : flow.cumulativeBalance)
        points.append({ point.label, point.balance });
    return points;
}

/// The net result's colour, the line's too.
ThemeColor netTone(const FlowReportDTO& flow)
{
    // A net of exactly zero counts as positive, here and in netWord(), so the colour and the word
    // agree.
    return flow.net >= 0 ? Theme::amountPositive() : Theme::amountNegative();
}

QString netWord(const FlowReportDTO& flow)
{
    return flow.net >= 0 ? chartsTr("Positive balance") : chartsTr("Negative balance");
}

} // namespace

CashflowSection::CashflowSection(const std::optional<FlowReportDTO>& flow, bool busy, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // Without a report no card is made, and take() tells this state by m_weekly being null.
    if (!flow) {
        setVisible(false);
        return;
    }
    auto* weekly = new ChartCard(chartsTr("Weekly in vs out"), this);
    // The busy state is set on the cards here only; take() leaves it as it is.
    weekly->setBusy(busy);
    m_weekly = new BarChart(weeklyGroups(*flow), BarChart::Orientation::Vertical, weekly);
    m_weekly->setObjectName(QStringLiteral("weeklyBars"));
    // Together they fill 0.72 of the band, leaving 0.14 free on each side.
    m_weekly->setBarRatio(0.36); // in and out side by side, each 0.36 of its week's band
    m_weekly->setAxisTitles(chartsTr("Week"), { chartsTr("In"), chartsTr("Out") });
    m_weekly->setFixedHeight(210);
    weekly->content()->addWidget(m_weekly);
    row->addWidget(weekly, 1);

    auto* cumulative = new ChartCard(chartsTr("Cumulative balance"), this);
    cumulative->setBusy(busy);
    const ThemeColor tone = netTone(*flow);
    cumulative->actions()->setSpacing(4);
    m_netWord = new TokenLabel(netWord(*flow), Theme::tertiaryLabel(), Typography::systemFont(10), cumulative);
    cumulative->actions()->addWidget(m_netWord);
    m_net = new AmountButton(flow->net,
        { flow->baseCurrencyCode, Typography::systemFont(11, QFont::DemiBold), tone, false, {}, 1, netWord(*flow) },
        cumulative);
    cumulative->actions()->addWidget(m_net);
    m_line = new BalanceLineChart(cumulativePoints(*flow), tone, cumulative);
    m_line->setAxisTitles(chartsTr("Day"), chartsTr("Balance"));
    m_line->setFixedHeight(210);
    cumulative->content()->addWidget(m_line);
    row->addWidget(cumulative, 1);
}

bool CashflowSection::take(const std::optional<FlowReportDTO>& flow)
{
    // m_weekly stands for all the widgets, which are created together. A report arriving where no
    // cards were built, or missing where they were, can't be shown in place: false is returned and
    // nothing has changed. With neither cards nor report there is nothing to do, and the result is
    // true.
    if (flow.has_value() != (m_weekly != nullptr))
        return false;
    if (flow)
        showFlow(*flow);
    return true;
}

void CashflowSection::showFlow(const FlowReportDTO& flow)
{
    m_weekly->setGroups(weeklyGroups(flow));
    const ThemeColor tone = netTone(flow);
    m_netWord->setText(netWord(flow));
    m_net->setLabel(netWord(flow));
    // The currency is compared too, since equal amounts in two currencies still need new text.
    if (m_net->amount() != flow.net || m_net->options().currency != flow.baseCurrencyCode)
        m_net->setAmount(flow.net, flow.baseCurrencyCode);
    if (!tone.looksLike(m_net->options().tone))
        m_net->setTone(tone);
    // The line is placed by label, so it takes the overload for labelled points, with the same
    // tone as the net amount.
    m_line->setPoints(cumulativePoints(flow), tone);
}

} // namespace pennafor
