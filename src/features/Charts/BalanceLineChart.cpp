#include "features/Charts/BalanceLineChart.h"

#include "core/IcuSupport.h"
#include "design/charts/Sparkline.h"
#include "design/charts/ValueAxis.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QHash>
#include <QLineSeries>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {
/// The points placed by day: at each day's local midnight, in milliseconds.
/// Worked out in the system time zone as kept in memory: a day's local time
/// otherwise asks the C library, which looks at the time zone file again
/// each time (a year is hundreds of days).
QList<QPointF> placedByDay(const QList<BalanceLineChart::Point>& points)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QList<QPointF> placed;
    placed.reserve(points.size());
    for (const auto& p : points) {
        const QDateTime midnight = zone.isValid() ? QDateTime(p.day, QTime(0, 0), zone) : p.day.startOfDay();
        placed.append({ qreal(midnight.toMSecsSinceEpoch()), p.value });
    }
    return placed;
}
constexpr qsizetype kTicks = 6;
/// About how many steps the value axis takes from its lowest tick to its highest.
constexpr int kValueSteps = 4;
} // namespace

BalanceLineChart::BalanceLineChart(QList<Point> points, Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    m_raw = placedByDay(points);
    m_previousRaw = placedByDay(m_options.previous);
    setUpView();
}

BalanceLineChart::BalanceLineChart(const QList<LabelledPoint>& points, ThemeColor color, QWidget* parent)
    : QWidget(parent)
    , m_options { std::move(color), true, {}, std::nullopt }
    , m_byLabel(true)
{
    placeByLabel(points);
    setUpView();
}

void BalanceLineChart::placeByLabel(const QList<LabelledPoint>& points)
{
    m_labels.clear();
    m_raw.clear();
    m_raw.reserve(points.size());
    // A label is a place of its own; a label met again is the same place.
    QHash<QString, qsizetype> places;
    for (const auto& p : points) {
        auto place = places.constFind(p.label);
        if (place == places.cend()) {
            place = places.insert(p.label, m_labels.size());
            m_labels.append(p.label);
        }
        m_raw.append({ qreal(*place), p.value });
    }
}

void BalanceLineChart::setPoints(const QList<LabelledPoint>& points, ThemeColor color)
{
    const QStringList labelsBefore = m_labels;
    const QList<QPointF> rawBefore = m_raw;
    const bool sameColor = color.looksLike(m_options.color);
    placeByLabel(points);
    m_options.color = std::move(color);
    if (m_labels == labelsBefore && m_raw == rawBefore && sameColor)
        return;
    if (m_labels.size() != labelsBefore.size()) {
        // Grid lines at the new places, and a text item for each.
        auto* axis = static_cast<QCategoryAxis*>(m_xAxis);
        for (const QString& category : axis->categoriesLabels())
            axis->remove(category);
        for (const qsizetype place : labelledPlaces())
            axis->append(QString::number(place), qreal(place));
        matchPlaceLabels(m_view->chart());
    }
    fill();
    ChartAccessible::valuesChanged(this);
}

void BalanceLineChart::matchPlaceLabels(QChart* chart)
{
    const qsizetype wanted = labelledPlaces().size();
    while (m_placeLabels.size() > wanted)
        delete m_placeLabels.takeLast();
    const QFont font = Typography::systemFont(9);
    const QColor text = Theme::tertiaryLabel().resolve(this);
    while (m_placeLabels.size() < wanted) {
        auto* item = new QGraphicsSimpleTextItem(chart);
        item->setFont(font);
        item->setBrush(text);
        m_placeLabels.append(item);
    }
}

void BalanceLineChart::setUpView()
{
    installAccessibleFactory<BalanceLineChart, ChartAccessible>();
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
    return labelAxis;
}

