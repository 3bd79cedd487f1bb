#include "features/Charts/HeatmapCalendar.h"

#include "core/Format.h"
#include "core/IcuSupport.h"
#include "core/charts/ChartsText.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace {
constexpr qreal kWeekdayColumn = 26;
constexpr qreal kGap = 6;
constexpr qreal kMonthRow = 14;
constexpr qreal kPitch = 19;
constexpr qreal kSquare = 16;
constexpr qreal kLegend = 16;
constexpr qreal kSwatchPitch = 12; ///< 9-pt swatches 3 apart
constexpr qreal kLegendGap = 3;
/// The least room between the read-out and the legend.
constexpr qreal kReadoutGap = 12;

QFont readoutFont()
{
    return Typography::systemFont(9.5);
}

QFont legendFont()
{
    return Typography::systemFont(9);
}

int swatchCount(ReportMeasure measure)
{
    return measure == ReportMeasure::Balance ? 9 : 5;
}

/// The abbreviated date style: "Jan 5, 2025" in English.
QString dateText(QDate day)
{
    const QTimeZone zone = Format::currentZone();
    return IcuSupport::formatSkeleton(day.startOfDay(zone), QStringLiteral("yMMMd"), QLocale(), zone);
}

QString lowWord(ReportMeasure measure)
{
    return measure == ReportMeasure::Balance ? chartsTr("Out") : chartsTr("Less");
}

QString highWord(ReportMeasure measure)
{
    return measure == ReportMeasure::Balance ? chartsTr("In") : chartsTr("More");
}

} // namespace

