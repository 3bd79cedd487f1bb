#include "features/Charts/BalanceLineChart.h"

#include "design/Theme.h"
#include "design/Typography.h"
#include "design/charts/Sparkline.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

#include <algorithm>

namespace pennafor {

namespace {
qreal msOf(QDate day)
{
    return qreal(day.startOfDay().toMSecsSinceEpoch());
}
constexpr qsizetype kTicks = 6;
} // namespace

BalanceLineChart::BalanceLineChart(QList<Point> points, Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    for (const auto& p : points)
        m_raw.append({ msOf(p.day), p.value });
    for (const auto& p : std::as_const(m_options.previous))
        m_previousRaw.append({ msOf(p.day), p.value });
    setUpView();
}

BalanceLineChart::BalanceLineChart(const QList<LabelledPoint>& points, ThemeColor color, QWidget* parent)
    : QWidget(parent)
    , m_options { std::move(color), true, {}, std::nullopt }
    , m_byLabel(true)
{
    // A label is a place of its own; a label met again is the same place.
    for (const auto& p : points) {
        qsizetype place = m_labels.indexOf(p.label);
        if (place < 0) {
            place = m_labels.size();
            m_labels.append(p.label);
        }
        m_raw.append({ qreal(place), p.value });
    }
    setUpView();
}

void BalanceLineChart::setUpView()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    // It acts on no key.
    m_view->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_view);
    build();
}

void BalanceLineChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        build(); // colours are resolved for the appearance being drawn
}

QAbstractAxis* BalanceLineChart::makeXAxis() const
{
    if (!m_byLabel) {
        auto* dateAxis = new QDateTimeAxis;
        dateAxis->setFormat(QStringLiteral("MM-dd"));
        dateAxis->setTickCount(kTicks);
        if (m_options.span)
            dateAxis->setRange(m_options.span->first.startOfDay(), m_options.span->second.startOfDay());
        else if (!m_raw.isEmpty())
            dateAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(m_raw.first().x())),
                QDateTime::fromMSecsSinceEpoch(qint64(m_raw.last().x())));
        return dateAxis;
    }
    // Grid lines at the labelled places; the labels themselves are drawn as
    // plain text by placeLabels(), since the axis would read them as markup.
    auto* labelAxis = new QCategoryAxis;
    labelAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    labelAxis->setLabelsVisible(false);
    labelAxis->setStartValue(-0.5);
    for (const qsizetype place : labelledPlaces())
        labelAxis->append(QString::number(place), qreal(place));
    labelAxis->setRange(-0.5, qreal(std::max<qsizetype>(0, m_labels.size() - 1)) + 0.5);
    return labelAxis;
}

QList<qsizetype> BalanceLineChart::labelledPlaces() const
{
    // About six, evenly spread from the first.
    const qsizetype last = m_labels.size() - 1;
    const qsizetype step = std::max<qsizetype>(1, (last + kTicks - 2) / (kTicks - 1));
    QList<qsizetype> places;
    for (qsizetype place = 0; place <= last; place += step)
        places.append(place);
    return places;
}