std::optional<std::pair<qreal, qreal>> BalanceLineChart::xRange() const
{
    if (m_byLabel)
        return std::pair { -0.5, qreal(std::max<qsizetype>(0, m_labels.size() - 1)) + 0.5 };
    if (m_options.span)
        return std::pair { qreal(m_options.span->first.startOfDay().toMSecsSinceEpoch()),
            qreal(m_options.span->second.startOfDay().toMSecsSinceEpoch()) };
    if (!m_raw.isEmpty())
        return std::pair { m_raw.first().x(), m_raw.last().x() };
    return std::nullopt;
}

void BalanceLineChart::setXRange()
{
    const auto range = xRange();
    if (!range)
        return;
    if (m_byLabel)
        m_xAxis->setRange(range->first, range->second);
    else
        m_xAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(range->first)),
            QDateTime::fromMSecsSinceEpoch(qint64(range->second)));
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

void BalanceLineChart::setPoints(QList<Point> points, Options options)
{
    m_options = std::move(options);
    m_raw = placedByDay(points);
    m_previousRaw = placedByDay(m_options.previous);
    fill();
    ChartAccessible::valuesChanged(this);
}

void BalanceLineChart::setAxisTitles(const QString& placeTitle, const QString& valueTitle, const QString& previousTitle)
{
    m_placeTitle = placeTitle;
    m_valueTitle = valueTitle;
    m_previousTitle = previousTitle;
}

QString BalanceLineChart::reading(int index) const
{
    const bool previous = index >= m_raw.size();
    const QList<QPointF>& points = previous ? m_previousRaw : m_raw;
    const qsizetype at = previous ? index - m_raw.size() : index;
    if (index < 0 || at >= points.size())
        return {};
    const QPointF point = points[at];
    QString place;
    if (m_byLabel) {
        place = m_labels.value(qsizetype(point.x()));
    } else {
        // Back to the day it was placed at, written out as a reader says it.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(point.x()), zone).date();
        place = IcuSupport::formatSkeleton(day.startOfDay(zone), QStringLiteral("yMMMd"), QLocale(), zone);
    }
    return titled({ { m_placeTitle, place }, { previous ? m_previousTitle : m_valueTitle, number(point.y()) } });
}

QRect BalanceLineChart::readingRect(int index) const
{
    const bool previous = index >= m_raw.size();
    const QList<QPointF>& points = previous ? m_previousRaw : m_raw;
    const qsizetype at = previous ? index - m_raw.size() : index;
    QChart* chart = m_view->chart();
    QAbstractSeries* series = previous ? static_cast<QAbstractSeries*>(m_previous) : m_line;
    if (index < 0 || at >= points.size() || !chart || !series)
        return {};
    const QPointF inScene = chart->mapToScene(chart->mapToPosition(points[at], series));
    const QPoint inView = m_view->viewport()->mapTo(this, m_view->mapFromScene(inScene));
    // A small square around the point.
    return { inView - QPoint(4, 4), QSize(9, 9) };
}

void BalanceLineChart::build()
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundVisible(false);
    const QColor text = Theme::tertiaryLabel().resolve(this);
    const QColor grid = Theme::separator().resolve(this);

    m_xAxis = makeXAxis();
    // The texts stand at the ticks themselves, not between them.
    m_valueAxis = new QCategoryAxis;
    m_valueAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (QAbstractAxis* axis : { m_xAxis, static_cast<QAbstractAxis*>(m_valueAxis) }) {
        axis->setLabelsFont(Typography::systemFont(9));
        axis->setLabelsColor(text);
        axis->setGridLineColor(grid);
        axis->setLinePenColor(grid);
    }
    chart->addAxis(m_xAxis, Qt::AlignBottom);
    chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_line = new QLineSeries(chart);
    m_previous = nullptr;
    m_area = nullptr;

    m_placeLabels.clear();
    if (m_byLabel) {
        matchPlaceLabels(chart);
        chart->setMargins(QMargins(0, 0, 0, int(QFontMetricsF(Typography::systemFont(9)).height()) + 4));
        connect(chart, &QChart::plotAreaChanged, this, &BalanceLineChart::placeLabels);
    }

    QChart* old = m_view->chart();
    m_view->setChart(chart);
    if (old)
        old->deleteLater();
    fill();
    m_view->setBackgroundBrush(Qt::transparent);
    m_view->setStyleSheet({});
}