HeatmapCalendar::HeatmapCalendar(
    QList<CalendarHeatmapDay> days, QString currency, ReportMeasure measure, QWidget* parent)
    : QWidget(parent)
    , m_marks(ChartMath::monthMarks(days))
    , m_currency(std::move(currency))
    , m_measure(measure)
{
    placeCells(ChartMath::heatCells(days));
    setMouseTracking(true);
    setAccessibleName(accessibilityTitle());
    m_widestReadout = widestReadout();
    m_legendWidth = legendWidth();
    setMinimumSize(sizeHint());
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void HeatmapCalendar::setDays(const QList<CalendarHeatmapDay>& days, QString currency, ReportMeasure measure)
{
    QList<ChartMath::HeatCell> cells = ChartMath::heatCells(days);
    QList<ChartMath::MonthMark> marks = ChartMath::monthMarks(days);
    if (cells == m_cells && marks == m_marks && currency == m_currency && measure == m_measure)
        return;
    const QSize hint = sizeHint();
    const bool newWords = measure != m_measure;
    placeCells(std::move(cells));
    m_marks = std::move(marks);
    m_currency = std::move(currency);
    m_measure = measure;
    m_widestReadout = widestReadout();
    if (newWords) {
        m_legendWidth = legendWidth();
        setAccessibleName(accessibilityTitle());
    }
    if (sizeHint() != hint) {
        setMinimumSize(sizeHint());
        updateGeometry();
    }
    // Repaints, the hovered day with its new figure.
    continueHover(m_hovered);
}

void HeatmapCalendar::placeCells(QList<ChartMath::HeatCell> cells)
{
    m_cells = std::move(cells);
    int last = 0;
    for (const auto& c : std::as_const(m_cells))
        last = std::max(last, c.week);
    m_columns = last + 1;
    m_grid.fill(-1, qsizetype(m_columns) * 7);
    for (qsizetype i = m_cells.size() - 1; i >= 0; --i) {
        const auto& c = m_cells[i];
        if (c.week >= 0 && c.weekday >= 0 && c.weekday < 7)
            m_grid[qsizetype(c.week) * 7 + c.weekday] = i;
    }
}

int HeatmapCalendar::columns() const
{
    return m_columns;
}

QSize HeatmapCalendar::sizeHint() const
{
    const qreal grid = kWeekdayColumn + kGap + columns() * kPitch;
    return { std::max(int(std::ceil(grid)), legendRowWidth()), int(kMonthRow + 7 * kPitch + 6 + kLegend) };
}

int HeatmapCalendar::legendRowWidth() const
{
    return int(std::ceil(m_widestReadout + kReadoutGap + m_legendWidth));
}

qreal HeatmapCalendar::legendWidth() const
{
    const QFontMetricsF metrics(legendFont());
    return metrics.horizontalAdvance(lowWord(m_measure)) + kLegendGap + swatchCount(m_measure) * kSwatchPitch
        + metrics.horizontalAdvance(highWord(m_measure));
}

QString HeatmapCalendar::amountText(const ChartMath::HeatCell& cell) const
{
    return Format::amount(ChartMath::heatHoverAmount(cell.amount, m_measure), m_currency);
}

qreal HeatmapCalendar::widestReadout()
{
    // The widest amount with the widest date among each month's latest day
    // (two-digit days), rather than a date written for every day of a year.
    QString widestDate;
    QString widestAmount;
    qreal widestAmountWidth = 0;
    const QFont font = readoutFont();
    const QFontMetricsF metrics(font);
    // New days for the same map bring mostly the same figures back.
    if (font != m_measuredFont || m_currency != m_measuredCurrency || m_measure != m_measuredMeasure) {
        m_amountWidths.clear();
        m_dateWidths.clear();
        m_measuredFont = font;
        m_measuredCurrency = m_currency;
        m_measuredMeasure = m_measure;
    }
    QHash<double, qreal> widths;
    widths.reserve(m_cells.size());
    // Each month's latest day by its wire text, which sorts as the days do.
    QMap<QStringView, QStringView> latestOfMonth;
    for (const auto& cell : std::as_const(m_cells)) {
        const double figure = cell.amount;
        auto known = m_amountWidths.constFind(figure);
        if (known == m_amountWidths.cend())
            known = m_amountWidths.insert(figure, metrics.horizontalAdvance(amountText(cell)));
        widths.insert(figure, *known);
        if (*known > widestAmountWidth) {
            widestAmount = amountText(cell);
            widestAmountWidth = *known;
        }
        const QStringView id(cell.id);
        QStringView& latest = latestOfMonth[id.left(7)];
        latest = std::max(latest, id);
    }
    m_amountWidths = std::move(widths);
    QHash<QString, qreal> dateWidths;
    qreal widestDateWidth = -1;
    for (const QStringView view : std::as_const(latestOfMonth)) {
        const QString id = view.toString();
        const auto day = Format::wireDay().day(id);
        if (!day)
            continue;
        auto known = m_dateWidths.constFind(id);
        const qreal width = known != m_dateWidths.cend() ? *known : metrics.horizontalAdvance(dateText(*day));
        dateWidths.insert(id, width);
        if (width > widestDateWidth) {
            widestDate = dateText(*day);
            widestDateWidth = width;
        }
    }
    m_dateWidths = std::move(dateWidths);
    if (widestDate.isEmpty())
        return 0;
    return metrics.horizontalAdvance(chartsTr("%1 · %2").arg(widestDate, widestAmount));
}

QRectF HeatmapCalendar::legendRect() const
{
    const qreal top = kMonthRow + 7 * kPitch + 6;
    return { width() - m_legendWidth, top, m_legendWidth, kLegend };
}

QRectF HeatmapCalendar::readoutRect() const
{
    return readoutRect(readout());
}

QRectF HeatmapCalendar::readoutRect(const QString& text) const
{
    const qreal top = kMonthRow + 7 * kPitch + 6;
    if (text.isEmpty())
        return { 0, top, 0, kLegend };
    const qreal room = std::max<qreal>(0, legendRect().left() - kReadoutGap);
    return { 0, top, std::min(room, QFontMetricsF(readoutFont()).horizontalAdvance(text)), kLegend };
}

QString HeatmapCalendar::accessibilityTitle() const
{
    switch (m_measure) {
    case ReportMeasure::Outgo:
        return chartsTr("Spending calendar heatmap");
    case ReportMeasure::Income:
        return chartsTr("Income calendar heatmap");
    case ReportMeasure::Balance:
        return chartsTr("Balance calendar heatmap");
    }
    return {};
}

std::optional<ChartMath::HeatCell> HeatmapCalendar::cellAt(int column, int row) const
{
    if (column < 0 || column >= m_columns || row < 0 || row >= 7)
        return std::nullopt;
    const qsizetype index = m_grid[qsizetype(column) * 7 + row];
    if (index < 0)
        return std::nullopt;
    return m_cells[index];
}

QRectF HeatmapCalendar::squareRect(int column, int row) const
{
    return { kWeekdayColumn + kGap + column * kPitch, kMonthRow + row * kPitch, kSquare, kSquare };
}

QString HeatmapCalendar::readout() const
{
    return m_hovered ? readout(*m_hovered) : QString();
}

QString HeatmapCalendar::readout(const ChartMath::HeatCell& cell) const
{
    const auto day = Format::wireDay().day(cell.id);
    if (!day)
        return {};
    return chartsTr("%1 · %2").arg(dateText(*day), amountText(cell));
}

void HeatmapCalendar::hoverAt(QPointF point)
{
    std::optional<ChartMath::HeatCell> next;
    bool onSquare = false;
    for (int column = 0; column < columns() && !onSquare; ++column) {
        for (int row = 0; row < 7; ++row) {
            if (squareRect(column, row).contains(point)) {
                onSquare = true;
                next = cellAt(column, row);
                break;
            }
        }
    }
    if (!onSquare && !m_hovered)
        return;
    if (onSquare || m_hovered) {
        // Leaving a square clears only its own read-out; entering one (even empty) replaces it.
        if (onSquare)
            m_hovered = next;
        else
            m_hovered.reset();
        update();
    }
}

void HeatmapCalendar::continueHover(const std::optional<ChartMath::HeatCell>& hovered)
{
    m_hovered = hovered;
    if (hovered) {
        // The first of equal days, as a square shows it.
        const auto same = std::find_if(
            m_cells.cbegin(), m_cells.cend(), [&](const ChartMath::HeatCell& c) { return c.id == hovered->id; });
        if (same != m_cells.cend())
            m_hovered = *same;
    }
    update();
}

void HeatmapCalendar::mouseMoveEvent(QMouseEvent* event)
{
    hoverAt(event->position());
}

void HeatmapCalendar::leaveEvent(QEvent*)
{
    m_hovered.reset();
    update();
}

void HeatmapCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont small = Typography::systemFont(9);
    p.setFont(small);
    p.setPen(Theme::tertiaryLabel().resolve(this));
    const QString weekdays[] = { chartsTr("Mon"), QString(), chartsTr("Wed"), QString(), chartsTr("Fri") };
    for (int row = 0; row < 5; ++row) {
        if (!weekdays[row].isEmpty())
            p.drawText(QRectF(0, kMonthRow + row * kPitch, kWeekdayColumn, kSquare), Qt::AlignVCenter | Qt::AlignRight,
                weekdays[row]);
    }
    for (const auto& mark : m_marks)
        p.drawText(QRectF(kWeekdayColumn + kGap + mark.week * kPitch, 0, 60, kMonthRow), Qt::AlignLeft | Qt::AlignTop,
            mark.label);

    const auto& ramp = Theme::heatRamp();
    const auto& negative = Theme::heatRampNegative();
    p.setPen(Qt::NoPen);
    for (int column = 0; column < columns(); ++column) {
        for (int row = 0; row < 7; ++row) {
            const auto cell = cellAt(column, row);
            QColor color;
            qreal opacity = 1;
            if (!cell) {
                color = ramp.at(0).resolve(this);
                opacity = 0.35;
            } else {
                const bool red = m_measure == ReportMeasure::Balance && cell->amount < 0;
                color = (red ? negative : ramp).at(cell->intensity).resolve(this);
                opacity = !m_hovered || *m_hovered == *cell ? 1 : 0.55;
            }
            p.setOpacity(opacity);
            QPainterPath square;
            square.addRoundedRect(squareRect(column, row), 3, 3);
            p.fillPath(square, color);
        }
    }
    p.setOpacity(1);

    // The legend row: the read-out at the leading edge, the legend at the trailing one.
    const QString shownReadout = readout();
    const QRectF readoutArea = readoutRect(shownReadout);
    p.setFont(readoutFont());
    p.setPen(Theme::secondaryLabel().resolve(this));
    p.drawText(readoutArea, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(readoutFont()).elidedText(shownReadout, Qt::ElideRight, readoutArea.width()));

    QList<QColor> swatches;
    if (m_measure == ReportMeasure::Balance) {
        for (int i = 4; i >= 1; --i)
            swatches.append(negative.at(i).resolve(this));
    }
    for (int i = 0; i < 5; ++i)
        swatches.append(ramp.at(i).resolve(this));
    const QRectF legend = legendRect();
    const QFontMetricsF metrics(legendFont());
    const QString low = lowWord(m_measure);
    const qreal baseline = legend.top() + 11;
    p.setFont(legendFont());
    p.setPen(Theme::quaternaryLabel().resolve(this));
    p.drawText(QPointF(legend.left(), baseline), low);
    qreal x = legend.left() + metrics.horizontalAdvance(low) + kLegendGap;
    p.setPen(Qt::NoPen);
    for (const auto& color : swatches) {
        QPainterPath swatch;
        swatch.addRoundedRect(QRectF(x, legend.top() + 3.5, 9, 9), 2, 2);
        p.fillPath(swatch, color);
        x += kSwatchPitch;
    }
    p.setPen(Theme::quaternaryLabel().resolve(this));
    p.drawText(QPointF(x, baseline), highWord(m_measure));
}

} // namespace pennafor
