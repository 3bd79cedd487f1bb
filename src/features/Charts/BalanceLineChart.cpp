#include "features/Charts/BalanceLineChart.h"

#include "design/Theme.h"
#include "design/Typography.h"
#include "design/charts/Sparkline.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QEvent>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace pennafor {

namespace {
qreal msOf(QDate day)
{
    return qreal(day.startOfDay().toMSecsSinceEpoch());
}
} // namespace

BalanceLineChart::BalanceLineChart(QList<Point> points, Options options, QWidget* parent)
    : QWidget(parent)
    , m_points(std::move(points))
    , m_options(std::move(options))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_view);
    build();
}

void BalanceLineChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        build(); // colours are resolved for the appearance being drawn
}

void BalanceLineChart::build()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundVisible(false);
    const QColor color = m_options.color.resolve(this);
    const QColor text = Theme::tertiaryLabel().resolve(this);
    const QColor grid = Theme::separator().resolve(this);

    QList<QPointF> raw;
    for (const auto& p : m_points)
        raw.append({ msOf(p.day), p.value });
    const auto smooth = monotoneCurve(raw, 4);
    m_sampled = smooth.size();
    auto* line = new QLineSeries;
    line->append(smooth);
    line->setPen(QPen(color, 1.8));

    auto* dateAxis = new QDateTimeAxis;
    dateAxis->setFormat(QStringLiteral("MM-dd"));
    dateAxis->setTickCount(6);
    dateAxis->setLabelsFont(Typography::systemFont(9));
    dateAxis->setLabelsColor(text);
    dateAxis->setGridLineColor(grid);
    dateAxis->setLinePenColor(grid);
    auto* valueAxis = new QValueAxis;
    valueAxis->setLabelsFont(Typography::systemFont(9));
    valueAxis->setLabelsColor(text);
    valueAxis->setGridLineColor(grid);
    valueAxis->setLinePenColor(grid);
    valueAxis->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(dateAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);

    double lo = 0;
    double hi = 1;
    for (const auto& p : smooth) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
    }
    if (!m_options.previous.isEmpty()) {
        auto* previous = new QLineSeries;
        QList<QPointF> prev;
        for (const auto& p : m_options.previous)
            prev.append({ msOf(p.day), p.value });
        for (const auto& p : prev) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
        previous->append(prev);
        QPen dashed(Theme::quaternaryLabel().resolve(this), 1);
        dashed.setDashPattern({ 3, 3 });
        previous->setPen(dashed);
        chart->addSeries(previous);
        previous->attachAxis(dateAxis);
        previous->attachAxis(valueAxis);
    }
    if (m_options.area && !smooth.isEmpty()) {
        auto* zero = new QLineSeries;
        zero->append(smooth.first().x(), 0);
        zero->append(smooth.last().x(), 0);
        auto* upper = new QLineSeries;
        upper->append(smooth);
        auto* area = new QAreaSeries(upper, zero);
        QColor fill = color;
        fill.setAlphaF(0.1);
        area->setBrush(fill);
        area->setPen(Qt::NoPen);
        chart->addSeries(area);
        area->attachAxis(dateAxis);
        area->attachAxis(valueAxis);
    }
    chart->addSeries(line);
    line->attachAxis(dateAxis);
    line->attachAxis(valueAxis);
    if (m_options.span) {
        dateAxis->setRange(m_options.span->first.startOfDay(), m_options.span->second.startOfDay());
    } else if (!m_points.isEmpty()) {
        dateAxis->setRange(m_points.first().day.startOfDay(), m_points.last().day.startOfDay());
    }
    valueAxis->setRange(lo, hi);
    valueAxis->applyNiceNumbers();

    QChart* old = m_view->chart();
    m_view->setChart(chart);
    if (old)
        old->deleteLater();
    m_view->setBackgroundBrush(Qt::transparent);
    m_view->setStyleSheet({});
}

} // namespace pennafor