void BalanceLineChart::placeLabels()
{
    QChart* chart = m_view->chart();
    if (!chart || m_placeLabels.isEmpty())
        return;
    const QFontMetricsF metrics(m_placeLabels.first()->font());
    const qreal unit = chart->mapToPosition({ 1, 0 }).x() - chart->mapToPosition({ 0, 0 }).x();
    const auto places = labelledPlaces();
    const qreal gap = places.size() > 1 ? unit * qreal(places[1] - places[0]) : chart->plotArea().width();
    // Every label whole: in a narrow chart only every second (third…) one shows.
    qreal widest = 0;
    for (const qsizetype place : places)
        widest = std::max(widest, metrics.horizontalAdvance(m_labels[place]));
    qsizetype stride = 1;
    while (stride < places.size() && gap * qreal(stride) - 6 < widest)
        ++stride;
    const qreal room = stride < places.size() ? gap * qreal(stride) - 6 : chart->size().width();
    const qreal top = chart->plotArea().bottom() + 3;
    // Centred under its place, yet kept inside the chart at either end.
    QList<qsizetype> shown;
    for (qsizetype i = 0; i < places.size() && i < m_placeLabels.size(); ++i) {
        auto* item = m_placeLabels[i];
        item->setText(metrics.elidedText(m_labels[places[i]], Qt::ElideRight, std::max<qreal>(room, 0)));
        const qreal width = item->boundingRect().width();
        const qreal x = chart->mapToPosition({ qreal(places[i]), 0 }).x() - width / 2;
        item->setPos(std::clamp(x, 0.0, std::max(0.0, chart->size().width() - width)), top);
        item->setVisible(false);
        if (i % stride == 0 || i == places.size() - 1)
            shown.append(i);
    }
    // Both ends are named. Kept inside the chart, the first and the last label
    // move towards their neighbours; a label between them shows only clear of
    // both its shown neighbours.
    const auto left = [this](qsizetype i) { return m_placeLabels[i]->pos().x(); };
    const auto right
        = [this](qsizetype i) { return m_placeLabels[i]->pos().x() + m_placeLabels[i]->boundingRect().width(); };
    constexpr qreal kApart = 6;
    QList<qsizetype> kept;
    if (!shown.isEmpty())
        kept.append(shown.first());
    const bool lastFits = shown.size() >= 2 && left(shown.last()) >= right(shown.first()) + kApart;
    for (qsizetype k = 1; k + 1 < shown.size(); ++k) {
        const qsizetype i = shown[k];
        if (left(i) >= right(kept.last()) + kApart && (!lastFits || right(i) + kApart <= left(shown.last())))
            kept.append(i);
    }
    if (lastFits)
        kept.append(shown.last());
    for (const qsizetype i : kept)
        m_placeLabels[i]->setVisible(true);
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

    const auto smooth = monotoneCurve(m_raw, 4);
    m_sampled = smooth.size();
    auto* line = new QLineSeries;
    line->append(smooth);
    line->setPen(QPen(color, 1.8));

    QAbstractAxis* xAxis = makeXAxis();
    xAxis->setLabelsFont(Typography::systemFont(9));
    xAxis->setLabelsColor(text);
    xAxis->setGridLineColor(grid);
    xAxis->setLinePenColor(grid);
    auto* valueAxis = new QValueAxis;
    valueAxis->setLabelsFont(Typography::systemFont(9));
    valueAxis->setLabelsColor(text);
    valueAxis->setGridLineColor(grid);
    valueAxis->setLinePenColor(grid);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(valueAxis, Qt::AlignLeft);

    double lo = 0;
    double hi = 1;
    for (const auto& p : smooth) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
    }
    if (!m_previousRaw.isEmpty()) {
        auto* previous = new QLineSeries;
        for (const auto& p : std::as_const(m_previousRaw)) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
        previous->append(m_previousRaw);
        QPen dashed(Theme::quaternaryLabel().resolve(this), 1);
        dashed.setDashPattern({ 3, 3 });
        previous->setPen(dashed);
        chart->addSeries(previous);
        previous->attachAxis(xAxis);
        previous->attachAxis(valueAxis);
    }
    if (m_options.area && !smooth.isEmpty()) {
        // An area series does not own its bounding lines: the chart does.
        auto* zero = new QLineSeries(chart);
        zero->append(smooth.first().x(), 0);
        zero->append(smooth.last().x(), 0);
        auto* upper = new QLineSeries(chart);
        upper->append(smooth);
        auto* area = new QAreaSeries(upper, zero);
        QColor fill = color;
        fill.setAlphaF(0.1);
        area->setBrush(fill);
        area->setPen(Qt::NoPen);
        chart->addSeries(area);
        area->attachAxis(xAxis);
        area->attachAxis(valueAxis);
    }
    chart->addSeries(line);
    line->attachAxis(xAxis);
    line->attachAxis(valueAxis);
    valueAxis->setRange(lo, hi);
    valueAxis->applyNiceNumbers();
    // Whole numbers, unless the ticks are closer than one apart: then as many
    // decimals as tell them apart (a small or empty range: 0, 0.2, 0.4…).
    const double step = (valueAxis->max() - valueAxis->min()) / std::max(1, valueAxis->tickCount() - 1);
    const int decimals = step > 0 && step < 1 ? std::min(4, int(std::ceil(-std::log10(step) - 1e-9))) : 0;
    valueAxis->setLabelFormat(QStringLiteral("%.") + QString::number(decimals) + QStringLiteral("f"));

    m_placeLabels.clear();
    if (m_byLabel) {
        const QFont font = Typography::systemFont(9);
        for (qsizetype i = 0; i < labelledPlaces().size(); ++i) {
            auto* item = new QGraphicsSimpleTextItem(chart);
            item->setFont(font);
            item->setBrush(text);
            m_placeLabels.append(item);
        }
        chart->setMargins(QMargins(0, 0, 0, int(QFontMetricsF(font).height()) + 4));
        connect(chart, &QChart::plotAreaChanged, this, &BalanceLineChart::placeLabels);
    }

    QChart* old = m_view->chart();
    m_view->setChart(chart);
    if (old)
        old->deleteLater();
    placeLabels();
    m_view->setBackgroundBrush(Qt::transparent);
    m_view->setStyleSheet({});
}

} // namespace pennafor