void BalanceLineChart::fill()
{
    QChart* chart = m_view->chart();
    const QColor color = m_options.color.resolve(this);
    const auto smooth = monotoneCurve(m_raw, 4);
    m_sampled = smooth.size();

    // The previous period under the area, the line over both. A chart lists
    // its series in the order they were added and takes none in between, so
    // a series coming or going adds them all again in that order.
    const bool previous = !m_previousRaw.isEmpty();
    const bool area = m_options.area && !smooth.isEmpty();
    const bool newSeries = !m_line->chart() || previous != (m_previous != nullptr) || area != (m_area != nullptr);

    double lo = 0;
    double hi = 1;
    for (const auto& p : smooth) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
    }
    if (previous) {
        for (const auto& p : std::as_const(m_previousRaw)) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
    }
    // New figures over the same ranges (another member's event moves a few
    // days of a year, and its balance by a little, within the same nice
    // ticks) only take their points. Every change of an axis's range lays
    // each series out again over the points it holds: new ranges are set over
    // emptied series, and the new points laid out once, after them.
    const QList<double> ticks = ValueAxis::ticks(lo, hi, kValueSteps);
    const Ranges ranges { xRange(), ticks.first(), ticks.last(), int(ticks.size()) };
    const bool newRanges = newSeries || ranges != m_ranges;
    if (newRanges) {
        m_line->clear();
        if (m_previous)
            m_previous->clear();
        if (m_area) {
            m_area->upperSeries()->clear();
            m_area->lowerSeries()->clear();
        }
    }
    if (newSeries) {
        for (QAbstractSeries* series : chart->series())
            chart->removeSeries(series);
        delete m_previous;
        m_previous = nullptr;
        delete m_area; // with its bounding lines
        m_area = nullptr;
        if (previous) {
            m_previous = new QLineSeries(chart);
            chart->addSeries(m_previous);
        }
        if (area) {
            m_area = new QAreaSeries(new QLineSeries, new QLineSeries);
            m_area->upperSeries()->setParent(m_area);
            m_area->lowerSeries()->setParent(m_area);
            m_area->setPen(Qt::NoPen);
            chart->addSeries(m_area);
        }
        chart->addSeries(m_line);
        for (QAbstractSeries* series : chart->series()) {
            series->attachAxis(m_xAxis);
            series->attachAxis(m_valueAxis);
        }
    }

    const QPen line(color, 1.8);
    if (m_line->pen() != line)
        m_line->setPen(line);
    if (m_previous) {
        QPen dashed(Theme::quaternaryLabel().resolve(this), 1);
        dashed.setDashPattern({ 3, 3 });
        if (m_previous->pen() != dashed)
            m_previous->setPen(dashed);
    }
    if (m_area) {
        QColor fill = color;
        fill.setAlphaF(0.1);
        if (m_area->brush() != QBrush(fill))
            m_area->setBrush(fill);
    }
    if (newRanges) {
        setXRange();
        // The round ticks and their texts of every other chart ("1.5M",
        // "-250k", "0.25"), each text standing at its tick.
        for (const QString& label : m_valueAxis->categoriesLabels())
            m_valueAxis->remove(label);
        m_valueAxis->setStartValue(ticks.first());
        for (const double tick : ticks)
            m_valueAxis->append(ValueAxis::tickText(tick), tick);
        m_valueAxis->setRange(ticks.first(), ticks.last());
        m_ranges = ranges;
    }

    const auto take = [](QXYSeries* series, const QList<QPointF>& points) {
        if (series->points() != points)
            series->replace(points);
    };
    take(m_line, smooth);
    if (m_previous)
        take(m_previous, m_previousRaw);
    if (m_area) {
        take(m_area->upperSeries(), smooth);
        take(m_area->lowerSeries(), { { smooth.first().x(), 0 }, { smooth.last().x(), 0 } });
    }
    placeLabels();
}

} // namespace pennafor
